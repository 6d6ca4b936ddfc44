// The program's rules that the page applies too, exported to its script
// (Module._zop_*, page/program_rules.js), so that the two realisations hold
// one rule each: the names of the files in any case
// (dos/name_case.h) and the names an archive may not hold
// (dos/archive_rules.h). The page writes the names into PageRuleText in
// UTF-8, each ended by a zero, and passes where each starts.
#include <emscripten.h>

#include <cstddef>

#include "dos/archive_rules.h"
#include "dos/name_case.h"

namespace {

// Room for the longest name of a ZIP entry (65535 bytes, each at most three
// in UTF-8) and two names of the files, each with its zero.
constexpr std::size_t PageRuleTextBytes = 3 * 65535 + 1 + 2 * 16;
char PageRuleText[PageRuleTextBytes];

const char* At(int offset) { return offset < 0 ? nullptr : PageRuleText + offset; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* zop_rule_text() { return PageRuleText; }

EMSCRIPTEN_KEEPALIVE int zop_rule_text_bytes() { return static_cast<int>(PageRuleTextBytes); }

// chosen < 0: nothing chosen yet; isFile 0: the candidate is a folder or a
// link, which is no file.
EMSCRIPTEN_KEEPALIVE int zop_better_name_for(int wanted, int candidate, int isFile, int chosen) {
  NameKind kind = isFile != 0 ? NameKind::RegularFile : NameKind::NoFile;
  return BetterNameFor(At(wanted), At(candidate), kind, At(chosen)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int zop_leads_outside_archive(int name) { return LeadsOutsideArchive(At(name)) ? 1 : 0; }

}  // extern "C"
