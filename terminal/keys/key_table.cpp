/*
 * Keeps the escape sequences in a flat array that is searched from end to end for each lookup.
 * Filling starts with StartKeyTable, and each later addition goes through AddKeySequence, which
 * checks it and drops duplicates; the helpers for the common forms only build strings for it. The
 * array and its count are the state that filling and matching share, so the table must be filled
 * before MatchKeySequence can find anything.
 */
#include "terminal/keys/key_table.h"

#include <cstdio>
#include <cstring>

#include "terminal/keys/xterm_modifier.h"

namespace {

// Bytes has no terminating zero, so a sequence may fill all 16 places and Length alone tells where
// it ends.
struct KeySequence {
  std::uint8_t Bytes[MaxKeySequenceLength];
  std::size_t Length;
  DosKey Key;
};

// LoadKeyTable offers at most 323 sequences, 144 from terminfo and 179 common ones, so they fit
// even without duplicates.
KeySequence Sequences[KeySequenceCapacity];
std::size_t SequenceCount = 0;

// The keys whose xterm forms end in a letter: CSI X, SS3 X, CSI 1;m X and
// SS3 m X.
struct LetterForm {
  char Final;
  PcKey Key;
};

constexpr LetterForm LetterForms[] = {
    {'A', PcKey::Up},   {'B', PcKey::Down}, {'C', PcKey::Right}, {'D', PcKey::Left},
    {'H', PcKey::Home}, {'F', PcKey::End},  {'P', PcKey::F1},    {'Q', PcKey::F2},
    {'R', PcKey::F3},   {'S', PcKey::F4},
};

// The keys whose xterm forms are CSI n ~ and CSI n;m ~.
struct TildeForm {
  int Number;
  PcKey Key;
};

constexpr TildeForm TildeForms[] = {
    {1, PcKey::Home},    {2, PcKey::Insert},  {3, PcKey::Delete}, {4, PcKey::End},
    {5, PcKey::PageUp},  {6, PcKey::PageDown}, {7, PcKey::Home},  {8, PcKey::End},
    {11, PcKey::F1},     {12, PcKey::F2},     {13, PcKey::F3},    {14, PcKey::F4},
    {15, PcKey::F5},     {17, PcKey::F6},     {18, PcKey::F7},    {19, PcKey::F8},
    {20, PcKey::F9},     {21, PcKey::F10},    {23, PcKey::F11},   {24, PcKey::F12},
};

// The modifier parameters that give a code: Shift, Alt, Ctrl.
constexpr int ModifierParameters[] = {2, 3, 5};

// The numeric keypad in application mode: SS3 j ... SS3 y, SS3 M (Enter)
// and SS3 X type the key's own character.
constexpr char KeypadFirstFinal = 'j';
constexpr char KeypadCharacters[] = "*+,-./0123456789";

// The caller keeps count within entry.Length, since the bytes after that are not part of the
// sequence.
bool SameStart(const KeySequence& entry, const std::uint8_t* bytes, std::size_t count) {
  return std::memcmp(entry.Bytes, bytes, count) == 0;
}

// Each key gets eight sequences. For Up they are ESC [ A and ESC O A, then with Ctrl ESC [ 1;5A
// and ESC O 5A, and likewise for Shift and Alt.
void AddLetterForms() {
  char sequence[MaxKeySequenceLength];
  for (const LetterForm& form : LetterForms) {
    DosKey plain = ExtendedKey(form.Key, KeyModifier::None);
    std::snprintf(sequence, sizeof sequence, "\x1b[%c", form.Final);
    AddKeySequence(sequence, plain);
    std::snprintf(sequence, sizeof sequence, "\x1bO%c", form.Final);
    AddKeySequence(sequence, plain);
    for (int parameter : ModifierParameters) {
      DosKey modified = ExtendedKey(form.Key, XtermModifier(parameter));
      std::snprintf(sequence, sizeof sequence, "\x1b[1;%d%c", parameter, form.Final);
      AddKeySequence(sequence, modified);
      std::snprintf(sequence, sizeof sequence, "\x1bO%d%c", parameter, form.Final);
      AddKeySequence(sequence, modified);
    }
  }
}

// Delete is ESC [ 3~, and with Ctrl ESC [ 3;5~. The longest form, such as ESC [ 24;5~, takes 7
// bytes and so fits the buffer with its zero.
void AddTildeForms() {
  char sequence[MaxKeySequenceLength];
  for (const TildeForm& form : TildeForms) {
    std::snprintf(sequence, sizeof sequence, "\x1b[%d~", form.Number);
    AddKeySequence(sequence, ExtendedKey(form.Key, KeyModifier::None));
    for (int parameter : ModifierParameters) {
      std::snprintf(sequence, sizeof sequence, "\x1b[%d;%d~", form.Number, parameter);
      AddKeySequence(sequence, ExtendedKey(form.Key, XtermModifier(parameter)));
    }
  }
}

void AddKeypadForms() {
  char sequence[MaxKeySequenceLength];
  for (std::size_t index = 0; KeypadCharacters[index] != 0; ++index) {
    // The final letter follows from the position in KeypadCharacters, so that string's order
    // matters: index 6 gives 'j' + 6 = 'p', which types '0'.
    std::snprintf(sequence, sizeof sequence, "\x1bO%c", static_cast<char>(KeypadFirstFinal + index));
    AddKeySequence(sequence, PlainKey(static_cast<std::uint8_t>(KeypadCharacters[index])));
  }
  AddKeySequence("\x1bOM", PlainKey(0x0D));
  AddKeySequence("\x1bOX", PlainKey('='));
}

}  // namespace

// Old entries stay in the array, but no loop reads past the count.
void StartKeyTable() { SequenceCount = 0; }

void AddKeySequence(const char* sequence, DosKey key) {
  std::size_t length = std::strlen(sequence);
  if (length == 0 || sequence[0] != 0x1B || length > MaxKeySequenceLength) return;
  if (SequenceCount == KeySequenceCapacity) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(sequence);
  for (std::size_t index = 0; index < SequenceCount; ++index) {
    const KeySequence& entry = Sequences[index];
    // Equal length is required as well, because a sequence that merely begins another is an entry
    // of its own.
    if (entry.Length == length && SameStart(entry, bytes, length)) return;
  }
  KeySequence& entry = Sequences[SequenceCount++];
  std::memcpy(entry.Bytes, bytes, length);
  entry.Length = length;
  entry.Key = key;
}

void AddCommonKeySequences() {
  AddLetterForms();
  AddTildeForms();
  AddKeySequence("\x1b[Z", ExtendedKey(PcKey::Tab, KeyModifier::Shift));
  AddKeypadForms();
}

// The whole table is searched, so the longest match wins wherever it stands. Length and Pending
// can both be set, when one sequence is complete and also begins a longer one; DecodeEscape then
// waits for more bytes unless the input is final.
KeyMatch MatchKeySequence(const std::uint8_t* bytes, std::size_t count) {
  KeyMatch match = {0, NoKey, false};
  for (std::size_t index = 0; index < SequenceCount; ++index) {
    const KeySequence& entry = Sequences[index];
    if (entry.Length <= count) {
      if (entry.Length > match.Length && SameStart(entry, bytes, entry.Length)) {
        match.Length = entry.Length;
        match.Key = entry.Key;
      }
    } else if (SameStart(entry, bytes, count)) {
      // Here the entry is longer than the input, so only the count bytes received are compared:
      // ESC [ 1 is pending for ESC [ 1;5A.
      match.Pending = true;
    }
  }
  return match;
}
