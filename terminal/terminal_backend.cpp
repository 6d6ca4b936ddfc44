#include "terminal/terminal_backend.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>

#include "terminal/key_decoder.h"
#include "terminal/terminal_description.h"
#include "terminal/terminal_frame.h"
#include "terminal/terminal_input.h"
#include "terminal/terminal_output.h"
#include "terminal/terminal_render.h"
#include "terminal/terminal_signals.h"

namespace {

bool Open = false;
termios ShellModes;    // the terminal's modes before the program took it
termios ProgramModes;  // the modes the program reads keys in

// Attributes off, the cursor shown, the main screen: written on every way
// out, the ending signals' included, so made once beforehand.
char LeaveBytes[256];
std::size_t LeaveCount = 0;

bool Refuse(char* reason, std::size_t reasonSize, const char* why, const char* terminalType = "") {
  std::snprintf(reason, reasonSize, "%s%s", why, terminalType);
  return false;
}

// Keys one at a time, unechoed, and all of them: no flow control (Ctrl+S and
// Ctrl+Q are keys), no carriage-return translation, no literal-next
// character. The terminal still turns Ctrl+C into SIGINT and Ctrl+Z into
// SIGTSTP, without discarding what was typed. Output is sent as written.
termios ModesForKeys(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  modes.c_lflag |= NOFLSH;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

void PrepareLeaving(const TerminalDescription& terminal) {
  FrameBuffer leave = {LeaveBytes, sizeof LeaveBytes, 0, nullptr};
  AppendLeaveScreen(terminal, leave);
  LeaveCount = leave.Count;
  SetSignalRestore(ShellModes, LeaveBytes, LeaveCount);
}

// Nothing more can be done about a failure on the way out.
void GiveBackTerminal() {
  WriteAll(STDOUT_FILENO, LeaveBytes, LeaveCount);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &ShellModes);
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
  TerminalDescription terminal = DescribeTerminal(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
  if (terminal.MoveTo == nullptr) {
    return Refuse(reason, reasonSize, "the terminal cannot place its cursor: ", type);
  }
  if (tcgetattr(STDIN_FILENO, &ShellModes) != 0) {
    return Refuse(reason, reasonSize, "cannot read the terminal's modes");
  }
  if (!InstallTerminalSignals()) return Refuse(reason, reasonSize, "cannot watch for signals");
  ProgramModes = ModesForKeys(ShellModes);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &ProgramModes);
  PrepareLeaving(terminal);
  StartRenderer(terminal);
  ResetTerminalInput();
  LoadKeyTable();
  Open = true;
  return true;
}

void CloseTerminal() {
  if (!Open) return;
  GiveBackTerminal();
  RemoveTerminalSignals();
  Open = false;
}

void SuspendTerminal() {
  GiveBackTerminal();
  StopUntilContinued();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &ProgramModes);
  RetakeScreen();
}

const ConsoleBackend TerminalBackend = {
    RenderScreen, PollTerminalInput, WaitForTerminalInput, PauseOnTerminal, nullptr,
};
