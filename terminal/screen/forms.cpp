#include "terminal/screen/forms.h"

#include <cstring>

#include <term.h>

#include "dos/code_page_437.h"
#include "terminal/screen/colours.h"
#include "terminal/screen/glyphs.h"

namespace {

// ---- Control strings -------------------------------------------------------

// Adds bytes of a capability's text, padding left out; false when they do
// not fit.
bool AddText(ControlString& text, const char* from, const char* to) {
  for (const char* at = SkipPadding(from); at < to; at = SkipPadding(at + 1)) {
    if (text.Length == sizeof text.Bytes) return false;
    text.Bytes[text.Length++] = *at;
  }
  return true;
}

ControlString Prepared(const char* capability) {
  ControlString text = {{}, 0};
  if (capability == nullptr || !AddText(text, capability, capability + std::strlen(capability))) text.Length = 0;
  return text;
}

ControlString Formatted(const char* capability, int parameter) {
  if (capability == nullptr) return {{}, 0};
  return Prepared(tiparm(capability, parameter));
}

// ---- Numbered forms ----------------------------------------------------------

// Splits a template of literal text, %i, %% and %pN%d (each number once)
// into the text around its numbers; false for anything else (a conditional,
// arithmetic, a character or padded number), which terminfo then formats.
bool SplitPlain(const char* capability, int numbers, NumberedForm& form) {
  int written = 0;
  bool seen[2] = {false, false};
  const char* literal = capability;
  for (const char* at = capability; *at != '\0';) {
    if (at[0] != '%') {
      ++at;
      continue;
    }
    if (at[1] == '%') {  // a literal percent sign
      if (!AddText(form.Text[written], literal, at + 1)) return false;
      at += 2;
      literal = at;
      continue;
    }
    if (!AddText(form.Text[written], literal, at)) return false;
    if (at[1] == 'i' && written == 0) {
      form.Offset = 1;
      at += 2;
    } else if (at[1] == 'p' && (at[2] == '1' || (at[2] == '2' && numbers == 2)) && at[3] == '%' && at[4] == 'd') {
      int which = at[2] - '1';
      if (seen[which]) return false;
      seen[which] = true;
      if (written == 0) form.SecondFirst = which == 1;
      ++written;
      at += 5;
    } else {
      return false;
    }
    literal = at;
  }
  if (!AddText(form.Text[written], literal, literal + std::strlen(literal))) return false;
  return written == numbers;
}

// Typical numbers of a motion: a row and a column in the middle.
constexpr int TypicalFirst = 12, TypicalSecond = 40;

NumberedForm PrepareForm(const char* capability, int numbers) {
  NumberedForm form = {};
  form.Template = capability;
  form.Numbers = numbers;
  if (capability == nullptr) return form;
  ControlString typical = Prepared(numbers == 2 ? tiparm(capability, TypicalFirst, TypicalSecond)
                                                : tiparm(capability, TypicalFirst));
  form.Plain = SplitPlain(capability, numbers, form);
  if (form.Plain) {
    // The split must write what terminfo writes; where it does not, terminfo
    // formats.
    char written[LongestPlainForm];
    std::size_t length = WritePlainForm(form, written, TypicalFirst, TypicalSecond);
    form.Plain = length == typical.Length && std::memcmp(written, typical.Bytes, length) == 0;
  }
  if (form.Plain) {
    form.FixedLength = form.Text[0].Length + form.Text[1].Length + form.Text[2].Length;
  } else {
    form.FixedLength = typical.Length;
    for (ControlString& text : form.Text) text.Length = 0;
    form.Offset = 0;
    form.SecondFirst = false;
  }
  return form;
}

// ---- Looks -----------------------------------------------------------------

ColourDepth DepthOf(const TerminalDescription& terminal) {
  if (terminal.SetForeground == nullptr || terminal.SetBackground == nullptr) return ColourDepth::Monochrome;
  return DepthOfTerminal(terminal.Colours);
}

// The attributes and colours an attribute byte asks of the terminal, as far
// as it has them.
TerminalLooks LooksOf(const TerminalDescription& terminal, ColourDepth depth, int attribute) {
  TerminalColours colours = MapColours(depth, attribute & 0x0F, attribute >> 4 & 0x07);
  bool coloured = depth != ColourDepth::Monochrome;
  return {coloured ? colours.Foreground : -1,
          coloured ? colours.Background : -1,
          colours.Bold && terminal.Bold != nullptr,
          (attribute & 0x80) != 0 && terminal.Blink != nullptr,
          colours.Reverse && terminal.Reverse != nullptr,
          false};
}

void PrepareLooks(const TerminalDescription& terminal, TerminalForms& forms) {
  ColourDepth depth = DepthOf(terminal);
  for (int attribute = 0; attribute < 256; ++attribute) forms.Looks[attribute] = LooksOf(terminal, depth, attribute);
  for (ControlString& text : forms.Foreground) text.Length = 0;
  for (ControlString& text : forms.Background) text.Length = 0;
  if (depth == ColourDepth::Monochrome) return;
  for (int pc = 0; pc < 16; ++pc) forms.Foreground[pc] = Formatted(terminal.SetForeground, forms.Looks[pc].Foreground);
  for (int pc = 0; pc < 8; ++pc) {
    forms.Background[pc] = Formatted(terminal.SetBackground, forms.Looks[pc << 4].Background);
  }
}

// ---- Glyphs ----------------------------------------------------------------

Glyph Utf8Glyph(char32_t character) {
  auto byte = [](unsigned value) { return static_cast<char>(value); };
  if (character < 0x80) return {{byte(character)}, 1, false};
  if (character < 0x800) return {{byte(0xC0 | character >> 6), byte(0x80 | (character & 0x3F))}, 2, false};
  return {{byte(0xE0 | character >> 12), byte(0x80 | (character >> 6 & 0x3F)), byte(0x80 | (character & 0x3F))},
          3, false};
}

// What a terminal without line drawing shows for each VT100 letter, in the
// form of acsc: a letter, then its stand-in.
constexpr const char AsciiLineDrawing[] = "`+a:f'g#h#i#j+k+l+m+n+o~p-q-r-s_t+u+v+w+x|y<z>{*|!}f~o,<+>.v-^0#";

// The character a map in the form of acsc gives a letter, or 0.
char MappedLetter(const char* map, char letter) {
  if (map == nullptr) return 0;
  for (; map[0] != '\0' && map[1] != '\0'; map += 2) {
    if (map[0] == letter) return map[1];
  }
  return 0;
}

Glyph GlyphOf(const TerminalDescription& terminal, std::uint8_t character) {
  if (terminal.Utf8) return Utf8Glyph(CodePage437[character]);
  GlyphStandIn standIn = CodePage437StandIns[character];
  if (!standIn.LineDrawing) return {{standIn.Character}, 1, false};
  char mapped = terminal.LineDrawingOn != nullptr ? MappedLetter(terminal.LineDrawingMap, standIn.Character) : 0;
  if (mapped != 0) return {{mapped}, 1, true};
  char plain = MappedLetter(AsciiLineDrawing, standIn.Character);
  return {{plain != 0 ? plain : '+'}, 1, false};
}

// ---- The bottom-right cell -------------------------------------------------

CornerWay CornerWayOf(const TerminalForms& forms) {
  const TerminalDescription& terminal = forms.Capabilities;
  if (!terminal.AutoMargin || terminal.LateWrap) return CornerWay::Direct;
  if (forms.MarginsOff.Length > 0 && forms.MarginsOn.Length > 0) return CornerWay::MarginsOff;
  // Both ways move the cursor one column back to its neighbour.
  if (forms.Left.Length == 0 && forms.MoveToColumn.Template == nullptr && forms.MoveTo.Template == nullptr) {
    return CornerWay::NotWritten;
  }
  if (forms.InsertOn.Length > 0 && forms.InsertOff.Length > 0) return CornerWay::InsertMode;
  if (forms.InsertBlank.Length > 0) return CornerWay::InsertBlank;
  return CornerWay::NotWritten;
}

// The least any motion to the right along the row costs: the step right by
// one, the column with one digit, or both coordinates with one digit each
// (a carriage return then comes back over every cell before).
int ShortestSkipOf(const TerminalForms& forms) {
  int shortest = 1 << 20;
  const struct {
    const NumberedForm& Form;
    int Least;
  } ways[] = {{forms.Right, 1}, {forms.MoveToColumn, 0}, {forms.MoveTo, 0}};
  for (const auto& way : ways) {
    if (way.Form.Template == nullptr) continue;
    int cost = FormLength(way.Form, way.Least, way.Least);
    if (cost < shortest) shortest = cost;
  }
  return shortest;
}

// The number's decimal digits; returns the end of what it wrote.
char* WriteDigits(char* out, int number) {
  int digits = DigitCount(number);
  for (int at = digits - 1; at >= 0; --at, number /= 10) out[at] = static_cast<char>('0' + number % 10);
  return out + digits;
}

}  // namespace

