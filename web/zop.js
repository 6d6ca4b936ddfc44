// The page's side of zop: paints the 80x25 text page on the canvas, collects
// key presses, runs the timers of pauses, and plays the printer; the
// reader's own copy is issue_copy.js's, the print jobs print_jobs.js's, and
// the screen's size, blinking and text and the touch keys have files of
// their own (screen_scale.js and the others that zop.js starts).
// Nothing read from an issue file ever reaches the page's markup: the screen
// is drawn pixel by pixel, and messages are set as plain text.
var ZopPage = (function () {
  "use strict";
  var Columns = 80, Rows = 25, CellBytes = 2, PageBytes = Columns * Rows * CellBytes;
  var MaxWaitingKeys = 1024;
  var OwnFolder = "/own", SampleFolder = "/issue";
  // Status bytes of the printer as the BIOS gives them.
  var PrinterAnswers = {ready: 0x90, offline: 0x08, paper: 0xB0};
  var IgnoredKeys = ["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Fn", "CapsLock",
                     "NumLock", "ScrollLock", "Dead", "Process", "Unidentified"];

  var canvas, context, image, pixels, colours, glyphs, raster;
  var shown = new Uint8Array(PageBytes);   // the page as painted
  var cursor = {column: 1, row: 1, visible: false};
  var keyPresses = [], keyWaiter = null, sleepWaiter = null, sleepTimer = null;
  var freshStartAsked = false, freshStartWaiter = null;
  var folder = SampleFolder, ownFileCount = 0;
  var audio = null;
  var timings = {keyToPaintMs: [], keyToFrameMs: [], firstTitleFrameMs: null, suspendedStackBytes: 0};
  var keyPressedAt = null;
  var listeners = {frame: [], wait: []};

  function byId(id) { return document.getElementById(id); }

  // --- painting -----------------------------------------------------------

  function opaque(rgb) {  // canvas pixels are bytes R, G, B, A in memory
    return (0xFF000000 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF)) >>> 0;
  }

  function startCanvas() {
    canvas = byId("screen");
    context = canvas.getContext("2d", {alpha: false});
    colours = ZopPalette.map(opaque);  // the program's own palette, made at build time
    ZopScreenBlink.start(colours);
    glyphs = new Uint8Array(256 * ZopGlyphRaster.GlyphRows);
    for (var i = 0; i < glyphs.length; i++) glyphs[i] = parseInt(ZopGlyphs.substr(i * 2, 2), 16);
    ZopScreenScale.start(canvas, sizeCells);
  }

  // The canvas as ZopScreenScale lays it out, painted anew: black, and the
  // cells from the origin on.
  function sizeCells(layout) {
    raster = ZopGlyphRaster.draw(glyphs, layout.cellWidth, layout.cellHeight);
    raster.originX = layout.originX;
    raster.originY = layout.originY;
    canvas.width = layout.canvasWidth;
    canvas.height = layout.canvasHeight;
    image = context.createImageData(canvas.width, canvas.height);
    pixels = new Uint32Array(image.data.buffer);
    pixels.fill(colours[0]);
    for (var cell = 0; cell < Columns * Rows; cell++) paintCell(cell);
    context.putImageData(image, 0, 0);
    ZopScreenBlink.place(layout, raster);
    ZopScreenBlink.show(shown, cursor);
  }

  function paintCell(cell) {
    var character = shown[cell * 2], attribute = shown[cell * 2 + 1];
    var background = colours[attribute >> 4 & 7], foreground = colours[attribute & 15];
    var column = cell % Columns, row = (cell - column) / Columns;
    var width = raster.width, height = raster.height, masks = raster.masks;
    var at = (raster.originY + row * height) * canvas.width + raster.originX + column * width;
    var mask = character * width * height;
    for (var y = 0; y < height; y++, at += canvas.width, mask += width) {
      for (var x = 0; x < width; x++) pixels[at + x] = masks[mask + x] ? foreground : background;
    }
  }

  // Paints the cells in the list and puts the rectangle that holds them.
  function paintCells(cells) {
    if (cells.length === 0) return;
    var left = Columns, right = -1, top = Rows, bottom = -1;
    cells.forEach(function (cell) {
      paintCell(cell);
      var column = cell % Columns, row = (cell - column) / Columns;
      left = Math.min(left, column); right = Math.max(right, column);
      top = Math.min(top, row); bottom = Math.max(bottom, row);
    });
    context.putImageData(image, 0, 0, raster.originX + left * raster.width, raster.originY + top * raster.height,
                         (right - left + 1) * raster.width, (bottom - top + 1) * raster.height);
  }

  // Shows lines of plain ASCII text on the screen, light grey on black, in
  // place of a run.
  function showText(lines) {
    for (var blank = 0; blank < PageBytes; blank += 2) {
      shown[blank] = 0x20;
      shown[blank + 1] = 0x07;
    }
    lines.forEach(function (line, index) {
      for (var column = 0; column < line.length && column < Columns - 2; column++) {
        var cell = (index + 2) * Columns + column + 2;
        shown[cell * 2] = line.charCodeAt(column);
        shown[cell * 2 + 1] = 0x07;
      }
    });
    startCanvas();
  }

  function paint(pagePointer, column, row, cursorShown, bells) {
    var page = HEAPU8.subarray(pagePointer, pagePointer + PageBytes);
    var changed = [];
    for (var cell = 0; cell < Columns * Rows; cell++) {
      if (page[cell * 2] !== shown[cell * 2] || page[cell * 2 + 1] !== shown[cell * 2 + 1]) {
        changed.push(cell);
      }
    }
    shown.set(page);
    cursor = {column: column, row: row, visible: !!cursorShown};
    paintCells(changed);
    ZopScreenBlink.show(shown, cursor);
    if (bells > 0) beep();
    noteFrame();
    tell("frame");
  }

  // The page's other parts (the screen's text, the touch keys) follow the
  // screen: "frame" after each painting, "wait" when the run waits for a
  // key or has ended.
  function tell(what) {
    listeners[what].forEach(function (listener) { listener(shown); });
  }

  // What the timing log records: a key press to its page painted, and the
  // start of the page to the first letter of the title.
  function noteFrame() {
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
    if (ZopBrowserKeys.keeps(event)) return;
    event.preventDefault();
    pressKey(event.key, modifiersOf(event));
  }

  // A key by the browser's name for it, from the keyboard or the touch keys.
  function pressKey(key, modifiers) {
    if (keyPresses.length >= MaxWaitingKeys) return;  // a full keyboard buffer drops the key
    keyPresses.push({key: key, modifiers: modifiers});
    // The log times the answer to a key the program was waiting for.
    if (keyWaiter) keyPressedAt = performance.now();
    wake(keyWaiter);
  }

  function wake(waiter) {
    if (!waiter) return;
    if (waiter === keyWaiter) keyWaiter = null;
    if (waiter === sleepWaiter) {
      sleepWaiter = null;
      clearTimeout(sleepTimer);
    }
    if (waiter === freshStartWaiter) freshStartWaiter = null;
    noteSuspendedStack();
    waiter();
  }

  function wakeSoon(waiter) {
    setTimeout(function () {
      noteSuspendedStack();
      waiter();
    }, 0);
  }

  // The bytes of the program's stack that Asyncify saved when the program
  // last suspended: the timing log's deepest figure tells how much of
  // ASYNCIFY_STACK_SIZE the program needs.
  function noteSuspendedStack() {
    var data = Asyncify.currData;
    if (!data) return;
    var used = HEAP32[data >> 2] - (HEAP32[(data >> 2) + 1] - Asyncify.StackSize);
    timings.suspendedStackBytes = Math.max(timings.suspendedStackBytes, used);
  }

  function nextKeyPress(namePointer, size) {
    if (keyPresses.length === 0) return -1;
    var press = keyPresses.shift();
    stringToUTF8(press.key, namePointer, size);
    return press.modifiers;
  }

  function sleep(milliseconds, wakeUp) {
    if (freshStartAsked) return wakeSoon(wakeUp);
    sleepWaiter = wakeUp;
    sleepTimer = setTimeout(function () { wake(sleepWaiter); }, milliseconds);
  }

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

  function waitForFreshStart(wakeUp) {
    if (freshStartAsked) return wakeSoon(wakeUp);
    freshStartWaiter = wakeUp;
  }

  function issueFolder(pointer, size) { stringToUTF8(folder, pointer, size); }

  function runStarted() {
    freshStartAsked = false;
    ZopPrintJobs.runStarted();
    window.zopExitCode = null;
    byId("state").textContent = folder === OwnFolder
        ? "Reading your copy (" + ownFileCount + " files)." : "Reading the sample issue.";
    byId("again").hidden = true;
  }

  function runEnded(exitCode, message) {
    ZopPrintJobs.finish(false);
    window.zopExitCode = exitCode;
    byId("state").textContent = "ZOP ended with exit code " + exitCode + "." +
        (message ? " " + message : "");
    byId("again").hidden = false;
    byId("again").focus();
    tell("wait");
  }

  // --- the printer ---------------------------------------------------------

  // A job that a fresh start cut short is offered before the new run's.
  function printerOpen() { ZopPrintJobs.finish(false); }

  function printerStatus() { return PrinterAnswers[byId("printer").value]; }

  function printerWrite(pointer, count, closesJob, fileName, fileNameLength, wholeFile) {
    if (byId("printer").value === "paper") return 1;
    ZopPrintJobs.write(HEAPU8.subarray(pointer, pointer + count),
                       String.fromCharCode.apply(null, HEAPU8.subarray(fileName, fileName + fileNameLength)),
                       wholeFile !== 0);
    if (closesJob) ZopPrintJobs.finish(true);
    return 0;
  }

  function startControls() {
    byId("screen").addEventListener("keydown", onKeyDown);
    byId("again").addEventListener("click", askFreshStart);
    byId("sample").addEventListener("click", function () { folder = SampleFolder; askFreshStart(); });
    ZopIssueCopy.start(OwnFolder, function (fileCount) {
      folder = OwnFolder;
      ownFileCount = fileCount;
      askFreshStart();
    });
    byId("printer").addEventListener("change", function () { canvas.focus(); });
    canvas.addEventListener("click", function () { canvas.focus(); });
    canvas.focus();
  }

  // What the tests read: the text page as painted, the cursor, the exit code
  // (null while a run goes on) and the timing log.
  window.zopScreen = function () { return Array.from(shown); };
  window.zopCursor = function () { return Object.assign({}, cursor); };
  window.zopExitCode = null;
  window.zopTimings = timings;

  return {
    start: function () {
      startCanvas();
      startControls();
      ZopScreenText.start();
      ZopTouchKeys.start();
      ZopScreenPointer.start();
      ZopPageButtons.start();
    },
    on: function (what, listener) { listeners[what].push(listener); },
    pressKey: pressKey,
    showNotServed: function () {
      showText(ZopServing.notServedText);
      byId("state").textContent = "This page must be served by a web server; the screen says how.";
    },
    paint: paint, nextKeyPress: nextKeyPress, waitForKeyPress: waitForKeyPress, sleep: sleep,
    freshStartAsked: function () { return freshStartAsked; },
    waitForFreshStart: waitForFreshStart, issueFolder: issueFolder,
    runStarted: runStarted, runEnded: runEnded,
    printerOpen: printerOpen, printerStatus: printerStatus, printerWrite: printerWrite,
  };
})();

if (ZopServing.openedAsFile()) ZopPage.showNotServed();
else (Module.preRun = Module.preRun || []).push(function () { ZopPage.start(); });
Module.onAbort = function (what) {
  document.getElementById("state").textContent = "ZOP stopped: " + what;
};
