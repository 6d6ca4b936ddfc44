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
// What the live region leaves out: box-drawing characters, block elements
// and geometric shapes (frames, bars, shading, bullets), which a screen
// reader would spell out one by one.
var Drawing = /[\u2500-\u25ff]+/g;

// The rows are one text node, a line a row: the browser lays out one block of
// text when the screen changes, where a block a row cost it a layout each.
/** @type {Text} */
var rowsText;
var rows = [], toldRows = [], settleTimer = null;
var characters = new Uint8Array(Columns * Rows);  // the characters of the rows as last made text
var stale = new Uint8Array(Rows);                 // rows whose characters changed since
/** @type {Uint8Array} */
var page = new Uint8Array(Columns * Rows * 2);    // the screen as painted

function rowText(row) {
  var text = "";
  for (var column = 0; column < Columns; column++) text += CodePage[page[(row * Columns + column) * 2]];
  return text.replace(/[ \u00a0]+$/, "");
}

// A frame only notes the rows whose characters changed (a change of colours
// alone, the title's prompt, costs a comparison): the document is written
// once the screen settles, never by the painting of a frame.
function onFrame(shown) {
  page = shown;
  var changed = false;
  for (var cell = 0; cell < Columns * Rows; cell++) {
    if (characters[cell] === shown[cell * 2]) continue;
    characters[cell] = shown[cell * 2];
    stale[(cell - cell % Columns) / Columns] = 1;
    changed = true;
  }
  if (!changed) return;
  clearTimeout(settleTimer);
  settleTimer = setTimeout(settle, SettleMs);
}

// The run waits, its screen painted: the rows follow in the same task, so
// that the browser lays them out in the frame that shows the screen rather
// than in a frame of their own.
function onWait() {
  if (settleTimer !== null) settle();
}

// Writes the rows that changed, with text alone and without reading any
// layout, then tells the news.
function settle() {
  clearTimeout(settleTimer);
  settleTimer = null;
  followScreen();
  tellNews();
}

// Writes the rows anew if any changed since they were last written: when
// the screen settles, and at once for a copy or the text view as it opens.
export function followScreen() {
  var changed = false;
  for (var row = 0; row < Rows; row++) {
    if (!stale[row]) continue;
    stale[row] = 0;
    var text = rowText(row);
    if (text === rows[row]) continue;
    rows[row] = text;
    changed = true;
  }
  if (changed) rowsText.data = rows.join("\n");
}

// A row as the live region tells it: its words, without the drawing
// characters between them.
function spoken(text) { return text.replace(Drawing, " ").replace(/\s+/g, " ").trim(); }

// Tells the rows that changed since the last telling, in one message.
function tellNews() {
  var news = [];
  for (var row = 0; row < Rows; row++) {
    if (rows[row] === toldRows[row]) continue;
    var words = spoken(rows[row]);
    if (words !== "") news.push(words);
  }
  toldRows = rows.slice();
  if (news.length > 0) byId("screen-news").textContent = news.join("\n");
}

// Rows first..last (from 1) as text, one line a row.
function textOfRows(first, last) { return rows.slice(first - 1, last).join("\n") + "\n"; }

// Copies rows first..last (from 1) to the clipboard, and says so among
// the notices under the screen.
export function copyRows(first, last) {
  followScreen();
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
  for (var row = 0; row < Rows; row++) {
    rows.push("");
    toldRows.push("");
  }
  rowsText = byId("screen-text").appendChild(document.createTextNode(rows.join("\n")));
  on("frame", onFrame);
  on("wait", onWait);
  byId("copy-page").addEventListener("click", function () {
    copyRows(1, Rows);
    byId("screen").focus();
  });
}
