/*
 * Turns a browser key name and its modifier bits into one PC key code, a break request or neither.
 * TranslateWebKey tries the break names first, then the two name tables; only a name found in none
 * of them is decoded as a single UTF-8 character, which CharacterKey maps by its modifiers. No
 * state is kept between calls.
 */
#include "web/web_keys.h"

#include <cstring>

#include "dos/code_page_437.h"

namespace {

constexpr WebKey Untranslated = {NoKey, false};
constexpr WebKey Typed(DosKey key) { return {key, false}; }

// The special keys by the names browsers give them.
struct NamedKey {
  const char* Name;
  PcKey Key;
};

constexpr NamedKey NamedKeys[] = {
    {"F1", PcKey::F1},       {"F2", PcKey::F2},         {"F3", PcKey::F3},
    {"F4", PcKey::F4},       {"F5", PcKey::F5},         {"F6", PcKey::F6},
    {"F7", PcKey::F7},       {"F8", PcKey::F8},         {"F9", PcKey::F9},
    {"F10", PcKey::F10},     {"F11", PcKey::F11},       {"F12", PcKey::F12},
    {"ArrowUp", PcKey::Up},  {"ArrowDown", PcKey::Down}, {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right}, {"Home", PcKey::Home}, {"End", PcKey::End},
    {"PageUp", PcKey::PageUp}, {"PageDown", PcKey::PageDown}, {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete}, {"Tab", PcKey::Tab},
};

// Keys that type a control character, plain and with Ctrl.
struct ControlKey {
  const char* Name;
  std::uint8_t Plain;
  std::uint8_t WithCtrl;
};

constexpr ControlKey ControlKeys[] = {
    {"Enter", 0x0D, 0x0A},
    {"Escape", 0x1B, 0x1B},
    {"Backspace", 0x08, 0x7F},
};

constexpr std::uint8_t BreakLetter = 'C';
// Ctrl+Break, as browsers name it.
constexpr const char* BreakKeyName = "Cancel";
constexpr const char* PauseKeyName = "Pause";

KeyModifier ModifierOf(unsigned modifiers) {
  // AltGr is masked out and counts as no modifier here; two or more of the others, such as
  // Shift+Ctrl (3), give Other.
  switch (modifiers & (WebShift | WebCtrl | WebAlt)) {
    case 0: return KeyModifier::None;
    case WebShift: return KeyModifier::Shift;
    case WebCtrl: return KeyModifier::Ctrl;
    case WebAlt: return KeyModifier::Alt;
    default: return KeyModifier::Other;
  }
}

// The one Unicode character that keyName spells, or 0 when it spells a name
// or is not valid UTF-8.
char32_t SingleCharacter(const char* keyName) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(keyName);
  if (bytes[0] == 0) return 0;
  int length = bytes[0] < 0x80 ? 1 : bytes[0] >= 0xF0 ? 4 : bytes[0] >= 0xE0 ? 3 : bytes[0] >= 0xC0 ? 2 : 0;
  if (length == 0) return 0;
  // The mask keeps the lead byte's payload bits: for C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29
  // gives 0xE9.
  char32_t character = length == 1 ? bytes[0] : bytes[0] & (0x7F >> length);
  for (int index = 1; index < length; ++index) {
    // The closing zero fails this test too, so a cut-off sequence returns before anything past the
    // string is read.
    if ((bytes[index] & 0xC0) != 0x80) return 0;
    character = character << 6 | (bytes[index] & 0x3F);
  }
  // More bytes mean a name: "F13" starts like the letter F but goes on, so it gives 0.
  return bytes[length] == 0 ? character : 0;
}

WebKey CharacterKey(char32_t character, unsigned modifiers) {
  // Browsers may report AltGr as Ctrl and Alt together; dropping both lets the typed character
  // through.
  bool altGraph = (modifiers & WebAltGraph) != 0;
  bool ctrl = !altGraph && (modifiers & WebCtrl) != 0;
  bool alt = !altGraph && (modifiers & WebAlt) != 0;
  if (character < 0x20 || character == 0x7F) return Untranslated;
  if (ctrl && alt) return Untranslated;
  if (alt) return character < 0x80 ? Typed(AltKey(static_cast<std::uint8_t>(character))) : Untranslated;
  if (ctrl) {
    // Folding first lets both c and C match BreakLetter; Ctrl+a becomes 0x41, and the mask 0x1F
    // makes it 1.
    if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
    if (character < '@' || character > '_') return Untranslated;
    if (character == BreakLetter) return {NoKey, true};
    return Typed(PlainKey(static_cast<std::uint8_t>(character & 0x1F)));
  }
  int byte = CodePage437Byte(character);
  return byte < 0 ? Untranslated : Typed(PlainKey(static_cast<std::uint8_t>(byte)));
}

}  // namespace

WebKey TranslateWebKey(const char* keyName, unsigned modifiers) {
  if (std::strcmp(keyName, BreakKeyName) == 0 ||
      (std::strcmp(keyName, PauseKeyName) == 0 && (modifiers & WebCtrl))) {
    return {NoKey, true};
  }
  for (const NamedKey& named : NamedKeys) {
    if (std::strcmp(keyName, named.Name) != 0) continue;
    KeyModifier modifier = ModifierOf(modifiers);
    // Tab alone is the character 09h; with Shift, Ctrl or Alt it goes on as an extended key.
    if (named.Key == PcKey::Tab && modifier == KeyModifier::None) return Typed(PlainKey(0x09));
    return Typed(ExtendedKey(named.Key, modifier));
  }
  for (const ControlKey& control : ControlKeys) {
    if (std::strcmp(keyName, control.Name) != 0) continue;
    // Shift is not tested, so Shift+Enter still gives 0x0D.
    if (modifiers & (WebAlt | WebAltGraph)) return Untranslated;
    return Typed(PlainKey((modifiers & WebCtrl) ? control.WithCtrl : control.Plain));
  }
  char32_t character = SingleCharacter(keyName);
  return character == 0 ? Untranslated : CharacterKey(character, modifiers);
}
