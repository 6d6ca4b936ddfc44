// The page as the browser tests load it (the test build of the page, never
// what readers get): the page as main.js starts it, and on window what the
// tests read and hold: the text page as painted, the cursor, the exit code
// (null while a run goes on), the print jobs, the screen's layout, the
// page's data, the calls the program makes (a test may wrap one) and the
// timing log.
import {CodePage, Glyphs} from "./page_data.js";
import {on, programCalls, shownScreen} from "./page.js";
import {startReader} from "./page_start.js";
import {printedJobs} from "./print_jobs.js";
import {currentLayout} from "./screen_scale.js";

var Columns = 80;

// What the timing log records: a key press to its page painted and to the
// frame that shows it, the start of the page to the first letter of the
// title, and the deepest stack Asyncify saved when the program suspended.
var timings = {
  /** @type {number[]} */ keyToPaintMs: [],
  /** @type {number[]} */ keyToFrameMs: [],
  /** @type {number | null} */ firstTitleFrameMs: null,
  suspendedStackBytes: 0,
};
/** @type {number | null} */
var keyPressedAt = null;
/** @type {import("./zop.js").Program | null} */
var program = null;
/** @type {number | null} */
var exitCode = null;

/** @param {Uint8Array} shown */
function noteFrame(shown) {
  var now = performance.now();
  if (keyPressedAt !== null) {
    var pressedAt = keyPressedAt;
    keyPressedAt = null;
    timings.keyToPaintMs.push(now - pressedAt);
    requestAnimationFrame(function () { timings.keyToFrameMs.push(performance.now() - pressedAt); });
  }
  if (timings.firstTitleFrameMs === null && shown[(7 * Columns + 24) * 2] === 0x5A) {
    timings.firstTitleFrameMs = now;
  }
}

// The bytes of the program's stack that Asyncify saved when the program
// last suspended: the timing log's deepest figure tells how much of
// ASYNCIFY_STACK_SIZE the program needs.
function noteSuspendedStack() {
  var asyncify = program && program.Asyncify;
  if (!program || !asyncify || !asyncify.currData) return;
  var data = asyncify.currData, heap = program.HEAP32;
  var used = heap[data >> 2] - (heap[(data >> 2) + 1] - asyncify.StackSize);
  timings.suspendedStackBytes = Math.max(timings.suspendedStackBytes, used);
}

/** @param {() => void} wakeUp */
function noted(wakeUp) {
  return function () {
    noteSuspendedStack();
    wakeUp();
  };
}

var sleep = programCalls.sleep, waitForKeyPress = programCalls.waitForKeyPress;
var waitForFreshStart = programCalls.waitForFreshStart;
var runStarted = programCalls.runStarted, runEnded = programCalls.runEnded;
programCalls.sleep = function (milliseconds, wakeUp) { sleep(milliseconds, noted(wakeUp)); };
programCalls.waitForKeyPress = function (wakeUp) { waitForKeyPress(noted(wakeUp)); };
programCalls.waitForFreshStart = function (wakeUp) { waitForFreshStart(noted(wakeUp)); };
programCalls.runStarted = function () {
  exitCode = null;
  runStarted();
};
programCalls.runEnded = function (code, message) {
  exitCode = code;
  runEnded(code, message);
};
on("key", function () { keyPressedAt = performance.now(); });
on("frame", noteFrame);

var hooks = /** @type {Record<string, unknown>} */ (/** @type {unknown} */ (window));
hooks.zopScreen = function () { return Array.from(shownScreen().page); };
hooks.zopCursor = function () { return shownScreen().cursor; };
Object.defineProperty(window, "zopExitCode", {get: function () { return exitCode; }});
hooks.zopTimings = timings;
hooks.zopScreenLayout = currentLayout;
hooks.zopPrintJobs = function () {
  return printedJobs().map(function (done) {
    return {file: done.file, wholeFile: done.wholeFile, page: done.page, finished: done.finished,
            size: done.size, names: done.names.slice()};
  });
};
/**
 * @param {number} index
 * @param {"cp437" | "utf8"} form
 */
hooks.zopPrintJobBytes = function (index, form) {
  return printedJobs()[index][form].arrayBuffer().then(function (buffer) {
    return Array.from(new Uint8Array(buffer));
  });
};
hooks.zopProgramCalls = programCalls;
hooks.zopPageData = {Glyphs: Glyphs, CodePage: CodePage};
hooks.zopAsyncifyStackSize = function () { return program && program.Asyncify ? program.Asyncify.StackSize : null; };

var started = startReader(programCalls);
if (started) started.then(function (running) { program = running; });
