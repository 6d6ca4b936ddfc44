// Bytes from the terminal decoded into PC key codes, under the terminal
// types the reader is used on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dos/key_scan_codes.h"
#include "support/test_console.h"
#include "terminal/keys/key_decoder.h"
#include "terminal/keys/key_strings.h"

#include <term.h>  // last: it names every capability by a macro

namespace {

using Codes = std::vector<int>;

// Each name is handed to setupterm by the tests that loop over this list, so the machine running
// them needs all four entries in its terminfo database.
const char* const Terminals[] = {"xterm-256color", "tmux-256color", "screen-256color", "linux"};

// Sets up terminfo for this terminal type, as the backend does, and loads
// its key table.
void UseTerminal(const char* name) {
  // setupterm wants a descriptor to attach to. /dev/null serves, so the tests run without a real
  // terminal.
  int fd = open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  // setupterm puts a new description in cur_term. The old one is remembered here and freed only
  // once the new one is in place, so cur_term never points at freed memory.
  TERMINAL* previous = cur_term;
  int error = 0;
  ASSERT_EQ(setupterm(name, fd, &error), 0) << name << " is not in terminfo";
  if (previous != nullptr) del_curterm(previous);
  // Must follow setupterm, so that the table loaded belongs to the type just selected.
  LoadKeyTable();
  close(fd);
}

// Everything waiting in the key queue, in order.
Codes QueuedKeys() {
  // A key without a character takes two elements, 0 and then its scan code, so Down shows up as
  // {0, 0x50}. Draining also leaves the queue empty for the next check.
  Codes codes;
  while (KeyAvailable()) codes.push_back(GetKey());
  return codes;
}

// Returns how many bytes were consumed. With final false, bytes that may still grow into a
// sequence are left unconsumed; with final true nothing more is coming, so a lone Esc counts as
// the Esc key. The length comes from size(), so a NUL byte inside the string is passed on too.
std::size_t DecodeText(const std::string& bytes, bool final) {
  return DecodeKeys(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), final);
}

// Decodes bytes to the end, as after the Esc delay, and returns the codes.
Codes DecodeAll(const std::string& bytes) {
  // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
  // value.
  EXPECT_EQ(DecodeText(bytes, true), bytes.size()) << "not all consumed";
  return QueuedKeys();
}

// Starts each test with the key table of xterm-256color, whatever type the test before it ended
// on. Tests about other types switch with UseTerminal.
class KeyDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadScript({});
    StartConsole(TestConsoleBackend);
    UseTerminal("xterm-256color");
  }
  // The break flag is global and outlives a test, so one that decodes Ctrl+C must not pass it on
  // to the next.
  void TearDown() override { BreakRequested = 0; }
};

struct KeyCase {
  const char* Name;
  std::string Bytes;
  // The complete output for Bytes. Empty means that the bytes are consumed without giving a key.
  Codes Expected;
};

// Each row drains the queue, so rows don't affect one another, and a failing row doesn't stop
// those after it.
void ExpectKeys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) EXPECT_EQ(DecodeAll(c.Bytes), c.Expected) << c.Name;
}

// The keys the prompts rely on, in the xterm forms every terminal type must
// accept.
const std::vector<KeyCase> PromptKeysInXtermForms = {
    {"Down (CSI)", "\x1b[B", {0, 0x50}},     {"Down (SS3)", "\x1bOB", {0, 0x50}},
    {"F9", "\x1b[20~", {0, 0x43}},           {"Ctrl+F6", "\x1b[17;5~", {0, 0x63}},
    {"Alt+F9", "\x1b[20;3~", {0, 0x70}},     {"Ctrl+F8", "\x1b[19;5~", {0, 0x65}},
    {"Del", "\x1b[3~", {0, 0x53}},           {"PgDn", "\x1b[6~", {0, 0x51}},
    {"Alt+F", "\x1b" "f", {0, 0x21}},
};

