// The screen's size on the page: the largest cell, in whole device pixels,
// with which the 80x25 screen fits its place in the PC's 4:3 proportions.
// The canvas then holds exactly one of its pixels per device pixel, so the
// browser never resamples it, and it sits on whole device pixels. A cell
// close to a whole multiple of the VGA's 9x16 is taken at that multiple.
// The full-screen button shows the screen (with the touch keys, where
// shown) alone.
var ZopScreenScale = (function () {
  "use strict";
  var Columns = 80, Rows = 25;
  var CellAspect = 2.4;      // a 9x16 cell of 720x400 shown at 4:3: 16 x 1.35 / 9
  var MultipleShare = 7 / 8;  // how much of a cell a whole multiple may give up

  var stage, canvas, onCellSize, layout = null;

  function wholeMultiple(size, unit) {
    var multiple = Math.floor(size / unit) * unit;
    return multiple > 0 && multiple >= size * MultipleShare ? multiple : size;
  }

  // The cell for a place of deviceWidth x deviceHeight device pixels: in
  // the PC's proportions, but never narrower than the VGA's 9 pixels where
  // the width has room for them (a low window gets squatter glyphs rather
  // than glyph columns run together).
  function cellFor(deviceWidth, deviceHeight) {
    var inProportion = Math.floor(deviceHeight / Rows / CellAspect);
    var width = Math.max(1, Math.min(Math.floor(deviceWidth / Columns),
                                     Math.max(inProportion, ZopGlyphRaster.GlyphColumns)));
    var height = Math.max(1, Math.min(Math.floor(deviceHeight / Rows), Math.round(width * CellAspect)));
    return {width: wholeMultiple(width, ZopGlyphRaster.GlyphColumns),
            height: wholeMultiple(height, ZopGlyphRaster.GlyphRows)};
  }

  function place(deviceWidth, deviceHeight) {
    var ratio = window.devicePixelRatio || 1;
    var cell = cellFor(deviceWidth, deviceHeight);
    var width = cell.width * Columns, height = cell.height * Rows;
    var left = Math.max(0, Math.floor((deviceWidth - width) / 2));
    var top = Math.max(0, Math.floor((deviceHeight - height) / 2));
    canvas.style.width = width / ratio + "px";
    canvas.style.height = height / ratio + "px";
    canvas.style.left = left / ratio + "px";
    canvas.style.top = top / ratio + "px";
    var changed = !layout || layout.cellWidth !== cell.width || layout.cellHeight !== cell.height;
    layout = {cellWidth: cell.width, cellHeight: cell.height, devicePixelRatio: ratio,
              deviceLeft: left, deviceTop: top};
    if (changed) onCellSize(cell.width, cell.height);
  }

  // The stage's whole device pixels. (ResizeObserver's device-pixel box
  // would say the same, but an emulated devicePixelRatio, as in the tests,
  // does not reach it.)
  function measure() {
    var ratio = window.devicePixelRatio || 1, box = stage.getBoundingClientRect();
    place(Math.floor(box.width * ratio), Math.floor(box.height * ratio));
  }

  // A change of devicePixelRatio alone (the window moved to another
  // display) may resize nothing, so it is watched for itself.
  function watchRatio() {
    var query = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    query.addEventListener("change", function () {
      measure();
      watchRatio();
    }, {once: true});
  }

  function startFullScreen(display) {
    var button = document.getElementById("fullscreen");
    if (!document.fullscreenEnabled) {
      button.hidden = true;
      return;
    }
    button.addEventListener("click", function () {
      var done = document.fullscreenElement ? document.exitFullscreen() : display.requestFullscreen();
      done.catch(function () { /* refused: the page stays as it is */ }).then(function () { canvas.focus(); });
    });
    document.addEventListener("fullscreenchange", function () {
      button.textContent = document.fullscreenElement ? "Leave full screen" : "Full screen";
    });
  }

  // onCell(width, height) is called with the cell size in device pixels,
  // first at once, and again whenever it changes.
  function start(canvasElement, onCell) {
    canvas = canvasElement;
    stage = document.getElementById("stage");
    onCellSize = onCell;
    measure();
    new ResizeObserver(measure).observe(stage);
    watchRatio();
    startFullScreen(document.getElementById("display"));
  }

  // Where a point of the page falls on the screen: its column and row
  // (from 1), or null off the screen.
  function cellAt(clientX, clientY) {
    var box = canvas.getBoundingClientRect();
    var column = Math.floor((clientX - box.left) / box.width * Columns) + 1;
    var row = Math.floor((clientY - box.top) / box.height * Rows) + 1;
    return column >= 1 && column <= Columns && row >= 1 && row <= Rows ? {column: column, row: row} : null;
  }

  // What the tests read: the cell size and where the screen sits.
  window.zopScreenLayout = function () { return Object.assign({}, layout); };

  return {start: start, cellAt: cellAt};
})();
