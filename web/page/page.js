// The page's side of zop: paints the 80x25 text page on the canvas, collects
// key presses, runs the timers of pauses, and plays the printer; the
// reader's own copy is issue_copy.js's, the print jobs print_jobs.js's, and
// the screen's size, blinking and text and the touch keys have modules of
// their own (screen_scale.js and the others that page_start.js starts).
// The program calls the page through programCalls, with plain values: the
// page never reads the program's memory.
// Nothing read from an issue file ever reaches the page's markup: the screen
// is drawn pixel by pixel, and messages are set as plain text.
import {keeps} from "./browser_keys.js";
import {cellPixel, draw, GlyphRows} from "./glyph_raster.js";
import {start as startIssueCopy} from "./issue_copy.js";
import {Glyphs, Palette} from "./page_data.js";
import {byId} from "./page_element.js";
import * as PrintJobs from "./print_jobs.js";
import * as ScreenBlink from "./screen_blink.js";
import {start as startScale} from "./screen_scale.js";

var Columns = 80, Rows = 25, CellBytes = 2, PageBytes = Columns * Rows * CellBytes;
var MaxWaitingKeys = 1024;
var OwnFolder = "/own", SampleFolder = "/issue";
// Status bytes of the printer as the BIOS gives them.
var PrinterAnswers = {ready: 0x90, offline: 0x08, paper: 0xB0};
var IgnoredKeys = ["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Fn", "CapsLock",
                   "NumLock", "ScrollLock", "Dead", "Process", "Unidentified"];

/** @type {HTMLCanvasElement} */
var canvas;
/** @type {CanvasRenderingContext2D} */
var context;
/** @type {ImageData} */
var image;
/** @type {Uint32Array} */
var pixels;
/** @type {number[]} */
var colours;
/** @type {Uint8Array} */
var glyphs;
/** @type {import("./glyph_raster.js").PlacedRaster} */
var raster;
// The drawn pixels of each character as offsets into the canvas from its
// cell's top left: character c's are inks[inkStarts[c]] to inks[inkStarts[c + 1]].
var inks = new Int32Array(0), inkStarts = new Int32Array(257);
var shown = new Uint8Array(PageBytes);   // the page as painted
var cursor = {column: 1, row: 1, visible: false};
/** @type {{key: string, modifiers: number}[]} */
var keyPresses = [];
/** @typedef {() => void} Waiter */
/** @type {Waiter | null} */
var keyWaiter = null, sleepWaiter = null, freshStartWaiter = null;
/** @type {number | undefined} */
var sleepTimer;
var freshStartAsked = false;
var folder = SampleFolder, ownFileCount = 0;
/** @type {AudioContext | null} */
var audio = null;
/** @type {Record<"frame" | "wait" | "key" | "run", ((shown: Uint8Array) => void)[]>} */
var listeners = {frame: [], wait: [], key: [], run: []};
// Where the reader is while the run waits for a key: the file in the pager
// ("" at the title and the menu) and its page.
var place = {file: "", page: 0};

// --- painting -----------------------------------------------------------

function opaque(rgb) {  // canvas pixels are bytes R, G, B, A in memory
  return (0xFF000000 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF)) >>> 0;
}

function startCanvas() {
  canvas = /** @type {HTMLCanvasElement} */ (byId("screen"));
  context = /** @type {CanvasRenderingContext2D} */ (canvas.getContext("2d", {alpha: false}));
  colours = Palette.map(opaque);  // the program's own palette, made at build time
  ScreenBlink.start(colours);
  glyphs = new Uint8Array(256 * GlyphRows);
  for (var i = 0; i < glyphs.length; i++) glyphs[i] = parseInt(Glyphs.substr(i * 2, 2), 16);
  startScale(canvas, sizeCells);
}

// The canvas as screen_scale.js lays it out, painted anew: a canvas without
// alpha starts black, the PC's colour 0, and the cells from the origin on
// are painted on it (but those black on black, all of them at the start).
function sizeCells(layout) {
  raster = Object.assign(draw(glyphs, layout.cellWidth, layout.cellHeight),
                         {originX: layout.originX, originY: layout.originY});
  canvas.width = layout.canvasWidth;
  canvas.height = layout.canvasHeight;
  findInks();
  image = context.createImageData(canvas.width, canvas.height);
  pixels = new Uint32Array(image.data.buffer);
  pixels.fill(colours[0]);
  var cells = [];
  for (var cell = 0; cell < Columns * Rows; cell++) if (shown[cell * 2 + 1] !== 0) cells.push(cell);
  paintCells(cells);
  ScreenBlink.place(layout, raster);
  ScreenBlink.show(shown, cursor);
}