// The type changes but the bytes stay the same: these forms must decode even where the type's own
// terminfo entry has other strings.
TEST_F(KeyDecoder, PromptKeysDecodeInXtermFormsOnEveryType) {
  for (const char* terminal : Terminals) {
    SCOPED_TRACE(terminal);
    UseTerminal(terminal);
    ExpectKeys(PromptKeysInXtermForms);
  }
}

struct TerminalKeyCase {
  const char* Terminal;
  const char* Name;
  std::string Bytes;
  Codes Expected;
};

// The same key differs by type: Down is ESC O B under xterm-256color but ESC [ B under linux, and
// linux sends ESC Tab for Shift+Tab.
TEST_F(KeyDecoder, EachTerminalsOwnFormsDecode) {
  const TerminalKeyCase cases[] = {
      {"xterm-256color", "Down", "\x1bOB", {0, 0x50}},
      {"xterm-256color", "Home", "\x1bOH", {0, 0x47}},
      {"xterm-256color", "Ctrl+F6", "\x1b[17;5~", {0, 0x63}},
      {"xterm-256color", "Ctrl+Left", "\x1b[1;5D", {0, 0x73}},
      {"tmux-256color", "End", "\x1b[4~", {0, 0x4F}},
      {"tmux-256color", "Alt+F9", "\x1b[20;3~", {0, 0x70}},
      {"tmux-256color", "Ctrl+PgDn", "\x1b[6;5~", {0, 0x76}},
      {"screen-256color", "Home", "\x1b[1~", {0, 0x47}},
      {"screen-256color", "F1", "\x1bOP", {0, 0x3B}},
      {"screen-256color", "Del", "\x1b[3~", {0, 0x53}},
      {"linux", "Down", "\x1b[B", {0, 0x50}},
      {"linux", "F1", "\x1b[[A", {0, 0x3B}},
      {"linux", "F5", "\x1b[[E", {0, 0x3F}},
      {"linux", "F9", "\x1b[20~", {0, 0x43}},
      {"linux", "Shift+Tab", "\x1b\t", {0, 0x0F}},
  };
  for (const TerminalKeyCase& c : cases) {
    UseTerminal(c.Terminal);
    EXPECT_EQ(DecodeAll(c.Bytes), c.Expected) << c.Terminal << ": " << c.Name;
  }
}

// Whatever strings a terminal's terminfo entry has for these keys, they give
// the PC's codes.
TEST_F(KeyDecoder, EveryTerminfoKeyOfEachTypeGivesScanCode) {
  struct CapabilityCase {
    const char* Capability;
    // The second of the two codes expected; the first is always 0.
    int Scan;
  };
  // Terminfo numbers the function keys in runs of twelve: plain, Shift, Ctrl, Alt. So kf13 is
  // Shift+F1 (0x54), kf30 is Ctrl+F6 (30 - 24 = 6, 0x63) and kf57 is Alt+F9 (57 - 48 = 9, 0x70).
  const CapabilityCase cases[] = {
      {"kf1", 0x3B},   {"kf2", 0x3C},   {"kf3", 0x3D},   {"kf4", 0x3E},  {"kf5", 0x3F},
      {"kf6", 0x40},   {"kf7", 0x41},   {"kf8", 0x42},   {"kf9", 0x43},  {"kf10", 0x44},
      {"kf11", 0x85},  {"kf12", 0x86},  {"kf13", 0x54},  {"kf24", 0x88}, {"kf30", 0x63},
      {"kf32", 0x65},  {"kf36", 0x8A},  {"kf57", 0x70},  {"kf60", 0x8C}, {"kcuu1", 0x48},
      {"kcud1", 0x50}, {"kcub1", 0x4B}, {"kcuf1", 0x4D}, {"khome", 0x47}, {"kend", 0x4F},
      {"kpp", 0x49},   {"knp", 0x51},   {"kich1", 0x52}, {"kdch1", 0x53}, {"kcbt", 0x0F},
      {"kLFT5", 0x73}, {"kRIT5", 0x74}, {"kEND5", 0x75}, {"kNXT5", 0x76}, {"kHOM5", 0x77},
      {"kPRV5", 0x84},
  };
  for (const char* terminal : Terminals) {
    UseTerminal(terminal);
    int checked = 0;
    for (const CapabilityCase& c : cases) {
      const char* sequence = tigetstr(c.Capability);
      // tigetstr gives null for a string the entry lacks and -1 for a name that is no string
      // capability. Neither can be decoded, so the row is skipped.
      if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) continue;
      EXPECT_EQ(DecodeAll(sequence), (Codes{0, c.Scan})) << terminal << ": " << c.Capability;
      ++checked;
    }
    // Skipped rows pass silently, so at least 22 of the 36 must have been found, or the loop could
    // succeed having checked next to nothing.
    EXPECT_GE(checked, 22) << terminal << ": too few key strings found";
  }
}

