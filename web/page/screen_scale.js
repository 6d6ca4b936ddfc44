// The screen's size on the page: the largest cell, in whole device pixels,
// with which the 80x25 screen fits its place in the PC's 4:3 proportions.
// The canvas holds one of its pixels per device pixel (or per square of 2x2
// or more where the screen is so large that painting every device pixel
// would be slow; its cells then still hold at least the VGA's 9x16) and sits
// on whole CSS pixels with a size of whole CSS and device pixels, so that the
// browser never resamples it unevenly; its cells lie in its middle, with at
// most a few pixels of black around them. A cell close to a whole multiple of
// the VGA's 9x16 is taken at that multiple. The screen lies at the top of
// its place; under it the notices get the rest, at least the room the style
// keeps for them, so that a notice never shrinks the screen. On a phone on
// its side the cells may be wider than the PC's, so that the text uses the
// width. The full-screen button shows the
// screen (with the touch keys, where shown) alone.
import {GlyphColumns, GlyphRows} from "./glyph_raster.js";
import {byId} from "./page_element.js";

var Columns = 80, Rows = 25;
var CellAspect = 2.4;      // a 9x16 cell of 720x400 shown at 4:3: 16 x 1.35 / 9
var MultipleShare = 7 / 8;  // how much of a cell a whole multiple may give up
var WholeWithin = 0.01;     // how near a whole device pixel counts as whole
var LongestSearch = 100;    // CSS pixels tried for a size whole in both units
var MostCanvasPixels = 3.5e6;  // what one painting of the whole screen may cover
var WidestCell = 1.5;      // a cell that uses the width is at least this many times as high as wide

var stage, screenBox, notices, canvas, onLayout, layout = null;
var phoneOnItsSide = matchMedia("(orientation: landscape) and (max-height: 600px)");  // as zop.css has it

function wholeMultiple(size, unit) {
  var multiple = Math.floor(size / unit) * unit;
  return multiple > 0 && multiple >= size * MultipleShare ? multiple : size;
}

// The cell for a place of deviceWidth x deviceHeight device pixels: in
// the PC's proportions, but never narrower than the VGA's 9 pixels where
// the width has room for them (a low window gets squatter glyphs rather
// than glyph columns run together).
function cellFor(deviceWidth, deviceHeight, usesWidth) {
  var inProportion = Math.floor(deviceHeight / Rows / (usesWidth ? WidestCell : CellAspect));
  var width = Math.max(1, Math.min(Math.floor(deviceWidth / Columns),
                                   Math.max(inProportion, GlyphColumns)));
  var height = Math.max(1, Math.min(Math.floor(deviceHeight / Rows), Math.round(width * CellAspect)));
  return {width: wholeMultiple(width, GlyphColumns),
          height: wholeMultiple(height, GlyphRows)};
}

// How many device pixels a side one canvas pixel covers for this cell.
function deviceBlock(cell) {
  var block = 1;
  while (cell.width * Columns * cell.height * Rows / (block * block) > MostCanvasPixels &&
         cell.width / (block + 1) >= GlyphColumns &&
         cell.height / (block + 1) >= GlyphRows) {
    block++;
  }
  return block;
}

// The fewest whole CSS pixels that hold canvasPixels and are a whole
// number of canvas pixels at this ratio.
function wholeCssPixels(canvasPixels, ratio) {
  var least = Math.ceil(canvasPixels / ratio - WholeWithin);
  for (var css = least; css < least + LongestSearch; css++) {
    if (Math.abs(css * ratio - Math.round(css * ratio)) < WholeWithin) return css;
  }
  return least;
}

// Whether the cells may leave the PC's proportions to use the width: on a
// phone on its side, full screen or not.
function usesWidth() {
  return document.documentElement.classList.contains("touch") && phoneOnItsSide.matches;
}