const char* SkipPadding(const char* at) {
  while (at[0] == '$' && at[1] == '<') {
    const char* end = std::strchr(at, '>');
    if (end == nullptr) break;
    at = end + 1;
  }
  return at;
}

std::size_t WritePlainForm(const NumberedForm& form, char* out, int first, int second) {
  int inOrder[2] = {form.SecondFirst ? second : first, form.SecondFirst ? first : second};
  char* end = out;
  for (int number = 0; number < form.Numbers; ++number) {
    std::memcpy(end, form.Text[number].Bytes, form.Text[number].Length);
    end = WriteDigits(end + form.Text[number].Length, inOrder[number] + form.Offset);
  }
  const ControlString& last = form.Text[form.Numbers];
  std::memcpy(end, last.Bytes, last.Length);
  return static_cast<std::size_t>(end - out) + last.Length;
}

void PrepareTerminalForms(const TerminalDescription& terminal, TerminalForms& forms) {
  forms.Capabilities = terminal;
  forms.MoveTo = PrepareForm(terminal.MoveTo, 2);
  forms.MoveToRow = PrepareForm(terminal.MoveToRow, 1);
  forms.MoveToColumn = PrepareForm(terminal.MoveToColumn, 1);
  forms.Right = PrepareForm(terminal.Right, 1);
  forms.Left = Prepared(terminal.Left);
  forms.Down = Prepared(terminal.Down);
  forms.CarriageReturn = Prepared(terminal.CarriageReturn);
  forms.ResetLooks = Prepared(terminal.ResetLooks);
  forms.Bold = Prepared(terminal.Bold);
  forms.Blink = Prepared(terminal.Blink);
  forms.Reverse = Prepared(terminal.Reverse);
  forms.LineDrawingOn = Prepared(terminal.LineDrawingOn);
  forms.LineDrawingOff = Prepared(terminal.LineDrawingOff);
  forms.ClearToEndOfLine = Prepared(terminal.ClearToEndOfLine);
  forms.CursorHidden = Prepared(terminal.CursorHidden);
  forms.CursorShown = Prepared(terminal.CursorShown);
  forms.MarginsOff = Prepared(terminal.MarginsOff);
  forms.MarginsOn = Prepared(terminal.MarginsOn);
  forms.InsertOn = Prepared(terminal.InsertOn);
  forms.InsertOff = Prepared(terminal.InsertOff);
  forms.InsertBlank = terminal.InsertBlank != nullptr ? Prepared(terminal.InsertBlank)
                                                      : Formatted(terminal.InsertBlanks, 1);
  forms.Corner = CornerWayOf(forms);
  forms.ShortestSkip = ShortestSkipOf(forms);
  PrepareLooks(terminal, forms);
  for (int character = 0; character < 256; ++character) {
    forms.Glyphs[character] = GlyphOf(terminal, static_cast<std::uint8_t>(character));
  }
}
