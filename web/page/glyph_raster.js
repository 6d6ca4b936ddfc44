// The glyphs of code page 437 drawn for one cell size in device pixels.
// The VGA's cell is 9x16 glyph pixels; a cell of any other size gives every
// glyph column and row a fixed place and a fixed stroke, the same in every
// cell and every glyph, so that a one-pixel stroke (each of the two of ║, the
// one of │) is the same number of device pixels wherever it appears; a pixel
// whose neighbour is drawn too reaches to that neighbour, so that filled
// shapes stay filled. At a whole multiple of 9x16 this is plain integer
// scaling.
export const GlyphColumns = 9, GlyphRows = 16;
var ScreenColumns = 80;
var CursorFirstLine = 10, CursorLastLine = 13;  // scan lines 5 to 6 of an 8-line cell

// Where each of count glyph pixels starts and ends within size device
// pixels: starts spread evenly, every stroke the same width, the first
// pixel from the cell's edge and the last one to its other edge, so that
// line-drawing characters join their neighbours.
function spans(count, size) {
  var scale = size / count, stroke = Math.max(1, Math.round(scale));
  var starts = new Int32Array(count), ends = new Int32Array(count);
  for (var index = 0; index < count; index++) {
    starts[index] = Math.min(size - 1, Math.round(index * scale));
    ends[index] = index === count - 1 ? size : Math.min(size, starts[index] + stroke);
  }
  return {starts: starts, ends: ends};
}

// The 9-pixel rows of a glyph: its 8 pixels, and for the line-drawing
// characters (C0h-DFh) the last one carried into the gap, as the VGA does.
function glyphRow(glyphs, character, line) {
  var bits = glyphs[character * GlyphRows + line];
  var lineDrawing = character >= 0xC0 && character <= 0xDF;
  return bits << 1 | (lineDrawing ? bits & 1 : 0);
}

/**
 * A cell size, a mask of width x height bytes for each of the 256
 * characters (1 where the glyph is drawn) and the device rows of the cursor.
 * @typedef {{width: number, height: number, masks: Uint8Array, cursorTop: number, cursorBottom: number}} Raster
 */

// glyphs: 16 bytes a character, one a row, the leftmost pixel the top bit.
/**
 * @param {Uint8Array} glyphs
 * @param {number} width
 * @param {number} height
 * @returns {Raster}
 */
export function draw(glyphs, width, height) {
  var columns = spans(GlyphColumns, width), rows = spans(GlyphRows, height);
  var cellPixels = width * height, masks = new Uint8Array(256 * cellPixels);
  for (var character = 0; character < 256; character++) {
    for (var line = 0; line < GlyphRows; line++) {
      var bits = glyphRow(glyphs, character, line);
      var below = line + 1 < GlyphRows ? glyphRow(glyphs, character, line + 1) : 0;
      var bottom = rows.ends[line], downTo = line + 1 < GlyphRows ? rows.starts[line + 1] : bottom;
      for (var column = 0; column < GlyphColumns; column++) {
        var bit = 0x100 >> column;
        if (!(bits & bit)) continue;
        var right = columns.ends[column];
        if (bits & bit >> 1) right = Math.max(right, columns.starts[column + 1]);
        var lowest = below & bit ? Math.max(bottom, downTo) : bottom;
        for (var y = rows.starts[line]; y < lowest; y++) {
          var at = character * cellPixels + y * width;
          masks.fill(1, at + columns.starts[column], at + right);
        }
      }
    }
  }
  return {width: width, height: height, masks: masks,
          cursorTop: rows.starts[CursorFirstLine], cursorBottom: rows.ends[CursorLastLine]};
}

/** @typedef {Raster & {originX: number, originY: number}} PlacedRaster  with the screen's top left in its canvas */

// The pixel of a cell's top left (cells from 0, 80 a row), as an index into
// a canvas of lineWidth pixels a line.
/**
 * @param {PlacedRaster} raster
 * @param {number} lineWidth
 * @param {number} cell
 */
export function cellPixel(raster, lineWidth, cell) {
  var column = cell % ScreenColumns, row = (cell - column) / ScreenColumns;
  return (raster.originY + row * raster.height) * lineWidth + raster.originX + column * raster.width;
}
