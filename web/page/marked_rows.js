// The rows a drag marked on the screen, the page's selection: copied when
// the drag lets go, and shown until a key, a tap or a new size of the window
// takes the mark away. While the mark shows, Ctrl+C copies the rows again
// (and takes the mark away) instead of being the break key, as in the
// terminals readers know; a selection of the document's own text leaves
// Ctrl+C to the browser's copy.
import {rowsBox} from "./screen_scale.js";
import {copyRows} from "./screen_text.js";

var mark, canvas, marked = null;

/**
 * Marks rows first..last (from 1), in either order, as the drag goes on.
 * @param {number} from
 * @param {number} to
 */
export function markRows(from, to) {
  marked = {first: Math.min(from, to), last: Math.max(from, to)};
  var box = rowsBox(marked.first, marked.last);
  mark.style.left = box.left + "px";
  mark.style.width = box.width + "px";
  mark.style.top = box.top + "px";
  mark.style.height = box.height + "px";
  mark.hidden = false;
}

export function unmark() {
  marked = null;
  mark.hidden = true;
}

export function marking() { return marked !== null; }

// Copies the marked rows; the mark stays.
export function copyMarkedRows() { if (marked) copyRows(marked.first, marked.last); }

// Ctrl+C's copy: copies the marked rows, if any, and takes the mark away;
// false when no rows were marked.
export function copyAndUnmark() {
  if (!marked) return false;
  copyMarkedRows();
  unmark();
  return true;
}

function isCopyKey(event) {
  return event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey && event.key.toLowerCase() === "c";
}

// Ahead of the screen's own key handling (page.js): a key on the screen
// takes the mark away, and Ctrl+C with a selection is a copy, not a key.
function onKeyDown(event) {
  if (event.target !== canvas) return;
  if (isCopyKey(event)) {
    var selection = getSelection();
    if (selection && !selection.isCollapsed) {
      event.stopImmediatePropagation();  // the browser copies the selection
      return;
    }
    if (copyAndUnmark()) {
      event.stopImmediatePropagation();
      event.preventDefault();
      return;
    }
  }
  if (marked && !/^(Shift|Control|Alt|Meta)$/.test(event.key)) unmark();
}

export function start() {
  canvas = document.getElementById("screen");
  mark = document.getElementById("marked-rows");
  window.addEventListener("keydown", onKeyDown, true);
  window.addEventListener("resize", function () { if (marked) unmark(); });
}
