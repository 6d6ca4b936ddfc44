// The text view: the screen's rows (screen_text.js) shown over the screen as
// text in the page's font, wrapped to the window, for a small screen such as
// a phone's; the Text view button turns it on and off. The screen under it
// keeps the focus and the keys; a tap on a row presses the key that a tap
// on that place of the screen presses, and a selection copies as any text.
import {pressKey} from "./page.js";
import {byId} from "./page_element.js";
import {followScreen} from "./screen_text.js";
import {keyForTap} from "./touch_keys.js";

/** @type {HTMLElement} */
var holder;

// The column and row (from 1) of the character at a point of the text, or null.
/**
 * @param {number} x
 * @param {number} y
 */
function placeAt(x, y) {
  var caret = "caretPositionFromPoint" in document ? document.caretPositionFromPoint(x, y) : null;
  var range = !caret && "caretRangeFromPoint" in document ? document.caretRangeFromPoint(x, y) : null;
  var node = caret ? caret.offsetNode : range ? range.startContainer : null;
  var offset = caret ? caret.offset : range ? range.startOffset : 0;
  if (!node || node.nodeType !== Node.TEXT_NODE || node.parentNode !== holder) return null;
  // The text holds the rows a line each: the row is the line the point is on.
  var before = /** @type {Text} */ (node).data.slice(0, offset), lineStart = before.lastIndexOf("\n") + 1;
  return {column: offset - lineStart + 1, row: before.split("\n").length};
}

/** @param {MouseEvent} event */
function onTap(event) {
  byId("screen").focus();
  var selection = getSelection();
  if (selection && !selection.isCollapsed) return;  // a selection, not a tap
  var place = placeAt(event.clientX, event.clientY);
  var key = place && keyForTap(place.column, place.row);
  if (key) pressKey(key, 0);
}

export function start() {
  var stage = byId("stage"), button = byId("text-view");
  holder = byId("screen-text");
  button.addEventListener("click", function () {
    followScreen();
    var on = stage.classList.toggle("text-view");
    button.setAttribute("aria-pressed", String(on));
    byId("screen").focus();
  });
  holder.addEventListener("click", function (event) {
    if (stage.classList.contains("text-view")) onTap(event);
  });
}
