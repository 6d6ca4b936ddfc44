// The mouse and the finger on the screen: a tap presses the key that the
// touch keys give that place (ZopTouchKeys.keyForTap); a drag across rows
// marks them and, on letting go, copies their text.
var ZopScreenPointer = (function () {
  "use strict";
  var DragCssPixels = 8;  // a press that moves less than this is a tap

  var canvas, mark, press = null;

  function rowsOf(drag) {
    return {first: Math.min(drag.from.row, drag.to.row), last: Math.max(drag.from.row, drag.to.row)};
  }

  function showMark() {
    var rows = rowsOf(press), marked = ZopScreenScale.rowsBox(rows.first, rows.last);
    mark.style.left = marked.left + "px";
    mark.style.width = marked.width + "px";
    mark.style.top = marked.top + "px";
    mark.style.height = marked.height + "px";
    mark.hidden = false;
  }

  function onDown(event) {
    if (event.button !== 0) return;
    var cell = ZopScreenScale.cellAt(event.clientX, event.clientY);
    if (!cell) return;
    press = {x: event.clientX, y: event.clientY, from: cell, to: cell, dragging: false};
    canvas.setPointerCapture(event.pointerId);
  }

  function onMove(event) {
    if (!press) return;
    if (!press.dragging && Math.hypot(event.clientX - press.x, event.clientY - press.y) < DragCssPixels) return;
    press.dragging = true;
    press.to = ZopScreenScale.cellAt(event.clientX, event.clientY) || press.to;
    showMark();
  }

  function onUp() {
    if (!press) return;
    var done = press;
    press = null;
    canvas.focus();
    if (done.dragging) {
      var rows = rowsOf(done);
      ZopScreenText.copyRows(rows.first, rows.last);
      mark.hidden = true;
      return;
    }
    var key = ZopTouchKeys.keyForTap(done.from.column, done.from.row);
    if (key) ZopPage.pressKey(key, 0);
  }

  function start() {
    canvas = document.getElementById("screen");
    mark = document.getElementById("marked-rows");
    canvas.addEventListener("pointerdown", onDown);
    canvas.addEventListener("pointermove", onMove);
    canvas.addEventListener("pointerup", onUp);
    canvas.addEventListener("pointercancel", function () {
      press = null;
      mark.hidden = true;
    });
  }

  return {start: start};
})();
