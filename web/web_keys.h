// A key pressed on the web page, as the browser names it, turned into the
// codes of the PC keyboard: characters in code page 437, special keys as a
// zero and then the key's scan code, Ctrl+C and Ctrl+Break as the break key.
#pragma once

#include <cstdint>

#include "dos/key_scan_codes.h"

// The modifier keys held with a key, as the page passes them.
enum WebModifier : unsigned {
  WebShift = 1,
  WebCtrl = 2,
  WebAlt = 4,
  WebAltGraph = 8,  // AltGr: the character already says what it typed
};

struct WebKey {
  DosKey Key;  // NoKey: the PC keyboard has no code for it
  bool Break;  // Ctrl+C or Ctrl+Break
};

// keyName is the browser's name of the key (KeyboardEvent.key) in UTF-8:
// a character, or a name such as "Enter", "F5" or "ArrowDown".
WebKey TranslateWebKey(const char* keyName, unsigned modifiers);
