/*
 * Asks terminfo for each capability by its short name and gathers the answers in one struct, with
 * terminfo's error values already turned into null, false or 0. The strings are not copied: they
 * belong to terminfo's current terminal entry, which must stay loaded while the description is in
 * use.
 */
#include "terminal/screen/description.h"

#include <term.h>

namespace {

// terminfo answers (char*)-1 for a name that is no string capability.
const char* Capability(const char* name) {
  const char* text = tigetstr(name);
  // The -1 test comes first, as that pointer must not be read; an empty string also counts as
  // absent.
  return text == reinterpret_cast<const char*>(-1) || (text != nullptr && text[0] == '\0') ? nullptr : text;
}

// Above 0, since -1 means the name is no boolean capability.
bool Flag(const char* name) { return tigetflag(name) > 0; }

}  // namespace

TerminalDescription DescribeTerminal(bool utf8) {
  // Negative without a colour count; stored as 0, which DepthOfTerminal maps to Monochrome.
  int colours = tigetnum("colors");
  return {
      .MoveTo = Capability("cup"),
      .MoveToRow = Capability("vpa"),
      .MoveToColumn = Capability("hpa"),
      .Left = Capability("cub1"),
      .Right = Capability("cuf"),
      .Down = Capability("cud1"),
      .CarriageReturn = Capability("cr"),
      .ResetLooks = Capability("sgr0"),
      .SetForeground = Capability("setaf"),
      .SetBackground = Capability("setab"),
      .Bold = Capability("bold"),
      .Blink = Capability("blink"),
      .Reverse = Capability("rev"),
      .LineDrawingOn = Capability("smacs"),
      .LineDrawingOff = Capability("rmacs"),
      .LineDrawingMap = Capability("acsc"),
      .EnableLineDrawing = Capability("enacs"),
      .Clear = Capability("clear"),
      .ClearToEndOfLine = Capability("el"),
      .CursorHidden = Capability("civis"),
      .CursorShown = Capability("cnorm"),
      .Bell = Capability("bel"),
      .EnterScreen = Capability("smcup"),
      .LeaveScreen = Capability("rmcup"),
      .OriginalColours = Capability("op"),
      .MarginsOff = Capability("rmam"),
      .MarginsOn = Capability("smam"),
      .InsertOn = Capability("smir"),
      .InsertOff = Capability("rmir"),
      .InsertBlank = Capability("ich1"),
      .InsertBlanks = Capability("ich"),
      .Colours = colours > 0 ? colours : 0,
      .BackgroundErase = Flag("bce"),
      .AutoMargin = Flag("am"),
      .LateWrap = Flag("xenl"),
      .Utf8 = utf8,
  };
}