// The number after the semicolon is the modifier: 2 Shift, 3 Alt, 5 Ctrl. Scan codes of F1 to F10
// run on within each modifier, so Shift+F10 is 0x54 + 9 = 0x5D, while F11 and F12 have codes
// outside those runs. The keypad rows give a single character code with no leading zero.
TEST_F(KeyDecoder, SpecialKeysGiveZeroAndTheirScanCode) {
  ExpectKeys({
      {"Up", "\x1b[A", {0, 0x48}},            {"Left", "\x1b[D", {0, 0x4B}},
      {"Right", "\x1bOC", {0, 0x4D}},         {"Home", "\x1b[H", {0, 0x47}},
      {"End", "\x1b[F", {0, 0x4F}},           {"Home (rxvt)", "\x1b[7~", {0, 0x47}},
      {"End (rxvt)", "\x1b[8~", {0, 0x4F}},   {"PgUp", "\x1b[5~", {0, 0x49}},
      {"Ins", "\x1b[2~", {0, 0x52}},          {"F1", "\x1bOP", {0, 0x3B}},
      {"F4", "\x1bOS", {0, 0x3E}},            {"F5", "\x1b[15~", {0, 0x3F}},
      {"F10", "\x1b[21~", {0, 0x44}},         {"F11", "\x1b[23~", {0, 0x85}},
      {"F12", "\x1b[24~", {0, 0x86}},         {"Shift+F1", "\x1b[1;2P", {0, 0x54}},
      {"Shift+F10", "\x1b[21;2~", {0, 0x5D}}, {"Shift+F11", "\x1b[23;2~", {0, 0x87}},
      {"Shift+F12", "\x1b[24;2~", {0, 0x88}}, {"Ctrl+F1", "\x1b[1;5P", {0, 0x5E}},
      {"Ctrl+F11", "\x1b[23;5~", {0, 0x89}},  {"Ctrl+F12", "\x1b[24;5~", {0, 0x8A}},
      {"Alt+F1 (SS3 form)", "\x1bO3P", {0, 0x68}}, {"Alt+F10", "\x1b[21;3~", {0, 0x71}},
      {"Alt+F11", "\x1b[23;3~", {0, 0x8B}},   {"Alt+F12", "\x1b[24;3~", {0, 0x8C}},
      {"Ctrl+Left", "\x1b[1;5D", {0, 0x73}},  {"Ctrl+Right", "\x1b[1;5C", {0, 0x74}},
      {"Ctrl+End", "\x1b[1;5F", {0, 0x75}},   {"Ctrl+PgDn", "\x1b[6;5~", {0, 0x76}},
      {"Ctrl+Home", "\x1b[1;5H", {0, 0x77}},  {"Ctrl+PgUp", "\x1b[5;5~", {0, 0x84}},
      {"Shift+Tab", "\x1b[Z", {0, 0x0F}},     {"keypad 7", "\x1bOw", {'7'}},
      {"keypad Enter", "\x1bOM", {0x0D}},     {"keypad minus", "\x1bOm", {'-'}},
  });
}

