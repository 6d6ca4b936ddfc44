/*
 * Reads terminfo's capabilities into one description, where an absent or empty string is null, so
 * callers need a single test. The lookups need setupterm to have run, as OpenTerminal sees to.
 */
#include "terminal/terminal_description.h"

#include <term.h>

namespace {

// terminfo answers (char*)-1 for a name that is no string capability.
const char* Capability(const char* name) {
  const char* text = tigetstr(name);
  return text == reinterpret_cast<const char*>(-1) || (text != nullptr && text[0] == '\0') ? nullptr : text;
}

// tigetflag answers -1 for a name that is no boolean capability and 0 for an absent one; both
// count as false.
bool Flag(const char* name) { return tigetflag(name) > 0; }

}  // namespace

TerminalDescription DescribeTerminal(bool utf8) {
  int colours = tigetnum("colors");
  return {
      Capability("cup"),   Capability("vpa"),   Capability("hpa"),    Capability("cub1"),
      Capability("cr"),    Capability("sgr0"),  Capability("setaf"),  Capability("setab"),
      Capability("bold"),  Capability("blink"), Capability("rev"),    Capability("smacs"),
      Capability("rmacs"), Capability("acsc"),  Capability("enacs"),  Capability("clear"),
      Capability("el"),    Capability("civis"), Capability("cnorm"),  Capability("bel"),
      Capability("smcup"), Capability("rmcup"), Capability("op"),
      colours > 0 ? colours : 0,
      Flag("bce"),         Flag("am"),          Flag("xenl"),         utf8,
  };
}
