#include "terminal/render.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "dos/screen_model.h"
#include "terminal/clock.h"
#include "terminal/screen/frame_writer.h"
#include "terminal/leave.h"
#include "terminal/output.h"
#include "terminal/window_size.h"

namespace {

TerminalForms Terminal;
TerminalShadow Shown;

// What the terminal's page holds besides the cells the shadow knows.
enum class PageShows { Unknown, Picture, Notice };
PageShows Page = PageShows::Unknown;
bool TakeScreen = false;

// A frame that did not go out whole (the break key cut it, a write failed):
// the terminal's contents are unknown, and the next frame draws everything.
bool FrameCut = false;
bool LastScreenWhole = false;

void SendFrame(const char* bytes, std::size_t count) {
  if (FrameCut) return;
  FrameCut = true;  // until the write is known to have gone: it may end the run
  FrameCut = !WriteFrame(bytes, count);
}

void SendLastFrame(const char* bytes, std::size_t count) {
  if (!WriteWhileLeaving(bytes, count)) FrameCut = true;
}

// Large enough for a whole screen of colour changes; a larger frame still
// goes out, in more than one write.
char FrameBytes[65536];
FrameBuffer Frame = {FrameBytes, sizeof FrameBytes, 0, SendFrame};

void ReadTerminalSize() {
  winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    Shown.Rows = size.ws_row;
    Shown.Columns = size.ws_col;
  }
}

bool PictureFits() { return Shown.Rows >= ScreenRows && Shown.Columns >= ScreenColumns; }

void ForgetCutFrame() {
  if (!FrameCut) return;
  FrameCut = false;
  Page = PageShows::Unknown;
  Shown.CursorVisible = -1;
}

// Builds the frame and sends it through Frame.Spill.
void DrawFrame(bool lastFrame) {
  ForgetCutFrame();
  Frame.Count = 0;
  if (TakeScreen) {
    AppendEnterScreen(Terminal, Shown, Frame);
    Page = PageShows::Picture;
    // A control string like a capability's, sent once, with the first frame.
    char request[32];
    if (!lastFrame && TakeSizeRequest(request, sizeof request, NowMs()) > 0) AppendCapability(Frame, request);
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
    if (lastFrame) AppendCursorPlace(Terminal, Shown, Frame);
  }
  std::size_t count = Frame.Count;
  Frame.Count = 0;
  if (count > 0) Frame.Spill(Frame.Bytes, count);
}

}  // namespace

void StartRenderer(const TerminalDescription& terminal) {
  PrepareTerminalForms(terminal, Terminal);
  Shown = {};
  Shown.Columns = ScreenColumns;
  Shown.Rows = ScreenRows;
  ReadTerminalSize();
  StartSizeRequest(terminal, Shown.Columns, Shown.Rows);
  Page = PageShows::Unknown;
  TakeScreen = true;
  FrameCut = false;
  LastScreenWhole = false;
}

void RenderScreen() { DrawFrame(false); }

void RenderLastScreen() {
  Frame.Spill = SendLastFrame;
  DrawFrame(true);
  Frame.Spill = SendFrame;
  LastScreenWhole = !FrameCut && Page == PageShows::Picture;
}

bool LastScreenStays() { return LastScreenWhole && Terminal.Capabilities.EnterScreen == nullptr; }

void RedrawWholeScreen() {
  ReadTerminalSize();
  SizeRestore restore = SizeSeen(Shown.Columns, Shown.Rows, NowMs());
  if (restore.Due) PrepareSizeRestore(restore.AskedColumns, restore.AskedRows, restore.Bytes, restore.Count);
  Page = PageShows::Unknown;
  RenderScreen();
}

void RetakeScreen() { TakeScreen = true; }