// Codes follow the key's place on the keyboard, not the alphabet: Q to P is 0x10 to 0x19, and 0
// comes after 9. Shift makes no difference. The literals are split before a, F and the digits
// because a hex escape would otherwise swallow them.
TEST_F(KeyDecoder, AltLetterOrDigitGivesTheScanCodeOfItsKey) {
  ExpectKeys({
      {"Alt+Q", "\x1bq", {0, 0x10}}, {"Alt+P", "\x1bp", {0, 0x19}}, {"Alt+A", "\x1b" "a", {0, 0x1E}},
      {"Alt+L", "\x1bl", {0, 0x26}}, {"Alt+Z", "\x1bz", {0, 0x2C}}, {"Alt+M", "\x1bm", {0, 0x32}},
      {"Alt+Shift+F", "\x1b" "F", {0, 0x21}}, {"Alt+1", "\x1b" "1", {0, 0x78}},
      {"Alt+9", "\x1b" "9", {0, 0x80}}, {"Alt+0", "\x1b" "0", {0, 0x81}},
  });
}

// CR and LF both become 0x0D, DEL and BS both 0x08. NUL must give nothing, since a 0 in the queue
// announces a scan code; it is built with std::string(1, '\0') because a plain literal would end
// before it.
TEST_F(KeyDecoder, CharactersAndControlKeysGiveTheirDosCodes) {
  ExpectKeys({
      {"letter", "a", {'a'}},
      {"pasted text in order", "Hi, 7!\r", {'H', 'i', ',', ' ', '7', '!', 0x0D}},
      {"Enter as CR", "\r", {0x0D}},
      {"Enter as LF", "\n", {0x0D}},
      {"Backspace as DEL", "\x7f", {0x08}},
      {"Backspace as BS", "\x08", {0x08}},
      {"Tab", "\t", {0x09}},
      {"Ctrl+A", "\x01", {0x01}},
      {"Ctrl+Z", "\x1a", {0x1A}},
      {"NUL has no code", std::string(1, '\0'), {}},
      {"Ctrl+backslash has no code", "\x1c", {}},
      {"Esc then Esc", "\x1b\x1b", {0x1B, 0x1B}},
  });
}

// A bad or cut-off character is dropped without taking the valid byte after it: in C3 followed by
// '(' the parenthesis survives. Glyphs whose code page position is a control code, such as the
// smiley at 0x01 or the house at 0x7F, give nothing. 0x9B counts as a stray byte, so the A after
// it is a plain letter.
TEST_F(KeyDecoder, Utf8CharactersBecomeTheirCodePage437Bytes) {
  ExpectKeys({
      {"e acute", "\xc3\xa9", {0x82}},
      {"C cedilla", "\xc3\x87", {0x80}},
      {"box corner", "\xe2\x95\x94", {0xC9}},
      {"no-break space", "\xc2\xa0", {0xFF}},
      {"between letters", "a\xc3\xa9z", {'a', 0x82, 'z'}},
      {"euro sign is not in the code page", "\xe2\x82\xac", {}},
      {"smiley glyph never types a control code", "\xe2\x98\xba", {}},
      {"house glyph never types DEL", "\xe2\x8c\x82", {}},
      {"emoji", "\xf0\x9f\x98\x80", {}},
      {"stray continuation byte", "\xa9x", {'x'}},
      {"invalid byte", "\xffx", {'x'}},
      {"overlong slash", "\xc0\xafx", {'x'}},
      {"surrogate", "\xed\xa0\x80x", {'x'}},
      {"lead byte cut off by ASCII", "\xc3(", {'('}},
      {"8-bit CSI", "\x9b" "A", {'A'}},
  });
}

