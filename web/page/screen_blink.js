// Blinking on the screen: an overlay canvas over the screen's, which holds
// each blinking cell filled with its background colour in the half of the
// VGA's text blink period when blinking text is dark, and nothing in the
// other; the cursor is a bar over its cell's cursor lines that blinks at
// the cursor's rate. One timer, set only while something blinks, flips
// them at each change of phase. No animation runs between the flips, so
// that a key pressed meanwhile is drawn at once, not at the display's next
// frame; a flip of the text puts pixels on the overlay and touches no
// element's style.
import {cellPixel} from "./glyph_raster.js";
import {Palette} from "./page_data.js";
import {byId, canvasById} from "./page_element.js";

var Columns = 80, Rows = 25, BlinkBit = 0x80;
// The VGA's 16 frames on and 16 off at 70 Hz for text, 8 and 8 for the cursor.
var TextPhaseMs = 229, CursorPhaseMs = 114;

var overlay, context, image, pixels, bar, colours, raster, layout;
var textBlinks = false, cursorShown = false, phaseTimer = 0;
var textDark = false;                 // the overlay holds the blinking cells
var blinkBox = {left: 0, top: 0, right: 0, bottom: 0};  // their pixels' bounds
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
  image = null;  // made when a cell first blinks
  hiding.fill(0);
  textDark = false;
}

function fillCell(cell, value) {
  if (!image) {
    image = context.createImageData(overlay.width, overlay.height);
    pixels = new Uint32Array(image.data.buffer);
  }
  var at = cellPixel(raster, overlay.width, cell);
  for (var y = 0; y < raster.height; y++, at += overlay.width) pixels.fill(value, at, at + raster.width);
}

// Notes the blinking cells of the page and their bounds.
function showHidden(page) {
  var changed = false, first = -1, last = -1, left = Columns, right = -1;
  for (var cell = 0; cell < Columns * Rows; cell++) {
    var attribute = page[cell * 2 + 1];
    var hides = attribute & BlinkBit ? 1 + (attribute >> 4 & 7) : 0;
    if (hides) {
      if (first < 0) first = cell;
      last = cell;
      left = Math.min(left, cell % Columns);
      right = Math.max(right, cell % Columns);
    }
    if (hides === hiding[cell]) continue;
    hiding[cell] = hides;
    fillCell(cell, hides ? colours[hides - 1] : 0);
    changed = true;
  }
  var blinks = first >= 0;
  if (blinks !== textBlinks) {
    // Out of the page while nothing blinks, the overlay costs the browser's
    // frames nothing (a canvas shown is handed to the compositor in each).
    textBlinks = blinks;
    overlay.classList.toggle("off", !blinks);
  }
  if (!changed) return;
  if (textDark) drawText(false);
  if (textBlinks) {
    blinkBox = {left: raster.originX + left * raster.width, right: raster.originX + (right + 1) * raster.width,
                top: raster.originY + Math.floor(first / Columns) * raster.height,
                bottom: raster.originY + (Math.floor(last / Columns) + 1) * raster.height};
  }
}

// Puts the blinking cells on the overlay (dark) or clears it.
function drawText(dark) {
  var box = blinkBox, width = box.right - box.left, height = box.bottom - box.top;
  if (dark) context.putImageData(image, 0, 0, box.left, box.top, width, height);
  else context.clearRect(box.left, box.top, width, height);
  textDark = dark;
}

// Flips what blinks to its phase as of now, on one clock for every
// blinking thing as on the VGA (dark: the second half of its period, when
// blinking text is hidden and the cursor is off), and sets the timer for
// the next change of phase.
function flip() {
  var now = performance.now(), untilNext = Infinity;
  if (textBlinks) {
    var dark = Math.floor(now / TextPhaseMs) % 2 === 1;
    if (dark !== textDark) drawText(dark);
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