// Lays the screen out in the stage, whose box is given in CSS pixels, with
// the notices' room kept under it (none full screen, where they are hidden).
function place(stageBox) {
  var room = document.fullscreenElement ? 0 : parseFloat(getComputedStyle(notices).minHeight) || 0;
  var box = {left: stageBox.left, top: stageBox.top, width: stageBox.width,
             height: Math.max(1, stageBox.height - room)};
  var deviceRatio = window.devicePixelRatio || 1;
  var deviceCell = cellFor(Math.floor(box.width * deviceRatio), Math.floor(box.height * deviceRatio), usesWidth());
  var block = deviceBlock(deviceCell), ratio = deviceRatio / block;  // canvas pixels a CSS pixel
  var cell = {width: Math.floor(deviceCell.width / block), height: Math.floor(deviceCell.height / block)};
  var cssWidth = wholeCssPixels(cell.width * Columns, ratio);
  while (cssWidth > box.width && cell.width > 1) cssWidth = wholeCssPixels(--cell.width * Columns, ratio);
  var cssHeight = wholeCssPixels(cell.height * Rows, ratio);
  while (cssHeight > box.height && cell.height > 1) cssHeight = wholeCssPixels(--cell.height * Rows, ratio);
  var left = Math.round(box.left + Math.max(0, (box.width - cssWidth) / 2)) - box.left;
  var top = Math.ceil(box.top) - box.top;
  screenBox.style.width = cssWidth + "px";
  screenBox.style.height = cssHeight + "px";
  screenBox.style.left = left + "px";
  screenBox.style.top = top + "px";
  stage.style.setProperty("--screen-bottom", top + cssHeight + "px");
  var canvasWidth = Math.round(cssWidth * ratio), canvasHeight = Math.round(cssHeight * ratio);
  var next = {cellWidth: cell.width, cellHeight: cell.height, devicePixelRatio: deviceRatio,
              deviceBlock: block, canvasPixelRatio: ratio, canvasWidth: canvasWidth, canvasHeight: canvasHeight,
              originX: Math.floor((canvasWidth - cell.width * Columns) / 2),
              originY: Math.floor((canvasHeight - cell.height * Rows) / 2)};
  var changed = !layout || ["cellWidth", "cellHeight", "canvasWidth", "canvasHeight"].some(function (name) {
    return layout[name] !== next[name];
  });
  layout = next;
  if (changed) onLayout(layout);
}

function measure() { place(stage.getBoundingClientRect()); }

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
  var button = byId("fullscreen");
  if (!document.fullscreenEnabled) {
    button.hidden = true;
    return;
  }
  button.addEventListener("click", function () {
    var done = document.fullscreenElement ? document.exitFullscreen() : display.requestFullscreen();
    done.catch(function () { /* refused: the page stays as it is */ }).then(function () { canvas.focus(); });
  });
}

// onChange(layout) is called with the cell's size, the canvas's size and
// where the cells start in it, all in device pixels: first at once, and
// again whenever one of them changes.
export function start(canvasElement, onChange) {
  canvas = canvasElement;
  stage = byId("stage");
  screenBox = byId("screen-box");
  notices = byId("notices");
  onLayout = onChange;
  measure();
  new ResizeObserver(measure).observe(stage);
  watchRatio();
  startFullScreen(byId("display"));
}

// Where a point of the page falls on the screen: its column and row
// (from 1), or null off the screen.
export function cellAt(clientX, clientY) {
  var box = canvas.getBoundingClientRect(), ratio = layout.canvasPixelRatio;
  var column = Math.floor(((clientX - box.left) * ratio - layout.originX) / layout.cellWidth) + 1;
  var row = Math.floor(((clientY - box.top) * ratio - layout.originY) / layout.cellHeight) + 1;
  return column >= 1 && column <= Columns && row >= 1 && row <= Rows ? {column: column, row: row} : null;
}

// Where rows first..last lie on the screen, in CSS pixels from its corner.
export function rowsBox(first, last) {
  var ratio = layout.canvasPixelRatio;
  return {left: layout.originX / ratio, width: layout.cellWidth * Columns / ratio,
          top: (layout.originY + (first - 1) * layout.cellHeight) / ratio,
          height: (last - first + 1) * layout.cellHeight / ratio};
}

// The layout as last placed: the cell size and where the cells lie, in
// canvas pixels, and how many device pixels a side a canvas pixel covers.
export function currentLayout() { return Object.assign({}, layout); }
