// terminfo's key strings come first, so that a terminal's own forms win,
// then the common xterm forms.
#include "terminal/keys/key_strings.h"

#include <term.h>

#include <cstdio>

#include "terminal/keys/key_table.h"
#include "terminal/keys/xterm_modifier.h"

namespace {

struct NamedKey {
  const char* Capability;
  PcKey Key;
};

constexpr NamedKey NamedKeys[] = {
    {"kcuu1", PcKey::Up},     {"kcud1", PcKey::Down},  {"kcub1", PcKey::Left},
    {"kcuf1", PcKey::Right},  {"khome", PcKey::Home},  {"kend", PcKey::End},
    {"kpp", PcKey::PageUp},   {"knp", PcKey::PageDown}, {"kich1", PcKey::Insert},
    {"kdch1", PcKey::Delete},
};

// The extended names of modified keys: kLFT (Shift+Left), kLFT3 (Alt),
// kLFT5 (Ctrl), ...
constexpr NamedKey ModifiedKeyNames[] = {
    {"kUP", PcKey::Up},    {"kDN", PcKey::Down},  {"kLFT", PcKey::Left},  {"kRIT", PcKey::Right},
    {"kHOM", PcKey::Home}, {"kEND", PcKey::End},  {"kPRV", PcKey::PageUp}, {"kNXT", PcKey::PageDown},
    {"kIC", PcKey::Insert}, {"kDC", PcKey::Delete},
};

// kf1-kf63 in twelves: plain, Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift.
constexpr KeyModifier FunctionKeyGroups[] = {
    KeyModifier::None, KeyModifier::Shift, KeyModifier::Ctrl,
    KeyModifier::Other, KeyModifier::Alt, KeyModifier::Other,
};
// The last index into FunctionKeyGroups is (63 - 1) / 12 = 5, its final element; a number above 72
// would read past the array.
constexpr int LastFunctionKey = 63;

// tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
// capability; neither may reach AddKeySequence, which takes the string's length at once.
void AddTerminfoKey(const char* capability, DosKey key) {
  const char* sequence = tigetstr(capability);
  if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) return;  // absent
  AddKeySequence(sequence, key);
}

// The bare name is the Shift form, so the digits start at 3: kLFT5 gives Ctrl+Left, while 4, 6, 7
// and 8 are combined modifiers and give KeyModifier::Other.
void AddModifiedKeys() {
  char capability[16];
  for (const NamedKey& named : ModifiedKeyNames) {
    AddTerminfoKey(named.Capability, ExtendedKey(named.Key, KeyModifier::Shift));
    for (int parameter = 3; parameter <= 8; ++parameter) {
      std::snprintf(capability, sizeof capability, "%s%d", named.Capability, parameter);
      AddTerminfoKey(capability, ExtendedKey(named.Key, XtermModifier(parameter)));
    }
  }
}

// The cast relies on the first twelve PcKey values being F1 to F12 in order. kf14 gives 13 % 12 =
// 1, F2, and group 13 / 12 = 1, Shift.
void AddFunctionKeys() {
  char capability[16];
  for (int number = 1; number <= LastFunctionKey; ++number) {
    std::snprintf(capability, sizeof capability, "kf%d", number);
    auto key = static_cast<PcKey>((number - 1) % 12);
    AddTerminfoKey(capability, ExtendedKey(key, FunctionKeyGroups[(number - 1) / 12]));
  }
}

}  // namespace

// The order decides conflicts, since the first key added for a sequence stays. Plain keys come
// before modified ones, so a terminal that sends the same bytes for Left and Shift+Left gives
// plain Left.
void LoadKeyTable() {
  StartKeyTable();
  for (const NamedKey& named : NamedKeys) AddTerminfoKey(named.Capability, ExtendedKey(named.Key, KeyModifier::None));
  AddTerminfoKey("kcbt", ExtendedKey(PcKey::Tab, KeyModifier::Shift));
  AddFunctionKeys();
  AddModifiedKeys();
  AddCommonKeySequences();
}
