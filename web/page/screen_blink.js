// Blinking on the screen, done by the browser's compositor rather than by
// timers: an overlay canvas holds each blinking cell filled with its
// background colour and is shown and hidden in turn at the VGA's text blink
// rate; the cursor is a bar over its cell's cursor lines that blinks at the
// cursor's rate (zop.css holds both rates). Between key presses the page's
// own thread has nothing to do.
import {Palette} from "./page_data.js";
import {byId, canvasById} from "./page_element.js";

var Columns = 80, Rows = 25, BlinkBit = 0x80;

var overlay, context, image, pixels, bar, colours, raster, layout;
// For each cell, 0 when it does not blink, else 1 + its background colour:
// what the overlay shows.
var hiding = new Uint8Array(Columns * Rows);

// pixelColours: the palette as the canvas's pixels hold it.
export function start(pixelColours) {
  overlay = canvasById("blink-off");
  bar = byId("cursor");
  context = overlay.getContext("2d");
  colours = pixelColours;
}

// The overlay, which lies over the canvas (zop.css), made anew cell for cell.
export function place(newLayout, newRaster) {
  layout = newLayout;
  raster = newRaster;
  overlay.width = layout.canvasWidth;
  overlay.height = layout.canvasHeight;
  image = context.createImageData(overlay.width, overlay.height);
  pixels = new Uint32Array(image.data.buffer);
  hiding.fill(0);
}

function fillCell(cell, value) {
  var column = cell % Columns, row = (cell - column) / Columns;
  var at = (raster.originY + row * raster.height) * overlay.width + raster.originX + column * raster.width;
  for (var y = 0; y < raster.height; y++, at += overlay.width) pixels.fill(value, at, at + raster.width);
}

// The overlay is shown (and its animation runs) only while a cell
// blinks, so that a still screen asks the browser for no frames at all.
function showHidden(page) {
  var changed = false, blinking = false;
  for (var cell = 0; cell < Columns * Rows; cell++) {
    var attribute = page[cell * 2 + 1];
    var hides = attribute & BlinkBit ? 1 + (attribute >> 4 & 7) : 0;
    if (hides) blinking = true;
    if (hides === hiding[cell]) continue;
    hiding[cell] = hides;
    fillCell(cell, hides ? colours[hides - 1] : 0);
    changed = true;
  }
  if (changed) context.putImageData(image, 0, 0);
  overlay.hidden = !blinking;
}

function showCursor(page, cursor) {
  bar.hidden = !cursor.visible;
  if (!cursor.visible) return;
  var ratio = layout.canvasPixelRatio, cell = (cursor.row - 1) * Columns + cursor.column - 1;
  var x = raster.originX + (cursor.column - 1) * raster.width;
  var y = raster.originY + (cursor.row - 1) * raster.height + raster.cursorTop;
  bar.style.left = x / ratio + "px";
  bar.style.top = y / ratio + "px";
  bar.style.width = raster.width / ratio + "px";
  bar.style.height = (raster.cursorBottom - raster.cursorTop) / ratio + "px";
  bar.style.background = "#" + (0x1000000 + Palette[page[cell * 2 + 1] & 15]).toString(16).slice(1);
}

// Follows the page as painted and the cursor.
export function show(page, cursor) {
  showHidden(page);
  showCursor(page, cursor);
}
