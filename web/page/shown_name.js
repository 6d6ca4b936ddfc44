// A name from outside the page (a file chosen, an entry or a folder of an
// archive) as the page shows it: control characters and the invisible ones
// that turn the direction or hide text written as \uXXXX (a backslash as
// \\, so that no name can pass for an escape), so that a name cannot
// disguise itself, and a name longer than 255 bytes in UTF-8 cut at a
// whole character or escape and ended by "...", as the terminal's are.

var Hidden = /[\u0000-\u001f\u007f-\u009f\u061c\u200b-\u200f\u2028-\u202e\u2060-\u2069\ufeff]/;
var LongestShown = 255;
var Cut = "...";

/** @param {string} character */
function escaped(character) {
  return "\\u" + ("000" + character.charCodeAt(0).toString(16)).slice(-4);
}

/** @param {string} piece */
function utf8Bytes(piece) {
  var code = /** @type {number} */ (piece.codePointAt(0));
  return code < 0x80 ? piece.length : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

/** @param {string} name */
export function shown(name) {
  var pieces = Array.from(name, function (character) {
    return character === "\\" ? "\\\\" : Hidden.test(character) ? escaped(character) : character;
  });
  var bytes = pieces.map(utf8Bytes);
  var total = bytes.reduce(function (sum, each) { return sum + each; }, 0);
  if (total <= LongestShown) return pieces.join("");
  var kept = 0, used = 0;
  while (used + bytes[kept] <= LongestShown - Cut.length) used += bytes[kept++];
  return pieces.slice(0, kept).join("") + Cut;
}