// The trailing x shows where dropping ends: had a sequence been cut short, its tail would appear
// as typed characters. A control byte inside a sequence breaks it off but is itself kept, as with
// Enter in the last row.
TEST_F(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  ExpectKeys({
      {"Shift+Up", "\x1b[1;2Ax", {'x'}},
      {"Ctrl+Shift+F1", "\x1b[1;6Px", {'x'}},
      {"unknown number", "\x1b[99~x", {'x'}},
      {"mouse report", "\x1b[<0;10;5Mx", {'x'}},
      {"focus in", "\x1b[Ix", {'x'}},
      {"bracketed paste keeps the text", "\x1b[200~ok\x1b[201~", {'o', 'k'}},
      {"unknown SS3", "\x1bO9Zx", {'x'}},
      {"Alt+space", "\x1b x", {'x'}},
      {"Alt+e acute", "\x1b\xc3\xa9x", {'x'}},
      {"CSI broken by Enter", "\x1b[1;\r", {0x0D}},
  });
}

TEST_F(KeyDecoder, AnIncompleteSequenceWaitsForItsRest) {
  const std::string ctrlF6 = "\x1b[17;5~";
  for (std::size_t cut = 1; cut < ctrlF6.size(); ++cut) {
    // Just the 'a' is consumed. The started sequence stays with the caller, who must pass it again
    // from its ESC together with the rest, as the next call does.
    EXPECT_EQ(DecodeText("a" + ctrlF6.substr(0, cut), false), 1u) << "cut after " << cut;
    EXPECT_EQ(QueuedKeys(), Codes{'a'}) << "cut after " << cut;
    EXPECT_EQ(DecodeText(ctrlF6, false), ctrlF6.size());
    EXPECT_EQ(QueuedKeys(), (Codes{0, 0x63}));
  }
  EXPECT_EQ(DecodeText("\xc3", false), 0u) << "half a UTF-8 character";
  EXPECT_EQ(DecodeText("\x1b", false), 0u) << "Esc may begin a sequence";
  EXPECT_EQ(DecodeText("\x1bO", false), 0u) << "ESC O may begin SS3";
  EXPECT_EQ(DecodeText("\x1b[99", false), 0u) << "an unknown sequence is waited for too";
  EXPECT_EQ(QueuedKeys(), Codes{});
}

// The same beginnings that wait when final is false are settled here: ESC and ESC O turn into
// keys, while a cut-off CSI or UTF-8 character is consumed without a code.
TEST_F(KeyDecoder, AtEndLoneEscIsEscAndBrokenSequenceDropped) {
  ExpectKeys({
      {"lone Esc", "\x1b", {0x1B}},
      {"ESC O alone is Alt+O", "\x1bO", {0, 0x18}},
      {"cut-off CSI", "\x1b[17;5", {}},
      {"cut-off unknown CSI", "\x1b[99", {}},
      {"cut-off UTF-8", "\xe2\x95", {}},
  });
}

TEST_F(KeyDecoder, OverlongUnfinishedSequenceDroppedWithRest) {
  // Two bytes of introducer and 40 digits, 42 in all. At this length the decoder stops waiting and
  // consumes them even though final is false.
  const std::string start = "\x1b[" + std::string(40, '1');
  EXPECT_EQ(DecodeText(start, false), start.size());
  // The decoder remembers between calls that it is dropping a sequence, so ";5~" is swallowed as
  // its tail and x is the first key again.
  EXPECT_EQ(DecodeText(";5~x", false), 4u);
  EXPECT_EQ(QueuedKeys(), Codes{'x'});
}

TEST_F(KeyDecoder, FullQueueTakesNoHalfKeyAndLeavesTheRest) {
  // Leaves exactly one free place, enough for a character but not for a zero with its scan code.
  for (std::size_t index = 0; index + 1 < KeyQueueCapacity; ++index) QueueKey('x');
  // The b behind PgDn would fit, but is not taken ahead of it: decoding stops at the first key
  // without room, so keys keep their order.
  EXPECT_EQ(DecodeText("\x1b[6~b", true), 0u) << "PgDn needs two places, one is left";
  EXPECT_EQ(DecodeText("b\x1b[6~", true), 1u) << "b fits, PgDn no longer";
  // Five bytes of unknown sequence and three of the euro sign, consumed although the queue is now
  // full.
  EXPECT_EQ(DecodeText("\x1b[99~\xe2\x82\xac", true), 8u) << "dropped keys need no room";
  EXPECT_EQ(DecodeText("\x03", true), 1u) << "the break key needs no room";
  EXPECT_EQ(BreakRequested, 1);
  BreakRequested = 0;
  Codes queued = QueuedKeys();
  ASSERT_EQ(queued.size(), KeyQueueCapacity);
  EXPECT_EQ(queued.back(), 'b');
}

