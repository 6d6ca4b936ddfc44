// The screen as text: its 25 rows in Unicode (code page 437 mapped), kept in
// the document out of sight, so that Find finds them and a screen reader
// reads them; a polite live region that tells what changed once the screen
// has settled (a new page, a prompt, a report); and copying, of the whole
// page or of chosen rows. The text is only ever set as text, never as markup.
import {on} from "./page.js";
import {CodePage} from "./page_data.js";
import {byId} from "./page_element.js";

var Columns = 80, Rows = 25;
// The screen counts as settled when the run waits for a key, or when its
// text has not changed for this long: longer than the title's pauses
// between its words, so that the name is told once, whole.
var SettleMs = 1500;

var rowElements = [], rows = [], toldRows = [], settleTimer = null;
var characters = new Uint8Array(Columns * Rows);  // the characters of the rows as last made text

function rowText(page, row) {
  var text = "";
  for (var column = 0; column < Columns; column++) text += CodePage[page[(row * Columns + column) * 2]];
  return text.replace(/[ \u00a0]+$/, "");
}

function rowChanged(page, row) {
  var changed = false;
  for (var cell = row * Columns; cell < (row + 1) * Columns; cell++) {
    if (characters[cell] !== page[cell * 2]) changed = true;
    characters[cell] = page[cell * 2];
  }
  return changed;
}

// Only rows whose characters changed are made text again: a change of
// colours alone (the title's prompt) costs a comparison.
function onFrame(page) {
  var changed = false;
  for (var row = 0; row < Rows; row++) {
    if (!rowChanged(page, row)) continue;
    var text = rowText(page, row);
    if (text === rows[row]) continue;
    rows[row] = text;
    rowElements[row].textContent = text;
    changed = true;
  }
  if (!changed) return;
  clearTimeout(settleTimer);
  settleTimer = setTimeout(tellNews, SettleMs);
}

// Tells the rows that changed since the last telling, in one message.
function tellNews() {
  clearTimeout(settleTimer);
  settleTimer = null;
  var news = [];
  for (var row = 0; row < Rows; row++) {
    if (rows[row] !== toldRows[row] && rows[row].trim() !== "") news.push(rows[row].trim());
  }
  toldRows = rows.slice();
  if (news.length > 0) byId("screen-news").textContent = news.join("\n");
}

// Rows first..last (from 1) as text, one line a row.
function textOfRows(first, last) { return rows.slice(first - 1, last).join("\n") + "\n"; }

// Copies rows first..last (from 1) to the clipboard, and says so beside
// the Copy page button.
export function copyRows(first, last) {
  var note = byId("copied");
  var what = first === 1 && last === Rows ? "the page" : first === last ? "row " + first
                                                                          : "rows " + first + " to " + last;
  function done() { note.textContent = "Copied " + what + "."; }
  function failed() { note.textContent = "The browser did not let the page copy."; }
  var text = textOfRows(first, last);
  if (navigator.clipboard && window.isSecureContext) {
    navigator.clipboard.writeText(text).then(done, failed);
  } else {
    copyByTextArea(text) ? done() : failed();
  }
}

// Where the clipboard's interface is missing (a page served over plain
// http): the text, its line ends and all, is copied from a text area of its
// own, out of sight, and the focus goes back where it was.
/** @param {string} text */
function copyByTextArea(text) {
  var focused = document.activeElement, area = document.createElement("textarea");
  area.value = text;
  area.readOnly = true;
  area.className = "out-of-sight";
  area.setAttribute("aria-hidden", "true");
  document.body.append(area);
  area.select();
  var copied = false;
  try {
    copied = document.execCommand("copy");
  } catch (e) {
    // A browser without the command: nothing was copied.
  }
  area.remove();
  if (focused instanceof HTMLElement) focused.focus({preventScroll: true});
  return copied;
}

export function start() {
  var holder = byId("screen-text");
  for (var row = 0; row < Rows; row++) {
    rowElements.push(holder.appendChild(document.createElement("div")));
    rows.push("");
    toldRows.push("");
  }
  on("frame", onFrame);
  on("wait", function () { if (settleTimer !== null) tellNews(); });
  byId("copy-page").addEventListener("click", function () {
    copyRows(1, Rows);
    byId("screen").focus();
  });
}
