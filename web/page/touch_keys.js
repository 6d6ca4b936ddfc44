// Keys for a reader without a keyboard: the row of touch keys under (or
// beside) the screen, one button per key the reader uses, and the key that a
// tap on the screen presses: at the menu the letter of the line tapped, on a
// page of the pager the first key its prompt names (C, at the end E),
// elsewhere Enter (the title's "any key"). The touch Ctrl+C copies the
// marked rows while they show; otherwise, as the break key, it ends the run
// only at a second tap while it asks for one, which ends after a while.
import {copyAndUnmark, unmark} from "./marked_rows.js";
import {on, pressKey} from "./page.js";
import {buttons} from "./page_element.js";

var Columns = 80;
var WebCtrl = 2;  // the modifier bit of Ctrl, as the program takes it
var BreakAskMs = 4000;  // how long the break key waits for its second tap
// The menu's lines, as its page shows them: rows 11 to 16 the articles,
// row 20 the form, rows 22 and 23 two items each, split at column 40.
var MenuLines = {11: "A", 12: "B", 13: "C", 14: "D", 15: "E", 16: "F", 20: "%"};
var MenuPairs = {22: ["!", "@"], 23: ["#", "*"]};
var MenuRightHalf = 40;
var PromptRow = 25;
// The pager's keys that a tap may press: those that move on through the file.
var PagerKeys = ["C", "E"];

/** @type {Uint8Array} */
var page = new Uint8Array(0);  // the screen as painted last
/** @type {HTMLButtonElement} */
var breakKey;
/** @type {number | undefined} */
var breakAsked;  // the timer of the break key's question, while it asks

function character(column, row) { return page[((row - 1) * Columns + column - 1) * 2]; }

// The menu shows its box's top-left corner and the first article's key.
function atMenu() {
  return character(2, 2) === 0xD6 && character(3, 2) === 0xC4 && character(4, 11) === 0x41;
}

// The first key that the prompt row names in quotes ("C"), or "".
function promptsFirst() {
  for (var column = 1; column + 2 <= Columns; column++) {
    if (character(column, PromptRow) === 0x22 && character(column + 2, PromptRow) === 0x22) {
      return String.fromCharCode(character(column + 1, PromptRow));
    }
  }
  return "";
}

// The key that a tap on the cell at column, row presses, or null.
export function keyForTap(column, row) {
  if (!atMenu()) return PagerKeys.indexOf(promptsFirst()) >= 0 ? promptsFirst() : "Enter";
  if (MenuLines[row]) return MenuLines[row];
  if (MenuPairs[row]) return MenuPairs[row][column < MenuRightHalf ? 0 : 1];
  return null;
}

// Keys are shown where the device can be touched; "any-pointer" also
// counts a touch screen beside a mouse.
function showWhereTouch() {
  var touch = matchMedia("(any-pointer: coarse)");
  function update() {
    document.documentElement.classList.toggle("touch", touch.matches || navigator.maxTouchPoints > 0);
  }
  touch.addEventListener("change", update);
  update();
}

/** @param {boolean} asking */
function askToBreak(asking) {
  clearTimeout(breakAsked);
  breakAsked = asking ? setTimeout(function () { askToBreak(false); }, BreakAskMs) : undefined;
  breakKey.classList.toggle("asking", asking);
  breakKey.textContent = asking ? "Tap again to break" : "Ctrl+C";
  breakKey.setAttribute("aria-label", asking ? "Ctrl+C: tap again to end the run" : "Ctrl+C, the break key");
}

function tapBreakKey() {
  if (copyAndUnmark()) return askToBreak(false);
  if (breakAsked === undefined) return askToBreak(true);
  askToBreak(false);
  pressKey(/** @type {string} */ (breakKey.dataset.key), WebCtrl);
}

export function start() {
  on("frame", function (shown) { page = shown; });
  showWhereTouch();
  breakKey = buttons("#touch-keys button[data-ctrl]")[0];
  buttons("#touch-keys button").forEach(function (button) {
    // A tap leaves the focus where it was (on the screen, for a keyboard).
    button.addEventListener("pointerdown", function (event) { event.preventDefault(); });
    button.addEventListener("click", function () {
      if (button === breakKey) return tapBreakKey();
      askToBreak(false);
      unmark();
      pressKey(button.dataset.key || "", 0);
    });
  });
}