TEST_F(KeyDecoder, CtrlCSetsTheBreakFlagInsteadOfQueueing) {
  // The count includes the Ctrl+C byte, and decoding carries on to the z behind it.
  EXPECT_EQ(DecodeText("a\x03z", true), 3u);
  EXPECT_EQ(BreakRequested, 1);
  BreakRequested = 0;
  EXPECT_EQ(QueuedKeys(), (Codes{'a', 'z'}));
}

// A stream of keys, sequences, pieces of sequences and stray bytes.
const std::string StreamPieces[] = {
    "\x1b[17;5~", "\x1bOB", "\x1b[6~", "\x1b" "f", "\x1b[[A", "\x1b[1;2A", "\x1b[200~", "\x1b",
    "\x1b[", "\x1b[1;", "\x1bO", "\x1bO5", "[", ";", "~", "5", "A", "z", "\r", "\x7f", "\x03",
    "\xc3\xa9", "\xc3", "\xe2\x95", "\xff", std::string(1, '\0'),
};

// Pieces are joined without regard to sense, so neighbours can complete or break each other:
// "\x1b[1;" then "5" then "A" makes one whole sequence.
std::string RandomStream(std::mt19937& random, int pieces) {
  std::string stream;
  for (int piece = 0; piece < pieces; ++piece) {
    stream += StreamPieces[random() % std::size(StreamPieces)];
  }
  return stream;
}

// Fed in random pieces, now and then with the Esc delay over: everything is
// consumed once no more comes, and no zero is left without its scan code.
TEST_F(KeyDecoder, ArbitraryInputNeverGivesAHalfKey) {
  // A fixed seed makes a failure repeatable, as mt19937 yields the same numbers everywhere.
  std::mt19937 random(7);
  // Bytes not yet consumed, carried into the next round as a reader of the terminal would keep
  // them.
  std::string pending;
  for (int round = 0; round < 5000; ++round) {
    pending += RandomStream(random, random() % 4);
    bool final = random() % 4 == 0;
    std::size_t used = DecodeText(pending, final);
    ASSERT_LE(used, pending.size());
    if (final) {
      ASSERT_EQ(used, pending.size()) << "everything is decoded once no more comes";
    }
    pending.erase(0, used);
    BreakRequested = 0;
    Codes queued = QueuedKeys();
    for (std::size_t index = 0; index < queued.size(); ++index) {
      if (queued[index] == 0) {
        // Stepping index here skips the scan code, so it isn't examined as a key of its own. A
        // zero in last place fails.
        ASSERT_LT(++index, queued.size()) << "a zero without its scan code";
      }
    }
  }
}

// However the bytes are split between two reads, the keys are the same as
// from one read.
TEST_F(KeyDecoder, SplittingTheInputAnywhereGivesTheSameKeys) {
  std::mt19937 random(11);
  for (int stream = 0; stream < 50; ++stream) {
    const std::string bytes = RandomStream(random, 12);
    DecodeText(bytes, true);
    BreakRequested = 0;
    const Codes whole = QueuedKeys();
    // Both ends are included: at cut 0 the first read is empty, and at the full size the second
    // read holds just what the first left over.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      std::size_t used = DecodeText(bytes.substr(0, cut), false);
      // The second read begins with what the first didn't consume. For Ctrl+F6 cut after
      // "\x1b[17", used is 0 and all seven bytes are passed again.
      ASSERT_EQ(DecodeText(bytes.substr(used), true), bytes.size() - used);
      BreakRequested = 0;
      ASSERT_EQ(QueuedKeys(), whole) << "cut at " << cut;
    }
  }
}

}  // namespace
