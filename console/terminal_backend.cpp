#include "console/terminal_backend.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>

#include "console/key_decoder.h"
#include "console/terminal_input.h"
#include "console/terminal_render.h"
#include "console/terminal_signals.h"

namespace {

SCREEN* Terminal = nullptr;
termios ShellModes;  // the terminal's modes before the program took it

bool Refuse(char* reason, std::size_t reasonSize, const char* why, const char* terminalType = "") {
  std::snprintf(reason, reasonSize, "%s%s", why, terminalType);
  return false;
}

// On top of ncurses' cbreak mode: no flow control (Ctrl+S and Ctrl+Q are
// keys), no carriage-return translation, no literal-next character. The
// terminal still turns Ctrl+C into SIGINT and Ctrl+Z into SIGTSTP.
void SetInputModes() {
  termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

// What an ending signal writes to give the screen back without ncurses:
// attributes and colours reset, the cursor shown, the main screen again.
void PrepareSignalRestore() {
  char bytes[256];
  std::size_t count = 0;
  constexpr const char* Capabilities[] = {"sgr0", "op", "cnorm", "rmcup"};
  for (const char* capability : Capabilities) {
    const char* text = tigetstr(capability);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) continue;
    std::size_t length = std::strlen(text);
    if (count + length > sizeof bytes) break;
    std::memcpy(bytes + count, text, length);
    count += length;
  }
  SetSignalRestore(ShellModes, bytes, count);
}

}  // namespace

bool OpenTerminal(char* reason, std::size_t reasonSize) {
  if (!isatty(STDIN_FILENO)) return Refuse(reason, reasonSize, "standard input is not a terminal");
  if (!isatty(STDOUT_FILENO)) return Refuse(reason, reasonSize, "standard output is not a terminal");
  const char* type = std::getenv("TERM");
  if (type == nullptr || type[0] == '\0') return Refuse(reason, reasonSize, "TERM is not set");
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    return Refuse(reason, reasonSize, "terminfo does not know the terminal type ", type);
  }
  del_curterm(cur_term);
  if (tcgetattr(STDIN_FILENO, &ShellModes) != 0) {
    return Refuse(reason, reasonSize, "cannot read the terminal's modes");
  }
  if (!InstallTerminalSignals()) return Refuse(reason, reasonSize, "cannot watch for signals");
  Terminal = newterm(nullptr, stdout, stdin);
  if (Terminal == nullptr) {
    RemoveTerminalSignals();
    return Refuse(reason, reasonSize, "ncurses cannot start the terminal type ", type);
  }
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  SetInputModes();
  PrepareSignalRestore();
  StartRenderer();
  ResetTerminalInput();
  LoadKeyTable();
  return true;
}

void CloseTerminal() {
  if (Terminal == nullptr) return;
  curs_set(1);
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &ShellModes);
  RemoveTerminalSignals();
  delscreen(Terminal);
  Terminal = nullptr;
}

void SuspendTerminal() {
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &ShellModes);
  StopUntilContinued();
}

const ConsoleBackend TerminalBackend = {
    RenderScreen, PollTerminalInput, WaitForTerminalInput, PauseOnTerminal, nullptr,
};
