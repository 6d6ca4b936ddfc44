// Placeholder so the tree links while the terminal backend is written.
#include "console/terminal_backend.h"
namespace {
void Nothing() {}
void NothingMs(int) {}
}  // namespace
bool OpenTerminal(char* reason, std::size_t) { reason[0] = 0; return false; }
void CloseTerminal() {}
const ConsoleBackend TerminalBackend = {Nothing, Nothing, Nothing, NothingMs, nullptr};
