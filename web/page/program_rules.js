// The program's own rules, which the page applies too, called in the
// program (web/page_rules.cpp): the rule for the names of the files
// in any case, and the names an archive may not hold. The names go to the
// program in UTF-8, into the text it keeps for them.

/** @type {import("./zop.js").Program} */
var program;

/** @param {import("./zop.js").Program} running */
export function useProgram(running) { program = running; }

// Writes the names one after another into the program's text for them;
// returns where each starts (-1 for null).
/** @param {(string | null)[]} names */
function put(names) {
  var text = program._zop_rule_text(), room = program._zop_rule_text_bytes(), at = 0;
  return names.map(function (name) {
    if (name === null) return -1;
    var bytes = program.lengthBytesUTF8(name) + 1;
    if (at + bytes > room) throw new Error("a name too long for the program's rules");
    program.stringToUTF8(name, text + at, bytes);
    at += bytes;
    return at - bytes;
  });
}

// True when candidate, a regular file or not (a folder, a link), is a
// better choice for wanted than chosen (null while nothing is chosen):
// dos/name_case.h.
/**
 * @param {string} wanted
 * @param {string} candidate
 * @param {boolean} isFile
 * @param {string | null} chosen
 */
export function betterNameFor(wanted, candidate, isFile, chosen) {
  var at = put([wanted, candidate, chosen]);
  return program._zop_better_name_for(at[0], at[1], isFile ? 1 : 0, at[2]) !== 0;
}

// True for a name that would lead outside the archive: dos/archive_rules.h.
/** @param {string} name */
export function leadsOutsideArchive(name) { return program._zop_leads_outside_archive(put([name])[0]) !== 0; }
