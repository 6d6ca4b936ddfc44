// Key presses on the web page, as the browser names them, turned into the
// codes of the PC keyboard.
#include <gtest/gtest.h>

#include <string>

#include "web/web_keys.h"

namespace {

struct KeyCase {
  const char* Name;
  unsigned Modifiers;
  int Code;  // -1: no key
  bool Extended;
};

std::string Describe(const KeyCase& key) {
  return std::string(key.Name) + " with modifiers " + std::to_string(key.Modifiers);
}

constexpr unsigned None = 0;

TEST(WebKeys, KeysBecomeTheirDosCodes) {
  const KeyCase cases[] = {
      // characters in code page 437
      {"a", None, 'a', false},
      {"E", WebShift, 'E', false},
      {"*", WebShift, '*', false},
      {" ", None, 0x20, false},
      {"\xC3\xA9", None, 0x82, false},       // é
      {"\xE2\x96\x91", None, 0xB0, false},   // ░, were a keyboard to type it
      {"\xC2\xA0", None, 0xFF, false},       // no-break space
      {"@", WebCtrl | WebAlt | WebAltGraph, '@', false},  // AltGr: the character counts
      {"\xE2\x82\xAC", None, -1, false},     // € has no byte in code page 437
      {"\xF0\x9F\x98\x80", None, -1, false}, // nor has an emoji
      // control keys
      {"Enter", None, 0x0D, false},
      {"Enter", WebCtrl, 0x0A, false},
      {"Escape", None, 0x1B, false},
      {"Backspace", None, 0x08, false},
      {"Backspace", WebCtrl, 0x7F, false},
      {"Tab", None, 0x09, false},
      {"Tab", WebShift, 0x0F, true},
      {"s", WebCtrl, 0x13, false},
      {"Z", WebCtrl | WebShift, 0x1A, false},
      {"[", WebCtrl, 0x1B, false},
      // special keys: a zero, then the scan code
      {"F1", None, 0x3B, true},
      {"F9", None, 0x43, true},
      {"F10", WebShift, 0x5D, true},
      {"F6", WebCtrl, 0x63, true},
      {"F9", WebAlt, 0x70, true},
      {"F12", WebAlt, 0x8C, true},
      {"ArrowDown", None, 0x50, true},
      {"ArrowLeft", WebCtrl, 0x73, true},
      {"PageDown", None, 0x51, true},
      {"Delete", None, 0x53, true},
      {"Insert", None, 0x52, true},
      {"Home", WebCtrl, 0x77, true},
      {"q", WebAlt, 0x10, true},
      {"1", WebAlt, 0x78, true},
      // what the PC keyboard has no code for
      {"F1", WebCtrl | WebShift, -1, false},
      {"ArrowUp", WebShift, -1, false},
      {"x", WebCtrl | WebAlt, -1, false},
      {"Enter", WebAlt, -1, false},
      {"1", WebCtrl, -1, false},
      {"AudioVolumeUp", None, -1, false},
      {"Dead", None, -1, false},
      {"\xC3", None, -1, false},             // cut-off UTF-8
      {"\x80", None, -1, false},
      {"", None, -1, false},
  };
  for (const KeyCase& key : cases) {
    WebKey translated = TranslateWebKey(key.Name, key.Modifiers);
    EXPECT_FALSE(translated.Break) << Describe(key);
    if (key.Code < 0) {
      EXPECT_EQ(translated.Key.Code, 0) << Describe(key);
      continue;
    }
    EXPECT_EQ(translated.Key.Code, key.Code) << Describe(key);
    EXPECT_EQ(translated.Key.Extended, key.Extended) << Describe(key);
  }
}

TEST(WebKeys, CtrlCAndCtrlBreakAreTheBreakKey) {
  const KeyCase breaks[] = {
      {"c", WebCtrl, 0, false},
      {"C", WebCtrl | WebShift, 0, false},
      {"Cancel", WebCtrl, 0, false},  // Ctrl+Break
      {"Pause", WebCtrl, 0, false},
  };
  for (const KeyCase& key : breaks) {
    WebKey translated = TranslateWebKey(key.Name, key.Modifiers);
    EXPECT_TRUE(translated.Break) << Describe(key);
    EXPECT_EQ(translated.Key.Code, 0) << Describe(key);
  }
  for (const char* name : {"c", "Pause"}) {
    EXPECT_FALSE(TranslateWebKey(name, None).Break) << name;
    EXPECT_FALSE(TranslateWebKey(name, WebAlt).Break) << name;
  }
}

}  // namespace
