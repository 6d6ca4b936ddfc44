// The modifier of a key as xterm encodes it in its forms and terminfo in its
// extended key names.
#pragma once

#include "dos/key_scan_codes.h"

// The modifier parameter of xterm's forms (CSI 1;m X, CSI n;m ~) and the
// digit of terminfo's extended key names (kLFT5): 1 plus Shift 1, Alt 2,
// Ctrl 4.
constexpr KeyModifier XtermModifier(int parameter) {
  switch (parameter) {
    case 1: return KeyModifier::None;
    case 2: return KeyModifier::Shift;
    case 3: return KeyModifier::Alt;
    case 5: return KeyModifier::Ctrl;
    default: return KeyModifier::Other;
  }
}
