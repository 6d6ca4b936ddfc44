// The PC keyboard as the program knows it: the scan code of every special
// key under each modifier, and the codes a key puts into the key queue.
#pragma once

#include <cstdint>

// A key as the key queue receives it: a plain code, or (Extended) a zero
// and then a scan code. Code 0 is no key: the terminal sent something the
// PC keyboard has no code for, and it is dropped.
struct DosKey {
  std::uint8_t Code;
  bool Extended;
};

constexpr DosKey NoKey = {0, false};
constexpr DosKey PlainKey(std::uint8_t code) { return {code, false}; }

enum class PcKey : std::uint8_t {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  Tab,
};

// Other: a combination of modifiers (Ctrl+Shift, Ctrl+Alt, ...) that gives
// no code.
enum class KeyModifier : std::uint8_t { None, Shift, Ctrl, Alt, Other };

// Scan codes by key and modifier; 0: that combination gives no extended key.
constexpr std::uint8_t ScanCodes[][4] = {
    //        plain  Shift  Ctrl   Alt
    /* F1  */ {0x3B, 0x54, 0x5E, 0x68},
    /* F2  */ {0x3C, 0x55, 0x5F, 0x69},
    /* F3  */ {0x3D, 0x56, 0x60, 0x6A},
    /* F4  */ {0x3E, 0x57, 0x61, 0x6B},
    /* F5  */ {0x3F, 0x58, 0x62, 0x6C},
    /* F6  */ {0x40, 0x59, 0x63, 0x6D},
    /* F7  */ {0x41, 0x5A, 0x64, 0x6E},
    /* F8  */ {0x42, 0x5B, 0x65, 0x6F},
    /* F9  */ {0x43, 0x5C, 0x66, 0x70},
    /* F10 */ {0x44, 0x5D, 0x67, 0x71},
    /* F11 */ {0x85, 0x87, 0x89, 0x8B},
    /* F12 */ {0x86, 0x88, 0x8A, 0x8C},
    /* Up       */ {0x48, 0, 0, 0},
    /* Down     */ {0x50, 0, 0, 0},
    /* Left     */ {0x4B, 0, 0x73, 0},
    /* Right    */ {0x4D, 0, 0x74, 0},
    /* Home     */ {0x47, 0, 0x77, 0},
    /* End      */ {0x4F, 0, 0x75, 0},
    /* PageUp   */ {0x49, 0, 0x84, 0},
    /* PageDown */ {0x51, 0, 0x76, 0},
    /* Insert   */ {0x52, 0, 0, 0},
    /* Delete   */ {0x53, 0, 0, 0},
    /* Tab      */ {0, 0x0F, 0, 0},  // plain Tab is the character 09h
};

constexpr DosKey ExtendedKey(PcKey key, KeyModifier modifier) {
  if (modifier == KeyModifier::Other) return NoKey;
  std::uint8_t scan = ScanCodes[static_cast<int>(key)][static_cast<int>(modifier)];
  return scan == 0 ? NoKey : DosKey{scan, true};
}

// Alt with a letter or digit gives the scan code of that key, counted
// along its row of the keyboard.
struct KeyboardRow {
  const char* Keys;
  std::uint8_t FirstScanCode;
};

constexpr KeyboardRow AltKeyRows[] = {
    {"QWERTYUIOP", 0x10},
    {"ASDFGHJKL", 0x1E},
    {"ZXCVBNM", 0x2C},
    {"1234567890", 0x78},  // Alt+1 ... Alt+0 have codes of their own
};

constexpr DosKey AltKey(std::uint8_t character) {
  if (character >= 'a' && character <= 'z') character = static_cast<std::uint8_t>(character - 'a' + 'A');
  for (const KeyboardRow& row : AltKeyRows) {
    for (int index = 0; row.Keys[index] != 0; ++index) {
      if (row.Keys[index] == character) {
        return {static_cast<std::uint8_t>(row.FirstScanCode + index), true};
      }
    }
  }
  return NoKey;
}