function findInks() {
  var width = raster.width, height = raster.height, masks = raster.masks, count = 0;
  for (var at = 0; at < masks.length; at++) count += masks[at];
  inks = new Int32Array(count);
  count = 0;
  for (var character = 0, pixel = 0; character < 256; character++) {
    inkStarts[character] = count;
    for (var y = 0; y < height; y++) {
      for (var x = 0; x < width; x++, pixel++) if (masks[pixel]) inks[count++] = y * canvas.width + x;
    }
  }
  inkStarts[256] = count;
}

// The backgrounds of cells first to first + count - 1, all of one row and
// one colour, one band of pixels a line; then each cell's drawn pixels.
function paintRun(first, count, background) {
  var at = cellPixel(raster, canvas.width, first), span = count * raster.width;
  for (var y = 0; y < raster.height; y++, at += canvas.width) pixels.fill(background, at, at + span);
  for (var cell = first; cell < first + count; cell++) {
    var character = shown[cell * 2], foreground = colours[shown[cell * 2 + 1] & 15];
    var origin = cellPixel(raster, canvas.width, cell);
    for (var ink = inkStarts[character]; ink < inkStarts[character + 1]; ink++) pixels[origin + inks[ink]] = foreground;
  }
}

function backgroundOf(cell) { return shown[cell * 2 + 1] >> 4 & 7; }

// Paints the cells in the list (in screen order), a run of neighbours of
// one background at a time, and puts the rectangle that holds them.
function paintCells(cells) {
  if (cells.length === 0) return;
  var left = Columns, right = -1;
  for (var at = 0; at < cells.length;) {
    var first = cells[at], background = backgroundOf(first), next = at + 1;
    while (next < cells.length && cells[next] === cells[next - 1] + 1 && cells[next] % Columns !== 0 &&
           backgroundOf(cells[next]) === background) next++;
    paintRun(first, next - at, colours[background]);
    left = Math.min(left, first % Columns);
    right = Math.max(right, cells[next - 1] % Columns);
    at = next;
  }
  var top = Math.floor(cells[0] / Columns), bottom = Math.floor(cells[cells.length - 1] / Columns);
  context.putImageData(image, 0, 0, raster.originX + left * raster.width, raster.originY + top * raster.height,
                       (right - left + 1) * raster.width, (bottom - top + 1) * raster.height);
}

// page: the program's text page, 4000 bytes; the cursor at column, row (from 1).
/**
 * @param {Uint8Array} page
 * @param {number} column
 * @param {number} row
 * @param {boolean} cursorShown
 * @param {number} bells
 */
function paint(page, column, row, cursorShown, bells) {
  var changed = [];
  for (var cell = 0; cell < Columns * Rows; cell++) {
    if (page[cell * 2] !== shown[cell * 2] || page[cell * 2 + 1] !== shown[cell * 2 + 1]) {
      changed.push(cell);
    }
  }
  shown.set(page);
  cursor = {column: column, row: row, visible: cursorShown};
  paintCells(changed);
  ScreenBlink.show(shown, cursor);
  if (bells > 0) beep();
  tell("frame");
}

// The page's other parts (the screen's text, the touch keys, the address)
// follow the screen: "frame" after each painting, "wait" when the run waits
// for a key or has ended, "key" when a key press wakes the run that waited
// for it, "run" when a run starts.
/** @param {"frame" | "wait" | "key" | "run"} what */
function tell(what) {
  listeners[what].forEach(function (listener) { listener(shown); });
}

function beep() {
  try {
    audio = audio || new AudioContext();
    var tone = audio.createOscillator(), volume = audio.createGain();
    tone.type = "square";
    tone.frequency.value = 800;
    volume.gain.value = 0.05;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
  } catch (e) {
    // No sound on this page: the bell stays silent.
  }
}

// --- keys, pauses and starts ---------------------------------------------

function modifiersOf(event) {
  var altGraph = event.getModifierState && event.getModifierState("AltGraph");
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
         (altGraph ? 8 : 0);
}

// Keys typed on the screen; the browser's own keys stay the browser's.
function onKeyDown(event) {
  if (event.metaKey || event.isComposing || IgnoredKeys.indexOf(event.key) >= 0) return;
  if (keeps(event)) return;
  event.preventDefault();
  pressKey(event.key, modifiersOf(event));
}

// A key by the browser's name for it, from the keyboard or the touch keys.
/**
 * @param {string} key
 * @param {number} modifiers
 */
export function pressKey(key, modifiers) {
  if (keyPresses.length >= MaxWaitingKeys) return;  // a full keyboard buffer drops the key
  keyPresses.push({key: key, modifiers: modifiers});
  if (keyWaiter) tell("key");
  wake(keyWaiter);
}

