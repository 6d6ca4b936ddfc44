// Random changes of the screen model, drawn frame after frame by the frame
// writer into a small terminal that knows only the terminal type's own
// control strings (the tests' terminfo terminal), on four terminal types, in
// UTF-8 and without it, at 80x25 and on larger terminals. After every frame
// nothing but the type's own strings and glyphs may have been sent, every
// cell of the picture must show its glyph and colours, the cursor must be
// where the model has it, shown or hidden as it is, and nothing may have
// scrolled; drawing the same picture again must send nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <curses.h>
#include <term.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/screen_model.h"
#include "support/terminfo_screen.h"
#include "terminal/screen/frame_writer.h"

namespace {

constexpr const char* Types[] = {"xterm-256color", "linux", "screen", "ansi"};
constexpr int TypeCount = sizeof Types / sizeof Types[0];
constexpr int LargestColumns = 100, LargestRows = 30;

// Each type loaded once, with and without UTF-8; terminfo's strings stay
// loaded for the whole run.
struct LoadedType {
  TerminalForms Forms;
  TerminfoScreen Terminal;
};
LoadedType* Loaded[TypeCount][2];
TERMINAL* KeptTerminals[TypeCount];  // each setupterm's own, held where a later one replaces it

void Fail(const std::string& what) {
  std::fprintf(stderr, "frame writer: %s\n", what.c_str());
  std::abort();
}

void LoadTypes() {
  for (int type = 0; type < TypeCount; ++type) {
    int status = 0;
    if (setupterm(Types[type], STDERR_FILENO, &status) != OK) Fail(std::string("terminfo lacks ") + Types[type]);
    KeptTerminals[type] = cur_term;
    for (int utf8 = 0; utf8 < 2; ++utf8) {
      TerminalDescription description = DescribeTerminal(utf8 == 1);
      Loaded[type][utf8] = new LoadedType;
      PrepareTerminalForms(description, Loaded[type][utf8]->Forms);
      StartTerminfoScreen(Loaded[type][utf8]->Terminal, description, LargestColumns, LargestRows);
    }
  }
}

std::string Spilled;
void KeepSpilled(const char* bytes, std::size_t count) { Spilled.append(bytes, count); }

// Characters that meet the writer's special cases: blanks of three kinds,
// letters, line drawing, and sometimes any byte.
std::uint8_t Character(FuzzedDataProvider& input) {
  constexpr std::uint8_t Some[] = {0x20, 0x00, 0xFF, 'a', 'b', 'Z', 0xB3, 0xC4, 0xDA, 0xC5, 0x01, 0xDB};
  std::uint8_t pick = input.ConsumeIntegral<std::uint8_t>();
  return pick < 200 ? Some[pick % sizeof Some] : input.ConsumeIntegral<std::uint8_t>();
}

// Attributes mostly from a few, so that runs and carried-over looks occur.
std::uint8_t Attribute(FuzzedDataProvider& input) {
  constexpr std::uint8_t Some[] = {0x07, 0x03, 0x1F, 0x4E, 0x0F, 0x87, 0x70, 0x00};
  std::uint8_t pick = input.ConsumeIntegral<std::uint8_t>();
  return pick < 200 ? Some[pick % sizeof Some] : input.ConsumeIntegral<std::uint8_t>();
}

void PutRun(FuzzedDataProvider& input) {
  int column = input.ConsumeIntegralInRange(1, ScreenColumns);
  int row = input.ConsumeIntegralInRange(1, ScreenRows);
  int length = input.ConsumeIntegralInRange(1, ScreenColumns);
  bool oneCharacter = input.ConsumeBool();
  std::uint8_t character = Character(input);
  std::uint8_t attribute = Attribute(input);
  for (int at = 0; at < length && column + at <= ScreenColumns; ++at) {
    std::size_t offset = CellOffset(column + at, row);
    Screen.Page[offset] = oneCharacter ? character : Character(input);
    Screen.Page[offset + 1] = attribute;
  }
}

void FillRows(FuzzedDataProvider& input) {
  int top = input.ConsumeIntegralInRange(1, ScreenRows);
  int bottom = input.ConsumeIntegralInRange(top, ScreenRows);
  std::uint8_t character = Character(input);
  std::uint8_t attribute = Attribute(input);
  for (int row = top; row <= bottom; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      Screen.Page[CellOffset(column, row)] = character;
      Screen.Page[CellOffset(column, row) + 1] = attribute;
    }
  }
}

class Run {
 public:
  Run(LoadedType& type, int width, int height) : type_(type) {
    ResetScreen();
    Screen.CursorVisible = false;
    shown_ = {};
    shown_.Columns = width;
    shown_.Rows = height;
    ResetTerminfoScreen(type_.Terminal, width, height);
    AppendEnterScreen(type_.Forms, shown_, frame_);
  }

  void Draw() {
    AppendScreen(type_.Forms, shown_, frame_);
    FeedTerminfoScreen(type_.Terminal, Sent());
    std::string difference = DifferenceFromModel(type_.Terminal, type_.Forms,
                                                 type_.Forms.Corner == CornerWay::NotWritten);
    if (!difference.empty()) Fail(difference);
    AppendScreen(type_.Forms, shown_, frame_);
    if (!Sent().empty()) Fail("the same picture drawn again sent bytes");
  }

  // As after a resize: the terminal cleared, every cell drawn again.
  void Clear() { AppendClearScreen(type_.Forms, shown_, frame_); }

 private:
  std::string Sent() {
    std::string bytes = Spilled + std::string(frame_.Bytes, frame_.Count);
    Spilled.clear();
    frame_.Count = 0;
    return bytes;
  }

  LoadedType& type_;
  TerminalShadow shown_;
  char bytes_[1024];
  FrameBuffer frame_ = {bytes_, sizeof bytes_, 0, KeepSpilled};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool loaded = (LoadTypes(), true);
  (void)loaded;
  FuzzedDataProvider input(data, size);
  LoadedType& type = *Loaded[input.ConsumeIntegralInRange(0, TypeCount - 1)][input.ConsumeBool() ? 1 : 0];
  bool larger = input.ConsumeIntegralInRange(0, 3) == 0;
  int width = larger ? input.ConsumeIntegralInRange(ScreenColumns, LargestColumns) : ScreenColumns;
  int height = larger ? input.ConsumeIntegralInRange(ScreenRows, LargestRows) : ScreenRows;
  Run run(type, width, height);
  for (int operation = 0; operation < 64 && input.remaining_bytes() > 0; ++operation) {
    switch (input.ConsumeIntegralInRange(0, 5)) {
      case 0:
      case 1: PutRun(input); break;
      case 2: FillRows(input); break;
      case 3:
        Screen.CursorVisible = input.ConsumeBool();
        Screen.CursorColumn = input.ConsumeIntegralInRange(1, ScreenColumns);
        Screen.CursorRow = input.ConsumeIntegralInRange(1, ScreenRows);
        break;
      case 4: run.Draw(); break;
      case 5: run.Clear(); break;
    }
  }
  run.Draw();
  return 0;
}
