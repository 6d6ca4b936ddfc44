// The mouse and the finger on the screen: a tap presses the key that the
// touch keys give that place (keyForTap in touch_keys.js); a drag across rows
// marks them and, on letting go, copies their text; the mark stays until the
// next key or tap (marked_rows.js), and a tap that takes it away presses no
// key.
import {copyMarkedRows, markRows, marking, unmark} from "./marked_rows.js";
import {pressKey} from "./page.js";
import {byId} from "./page_element.js";
import {cellAt} from "./screen_scale.js";
import {keyForTap} from "./touch_keys.js";

var DragCssPixels = 8;  // a press that moves less than this is a tap

var canvas, press = null;

function onDown(event) {
  if (event.button !== 0) return;
  var cell = cellAt(event.clientX, event.clientY);
  if (!cell) return;
  press = {x: event.clientX, y: event.clientY, from: cell, to: cell, dragging: false, unmarks: marking()};
  canvas.setPointerCapture(event.pointerId);
}

function onMove(event) {
  if (!press) return;
  if (!press.dragging && Math.hypot(event.clientX - press.x, event.clientY - press.y) < DragCssPixels) return;
  press.dragging = true;
  press.to = cellAt(event.clientX, event.clientY) || press.to;
  markRows(press.from.row, press.to.row);
}

function onUp() {
  if (!press) return;
  var done = press;
  press = null;
  canvas.focus();
  if (done.dragging) {
    copyMarkedRows();
    return;
  }
  if (done.unmarks) {
    unmark();
    return;
  }
  var key = keyForTap(done.from.column, done.from.row);
  if (key) pressKey(key, 0);
}

export function start() {
  canvas = byId("screen");
  canvas.addEventListener("pointerdown", onDown);
  canvas.addEventListener("pointermove", onMove);
  canvas.addEventListener("pointerup", onUp);
  canvas.addEventListener("pointercancel", function () {
    if (press && press.dragging) unmark();
    press = null;
  });
}
