/*
 * Keeps what the terminal shows between frames and sends each new one. StartRenderer comes first;
 * RenderScreen then gathers the enter sequence if due, the bells, and the picture or the size
 * notice in one buffer. Page tells whether a clear is needed first, and Shown which cells can be
 * skipped.
 */
#include "terminal/terminal_render.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "console/screen_model.h"
#include "terminal/terminal_frame.h"
#include "terminal/terminal_output.h"

namespace {

TerminalForms Terminal;
TerminalShadow Shown;

// Large enough for a whole screen of colour changes; a larger frame still
// goes out, in more than one write.
char FrameBytes[65536];
FrameBuffer Frame = {FrameBytes, sizeof FrameBytes, 0, WriteFrame};

// What the terminal's page holds besides the cells the shadow knows.
enum class PageShows { Unknown, Picture, Notice };
PageShows Page = PageShows::Unknown;
bool TakeScreen = false;

void ReadTerminalSize() {
  winsize size;
  // On failure, or with a size of 0, the earlier size stays; StartRenderer puts in the picture's
  // size before calling this.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    Shown.Rows = size.ws_row;
    Shown.Columns = size.ws_col;
  }
}

bool PictureFits() { return Shown.Rows >= ScreenRows && Shown.Columns >= ScreenColumns; }

}  // namespace

void StartRenderer(const TerminalDescription& terminal) {
  PrepareTerminalForms(terminal, Terminal);
  Shown = {};
  Shown.Columns = ScreenColumns;
  Shown.Rows = ScreenRows;
  ReadTerminalSize();
  Page = PageShows::Unknown;
  TakeScreen = true;
}

void RenderScreen() {
  Frame.Count = 0;
  if (TakeScreen) {
    AppendEnterScreen(Terminal, Shown, Frame);
    Page = PageShows::Picture;
  }
  TakeScreen = false;
  if (Screen.BellsPending > 0) AppendCapability(Frame, Terminal.Capabilities.Bell);
  Screen.BellsPending = 0;
  Screen.Changed = false;
  if (!PictureFits()) {
    if (Page != PageShows::Notice) AppendSizeNotice(Terminal, Shown, Frame);
    Page = PageShows::Notice;
  } else {
    if (Page != PageShows::Picture) AppendClearScreen(Terminal, Shown, Frame);
    Page = PageShows::Picture;
    AppendScreen(Terminal, Shown, Frame);
  }
  std::size_t count = Frame.Count;
  // Emptied before the write, so that a write that does not return leaves no old bytes behind.
  Frame.Count = 0;
  if (count > 0) WriteFrame(Frame.Bytes, count);
}

void RedrawWholeScreen() {
  ReadTerminalSize();
  // Unknown differs from both Picture and Notice, so whichever fits is drawn on a cleared page.
  Page = PageShows::Unknown;
  RenderScreen();
}

void RetakeScreen() { TakeScreen = true; }
