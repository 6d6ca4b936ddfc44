// Blinking on the screen: an overlay canvas holds each blinking cell filled
// with its background colour and is shown and hidden in turn at the VGA's
// text blink rate; the cursor is a bar over its cell's cursor lines that
// blinks at the cursor's rate. One timer, set only while something blinks,
// flips them at each change of phase: no animation runs between the
// changes, so that a key pressed meanwhile is drawn at once, not at the
// display's next frame, and a still screen asks for no frames at all.
import {Palette} from "./page_data.js";
import {byId, canvasById} from "./page_element.js";

var Columns = 80, Rows = 25, BlinkBit = 0x80;
// The VGA's 16 frames on and 16 off at 70 Hz for text, 8 and 8 for the cursor.
var TextPhaseMs = 229, CursorPhaseMs = 114;

var overlay, context, image, pixels, bar, colours, raster, layout;
var textBlinks = false, cursorShown = false, phaseTimer = 0;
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

// The overlay is shown only while a cell blinks.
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
  overlay.classList.toggle("off", !blinking);
  textBlinks = blinking;
}

// Flips what blinks to its phase as of now, on one clock for every
// blinking thing as on the VGA (.dark: the second half of its period, when
// blinking text is hidden under the overlay and the cursor is off), and
// sets the timer for the next change of phase.
function flip() {
  var now = performance.now(), untilNext = Infinity;
  if (textBlinks) {
    overlay.classList.toggle("dark", Math.floor(now / TextPhaseMs) % 2 === 1);
    untilNext = TextPhaseMs - now % TextPhaseMs;
  }
  if (cursorShown) {
    bar.classList.toggle("dark", Math.floor(now / CursorPhaseMs) % 2 === 1);
    untilNext = Math.min(untilNext, CursorPhaseMs - now % CursorPhaseMs);
  }
  phaseTimer = untilNext < Infinity ? setTimeout(flip, untilNext + 1) : 0;
}

function showCursor(page, cursor) {
  bar.classList.toggle("off", !cursor.visible);
  cursorShown = cursor.visible;
  if (!cursor.visible) return;
  var ratio = layout.canvasPixelRatio, cell = (cursor.row - 1) * Columns + cursor.column - 1;
  var x = raster.originX + (cursor.column - 1) * raster.width;
  var y = raster.originY + (cursor.row - 1) * raster.height + raster.cursorTop;
  // Moved by a transform, so that a key that moves the cursor costs the
  // page no layout.
  bar.style.transform = "translate(" + x / ratio + "px, " + y / ratio + "px)";
  bar.style.width = raster.width / ratio + "px";
  bar.style.height = (raster.cursorBottom - raster.cursorTop) / ratio + "px";
  bar.style.background = "#" + (0x1000000 + Palette[page[cell * 2 + 1] & 15]).toString(16).slice(1);
}

// Follows the page as painted and the cursor.
export function show(page, cursor) {
  showHidden(page);
  showCursor(page, cursor);
  clearTimeout(phaseTimer);
  flip();
}
