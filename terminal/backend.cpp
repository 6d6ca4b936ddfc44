#include "terminal/backend.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>

#include "dos/pause_clock.h"
#include "dos/program_end.h"
#include "dos/screen_model.h"
#include "terminal/clock.h"
#include "terminal/screen/description.h"
#include "terminal/screen/frame_writer.h"
#include "terminal/input.h"
#include "terminal/keys/key_strings.h"
#include "terminal/leave.h"
#include "terminal/quoted_name.h"
#include "terminal/render.h"
#include "terminal/signals.h"

namespace {

bool Open = false;
termios ShellModes;    // the terminal's modes before the program took it
termios ProgramModes;  // the modes the program reads keys in

bool Refuse(char* reason, std::size_t reasonSize, const char* why, const char* terminalType = "") {
  char shown[QuotedNameSize];
  std::snprintf(reason, reasonSize, "%s%s", why, QuoteName(terminalType, shown, sizeof shown));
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

// Attributes off, the cursor shown, the main screen: written on every way
// out, the ending signals' and the faults' included, so made once
// beforehand, whatever their length.
void PrepareLeavingBytes(const TerminalDescription& terminal) {
  static char bytes[LeavingBytesRoom];
  FrameBuffer leave = {bytes, sizeof bytes, 0, nullptr};
  AppendLeaveScreen(terminal, leave);
  PrepareLeaving(ShellModes, bytes, leave.Count);
}

// The text's bytes, one after the other, anywhere on the screen model's page
// (a report that wrapped goes on at the next row).
bool PageHolds(const char* text) {
  std::size_t length = std::strlen(text);
  constexpr std::size_t Cells = ScreenImageBytes / 2;
  for (std::size_t start = 0; length > 0 && start + length <= Cells; ++start) {
    std::size_t at = 0;
    while (at < length && Screen.Page[(start + at) * 2] == static_cast<std::uint8_t>(text[at])) ++at;
    if (at == length) return true;
  }
  return false;
}

// Whether the run's last report is still to be repeated on standard error
// once the terminal is given back.
bool ReportNeedsRepeating(const char* report) {
  // Standard error on a terminal that stopped reading would wait for ever.
  if (LeavingDroppedOutput() && isatty(STDERR_FILENO)) return false;
  return !LastScreenStays() || !PageHolds(report);
}

// Ctrl+Z: gives the terminal back, stops, and takes it again once continued.
void SuspendTerminal() {
  GiveBackTerminalAndStop();
  ForgetDroppedOutput();
  // Now, as on the way out: a terminal that still takes nothing must not
  // hold the program, and what is queued was processed for output already.
  tcsetattr(STDIN_FILENO, TCSANOW, &ProgramModes);
  RetakeScreen();
}

// Ctrl+Z stops the process and the terminal's contents are unknown after
// it, as after a change of size: the screen is drawn whole.
void ActOn(SignalEvents events) {
  if (events.Suspended) SuspendTerminal();
  if (events.Resized || events.Suspended || events.Continued) RedrawWholeScreen();
}

void PollTerminalInput() { ActOn(ServeTerminalInput(0)); }

bool KeyQueued() { return KeyQueueRoom() < KeyQueueCapacity; }

void WaitForTerminalInput() {
  while (!KeyQueued() && !BreakRequested) ActOn(ServeTerminalInput(-1));
}

void PauseOnTerminal(int milliseconds) {
  long long deadlineUs = PauseDeadlineUs(NowUs(), milliseconds);
  // The break key ends the run at the next write: no need to wait for it.
  while (NowUs() < deadlineUs && !BreakRequested) ActOn(ServeTerminalInput(deadlineUs));
}

// A frame that Ctrl+Z cut short is followed by the stop at once, before the
// program goes on to something that may wait (a printer write); the whole
// screen is drawn again when it is continued.
void ShowScreen() {
  RenderScreen();
  if (SuspendRequested()) PollTerminalInput();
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
  PrepareLeavingBytes(terminal);
  if (!InstallTerminalSignals()) return Refuse(reason, reasonSize, "cannot watch for signals");
  ProgramModes = ModesForKeys(ShellModes);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &ProgramModes);
  StartRenderer(terminal);
  ResetTerminalInput();
  LoadKeyTable();
  Open = true;
  return true;
}

void CloseTerminal() {
  if (!Open) return;
  IgnoreStopKeys();
  RenderLastScreen();
  GiveBackTerminal(true);
  RemoveTerminalSignals();
  if (!ReportNeedsRepeating(LastMessage())) SetLastMessage("");
  Open = false;
}

const ConsoleBackend TerminalBackend = {
    ShowScreen, PollTerminalInput, WaitForTerminalInput, PauseOnTerminal, nullptr,
};
