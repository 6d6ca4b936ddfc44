// The mouse and the finger on the screen: a tap presses the key that the
// touch keys give that place (keyForTap in touch_keys.js); a drag across rows
// marks them and, on letting go, copies their text.
import {pressKey} from "./page.js";
import {byId} from "./page_element.js";
import {cellAt, rowsBox} from "./screen_scale.js";
import {copyRows} from "./screen_text.js";
import {keyForTap} from "./touch_keys.js";

var DragCssPixels = 8;  // a press that moves less than this is a tap

var canvas, mark, press = null;

function rowsOf(drag) {
  return {first: Math.min(drag.from.row, drag.to.row), last: Math.max(drag.from.row, drag.to.row)};
}

function showMark() {
  var rows = rowsOf(press), marked = rowsBox(rows.first, rows.last);
  mark.style.left = marked.left + "px";
  mark.style.width = marked.width + "px";
  mark.style.top = marked.top + "px";
  mark.style.height = marked.height + "px";
  mark.hidden = false;
}

function onDown(event) {
  if (event.button !== 0) return;
  var cell = cellAt(event.clientX, event.clientY);
  if (!cell) return;
  press = {x: event.clientX, y: event.clientY, from: cell, to: cell, dragging: false};
  canvas.setPointerCapture(event.pointerId);
}

function onMove(event) {
  if (!press) return;
  if (!press.dragging && Math.hypot(event.clientX - press.x, event.clientY - press.y) < DragCssPixels) return;
  press.dragging = true;
  press.to = cellAt(event.clientX, event.clientY) || press.to;
  showMark();
}

function onUp() {
  if (!press) return;
  var done = press;
  press = null;
  canvas.focus();
  if (done.dragging) {
    var rows = rowsOf(done);
    copyRows(rows.first, rows.last);
    mark.hidden = true;
    return;
  }
  var key = keyForTap(done.from.column, done.from.row);
  if (key) pressKey(key, 0);
}

export function start() {
  canvas = byId("screen");
  mark = byId("marked-rows");
  canvas.addEventListener("pointerdown", onDown);
  canvas.addEventListener("pointermove", onMove);
  canvas.addEventListener("pointerup", onUp);
  canvas.addEventListener("pointercancel", function () {
    press = null;
    mark.hidden = true;
  });
}