/** @param {Waiter | null} waiter */
function wake(waiter) {
  if (!waiter) return;
  if (waiter === keyWaiter) keyWaiter = null;
  if (waiter === sleepWaiter) {
    sleepWaiter = null;
    clearTimeout(sleepTimer);
  }
  if (waiter === freshStartWaiter) freshStartWaiter = null;
  waiter();
}

/** @param {Waiter} waiter */
function wakeSoon(waiter) { setTimeout(waiter, 0); }

// The oldest key press not yet taken, or null.
function nextKeyPress() { return keyPresses.shift() || null; }

/**
 * @param {number} milliseconds
 * @param {Waiter} wakeUp
 */
function sleep(milliseconds, wakeUp) {
  if (freshStartAsked) return wakeSoon(wakeUp);
  sleepWaiter = wakeUp;
  sleepTimer = setTimeout(function () { wake(sleepWaiter); }, milliseconds);
}

/**
 * @param {string} file
 * @param {number} page
 */
function waitingAt(file, page) { place = {file: file, page: page}; }

/** @param {Waiter} wakeUp */
function waitForKeyPress(wakeUp) {
  if (freshStartAsked || keyPresses.length > 0) return wakeSoon(wakeUp);
  keyWaiter = wakeUp;
  tell("wait");
}

function askFreshStart() {
  freshStartAsked = true;
  keyPresses = [];
  wake(keyWaiter);
  wake(sleepWaiter);
  wake(freshStartWaiter);
  canvas.focus();
}

/** @param {Waiter} wakeUp */
function waitForFreshStart(wakeUp) {
  if (freshStartAsked) return wakeSoon(wakeUp);
  freshStartWaiter = wakeUp;
}

function issueFolder() { return folder; }

function runStarted() {
  freshStartAsked = false;
  byId("state").textContent = folder === OwnFolder
      ? "Reading your copy (" + ownFileCount + " files)." : "Reading the sample issue.";
  byId("again").hidden = true;
  place = {file: "", page: 0};
  tell("run");
}

/**
 * @param {number} exitCode
 * @param {string} message
 */
function runEnded(exitCode, message) {
  PrintJobs.finish(false);
  byId("state").textContent = "ZOP ended with exit code " + exitCode + "." +
      (message ? " " + message : "");
  byId("again").hidden = false;
  byId("again").focus();
  tell("wait");
}

// --- the printer ---------------------------------------------------------

// A job that a fresh start cut short is offered before the new run's.
function printerOpen() { PrintJobs.finish(false); }

function printerStatus() {
  var answer = /** @type {keyof typeof PrinterAnswers} */ (/** @type {HTMLSelectElement} */ (byId("printer")).value);
  return PrinterAnswers[answer];
}

// 0 when the printer took the bytes, 1 when it refused them (out of paper).
/**
 * @param {Uint8Array} bytes
 * @param {boolean} closesJob
 * @param {import("./zop.js").PrintJobNaming} what
 */
function printerWrite(bytes, closesJob, what) {
  if (/** @type {HTMLSelectElement} */ (byId("printer")).value === "paper") return 1;
  PrintJobs.write(bytes, what);
  if (closesJob) PrintJobs.finish(true);
  return 0;
}

/** @param {import("./zop.js").Program} program */
function startControls(program) {
  byId("screen").addEventListener("keydown", onKeyDown);
  byId("again").addEventListener("click", askFreshStart);
  byId("sample").addEventListener("click", function () { folder = SampleFolder; askFreshStart(); });
  startIssueCopy(program, OwnFolder, function (fileCount) {
    folder = OwnFolder;
    ownFileCount = fileCount;
    askFreshStart();
  });
  canvas.addEventListener("click", function () { canvas.focus(); });
  canvas.focus();
}

// The calls the program makes (EM_JS in web/): Module.zopPage.
/** @type {import("./zop.js").PageCalls} */
export const programCalls = {
  paint: paint, nextKeyPress: nextKeyPress, waitingAt: waitingAt, waitForKeyPress: waitForKeyPress, sleep: sleep,
  freshStartAsked: function () { return freshStartAsked; },
  waitForFreshStart: waitForFreshStart, issueFolder: issueFolder,
  runStarted: runStarted, runEnded: runEnded,
  printerOpen: printerOpen, printerStatus: printerStatus, printerWrite: printerWrite,
};

// The screen, the keys and the controls, before the program's first run.
/** @param {import("./zop.js").Program} program */
export function startPage(program) {
  startCanvas();
  startControls(program);
}

/**
 * @param {"frame" | "wait" | "key" | "run"} what
 * @param {(shown: Uint8Array) => void} listener
 */
export function on(what, listener) { listeners[what].push(listener); }

// Where the reader was when the run last waited for a key.
export function readingPlace() { return Object.assign({}, place); }

// The text page as painted and the cursor.
export function shownScreen() { return {page: shown, cursor: Object.assign({}, cursor)}; }
