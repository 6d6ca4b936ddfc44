// The browser edition end to end, in headless Chromium: the page built as
// `make web` builds it (into ZOP_WEB_DIR, build/web by default), the sample
// issue built in, the reader's own copy chosen on the page. Each test reads
// the 80x25 text page the page exposes.
// Figures go to the timing log (argument ZOP_WEB_TIMING_LOG); no test
// asserts a time.
"use strict";

const assert = require("node:assert/strict");
const {spawnSync} = require("node:child_process");
const crypto = require("node:crypto");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const {after, before, describe, test} = require("node:test");
const {serve, serveUnder, serveTree, launchBrowser, sleep, PatienceMs, screenOf, waitForScreen, waitForExit, issueLines,
       printedJob, readPng} = require("./lib.js");

const sourceDir = path.resolve(__dirname, "../..");
// The tests load the test build of the page (its hooks, its timing log);
// what readers get is built beside it.
const siteDir = process.env.ZOP_WEB_DIR || path.join(sourceDir, "build/web-test");
const shippedDir = process.env.ZOP_WEB_SHIPPED_DIR || path.join(sourceDir, "build/web");
const timingLog = process.env.ZOP_WEB_TIMING_LOG || path.join(sourceDir, "build/web-e2e-timing.log");
const sampleFile = (name) => fs.readFileSync(path.join(sourceDir, "issue", name));

const EditorialTitle = "File being viewed -- README.007";
const MidFilePrompt = 'Press "C" to continue, "E" to Exit file or "P" to Print file...';
const EndPrompt = 'Press "E" to Exit file or "P" to Print file...';
const ChoicePrompt = 'Press "S" to Print Screen ,"F" to Print File or "Q" to Quit...';
const PcBrown = 0xaa5500, DarkYellow = 0xaaaa00, PcBlue = 0x0000aa;

let server, browser;

// The suites but "figures" run side by side in the one browser, each test on
// pages of its own (their waits are patient), after the figures have been
// taken alone; the last lines of this file start them.
const sideBySideSuites = [];
const sideBySide = (...suite) => sideBySideSuites.push(suite);
const figures = {keyToPaintMs: [], keyToFrameMs: [], suspendedStackBytes: 0};

before(async () => {
  server = await serve(siteDir);
  browser = await launchBrowser();
});

after(async () => {
  writeTimingLog();
  await browser?.close();
  server?.close();
});

// A page of its own for each test, with the reader started on the sample;
// contextOptions as puppeteer's createBrowserContext takes them.
async function openReader(t, contextOptions = {}) {
  const context = await browser.createBrowserContext(contextOptions);
  const page = await context.newPage();
  page.setDefaultTimeout(PatienceMs);
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("dialog", (dialog) => {
    errors.push(`a dialog opened: ${dialog.message()}`);
    dialog.dismiss();
  });
  t.after(async () => {
    const timings = await page.evaluate(() => window.zopTimings).catch(() => null);
    if (timings) {
      figures.keyToPaintMs.push(...timings.keyToPaintMs);
      figures.keyToFrameMs.push(...timings.keyToFrameMs);
      figures.suspendedStackBytes = Math.max(figures.suspendedStackBytes, timings.suspendedStackBytes);
    }
    await context.close();
    assert.deepEqual(errors, [], "the page reported no error");
  });
  page.errors = errors;
  return page;
}

async function startReader(t, setup, contextOptions) {
  const page = await openReader(t, contextOptions);
  if (setup) await setup(page);
  await page.goto(server.url);
  await waitForScreen(page, (screen) => screen.char(25, 8) === 0x5a, "the title's Z");
  return page;
}

// Screenshots of the menu's % until it has been seen drawn (light cyan) and
// hidden (its cell all light grey) in its own cell, however slowly the
// machine runs.
async function percentBlinks(page) {
  const percentCell = await page.evaluate(() => {
    const {cellWidth, cellHeight, originX, originY, canvasPixelRatio} = window.zopScreenLayout();
    const box = document.getElementById("screen").getBoundingClientRect();
    return {x: box.left + (originX + 21 * cellWidth) / canvasPixelRatio,
            y: box.top + (originY + 19 * cellHeight) / canvasPixelRatio,
            width: cellWidth / canvasPixelRatio, height: cellHeight / canvasPixelRatio};
  });
  const seen = new Set(), until = Date.now() + PatienceMs;
  while (seen.size < 2) {
    assert.ok(Date.now() < until, `the % is drawn and hidden in turn (seen: ${[...seen]})`);
    const {rgb} = readPng(await page.screenshot({type: "png", clip: percentCell}));
    if (rgb.includes(0x55ffff)) seen.add("drawn");
    if (rgb.every((pixel) => pixel === 0xaaaaaa)) seen.add("hidden");
  }
}

const titleGone = (screen) => screen.text(1, 1, 21) === "File being viewed -- ";
const atMenu = (screen) => screen.text(2, 2, 3) === "\xd6\xc4";  // the box's top-left corner

// From the title straight to the menu: E waits through the title and leaves
// the editorial at its first prompt.
async function startAtMenu(t, setup) {
  const page = await startReader(t, setup);
  await page.keyboard.press("e");
  await waitForScreen(page, atMenu, "the menu");
  return page;
}

async function chooseOwnCopy(page, files) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "zop-copy-"));
  const paths = Object.entries(files).map(([name, bytes]) => {
    fs.writeFileSync(path.join(folder, name), bytes);
    return path.join(folder, name);
  });
  const input = await page.$("#files");
  await input.uploadFile(...paths);
  await page.waitForFunction(() => document.getElementById("state").textContent.startsWith("Reading your copy"),
                             {polling: 20});
  await waitForScreen(page, (screen) => screen.char(25, 8) === 0x5a, "the title's Z of the new run");
}

function sampleWithout(...missing) {
  const files = {};
  for (const name of fs.readdirSync(path.join(sourceDir, "issue"))) {
    if (!missing.includes(name)) files[name] = sampleFile(name);
  }
  return files;
}

const pageLines = (screen, count) => Array.from({length: count}, (_, index) => screen.text(3 + index).trimEnd());
const latin1 = (lines) => lines.map((line) => line.toString("latin1"));

sideBySide("the browser edition", {concurrency: true}, () => {
  test("the title builds up the name, the credits and the colour-cycling prompt", async (t) => {
    const page = await startReader(t);
    let screen = await screenOf(page);
    assert.equal(screen.attribute(25, 8), 0x0e, "Z in yellow");
    assert.equal(screen.text(8, 26, 31), "antrel");
    assert.equal(screen.attribute(26, 8), 0x03, "the rest of the word in cyan");
    screen = await waitForScreen(page, (s) => s.text(25, 26, 53) === "Press ANY KEY to continue...",
                                 "the prompt");
    assert.equal(screen.text(8, 25, 52), "Zantrel   Oskin   Pelvane...");
    assert.equal(screen.text(11, 26, 38), "Your Editor: ");
    assert.equal(screen.text(15, 1, 39), "        ZOP User interface written by: ");
    // Watched until three colours have shown, however slowly the machine runs.
    const colours = new Set();
    await waitForScreen(page, (s) => {
      const attribute = s.attribute(26, 25);
      assert.equal(attribute >> 4, 1, "the prompt row is blue");
      colours.add(attribute & 0x0f);
      return colours.size >= 3;
    }, "the prompt in three colours");
    for (const colour of colours) assert.ok(colour >= 2 && colour <= 15, `colour ${colour} is 2-15`);
  });

  test("the key that ends the title turns the editorial's first page", async (t) => {
    const page = await startReader(t);
    await page.keyboard.press("c");
    const lines = latin1(issueLines(sampleFile("README.007")));
    assert.ok(lines.length > 21, "the sample editorial has a second page");
    const screen = await waitForScreen(page, titleGone, "the editorial");
    assert.equal(screen.text(1, 1, 31), EditorialTitle);
    assert.deepEqual(pageLines(screen, 1), [lines[21].trimEnd()], "the second page at once");
  });

  test("the menu's cells, a page turn and special keys in the pager", async (t) => {
    const page = await startAtMenu(t);
    let screen = await screenOf(page);
    assert.equal(screen.attribute(3, 2), 0x79, "the box in light blue on light grey");
    assert.equal(screen.text(11, 4, 66).trimEnd(), "A \xfe IBM's Rebuttal Of Microsoft's OS/2 vs. Windows NT Document");
    assert.equal(screen.attribute(4, 11), 0x7b, "the article's key in light cyan");
    assert.equal(screen.char(22, 20), 0x25);
    assert.equal(screen.attribute(22, 20), 0xfb, "the % in blinking light cyan");
    await percentBlinks(page);
    // Blinking runs no animation, which would hold every key's drawing to
    // the display's next frame.
    assert.deepEqual(await page.evaluate(() => document.getAnimations().map((each) => each.animationName)), [],
                     "no animation runs while the % blinks");
    assert.equal(screen.attribute(1, 1), 0x0f);

    await page.keyboard.press("b");
    const lines = latin1(issueLines(sampleFile("FILE2.007")));
    screen = await waitForScreen(page, (s) => s.text(1, 1, 30) === "File being viewed -- FILE2.007", "FILE2.007");
    assert.equal(screen.attribute(1, 1), 0x4f, "white on red");
    assert.equal(screen.attribute(22, 1), 0x4e, "the name in yellow");
    assert.deepEqual(pageLines(screen, 21), lines.slice(0, 21).map((line) => line.trimEnd()));
    assert.equal(screen.text(25, 10, 72), MidFilePrompt);
    assert.equal(screen.attribute(10, 25), 0x1f);

    await page.keyboard.press("F9");  // 0, then 43h: C
    screen = await waitForScreen(page, (s) => s.text(3).trimEnd() === lines[21].trimEnd(), "the second page");
    const rest = lines.slice(21, 42);
    assert.deepEqual(pageLines(screen, rest.length), rest.map((line) => line.trimEnd()));

    await page.keyboard.press("ArrowDown");  // 0, then 50h: P
    await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue");
    await page.keyboard.press("PageDown");  // 0, then 51h: Q
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt || s.text(25, 18, 63) === EndPrompt,
                        "the pager's prompt again");
  });

  test("printing the screen and the file gives each job's exact bytes as a download", async (t) => {
    const page = await startAtMenu(t);
    await page.keyboard.press("b");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "FILE2.007's first page");
    const lines = issueLines(sampleFile("FILE2.007"));
    await page.keyboard.press("p");
    await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue");
    await page.keyboard.press("s");
    await page.waitForFunction(() => window.zopPrintJobs().length === 1, {polling: 20});
    await page.keyboard.press("P");
    await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue again");
    await page.keyboard.press("F");
    await page.waitForFunction(() => window.zopPrintJobs().length === 2, {polling: 20});

    const jobs = await page.evaluate(() => window.zopPrintJobs());
    const jobBytes = (index) => page.evaluate((at) => window.zopPrintJobBytes(at, "cp437"), index);
    const screenJob = printedJob([...lines.slice(0, 21), Buffer.alloc(0), Buffer.alloc(0)]);
    assert.deepEqual(Buffer.from(await jobBytes(0)), screenJob, "21 lines, two empty slots, the form feed");
    assert.deepEqual(Buffer.from(await jobBytes(1)), printedJob(lines), "the whole file");
    assert.ok(jobs.every((job) => job.finished));
    const downloads = await page.evaluate(async () => Promise.all(
        Array.from(document.querySelectorAll("#jobs a")).map(async (link) => ({
          name: link.download,
          bytes: Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer())),
        }))));
    assert.deepEqual(downloads.map((download) => download.name),
                     ["FILE2.007-page-1.utf-8.txt", "FILE2.007-page-1.txt", "FILE2.007.utf-8.txt", "FILE2.007.txt"],
                     "the UTF-8 copy first");
    assert.deepEqual(Buffer.from(downloads[1].bytes), screenJob);
    assert.deepEqual(Buffer.from(downloads[3].bytes), printedJob(lines));
    const screen = await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "the prompt back");
    assert.equal(screen.text(3).trimEnd(), lines[0].toString("latin1").trimEnd(), "the page unchanged");
  });

  test("a printer off line shows Device Not Ready and prints nothing", async (t) => {
    const page = await startAtMenu(t);
    await page.select("#printer", "offline");
    await page.keyboard.press("c");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "FILE3.007's first page");
    await page.keyboard.press("p");
    await waitForScreen(page, (s) => s.text(25).trim() === "Device Not Ready...", "the not-ready text");
    assert.equal((await screenOf(page)).text(25, 32, 50), "Device Not Ready...");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "the prompt after the pause");
    assert.equal((await page.evaluate(() => window.zopPrintJobs())).length, 0);
  });

  test("a printer out of paper ends the run with the fatal error report", async (t) => {
    const page = await startAtMenu(t);
    await page.select("#printer", "paper");
    await page.keyboard.press("d");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "FILE4.007's first page");
    await page.keyboard.press("p");
    await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue");
    await page.keyboard.press("s");
    assert.equal(await waitForExit(page), 159);
    const state = await page.$eval("#state", (element) => element.textContent);
    assert.match(state, /exit code 159\. Runtime error 159/);
    assert.equal((await page.evaluate(() => window.zopPrintJobs())).length, 0, "nothing was printed");
  });

  test("a missing file of the reader's own copy ends the run through MissingFile", async (t) => {
    const page = await startReader(t);
    await chooseOwnCopy(page, sampleWithout("FILE4.007"));
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu of the own copy");
    await page.keyboard.press("d");
    assert.equal(await waitForExit(page), 0);
    const screen = await screenOf(page);
    assert.equal(screen.text(1, 1, 30), "File being viewed -- FILE4.007");
    assert.equal(screen.text(2).trimEnd(), "Invalid or Missing File FILE4.007...");
    assert.equal(screen.attribute(1, 2), 0x83, "blinking cyan on black");
    assert.deepEqual(await page.evaluate(() => window.zopCursor()), {column: 1, row: 3, visible: true});
    assert.equal(await page.$eval("#again", (button) => button.hidden), false, "Start again is offered");
  });

  test("files dropped on the page start a run on them; Sample issue goes back", async (t) => {
    const page = await startReader(t);
    await page.evaluate(() => {
      const files = new DataTransfer();
      files.items.add(new File(["OWN COPY\r\n"], "README.007"));
      document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: files, bubbles: true, cancelable: true}));
    });
    await page.waitForFunction(() => document.getElementById("state").textContent === "Reading your copy (1 files).",
                               {polling: 20});
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a, "the title of the dropped copy");
    await page.keyboard.press("x");
    await waitForScreen(page, (s) => s.text(3).trimEnd() === "OWN COPY", "the dropped editorial");
    await page.click("#sample");
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a && !titleGone(s), "the title of the sample");
    await page.keyboard.press("x");
    const first = issueLines(sampleFile("README.007"))[0].toString("latin1").trimEnd();
    await waitForScreen(page, (s) => titleGone(s) && s.text(3).trimEnd() === first, "the sample editorial");
  });

  test("the break key ends the run with ^C and exit code 255", async (t) => {
    const page = await startAtMenu(t);
    await page.keyboard.down("Control");
    await page.keyboard.press("c");
    await page.keyboard.up("Control");
    assert.equal(await waitForExit(page), 255);
    // "^C" and its line end are written in the prompt row, which scrolls.
    assert.equal((await screenOf(page)).text(25).trim(), "");
    assert.match(await page.$eval("#state", (element) => element.textContent), /exit code 255\. \^C$/);
    assert.equal((await page.evaluate(() => window.zopCursor())).visible, false, "the cursor stays hidden");
  });

  test("* leaves a blank screen, and Start again runs the title anew", async (t) => {
    const page = await startAtMenu(t);
    await page.keyboard.press("*");
    assert.equal(await waitForExit(page), 0);
    const screen = await screenOf(page);
    for (let row = 1; row <= 25; row++) {
      for (let column = 1; column <= 80; column++) {
        assert.equal(screen.char(column, row), 0x20);
        assert.equal(screen.attribute(column, row) & 0x70, 0, "black background");
      }
    }
    assert.deepEqual(await page.evaluate(() => window.zopCursor()), {column: 1, row: 1, visible: true});
    await page.click("#again");
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a, "the title again");
    assert.equal(await page.evaluate(() => window.zopExitCode), null);
  });

  test("a screenshot shows the PC palette: brown is not dark yellow", async (t) => {
    // Holds the title's pause that follows a frame with the prompt in brown
    // (colour 6 on blue), so that the screenshot catches that frame. A pause
    // that a busy machine skips holds nothing; a later round of the colour
    // cycle brings brown again.
    const page = await startReader(t);
    await page.evaluate(() => {
      const calls = window.zopProgramCalls, paint = calls.paint, sleep = calls.sleep;
      let brownShown = false;
      calls.paint = (...painted) => {
        paint(...painted);
        brownShown = window.zopScreen()[(24 * 80 + 25) * 2 + 1] === 0x16;
      };
      calls.sleep = (milliseconds, wakeUp) => {
        if (!brownShown || window.heldPause) return sleep(milliseconds, wakeUp);
        window.heldPause = () => sleep(0, wakeUp);
      };
    });
    await page.waitForFunction(() => window.heldPause, {polling: 20});
    const canvas = await page.$("#screen");
    const {rgb} = readPng(await canvas.screenshot({type: "png"}));
    await page.evaluate(() => window.heldPause());
    const counts = new Map();
    for (const colour of rgb) counts.set(colour, (counts.get(colour) || 0) + 1);
    assert.ok(counts.get(PcBrown) > 0, "PC brown AA5500 is on the screen");
    assert.ok(counts.get(PcBlue) > 0, "the prompt row's blue 0000AA");
    assert.equal(counts.get(DarkYellow) || 0, 0, "no dark yellow AAAA00");
  });

  test("hostile issue files: no byte reaches the page's markup, every glyph is shown", async (t) => {
    const page = await startReader(t);
    const markup = Buffer.from('<script>window.pwned=1</script><img src=x onerror="window.pwned=2">');
    // Every byte but the five the console acts on (bell, back, line feed,
    // carriage return, end-of-file mark), 64 to a line.
    const shown = [];
    for (let byte = 1; byte < 256; byte++) if (![0x07, 0x08, 0x0a, 0x0d, 0x1a].includes(byte)) shown.push(byte);
    const rows = [];
    for (let at = 0; at < shown.length; at += 64) rows.push(Buffer.from(shown.slice(at, at + 64)));
    const editorial = Buffer.concat([markup, Buffer.from("\r\n"), ...rows.flatMap((row) => [row, Buffer.from("\r\n")])]);
    const elementsBefore = await page.evaluate(() => document.querySelectorAll("*").length);
    await chooseOwnCopy(page, {...sampleWithout(), "README.007": editorial,
                               '"><img src=x onerror="window.pwned=3">.007': markup});
    await page.keyboard.press("x");
    const screen = await waitForScreen(page, (s) => s.text(25, 18, 63) === EndPrompt, "the hostile editorial");
    assert.equal(screen.text(3, 1, markup.length), markup.toString("latin1"));
    rows.forEach((row, index) => {
      assert.deepEqual(screen.rowBytes(4 + index).slice(0, row.length), Array.from(row), `row ${4 + index}`);
    });
    assert.equal(await page.evaluate(() => window.pwned), undefined, "no script ran");
    assert.equal(await page.evaluate(() => document.querySelectorAll("*").length), elementsBefore,
                 "no element was added");
    // Every glyph but the blanks (00h, 20h, FFh) has pixels of its own and
    // differs from every other; on the canvas, every cell of those rows
    // that holds such a glyph shows foreground pixels.
    const glyphs = await page.evaluate(() => window.zopPageData.Glyphs);
    const blanks = new Set([0x00, 0x20, 0xff]);
    const seen = new Map();
    for (let byte = 0; byte < 256; byte++) {
      const glyph = glyphs.substr(byte * 32, 32);
      assert.equal(/^0+$/.test(glyph), blanks.has(byte), `glyph of ${byte.toString(16)}h`);
      if (!blanks.has(byte)) {
        assert.ok(!seen.has(glyph), `glyph of ${byte.toString(16)}h differs from ${seen.get(glyph)}`);
        seen.set(glyph, byte.toString(16));
      }
    }
    const emptyCells = await page.evaluate((rowCount, lengths) => {
      const context = document.getElementById("screen").getContext("2d");
      const {cellWidth, cellHeight, originX, originY} = window.zopScreenLayout();
      const empty = [];
      for (let row = 0; row < rowCount; row++) {
        for (let column = 0; column < lengths[row]; column++) {
          const cell = context.getImageData(originX + column * cellWidth, originY + (3 + row) * cellHeight,
                                            cellWidth, cellHeight).data;
          let lit = false;
          for (let at = 0; at < cell.length; at += 4) if (cell[at] || cell[at + 1] || cell[at + 2]) lit = true;
          const byte = window.zopScreen()[((3 + row) * 80 + column) * 2];
          if (!lit && byte !== 0x20 && byte !== 0xff && byte !== 0) empty.push(byte);
        }
      }
      return empty;
    }, rows.length, rows.map((row) => row.length));
    assert.deepEqual(emptyCells, [], "every glyph drawn");
  });
});

// --- every reader: touch, text, keyboard manners, a sharp screen ----------

const MenuTaps = [  // the menu's lines: key, file, a cell of the line (column, row)
  ["#", "README.007", 10, 23], ["A", "FILE1.007", 20, 11], ["B", "FILE2.007", 20, 12],
  ["C", "FILE3.007", 20, 13], ["D", "FILE4.007", 20, 14], ["E", "FILE5.007", 20, 15],
  ["F", "FILE6.007", 20, 16], ["!", "CONTACT.007", 10, 22], ["@", "DISTRIB.007", 50, 22],
  ["%", "BBSLIST.FRM", 40, 20],
];
const TouchKeys = ["A", "B", "C", "D", "E", "F", "P", "S", "Q", "!", "@", "#", "%", "*", "Enter", "Ctrl+C"];
const Phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const LightBlue = 0x5555ff;

const onPhone = (page) => page.setViewport(Phone);
const tapKey = (page, key) => page.tap(`#touch-keys button[data-key="${key}"]`);

async function tapCell(page, column, row) {
  const box = await (await page.$("#screen")).boundingBox();
  await page.touchscreen.tap(box.x + (column - 0.5) * box.width / 80, box.y + (row - 0.5) * box.height / 25);
}

// The screen's rows as the page's text gives them: code page 437 mapped,
// blanks at the end dropped.
async function screenRows(page) {
  return page.evaluate(() => {
    const bytes = window.zopScreen();
    return Array.from({length: 25}, (_, row) => Array.from({length: 80}, (_, column) =>
      window.zopPageData.CodePage[bytes[(row * 80 + column) * 2]]).join("").replace(/[ \u00a0]+$/, ""));
  });
}

// The page's text of the screen, which follows the screen once it has
// settled, holds the rows given.
async function screenTextFollows(page, rows) {
  await page.waitForFunction((wanted) => document.getElementById("screen-text").textContent === wanted,
                             {polling: 20}, rows.join("\n"));
}

// Reads a file of the sample issue to its end, page by page: each page must
// show the file's next 21 lines (the last one the rest) under its prompt;
// next(page) asks for the next page.
async function readToEnd(page, name, next) {
  const lines = latin1(issueLines(sampleFile(name))).map((line) => line.trimEnd());
  for (let first = 0; ; first += 21) {
    const shown = lines.slice(first, first + 21);
    const expected = [...shown, ...Array(21 - shown.length).fill("")];
    const full = shown.length === 21;
    await waitForScreen(page, (s) => s.text(1, 1, 21 + name.length) === `File being viewed -- ${name}` &&
        (full ? s.text(25, 10, 72) === MidFilePrompt : s.text(25, 18, 63) === EndPrompt) &&
        pageLines(s, 21).every((line, index) => line === expected[index]),
        `page ${first / 21 + 1} of ${name}`);
    if (!full) return;
    await next(page);
  }
}

// Runs of one colour along a row (y) or a column (x) of a screenshot,
// within [from, to): each run's start and length.
function runsOf(png, colour, {x, y, from, to}) {
  const runs = [];
  for (let at = from; at < to; at++) {
    const pixel = y !== undefined ? png.rgb[y * png.width + at] : png.rgb[at * png.width + x];
    const last = runs[runs.length - 1];
    if (pixel !== colour) continue;
    if (last && last.start + last.length === at) last.length++;
    else runs.push({start: at, length: 1});
  }
  return runs;
}

// The clipboard is the browser's own, one for every test: the tests that
// copy take turns at it, one after the other.
let clipboardFree = Promise.resolve();
function withClipboard(work) {
  const turn = clipboardFree.then(work);
  clipboardFree = turn.catch(() => {});
  return turn;
}

// A page that may read and write the clipboard, with the focus a page in
// front has (which the clipboard asks of a page that reads it).
async function letCopy(page) {
  await page.browserContext().overridePermissions(server.url, ["clipboard-read", "clipboard-sanitized-write"]);
  await (await page.createCDPSession()).send("Emulation.setFocusEmulationEnabled", {enabled: true});
}

const clipboardText = (page) => page.evaluate(() => navigator.clipboard.readText());
const copiedNote = (page) => page.$eval("#copied", (note) => note.textContent);

// Drags the mouse down the screen from row first to row last.
async function dragRows(page, first, last) {
  const box = await (await page.$("#screen")).boundingBox();
  const rowY = (row) => box.y + (row - 0.5) * box.height / 25;
  await page.mouse.move(box.x + box.width / 3, rowY(first));
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, rowY(last), {steps: 4});
  await page.mouse.up();
}

async function pressCtrlC(page) {
  await page.keyboard.down("Control");
  await page.keyboard.press("c");
  await page.keyboard.up("Control");
}

sideBySide("every reader", {concurrency: true}, () => {
  test("a phone reads the whole sample issue with taps alone", async (t) => {
    const page = await startReader(t, onPhone);
    const keys = await page.$$eval("#touch-keys button", (buttons) => buttons.map((button) => {
      const box = button.getBoundingClientRect();
      return {text: button.textContent, width: box.width, height: box.height};
    }));
    assert.deepEqual(keys.map((key) => key.text), TouchKeys, "one button a key, named as the screen names it");
    for (const key of keys) assert.ok(key.width >= 44 && key.height >= 44, `${key.text} is ${key.width}x${key.height}`);
    const box = await (await page.$("#screen")).boundingBox();
    assert.ok(box.width >= Phone.width * 0.95 && box.x >= 0 && box.x + box.width <= Phone.width,
              `the screen spans the window's width (${box.x}, ${box.width})`);

    await tapCell(page, 40, 12);  // the title: a tap is a key press
    await readToEnd(page, "README.007", () => tapKey(page, "C"));
    await tapKey(page, "E");
    for (const [key, name, column, row] of MenuTaps) {
      await waitForScreen(page, atMenu, `the menu before ${key}`);
      await tapCell(page, column, row);
      if (name === "FILE1.007") {  // a printed page on the way
        await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "FILE1.007's first page");
        await tapKey(page, "P");
        await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue");
        await tapKey(page, "S");
        await page.waitForFunction(() => window.zopPrintJobs().length === 1, {polling: 20});
      }
      await readToEnd(page, name, () => tapKey(page, "C"));
      await tapKey(page, "E");
    }
    const lines = issueLines(sampleFile("FILE1.007"));
    const printed = await page.evaluate(() => window.zopPrintJobBytes(0, "cp437"));
    assert.deepEqual(Buffer.from(printed), printedJob([...lines.slice(0, 21), Buffer.alloc(0), Buffer.alloc(0)]));
    await waitForScreen(page, atMenu, "the menu before *");
    await tapCell(page, 50, 23);
    assert.equal(await waitForExit(page), 0);
  });

  test("the screen's text is in the document and the accessibility tree; the news tells the new page", async (t) => {
    const page = await startAtMenu(t);
    await page.keyboard.press("b");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "FILE2.007's first page");
    await page.keyboard.press("c");
    const lines = latin1(issueLines(sampleFile("FILE2.007")));
    const second = lines.slice(21, 42).map((line) => line.trimEnd());
    await waitForScreen(page, (s) => s.text(3).trimEnd() === second[0], "the second page");
    const rows = await screenRows(page);
    assert.deepEqual(rows.slice(2, 23), second, "the rows as the screen shows them");
    // The rows follow once the screen has settled.
    await screenTextFollows(page, rows);
    assert.ok((await page.evaluate(() => document.body.innerText)).includes(second[0]), "and its text shows them");
    const line = second.find((each) => each.trim().length > 20).trim();
    assert.equal(await page.evaluate((wanted) => window.find(wanted), line), true, "Find finds a row");
    const names = [];
    (function walk(node) {
      if (node.name) names.push(node.name);
      (node.children || []).forEach(walk);
    })(await page.accessibility.snapshot({interestingOnly: false}));
    assert.ok(names.some((name) => name.includes(line)), "the accessibility tree holds the row");
    await page.waitForFunction((wanted) => document.getElementById("screen-news").textContent.includes(wanted),
                               {polling: 20}, line);
    const news = await page.$eval("#screen-news", (region) => region.textContent);
    assert.ok(!news.includes("File being viewed"), "the status line did not change and is not told again");
    assert.equal(await page.$eval("#screen-news", (region) => region.getAttribute("aria-live")), "polite");
  });

  test("Copy page copies the screen's rows; a drag across rows, by mouse or finger, copies those rows", (t) => withClipboard(async () => {
    const page = await startAtMenu(t);
    await letCopy(page);
    const rows = await screenRows(page);
    await page.click("#copy-page");
    await page.waitForFunction(() => document.getElementById("copied").textContent === "Copied the page.", {polling: 20});
    assert.equal(await clipboardText(page), rows.join("\n") + "\n");
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the screen has the keys again");

    await dragRows(page, 11, 13);
    await page.waitForFunction(() => document.getElementById("copied").textContent === "Copied rows 11 to 13.",
                               {polling: 20});
    assert.equal(await clipboardText(page), rows.slice(10, 13).join("\n") + "\n");
    assert.ok(atMenu(await screenOf(page)), "a drag presses no key");

    // A finger on a phone, after the mouse.
    const phone = await startAtMenu(t, onPhone);
    await letCopy(phone);
    const phoneRows = await screenRows(phone);
    const phoneBox = await (await phone.$("#screen")).boundingBox();
    const phoneRowY = (row) => phoneBox.y + (row - 0.5) * phoneBox.height / 25;
    const middle = phoneBox.x + phoneBox.width / 2;
    await phone.touchscreen.touchStart(middle, phoneRowY(22));
    await phone.touchscreen.touchMove(middle, phoneRowY(21));
    await phone.touchscreen.touchMove(middle, phoneRowY(20));
    await phone.touchscreen.touchEnd();
    await phone.waitForFunction(() => document.getElementById("copied").textContent === "Copied rows 20 to 22.",
                                {polling: 20});
    assert.equal(await clipboardText(phone), phoneRows.slice(19, 22).join("\n") + "\n");
    assert.ok(atMenu(await screenOf(phone)), "no line of the menu was chosen");
  }));

  test("Ctrl+C copies the marked rows while they show, and breaks once they are gone", (t) => withClipboard(async () => {
    const page = await startAtMenu(t);
    await letCopy(page);
    const rows = await screenRows(page);
    await dragRows(page, 11, 13);
    await page.waitForFunction(() => document.getElementById("copied").textContent === "Copied rows 11 to 13.",
                               {polling: 20});
    assert.equal(await page.$eval("#marked-rows", (mark) => mark.hidden), false, "the rows stay marked");
    await page.evaluate(async () => {
      await navigator.clipboard.writeText("something else");
      document.getElementById("copied").textContent = "";
    });
    await pressCtrlC(page);
    await page.waitForFunction(() => document.getElementById("copied").textContent === "Copied rows 11 to 13.",
                               {polling: 20});
    assert.equal(await clipboardText(page), rows.slice(10, 13).join("\n") + "\n", "Ctrl+C copied the rows");
    assert.equal(await page.$eval("#marked-rows", (mark) => mark.hidden), true, "and took the mark away");
    await page.keyboard.press("b");  // the run goes on
    await waitForScreen(page, (s) => s.text(1, 1, 30) === "File being viewed -- FILE2.007", "FILE2.007");
    assert.equal(await page.evaluate(() => window.zopExitCode), null);

    // Text of the page selected (the screen keeps the keys): the browser copies it.
    await page.evaluate(() => {
      getSelection().selectAllChildren(document.getElementById("state"));
      document.getElementById("screen").focus();
    });
    await pressCtrlC(page);
    await page.waitForFunction(async () => (await navigator.clipboard.readText()) === "Reading the sample issue.",
                               {polling: 20});
    assert.equal(await page.evaluate(() => window.zopExitCode), null, "no break");
    await page.evaluate(() => getSelection().removeAllRanges());

    await dragRows(page, 3, 4);  // a key takes the mark away, and the next Ctrl+C breaks
    await page.waitForFunction(() => document.getElementById("copied").textContent === "Copied rows 3 to 4.",
                               {polling: 20});
    await page.keyboard.press("Shift");
    assert.equal(await page.$eval("#marked-rows", (mark) => mark.hidden), false, "Shift alone is no key");
    await page.keyboard.press("F1");
    assert.equal(await page.$eval("#marked-rows", (mark) => mark.hidden), true, "a key took the mark away");
    await pressCtrlC(page);
    assert.equal(await waitForExit(page), 255);
  }));

  test("on touch, the break key copies marked rows, else ends the run at a second tap while it asks, and the asking ends",
       (t) => withClipboard(async () => {
    const page = await startAtMenu(t, onPhone);
    await letCopy(page);
    const breakKey = "#touch-keys button[data-ctrl]";
    const breakKeySays = (words) => page.waitForFunction((key, wanted) => document.querySelector(key).textContent === wanted,
                                                         {polling: 20}, breakKey, words);
    const rows = await screenRows(page);
    const box = await (await page.$("#screen")).boundingBox();
    const rowY = (row) => box.y + (row - 0.5) * box.height / 25;
    await page.touchscreen.touchStart(box.x + box.width / 2, rowY(11));
    await page.touchscreen.touchMove(box.x + box.width / 2, rowY(12));
    await page.touchscreen.touchEnd();
    await page.waitForFunction(() => document.getElementById("copied").textContent === "Copied rows 11 to 12.",
                               {polling: 20});
    await page.evaluate(async () => {
      await navigator.clipboard.writeText("something else");
      document.getElementById("copied").textContent = "";
    });
    await page.tap(breakKey);  // the rows marked: a copy
    await page.waitForFunction(() => document.getElementById("copied").textContent === "Copied rows 11 to 12.",
                               {polling: 20});
    assert.equal(await clipboardText(page), rows.slice(10, 12).join("\n") + "\n");
    assert.equal(await page.$eval("#marked-rows", (mark) => mark.hidden), true, "the mark is gone");
    assert.equal(await page.$eval(breakKey, (key) => key.textContent), "Ctrl+C", "and nothing is asked");

    await page.tap(breakKey);
    await breakKeySays("Tap again to break");
    const keyHeights = await page.$$eval("#touch-keys button", (keys) => keys.map((key) => key.offsetHeight));
    assert.equal(new Set(keyHeights).size, 1, `the question fits the key, as high as the others (${keyHeights})`);
    await tapKey(page, "B");  // another key ends the asking, and the run goes on
    await breakKeySays("Ctrl+C");
    await waitForScreen(page, (s) => s.text(1, 1, 30) === "File being viewed -- FILE2.007", "FILE2.007");
    await page.tap(breakKey);
    await breakKeySays("Tap again to break");
    await breakKeySays("Ctrl+C");  // the asking ends by itself
    assert.equal(await page.evaluate(() => window.zopExitCode), null, "a tap alone did not break");
    // Two taps, their clicks in one go, so that the end of the asking cannot
    // come between them however slow the machine.
    await page.$eval(breakKey, (key) => {
      key.click();
      key.click();
    });
    assert.equal(await waitForExit(page), 255);
  }));

  // Over plain http the page has no navigator.clipboard (not a secure
  // context); the test takes it away before the page starts, keeping it for
  // itself to read what was copied. The note says "Copied" only when the
  // browser copied.
  const PlainHttpCopies = [  // the browser's copy command answers, the note
    [true, "Copied the page."], [false, "The browser did not let the page copy."],
  ];
  for (const [answers, note] of PlainHttpCopies) {
    test(`over plain http, Copy page copies all 25 rows with their line ends; copy command ${answers}: "${note}"`,
         (t) => withClipboard(async () => {
      const page = await startReader(t, (p) => p.evaluateOnNewDocument((commandAnswers) => {
        window.testClipboard = navigator.clipboard;
        delete Navigator.prototype.clipboard;
        if (!commandAnswers) document.execCommand = () => false;
      }, answers));
      await letCopy(page);
      await page.keyboard.press("e");
      await waitForScreen(page, atMenu, "the menu");
      assert.equal(await page.evaluate(() => navigator.clipboard), undefined, "no clipboard interface");
      await page.evaluate(() => window.testClipboard.writeText("before"));
      const rows = await screenRows(page);
      await page.click("#copy-page");
      assert.equal(await copiedNote(page), note);
      assert.equal(await page.evaluate(() => window.testClipboard.readText()),
                   answers ? rows.join("\n") + "\n" : "before");
      assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the screen has the keys again");
    }));
  }

  test("keys: Tab leaves the screen; the browser's own keys are not cancelled, the reader's are", async (t) => {
    const page = await startReader(t);
    const cases = [  // key, modifiers, cancelled
      ["F5", {}, false], ["r", {ctrlKey: true}, false], ["R", {ctrlKey: true, shiftKey: true}, false],
      ["f", {ctrlKey: true}, false], ["=", {ctrlKey: true}, false], ["+", {ctrlKey: true, shiftKey: true}, false],
      ["-", {ctrlKey: true}, false], ["0", {ctrlKey: true}, false], ["l", {ctrlKey: true}, false],
      ["F11", {}, false], ["F12", {}, false], ["I", {ctrlKey: true, shiftKey: true}, false],
      ["ArrowLeft", {altKey: true}, false], ["Backspace", {}, false], ["Escape", {}, false],
      ["Tab", {}, false], ["Tab", {shiftKey: true}, false],
      ["c", {}, true], ["X", {shiftKey: true}, true], ["?", {shiftKey: true}, true], ["Enter", {}, true],
      [" ", {}, true], ["F9", {}, true], ["F6", {ctrlKey: true}, true], ["F8", {ctrlKey: true}, true],
      ["F9", {altKey: true}, true], ["ArrowDown", {}, true], ["Delete", {}, true], ["PageDown", {}, true],
    ];
    const cancelled = await page.evaluate((all) => all.map(([key, modifiers]) => {
      const event = new KeyboardEvent("keydown", {key, ...modifiers, bubbles: true, cancelable: true});
      document.getElementById("screen").dispatchEvent(event);
      return event.defaultPrevented;
    }), cases);
    assert.deepEqual(cases.map(([key, modifiers], index) => [key, modifiers, cancelled[index]]), cases);

    assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
    await page.keyboard.press("Tab");
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "screen", "Tab moved the focus on");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "Shift+Tab came back");
  });

  test("the controls are buttons with names, and the Keys panel lists the mapped keys", async (t) => {
    const page = await startReader(t);
    const controls = [];
    (function walk(node) {
      if (node.role === "button") controls.push(node.name);
      (node.children || []).forEach(walk);
    })(await page.accessibility.snapshot());
    for (const name of ["Your own copy: choose its folder", "Your own copy: choose its files or a ZIP archive of them",
                        "Sample issue",
                        "Copy page", "Full screen"]) {
      assert.ok(controls.includes(name), `a button named "${name}" (${controls.join(", ")})`);
    }
    const chooser = page.waitForFileChooser();
    await page.click('button[data-opens="files"]');
    assert.equal((await chooser).isMultiple(), true, "the files button opens the chooser of #files");
    await (await chooser).cancel();
    await page.click("#keys-panel summary");
    const panel = await page.$eval("#keys-panel table", (table) => table.innerText);
    for (const mapped of ["C, F9, Ctrl+F6", "E, Ctrl+F8", "P, Down, Alt+F9", "S, Delete", "Q, Page Down", "Ctrl+C"]) {
      assert.ok(panel.includes(mapped), `the Keys panel lists ${mapped}`);
    }
  });

  test("arrows on the Printer list choose in it and leave the screen alone", async (t) => {
    const page = await startAtMenu(t);
    await page.keyboard.press("b");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "FILE2.007's first page");
    await page.focus("#printer");
    const chosen = [];
    for (const arrow of ["ArrowDown", "ArrowDown", "ArrowUp", "ArrowUp"]) {
      await page.keyboard.press(arrow);
      chosen.push(await page.evaluate(() => [document.activeElement.id, document.getElementById("printer").value]));
    }
    assert.deepEqual(chosen, [["printer", "offline"], ["printer", "paper"], ["printer", "offline"], ["printer", "ready"]]);
    await page.focus("#screen");
    await page.keyboard.press("c");  // turns the page only at the pager's prompt, not in the print dialogue
    const second = issueLines(sampleFile("FILE2.007"))[21].toString("latin1").trimEnd();
    await waitForScreen(page, (s) => s.text(3).trimEnd() === second && s.text(25, 10, 72) === MidFilePrompt,
                        "the second page");
  });

  test("Keys: a click leaves the keys with the screen; Esc and Keys again close it, and the keys go back", async (t) => {
    const page = await startAtMenu(t);
    await page.keyboard.press("b");
    const lines = issueLines(sampleFile("FILE2.007")).map((line) => line.toString("latin1").trimEnd());
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "FILE2.007's first page");
    const state = () => page.evaluate(() => ({open: document.getElementById("keys-panel").open,
                                              focus: document.activeElement.id}));
    await page.click("#keys-panel summary");
    assert.deepEqual(await state(), {open: true, focus: "screen"}, "opened by a click");
    await page.keyboard.press("c");
    await waitForScreen(page, (s) => s.text(3).trimEnd() === lines[21], "the second page, C with the panel open");
    await page.keyboard.press(" ");
    assert.deepEqual(await state(), {open: true, focus: "screen"}, "Space is the reader's");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.getElementById("keys-panel").open, {polling: 20});
    assert.deepEqual(await state(), {open: false, focus: "screen"}, "closed by Esc");

    await page.focus("#keys-panel summary");  // from the keyboard: Enter opens, Esc closes
    await page.keyboard.press("Enter");
    assert.deepEqual(await state(), {open: true, focus: ""}, "opened by Enter, the focus on Keys");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.activeElement.id === "screen", {polling: 20});
    assert.deepEqual(await state(), {open: false, focus: "screen"}, "closed by Esc, the keys back on the screen");

    await page.click("#keys-panel summary");
    await page.click("#keys-panel summary");
    await page.waitForFunction(() => !document.getElementById("keys-panel").open, {polling: 20});
    assert.deepEqual(await state(), {open: false, focus: "screen"}, "closed by Keys again");
    await page.keyboard.press(" ");
    await page.keyboard.press("c");
    await waitForScreen(page, (s) => s.text(3).trimEnd() === lines[42], "the third page");
    assert.deepEqual(await state(), {open: false, focus: "screen"}, "Space did not open the panel");
  });

  // The Keys panel opened where it was cut off: each window, and whether a
  // print notice is up in the bar first.
  const KeysWindows = [  // viewport, a print notice first
    [{width: 800, height: 600, deviceScaleFactor: 1}, false],
    [{width: 1366, height: 768, deviceScaleFactor: 1.25}, true],
    [{width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true}, false],
  ];
  for (const [viewport, notice] of KeysWindows) {
    test(`at ${viewport.width}x${viewport.height}@${viewport.deviceScaleFactor}${notice ? " after a print notice" : ""} ` +
         "the Keys table lies in the window, or scrolls there", async (t) => {
      const page = await startReader(t, (p) => p.setViewport(viewport));
      if (notice) {
        await printFirstPage(page, "x", "the editorial");
      }
      await page.click("#keys-panel summary");
      const placed = await page.$eval("#keys-panel table", (table) => {
        const box = table.getBoundingClientRect(), style = getComputedStyle(table);
        return {left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: innerWidth, height: innerHeight,
                fitsAcross: table.scrollWidth <= table.clientWidth || ["auto", "scroll"].includes(style.overflowX),
                fitsDown: table.scrollHeight <= table.clientHeight || ["auto", "scroll"].includes(style.overflowY)};
      });
      assert.ok(placed.left >= 0 && placed.top >= 0 && placed.right <= placed.width && placed.bottom <= placed.height,
                `the table lies in the window (${JSON.stringify(placed)})`);
      assert.ok(placed.fitsAcross && placed.fitsDown, `what does not fit scrolls (${JSON.stringify(placed)})`);
    });
  }

  // The PNG of the viewport, in device pixels, and where the screen's cells
  // lie in it.
  async function screenshotOfScreen(page, ratio) {
    await page.waitForFunction((wanted) => window.zopScreenLayout().devicePixelRatio === wanted, {polling: 20}, ratio);
    const placed = await page.evaluate(() => {
      const box = document.getElementById("screen").getBoundingClientRect();
      return {...window.zopScreenLayout(), left: box.left, top: box.top, right: box.right, bottom: box.bottom,
              width: innerWidth, height: innerHeight, canvasWidth: document.getElementById("screen").width,
              canvasHeight: document.getElementById("screen").height};
    });
    return {png: readPng(await page.screenshot({type: "png"})), placed};
  }

  const Windows = [[800, 600, 1], [1280, 800, 1.25], [1920, 1080, 1.5], [1366, 768, 1], [390, 844, 3],
                   [1440, 900, 2]];
  for (const [width, height, ratio] of Windows) {
    test(`at ${width}x${height}@${ratio} every stroke of ║ and ═ is as wide as the others, nothing cut off`, async (t) => {
      const viewport = {width, height, deviceScaleFactor: ratio, isMobile: width < 600, hasTouch: width < 600};
      const page = await startAtMenu(t, (p) => p.setViewport(viewport));
      const {png, placed} = await screenshotOfScreen(page, ratio);
      assert.equal(png.width, Math.round(width * ratio), "the screenshot is in device pixels");
      assert.ok(placed.left >= 0 && placed.top >= 0 && placed.right <= placed.width && placed.bottom <= placed.height,
                `the screen lies inside the window (${JSON.stringify(placed)})`);
      assert.ok(placed.originX + 80 * placed.cellWidth <= placed.canvasWidth && placed.originX >= 0, "80 columns drawn");
      assert.ok(placed.originY + 25 * placed.cellHeight <= placed.canvasHeight && placed.originY >= 0, "25 rows drawn");
      const block = placed.deviceBlock;
      assert.ok(Math.abs((placed.right - placed.left) * ratio - placed.canvasWidth * block) < 0.05,
                "a canvas pixel covers a whole number of device pixels");
      // In device pixels from here on.
      const cellWidth = placed.cellWidth * block, cellHeight = placed.cellHeight * block;
      const left = Math.round(placed.left * ratio) + placed.originX * block;
      const top = Math.round(placed.top * ratio) + placed.originY * block;
      const cellX = (column) => left + (column - 1) * cellWidth, cellY = (row) => top + (row - 1) * cellHeight;

      // ║ in columns 2 and 79 of every row that has it: two strokes each, of
      // one width, at the same places in their cells.
      const widths = new Set(), offsets = new Set();
      for (const row of [3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23]) {
        const y = cellY(row) + Math.floor(cellHeight / 2);
        for (const column of [2, 79]) {
          const runs = runsOf(png, LightBlue, {y, from: cellX(column), to: cellX(column + 1)});
          assert.equal(runs.length, 2, `║ at column ${column}, row ${row}: two strokes`);
          runs.forEach((run) => { widths.add(run.length); offsets.add(run.start - cellX(column)); });
        }
      }
      assert.equal(widths.size, 1, `the strokes of ║ are all ${[...widths].join(" or ")} device pixels wide`);
      assert.equal(offsets.size, 2, "at the same two places in every cell");
      // ─ and ═ across column 40: one stroke and two, all of one height.
      const heights = new Set();
      for (const [row, strokes] of [[2, 1], [7, 1], [9, 2], [21, 2], [24, 1]]) {
        const x = cellX(40) + Math.floor(cellWidth / 2);
        const runs = runsOf(png, LightBlue, {x, from: cellY(row), to: cellY(row + 1)});
        assert.equal(runs.length, strokes, `row ${row}: ${strokes} horizontal strokes`);
        runs.forEach((run) => heights.add(run.length));
      }
      assert.equal(heights.size, 1, `the strokes of ─ and ═ are all ${[...heights].join(" or ")} device pixels high`);
      await percentBlinks(page);
    });
  }

  test("a fatal error deep in a whole-file print shows its report and exit code; the page runs again", async (t) => {
    const page = await startAtMenu(t);
    await page.keyboard.press("a");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "FILE1.007's first page");
    // The printer answers ready, takes ten lines and then runs out of paper:
    // the page reads its state once for the status and once a write.
    await page.$eval("#printer", (select) => {
      let reads = 0;
      Object.defineProperty(select, "value", {get: () => (++reads > 11 ? "paper" : "ready"), configurable: true});
    });
    await page.keyboard.press("p");
    await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue");
    await page.keyboard.press("f");
    assert.equal(await waitForExit(page), 159);
    assert.match(await page.$eval("#state", (state) => state.textContent), /exit code 159\. Runtime error 159/);
    const lines = issueLines(sampleFile("FILE1.007"));
    const [job] = await page.evaluate(() => window.zopPrintJobs());
    assert.equal(job.finished, false, "the job is offered as unfinished");
    assert.deepEqual(Buffer.from(await page.evaluate(() => window.zopPrintJobBytes(0, "cp437"))),
                     printedJob(lines.slice(0, 10)).subarray(0, -3),
                     "the ten lines sent before the fault, and no form feed");
    const stack = await page.evaluate(() => ({used: window.zopTimings.suspendedStackBytes, size: window.zopAsyncifyStackSize()}));
    assert.ok(stack.used > 0 && stack.used * 4 <= stack.size,
              `Asyncify's stack (${stack.size} bytes) has room for the deepest suspension (${stack.used} bytes)`);
    await page.$eval("#printer", (select) => { delete select.value; });
    await page.click("#again");
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a, "the title again");
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu of the new run");
    await page.keyboard.press("b");
    await waitForScreen(page, (s) => s.text(1, 1, 30) === "File being viewed -- FILE2.007", "FILE2.007 in the new run");
  });

  test("Full screen shows the screen alone, and back", async (t) => {
    const page = await startReader(t);
    await page.click("#fullscreen");
    await page.waitForFunction(() => document.fullscreenElement?.id === "display", {polling: 20});
    assert.equal(await page.evaluate(() => document.fullscreenElement.contains(document.getElementById("bar"))), false,
                 "the bar is not part of it");
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => document.fullscreenElement === null, {polling: 20});
  });

  // --- the page on a phone and for a screen reader ---------------------------

  // The cell and the canvas as laid out, once the layout has followed the page.
  async function settledLayout(page) {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    return page.evaluate(() => {
      const {cellWidth, cellHeight, canvasWidth, canvasHeight} = window.zopScreenLayout();
      return {cellWidth, cellHeight, canvasWidth, canvasHeight};
    });
  }

  test("at 1280x800 the screen keeps its cell as notices come: a print job, an own copy's check, Start again",
       async (t) => {
    const page = await startAtMenu(t, (p) => p.setViewport({width: 1280, height: 800, deviceScaleFactor: 1}));
    const before = await settledLayout(page);
    const steps = [
      ["a print job's notice", async () => {
        await printFirstPage(page, "b", "FILE2.007");
      }],
      ["an own copy's check", async () => {
        await chooseFiles(page, {"FILE1.007": sampleFile("FILE1.007")});
        await nextCheck(page);
      }],
      ["Start again, after the run's end", async () => {
        await page.keyboard.press("e");
        await waitForScreen(page, atMenu, "the menu");
        await page.keyboard.press("*");
        await waitForExit(page);
        assert.equal(await page.$eval("#again", (button) => button.hidden), false);
      }],
    ];
    for (const [what, step] of steps) {
      await step();
      assert.deepEqual(await settledLayout(page), before, `the screen as before ${what}`);
    }
  });

  test("a screen reader: the screen is an application with a name, the page has a heading, the news has no box lines",
       async (t) => {
    const page = await startAtMenu(t);
    const item = "IBM's Rebuttal Of Microsoft's OS/2 vs. Windows NT Document";
    await page.waitForFunction((wanted) => document.getElementById("screen-news").textContent.includes(wanted),
                               {polling: 20}, item);
    const news = await page.$eval("#screen-news", (region) => region.textContent);
    assert.doesNotMatch(news, /[\u2500-\u25ff]/, `no box-drawing, block or shape characters in "${news}"`);
    assert.ok(news.split("\n").includes(`A ${item}`), `the menu's line in words: ${news}`);
    const nodes = [];
    (function walk(node) {
      nodes.push(node);
      (node.children || []).forEach(walk);
    })(await page.accessibility.snapshot());
    const screen = nodes.find((node) => node.role === "application");
    assert.ok(screen && /ZOP screen/.test(screen.name), "the screen: an application with a name");
    const heading = nodes.find((node) => node.role === "heading");
    assert.ok(heading && heading.level === 1 && /ZOP/.test(heading.name), `a heading: ${JSON.stringify(heading)}`);
  });

  test("on a phone every control is a touch target of at least 44 CSS pixels, a print notice's too", async (t) => {
    const page = await startReader(t, onPhone);
    await tapCell(page, 40, 12);
    await waitForScreen(page, (s) => titleGone(s) && s.text(25, 10, 72) === MidFilePrompt, "the editorial");
    await tapKey(page, "P");
    await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue");
    await tapKey(page, "S");
    await page.waitForFunction(() => document.querySelectorAll("#jobs a").length === 2, {polling: 20});
    const controls = await page.$$eval("button, select, summary, a[href], input", (all) => all
        .filter((control) => control.getClientRects().length > 0 && getComputedStyle(control).visibility === "visible")
        .map((control) => {
          const box = control.getBoundingClientRect();
          return {control: control.id || control.textContent.trim().slice(0, 20), width: box.width, height: box.height};
        }));
    assert.ok(controls.length >= TouchKeys.length + 10, `the controls found: ${controls.map((each) => each.control)}`);
    assert.deepEqual(controls.filter((each) => each.width < 44 || each.height < 44), [], "none smaller");
  });

  test("on a phone the screen lies at the top, keys right under it; on its side it uses the width", async (t) => {
    const places = async (page) => page.evaluate(() => {
      const box = (id) => {  // a page without notices under its screen: none there
        const element = document.getElementById(id);
        if (!element) return {height: 0};
        const {top, bottom, left, right, width, height} = element.getBoundingClientRect();
        return {top, bottom, left, right, width, height};
      };
      return {screen: box("screen"), stage: box("stage"), keys: box("touch-keys"), notices: box("notices")};
    });
    const upright = await startAtMenu(t, onPhone);
    const standing = await places(upright);
    assert.ok(standing.screen.top - standing.stage.top <= 1, `no band above the screen (${standing.screen.top})`);
    assert.ok(standing.keys.top - standing.screen.bottom <= standing.notices.height + 1,
              `the keys under the screen and its notices (${standing.screen.bottom}, ${standing.keys.top})`);
    const lying = await startAtMenu(t, (p) => p.setViewport({...Phone, width: Phone.height, height: Phone.width}));
    const side = await places(lying);
    assert.ok(side.screen.width >= side.stage.width * 0.95, `the screen spans its place (${side.screen.width} of ${side.stage.width})`);
    assert.ok(side.keys.left >= side.screen.right, "the keys beside it");
    assert.ok(side.screen.height >= Phone.width * 0.85, `and most of the height (${side.screen.height})`);
  });

  test("on a phone two fingers zoom the screen", async (t) => {
    const page = await startAtMenu(t, onPhone);
    const box = await (await page.$("#screen")).boundingBox();
    const session = await page.createCDPSession();
    const x = box.x + box.width / 2, y = box.y + box.height / 2;
    const fingers = (apart) => [{x: x - apart, y, id: 0}, {x: x + apart, y, id: 1}];
    await session.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: fingers(20)});
    for (let apart = 25; apart <= 150; apart += 5) {
      await session.send("Input.dispatchTouchEvent", {type: "touchMove", touchPoints: fingers(apart)});
    }
    await session.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
    await page.waitForFunction(() => visualViewport.scale > 1.5, {polling: 20});
    assert.ok(atMenu(await screenOf(page)), "no key was pressed");
    assert.equal(await page.$eval("#copied", (note) => note.textContent), "", "nothing was copied");
  });

  test("a tap on a pager page does what its prompt's first key does: C, at the end E", async (t) => {
    const page = await startAtMenu(t, onPhone);
    const [, name, column, row] = MenuTaps.find(([key]) => key === "B");
    await tapCell(page, column, row);
    await readToEnd(page, name, () => tapCell(page, 40, 12));
    await tapCell(page, 40, 12);
    await waitForScreen(page, atMenu, "the menu after a tap at the end prompt");
  });

  test("the text view shows the screen's rows as text that wraps, follows the screen and turns pages by taps",
       async (t) => {
    const page = await startAtMenu(t, onPhone);
    await tapCell(page, 20, 12);
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "FILE2.007's first page");
    await page.tap("#text-view");
    const shown = async () => page.$eval("#screen-text", (view) => {
      const box = view.getBoundingClientRect(), style = getComputedStyle(view);
      return {rows: view.textContent.split("\n"), width: box.width, height: box.height,
              fontSize: parseFloat(style.fontSize), whiteSpace: style.whiteSpace};
    });
    let view = await shown();
    assert.deepEqual(view.rows, await screenRows(page), "the rows as the screen shows them");
    assert.ok(view.width >= Phone.width * 0.9 && view.height >= 200, `in sight (${view.width}x${view.height})`);
    assert.ok(view.fontSize >= 16 && view.whiteSpace === "pre-wrap", `readable and wrapped (${JSON.stringify(view)})`);
    assert.equal(await page.$eval("#text-view", (button) => button.getAttribute("aria-pressed")), "true");
    const lines = latin1(issueLines(sampleFile("FILE2.007")));
    const box = await (await page.$("#screen-text")).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 3);
    await waitForScreen(page, (s) => s.text(3).trimEnd() === lines[21].trimEnd(), "the second page, by a tap on the text");
    await screenTextFollows(page, await screenRows(page));
    // At the menu, a tap on a line of the text opens the article of that line.
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu");
    await screenTextFollows(page, await screenRows(page));
    const [, name, column, row] = MenuTaps.find(([key]) => key === "C");
    const place = await page.$eval("#screen-text", (view, column, row) => {
      const text = view.firstChild, lines = text.data.split("\n");
      const offset = lines.slice(0, row - 1).reduce((sum, line) => sum + line.length + 1, 0) + column - 1;
      const range = document.createRange();
      range.setStart(text, offset);
      range.setEnd(text, offset + 1);
      // The line scrolled to the middle of the view, as a reader scrolls to it.
      view.scrollTop += range.getBoundingClientRect().top - view.getBoundingClientRect().top - view.clientHeight / 2;
      const box = range.getBoundingClientRect();
      return {x: box.x + box.width / 2, y: box.y + box.height / 2};
    }, column, row);
    await page.touchscreen.tap(place.x, place.y);
    const title = latin1(issueLines(sampleFile(name)))[1].trimEnd();  // under the box's top, the same in every file
    await waitForScreen(page, (s) => s.text(4).trimEnd() === title, `${name}'s first page, by a tap on its line`);
    await page.tap("#text-view");
    view = await shown();
    assert.ok(view.width <= 1 && view.height <= 1, "off again, out of sight");
  });

  test("the screen's text and the address join the frame that shows a key: no layout forced, no frame of their own, " +
       "going back after it", async (t) => {
    const page = await startAtMenu(t);
    // The page's going back is marked in the trace where it is asked for.
    await page.evaluate(() => {
      const back = history.back.bind(history);
      history.back = () => { console.timeStamp("zop: back"); back(); };
    });
    await page.tracing.start({categories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "blink", "cc"]});
    // The trace holds every page of the browser: this page's thread is the one that marks it.
    await page.evaluate(() => console.timeStamp("zop: this page"));
    const lines = latin1(issueLines(sampleFile("FILE2.007")));
    const keys = [["b", (s) => s.text(3).trimEnd() === lines[0].trimEnd()],
                  ["c", (s) => s.text(3).trimEnd() === lines[21].trimEnd()], ["e", atMenu]];
    for (const [key, shows] of keys) {
      await page.keyboard.press(key);
      await waitForScreen(page, shows, `the screen after ${key}`);
      const rows = await screenRows(page);
      await screenTextFollows(page, rows);
    }
    // The last key's frame, and its going back to the menu, end in the trace.
    await page.waitForFunction(() => location.hash === "", {polling: 20});
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString()).traceEvents;
    const mark = trace.find((event) => event.name === "TimeStamp" && event.args?.data?.message === "zop: this page");
    assert.ok(mark, "the page's mark in the trace");
    const events = trace.filter((event) => event.ph === "X" && event.pid === mark.pid && event.tid === mark.tid)
        .sort((a, b) => a.ts - b.ts);
    const within = (inner, outer) => inner.ts >= outer.ts && inner.ts + inner.dur <= outer.ts + outer.dur;
    const pressed = events.filter((event) => event.name === "EventDispatch" && event.args?.data?.type === "keydown");
    assert.equal(pressed.length, keys.length, "every key in the trace");
    // The frame that shows the screen as the run waits is the first one
    // after its last painting (a canvas's pixels written). The browser may
    // lay the page out before that frame for input of its own (the key's
    // release), not later.
    const frameAfter = (ts) => events.find((event) => event.name === "ProxyMain::BeginMainFrame" && event.ts > ts);
    const paintings = events.filter((event) => event.name === "Canvas2DResourceProvider::WritePixels");
    for (const [index, key] of pressed.entries()) {
      const name = `key ${index + 1} (${keys[index][0]})`;
      const until = index + 1 < pressed.length ? pressed[index + 1].ts : Infinity;
      const task = events.find((event) => event.name === "RunTask" && within(key, event));
      const layouts = events.filter((event) => event.name === "Layout" && event.ts > task.ts && event.ts < until);
      assert.equal(layouts.length, 1, `${name}: the rows laid out once`);
      const painted = paintings.filter((event) => event.ts > task.ts && event.ts < layouts[0].ts).pop();
      assert.ok(painted, `${name}: the screen painted before its rows were laid out`);
      const shows = frameAfter(painted.ts);
      assert.ok(!within(layouts[0], task), `${name}: no layout forced by the key's own task`);
      assert.ok(shows && layouts[0].ts < shows.ts + shows.dur,
                `${name}: the rows laid out by the frame that shows the screen, not in a frame of their own`);
      // The address follows in the task that painted (an article opened, a
      // page turned), so that its history work joins that frame; going back
      // to the menu, a traversal the frame would wait for, after it.
      const addressed = events.filter((event) => event.name === "FrameLoader::updateForSameDocumentNavigation" &&
                                                 event.ts > task.ts && event.ts < until);
      assert.equal(addressed.length, 1, `${name}: the address changed once`);
      if (keys[index][0] === "e") {
        const backs = trace.filter((event) => event.name === "TimeStamp" && event.args?.data?.message === "zop: back" &&
                                              event.ts > task.ts && event.ts < until);
        assert.equal(backs.length, 1, `${name}: back to the menu once`);
        assert.ok(backs[0].ts > shows.ts + shows.dur, `${name}: back to the menu after the frame that shows it`);
      } else {
        const paintingTask = events.find((event) => event.name === "RunTask" && within(painted, event));
        assert.ok(within(addressed[0], paintingTask), `${name}: the address changed in the task that painted`);
      }
    }
  });
});

// --- own copies, archives, print jobs and where the page is served --------

// Fixtures and downloads go under the build folder, beside the timing log.
const workDir = path.join(path.dirname(timingLog), "web-e2e-files");
const archiveDir = path.join(workDir, "archives");
// The archives that the terminal's reader is held to as well, and what
// reading each must give (tests/support/archive_table.tsv).
const tableDir = path.join(workDir, "archive-table");
const archiveTable = fs.readFileSync(path.join(sourceDir, "tests/support/archive_table.tsv"), "utf8").split("\n")
    .filter((line) => line.trim() && !line.startsWith("#")).map((line) => line.split("\t"));

function freshFolder(name) {
  const folder = path.join(workDir, name);
  fs.rmSync(folder, {recursive: true, force: true});
  fs.mkdirSync(folder, {recursive: true});
  return folder;
}

// What make_site.py makes a site from, taken from the site built in dir:
// the program, the page's sources and its data, each in a folder of its own
// (named after tag) that a test may change before it writes a site.
function siteInputs(dir, tag) {
  const program = freshFolder(`${tag}-program`), source = freshFolder(`${tag}-source`), data = freshFolder(`${tag}-data`);
  const built = fs.readdirSync(dir);
  const copyBuilt = (pattern, folder, name) =>
    fs.copyFileSync(path.join(dir, built.find((file) => pattern.test(file))), path.join(folder, name));
  copyBuilt(/^zop\.[0-9a-f]+\.js$/, program, "zop.js");
  copyBuilt(/^zop\.[0-9a-f]+\.wasm$/, program, "zop.wasm");
  copyBuilt(/^page_data\.[0-9a-f]+\.js$/, data, "page_data.js");
  copyBuilt(/^archive_limits\.[0-9a-f]+\.js$/, data, "archive_limits.js");
  fs.cpSync(path.join(sourceDir, "web/page"), source, {recursive: true});
  return {program, source, data};
}

function makeSite(program, source, data, out, entry) {
  const run = spawnSync("python3", [path.join(sourceDir, "web/page/make_site.py"), program, source, data, out, entry]);
  assert.equal(run.status, 0, String(run.stderr));
}

// Opens a file with key (the title's any key, or a menu letter) and prints
// its first page, until the page's one job notice stands.
async function printFirstPage(page, key, file) {
  await page.keyboard.press(key);
  await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, `${file}'s first page`);
  await page.keyboard.press("p");
  await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue");
  await page.keyboard.press("s");
  await page.waitForFunction(() => document.querySelectorAll("#jobs li").length === 1, {polling: 20});
}

// The resident memory of the browser and all its processes, in bytes.
function browserRss() {
  const parents = new Map();
  for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "latin1");
      parents.set(pid, stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Set([String(browser.process().pid)]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (tree.has(parent) && !tree.has(pid)) {
        tree.add(pid);
        grown = true;
      }
    }
  }
  let bytes = 0;
  for (const pid of tree) {
    try {
      bytes += Number(/VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, "latin1"))?.[1] || 0) * 1024;
    } catch {
      // gone meanwhile
    }
  }
  return bytes;
}

// Chooses files (name: bytes) on the page, from a folder of their own,
// which it returns.
let uploads = 0;
async function chooseFiles(page, files) {
  const folder = freshFolder(`upload-${++uploads}`);
  const paths = Object.entries(files).map(([name, bytes]) => {
    fs.writeFileSync(path.join(folder, name), bytes);
    return path.join(folder, name);
  });
  await (await page.$("#files")).uploadFile(...paths);
  return folder;
}

const chooseArchive = async (page, name, folder = archiveDir) =>
  (await page.$("#files")).uploadFile(path.join(folder, name));

// The check of the copy once it differs from the one before.
async function nextCheck(page, before = "") {
  await page.waitForFunction((previous) => {
    const check = document.getElementById("copy-check");
    return !check.hidden && check.textContent !== previous;
  }, {polling: 20}, before);
  return page.$eval("#copy-check", (check) => check.textContent);
}

const stateText = (page) => page.$eval("#state", (element) => element.textContent);
const renamed = (files, rename) => Object.fromEntries(Object.entries(files).map(([name, bytes]) => [rename(name), bytes]));
const lowerCase = (name) => name.toLowerCase();
const editorialOf = (text) => Buffer.from(`${text}\r\n`);

// From the title of a new run to its editorial's first line; the screen
// before the choice must not show the title.
async function readEditorial(page, firstLine) {
  await waitForScreen(page, (s) => s.char(25, 8) === 0x5a && !titleGone(s), "the title of the new run");
  await page.keyboard.press("x");
  await waitForScreen(page, (s) => titleGone(s) && s.text(3).trimEnd() === firstLine, `the editorial "${firstLine}"`);
}

// What iconv -f CP437 -t UTF-8 makes of the bytes, by Python's own codec.
function cp437ToUtf8(bytes) {
  const python = "import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode('cp437').encode('utf-8'))";
  const run = spawnSync("python3", ["-c", python], {input: bytes});
  assert.equal(run.status, 0, String(run.stderr));
  return run.stdout;
}

async function waitForDownload(folder, name) {
  const file = path.join(folder, name);
  for (const until = Date.now() + PatienceMs; Date.now() < until;) {
    const names = fs.readdirSync(folder);
    if (names.includes(name) && !names.some((each) => each.endsWith(".crdownload"))) return fs.readFileSync(file);
    await sleep(20);
  }
  throw new Error(`no download ${name} in ${folder}: ${fs.readdirSync(folder)}`);
}

// The notice of the next print job, once it is up (the last one, whose first
// download is not previous's): its text and its downloads' addresses.
async function nextNotice(page, previous = null) {
  await page.waitForFunction((earlier) => {
    const link = document.querySelector("#jobs li:last-child a");
    return link !== null && link.href !== earlier?.urls[0];
  }, {polling: 20}, previous);
  return page.$eval("#jobs li:last-child", (item) => ({
    text: item.textContent, urls: Array.from(item.querySelectorAll("a"), (link) => link.href)}));
}

const lastJobBytes = (page) => page.evaluate(() => window.zopPrintJobBytes(window.zopPrintJobs().length - 1, "cp437"));

sideBySide("own copies, archives, print jobs and serving", {concurrency: true}, () => {
  before(() => {
    for (const [script, folder] of [[path.join(__dirname, "make_zip_fixtures.py"), "archives"],
                                    [path.join(sourceDir, "tests/support/make_archive_table.py"), "archive-table"]]) {
      const made = spawnSync("python3", [script, path.join(sourceDir, "issue"), freshFolder(folder)]);
      assert.equal(made.status, 0, String(made.stderr));
    }
  });

  test("an own copy is read whatever the case of its names: the exact name first, then code-unit order",
       async (t) => {
    const page = await startAtMenu(t);
    const rest = sampleWithout("README.007");
    const cases = [
      {what: "lower-case names", files: {...renamed(rest, lowerCase), "readme.007": editorialOf("LOWER")},
       reads: "LOWER", says: ["all ten files", "README.007 (as readme.007), FILE1.007 (as file1.007)"]},
      {what: "mixed-case names",
       files: {...renamed(rest, (name) => name[0] + name.slice(1).toLowerCase()), "ReadMe.007": editorialOf("MIXED")},
       reads: "MIXED", says: ["all ten files", "README.007 (as ReadMe.007), FILE1.007 (as File1.007)"]},
      {what: "the exact name wins",
       files: {...rest, "readme.007": editorialOf("LOWER"), "README.007": editorialOf("EXACT"),
               "ReadMe.007": editorialOf("MIXED")},
       reads: "EXACT", says: ["all ten files", "Found: README.007, FILE1.007,"]},
      {what: "else the first in code-unit order",
       files: {...rest, "readme.007": editorialOf("LOWER"), "rEADME.007": editorialOf("SECOND"),
               "ReadMe.007": editorialOf("FIRST")},
       reads: "FIRST", says: ["README.007 (as ReadMe.007)"]},
      {what: "only ASCII letters match without case",
       files: {...sampleWithout("README.007", "FILE1.007"), "README.007": editorialOf("ASCII"),
               "f\u0131le1.007": sampleFile("FILE1.007"), "FILE1.007.txt": sampleFile("FILE1.007")},
       reads: "ASCII", says: ["9 of the issue's ten files were found", "Missing: FILE1.007."]},
    ];
    let check = "";
    for (const {what, files, reads, says} of cases) {
      await chooseFiles(page, files);
      check = await nextCheck(page, check);
      for (const words of says) assert.ok(check.includes(words), `${what}: "${words}" in "${check}"`);
      await readEditorial(page, reads);
    }
  });

  test("a chosen folder: only the files directly in it count, and one archive in it is read", async (t) => {
    const page = await startAtMenu(t);
    const folder = freshFolder("folder-choice");
    fs.mkdirSync(path.join(folder, "sub"));
    fs.writeFileSync(path.join(folder, "README.007"), editorialOf("FOLDER"));
    fs.writeFileSync(path.join(folder, "file2.007"), sampleFile("FILE2.007"));
    fs.writeFileSync(path.join(folder, "sub", "FILE1.007"), sampleFile("FILE1.007"));
    fs.writeFileSync(path.join(folder, "sub", "README.007"), editorialOf("SUB-FOLDER"));
    await (await page.$("#folder")).uploadFile(folder);
    let check = await nextCheck(page);
    assert.equal(check, "Your copy: 2 of the issue's ten files were found; choosing a missing one ends the run " +
                 "with \"Invalid or Missing File\".\nFound: README.007 and FILE2.007 (as file2.007).\n" +
                 "Missing: FILE1.007, FILE3.007, FILE4.007, FILE5.007, FILE6.007, CONTACT.007, DISTRIB.007 " +
                 "and BBSLIST.FRM.");
    await readEditorial(page, "FOLDER");

    // A folder called README.007 is no file: readme.007 stands for it.
    const kinds = freshFolder("folder-kinds");
    fs.mkdirSync(path.join(kinds, "README.007"));
    fs.writeFileSync(path.join(kinds, "README.007", "README.007"), editorialOf("IN THE FOLDER"));
    fs.writeFileSync(path.join(kinds, "readme.007"), editorialOf("LOWER CASE"));
    await (await page.$("#folder")).uploadFile(kinds);
    check = await nextCheck(page, check);
    assert.match(check, /^Your copy: 1 of the issue's ten files were found; .*\nFound: README\.007 \(as readme\.007\)\./);
    await readEditorial(page, "LOWER CASE");

    const archiveFolder = freshFolder("folder-of-an-archive");
    fs.copyFileSync(path.join(archiveDir, "top-deflated.zip"), path.join(archiveFolder, "ZOP7.ZIP"));
    await (await page.$("#folder")).uploadFile(archiveFolder);
    check = await nextCheck(page, check);
    assert.equal(check.split("\n")[0], "The archive ZOP7.ZIP: all ten files of the issue were found.");
    await readEditorial(page, issueLines(sampleFile("README.007"))[0].toString("latin1").trimEnd());
  });

  test("a copy without README.007 is refused with the list, before any title", async (t) => {
    const page = await startAtMenu(t);
    await chooseFiles(page, renamed(sampleWithout("README.007", "FILE4.007"), lowerCase));
    let check = await nextCheck(page);
    assert.equal(check, "Your copy: not started, because it has no README.007, the editorial that the reader " +
                 "opens first.\nFound: FILE1.007 (as file1.007), FILE2.007 (as file2.007), FILE3.007 (as file3.007), " +
                 "FILE5.007 (as file5.007), FILE6.007 (as file6.007), CONTACT.007 (as contact.007), " +
                 "DISTRIB.007 (as distrib.007) and BBSLIST.FRM (as bbslist.frm).\n" +
                 "Missing: README.007 and FILE4.007.");
    assert.ok(atMenu(await screenOf(page)), "the run goes on at the menu: no title came");
    assert.equal(await stateText(page), "Reading the sample issue.");
    assert.equal(await page.$eval("#copy-check", (element) => element.classList.contains("refused")), true);

    // Dropped: files dragged over the page light it up; one lone file of the
    // issue that is not the editorial is refused the same way.
    const lit = await page.evaluate(() => {
      const files = new DataTransfer();
      files.items.add(new File(["ARTICLE\r\n"], "FILE1.007"));
      const send = (type) => document.body.dispatchEvent(new DragEvent(type, {dataTransfer: files, bubbles: true,
                                                                              cancelable: true}));
      send("dragenter");
      const during = document.body.classList.contains("dragging");
      send("dragleave");
      const after = document.body.classList.contains("dragging");
      send("dragenter");
      send("drop");
      return {during, after, dropped: document.body.classList.contains("dragging")};
    });
    assert.deepEqual(lit, {during: true, after: false, dropped: false}, "lit while files are over the page");
    check = await nextCheck(page, check);
    assert.match(check, /^Your copy: not started, because it has no README\.007/);
    assert.match(check, /\nFound: FILE1\.007\.\nMissing: README\.007, FILE2\.007, .* and BBSLIST\.FRM\.$/);
    assert.ok(atMenu(await screenOf(page)), "still no title");
  });

  test("a ZIP archive, stored or deflated, the files at its top or in a folder, reads as a folder does", async (t) => {
    const page = await startAtMenu(t);
    const article = issueLines(sampleFile("FILE2.007"));
    const firstLine = issueLines(sampleFile("README.007"))[0].toString("latin1").trimEnd();
    // Stored with a comment after the directory; deflated; written to a pipe
    // (each entry's sizes after its data); in a folder, in lower case; in
    // folders written with DOS's "\".
    const cases = [
      ["top-stored.zip", "The archive top-stored.zip: all ten files of the issue were found."],
      ["top-deflated.zip", "The archive top-deflated.zip: all ten files of the issue were found."],
      ["streamed.zip", "The archive streamed.zip: all ten files of the issue were found."],
      ["folder-lower-case.zip", "The archive folder-lower-case.zip (its folder zop7/): all ten files of the issue"],
      ["folder-backslash.zip", "The archive folder-backslash.zip (its folder ISSUES/ZOP7/): all ten files of the"],
    ];
    let check = "", notice = null;
    for (const [archive, says] of cases) {
      await chooseArchive(page, archive);
      check = await nextCheck(page, check);
      assert.ok(check.startsWith(says), `${archive}: ${check}`);
      assert.equal(await page.$eval("#copy-check", (element) => element.classList.contains("refused")), false);
      await readEditorial(page, firstLine);
      assert.equal(await stateText(page), "Reading your copy (10 files).");
      await page.keyboard.press("e");
      await waitForScreen(page, atMenu, `the menu of ${archive}`);
      await page.keyboard.press("b");
      const screen = await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, `FILE2.007 of ${archive}`);
      assert.deepEqual(pageLines(screen, 21), latin1(article.slice(0, 21)).map((line) => line.trimEnd()));
      await page.keyboard.press("p");
      await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue");
      await page.keyboard.press("s");
      notice = await nextNotice(page, notice);
      assert.deepEqual(Buffer.from(await lastJobBytes(page)),
                       printedJob([...article.slice(0, 21), Buffer.alloc(0), Buffer.alloc(0)]),
                       `the printed page of ${archive} as from a folder`);
      await page.keyboard.press("e");
      await waitForScreen(page, atMenu, "the menu again");
    }
  });

  test("a bad archive gets its words on the page, and the run goes on", async (t) => {
    const page = await startAtMenu(t);
    const refusals = [
      ["notes.txt", /^notes\.txt: not started, because it is not a ZIP archive, nor one of the issue's files/],
      ["truncated.zip", /^truncated\.zip: not started, because the archive is damaged or cut short/],
      ["damaged.zip", /^damaged\.zip: not started, because “README\.007” in it is damaged/],
      ["names-differ.zip", /^names-differ\.zip: not started, because “README\.007” in it is damaged: its two headers name it/],
      ["encrypted.zip", /^encrypted\.zip: not started, because it holds an encrypted entry, “README\.007”; the page/],
      ["encrypted-other.zip", /because it holds an encrypted entry, “PASSWORD\.TXT”; the page opens no encrypted/],
      ["over-total.zip", /because its entries would unpack to more than 1 GiB in all, the limit for one archive\.$/],
      ["over-limit.zip", /because “README\.007” in it would unpack to more than 256 MiB, the limit for one file\.$/],
      ["bomb.zip", /^bomb\.zip: not started, because “README\.007” in it would unpack to more than 256 MiB, the limit/],
      ["dot-dot.zip", /because it holds an entry named “\.\.\/evil\.txt”, which leads outside the archive; such names are never followed\.$/],
      ["absolute.zip", /because it holds an entry named “\/etc\/\\u001b\[2Jevil\.txt”, which leads outside/],
      ["drive-digit.zip", /because it holds an entry named “1:EVIL\.TXT”, which leads outside the archive/],
      ["bzip2.zip", /because “README\.007” in it is packed with method 12, which the page cannot unpack/],
      ["two-folders.zip", /because README\.007 is in more than one of its folders \(A\/ and B\/\), so it is not clear/],
      // Folder names shown as entry names are, their hidden characters escaped.
      ["two-folders-hidden-names.zip",
       /more than one of its folders \(A\\u202etxt\.exe\/ and B\\u001b\[2J\\u0007\/\), so it is not clear/],
      ["no-editorial.zip", /^The archive no-editorial\.zip: not started, because it has no README\.007.*\nFound: FILE1\.007, .*\nMissing: README\.007\.$/s],
    ];
    let check = "";
    for (const [archive, words] of refusals) {
      await chooseArchive(page, archive);
      check = await nextCheck(page, check);
      assert.match(check, words, archive);
      assert.ok(atMenu(await screenOf(page)), `${archive}: the run goes on at the menu`);
      assert.equal(await stateText(page), "Reading the sample issue.", archive);
    }
  });

  test("the archive's and its folder's names in the notice are shown as entry names are: escaped, cut at 255 bytes",
       async (t) => {
    const page = await startAtMenu(t);
    // The archive's own name too, a backslash shown as \\ so that no name
    // passes for an escape.
    const folder = freshFolder("long-folder-name");
    const name = "ZOP\u202e7\\u0041.ZIP";
    fs.copyFileSync(path.join(archiveDir, "long-folder-name.zip"), path.join(folder, name));
    await chooseArchive(page, name, folder);
    const check = await nextCheck(page);
    assert.equal(check.split("\n")[0], "The archive ZOP\\u202e7\\\\u0041.ZIP (its folder \\u202e" + "x".repeat(246) +
                 "...): all ten files of the issue were found.");
    await readEditorial(page, issueLines(sampleFile("README.007"))[0].toString("latin1").trimEnd());
  });

  // The same table runs through the terminal's reader
  // (tests/terminal/issue/archive_table_test.cpp).
  test("the archives of the shared table are read or refused as the table says", async (t) => {
    const page = await startAtMenu(t);
    const refusalWords = {
      "damaged": /because (the archive is damaged|“[^”]*” in it is damaged)/,
      "not-read": /because it is a ZIP archive in several parts or in the ZIP64 form, which the page does not read\.$/,
      "not-an-archive": /because it is not a ZIP archive, nor one of the issue's files/,
      "too-many-entries": /because it holds \d+ entries, more than the 10000 of the limit for one archive\.$/,
      "entry-too-large": /because “[^”]*” in it would unpack to more than 256 MiB, the limit for one file\.$/,
    };
    // What the page made of an archive, in the table's words.
    const outcomeOf = async (archive, check) => {
      if (check.includes("not started")) {
        const kind = Object.keys(refusalWords).find((each) =>
          new RegExp(`^${archive.replace(/\./g, "\\.")}: not started, ${refusalWords[each].source}`).test(check));
        assert.ok(atMenu(await screenOf(page)), `${archive}: the run goes on at the menu`);
        return `refused ${kind || check}`;
      }
      await waitForScreen(page, (s) => s.char(25, 8) === 0x5a && !titleGone(s), `the title of ${archive}`);
      await page.keyboard.press("x");
      // Its first line, or its end when it is empty.
      const editorial = await waitForScreen(page, (s) => titleGone(s) &&
          (s.text(3).trim() !== "" || s.text(25).includes(EndPrompt)), `the editorial of ${archive}`);
      await page.keyboard.press("e");
      await waitForScreen(page, atMenu, `the menu of ${archive}`);
      return `reads ${editorial.text(3).trimEnd()}`;
    };
    let check = "";
    const outcomes = [];
    for (const [archive] of archiveTable) {
      await chooseArchive(page, archive, tableDir);
      check = await nextCheck(page, check);
      outcomes.push([archive, await outcomeOf(archive, check)]);
    }
    assert.deepEqual(outcomes, archiveTable.map(([archive, outcome]) => [archive, outcome]));
  });

  test("a print job's notice says what was printed, names its downloads after it, in UTF-8 and CP437", async (t) => {
    const downloads = freshFolder("downloads");
    const page = await startReader(t, null, {downloadBehavior: {policy: "allow", downloadPath: downloads}});
    const empty = Buffer.alloc(0);
    const lines = issueLines(sampleFile("FILE1.007")), editorial = issueLines(sampleFile("README.007"));
    // Each job's notice, the latest one, checked as it comes: what it says,
    // its size, and its two downloads (the UTF-8 copy first).
    let notice = null, printed = 0;
    const checkNotice = async (words, name, bytes) => {
      notice = await nextNotice(page, notice);
      assert.equal(await page.$$eval("#jobs li", (items) => items.length), Math.min(++printed, 3), "the last three kept");
      assert.equal(notice.text, `${words} — download: UTF-8 copy · the printer's bytes (${bytes.length} bytes, code page 437) · ` +
                           "Dismiss", name);
      await page.click("#jobs li:last-child a:nth-of-type(1)");
      assert.deepEqual(await waitForDownload(downloads, `${name}.utf-8.txt`), cp437ToUtf8(bytes),
                       `${name}.utf-8.txt: the UTF-8 copy`);
      await page.click("#jobs li:last-child a:nth-of-type(2)");
      assert.deepEqual(await waitForDownload(downloads, `${name}.txt`), bytes, `${name}.txt: the printer's bytes`);
      await page.focus("#screen");
    };
    const printScreen = async () => {
      await page.keyboard.press("p");
      await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt,
                          "the print dialogue");
      await page.keyboard.press("s");
    };
    // C at the title turns the editorial's first page before it is painted.
    await page.keyboard.press("c");
    await waitForScreen(page, titleGone, "the editorial");
    await printScreen();
    await checkNotice("Printed page 2 of README.007", "README.007-page-2",
                      printedJob([...editorial.slice(21, 42), empty, empty]));
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu");
    await page.keyboard.press("a");
    await waitForScreen(page, (s) => s.text(1, 1, 30) === "File being viewed -- FILE1.007", "FILE1.007");
    await page.keyboard.press("F9");  // C: page 2
    await page.keyboard.press("c");   // page 3
    await waitForScreen(page, (s) => s.text(3).trimEnd() === lines[42].toString("latin1").trimEnd(), "page 3");
    await printScreen();
    await checkNotice("Printed page 3 of FILE1.007", "FILE1.007-page-3", printedJob([...lines.slice(42, 63), empty, empty]));
    await page.keyboard.press("p");
    await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt,
                        "the print dialogue");
    await page.keyboard.press("f");
    await checkNotice("Printed FILE1.007", "FILE1.007", printedJob(lines));
    assert.ok(cp437ToUtf8(printedJob(lines)).length > printedJob(lines).length, "the article has characters beyond ASCII");
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu");
    await page.keyboard.press("a");  // the same file again starts at its page 1
    await waitForScreen(page, (s) => s.text(1, 1, 30) === "File being viewed -- FILE1.007", "FILE1.007 again");
    await printScreen();
    await checkNotice("Printed page 1 of FILE1.007", "FILE1.007-page-1", printedJob([...lines.slice(0, 21), empty, empty]));
    await page.keyboard.press("c");  // page 3; then a new run starts at the editorial's page 1
    await page.keyboard.press("c");
    await waitForScreen(page, (s) => s.text(3).trimEnd() === lines[42].toString("latin1").trimEnd(), "page 3");
    await page.click("#sample");
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a && !titleGone(s), "the title of the new run");
    await page.keyboard.press("x");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "the editorial's first page");
    await printScreen();
    await checkNotice("Printed page 1 of README.007", "README.007-page-1",
                      printedJob([...editorial.slice(0, 21), empty, empty]));
  });

  test("a dismissed notice, and the oldest of four, go with their job and its download addresses", async (t) => {
    const page = await startAtMenu(t);
    await page.keyboard.press("b");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "FILE2.007's first page");
    const notices = [];  // each job's download addresses, in the order printed
    for (let job = 1, notice = null; job <= 4; job++) {
      await page.keyboard.press("p");
      await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue");
      await page.keyboard.press("s");
      notice = await nextNotice(page, notice);
      notices.push(notice.urls);
      await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "the prompt back");
    }
    const fetches = (urls) => page.evaluate((all) => Promise.all(all.map((url) =>
      fetch(url).then((response) => response.ok, () => false))), urls);
    assert.equal(await page.$$eval("#jobs li", (items) => items.length), 3, "three notices are kept");
    assert.equal((await page.evaluate(() => window.zopPrintJobs())).length, 3, "and three jobs");
    assert.deepEqual(await fetches(notices[0]), [false, false], "the oldest job's downloads are gone");
    assert.deepEqual(await fetches(notices.slice(1).flat()), Array(6).fill(true), "the others' are there");

    await page.click("#jobs li:nth-child(2) button");  // the third job's notice
    assert.deepEqual(await page.$$eval("#jobs li a:first-of-type", (links) => links.map((link) => link.href)),
                     [notices[1][0], notices[3][0]], "the dismissed notice is gone");
    assert.equal((await page.evaluate(() => window.zopPrintJobs())).length, 2, "and its job");
    assert.deepEqual(await fetches(notices[2]), [false, false], "and its downloads");
    assert.deepEqual(await fetches([...notices[1], ...notices[3]]), Array(4).fill(true));
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the screen has the keys again");
    await page.keyboard.press("c");
    await waitForScreen(page, (s) => s.text(3).trimEnd() === issueLines(sampleFile("FILE2.007"))[21].toString("latin1")
                                         .trimEnd(), "the next page");
  });

  test("opened as a file, the page says that it must be served, and how", async (t) => {
    // The page as readers get it: opened as a file, the browser loads none
    // of its modules, so the test build's hooks are not there either.
    const page = await openReader(t);
    await page.goto(`file://${path.join(shippedDir, "index.html")}`);
    assert.equal(await stateText(page), "This page must be served by a web server; here is how.");
    const notice = await page.$eval("#not-served", (element) => ({shown: !element.hidden, text: element.innerText}));
    assert.ok(notice.shown, "the notice is shown");
    assert.match(notice.text, /^python3 -m http\.server -d build\/web$/m);
    assert.match(notice.text, /open http:\/\/localhost:8000\/ in the browser/);
  });

  test("served under a sub-path it runs by relative URLs, and after a first visit it runs off line", async (t) => {
    const host = await serveUnder(siteDir, "/magazines/zop/issue-7/");
    t.after(() => host.close());
    const page = await openReader(t);
    await page.goto(host.url);
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a, "the title's Z");
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {polling: 20});
    // The browser itself asks for the origin's /favicon.ico; the page asks for nothing outside its path.
    assert.deepEqual(host.asked.filter((asked) => !asked.startsWith("/magazines/zop/issue-7/") &&
                                                  asked !== "/favicon.ico"), [],
                     "nothing asked for outside the sub-path");
    host.close();
    await page.setOfflineMode(true);
    const asked = host.asked.length;
    await page.reload();
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a, "the title's Z off line");
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu off line");
    assert.equal(host.asked.length, asked, "the host was not asked again");
  });

  test("the page readers get holds none of the test build's hooks, nor its timing log", () => {
    const hooks = [...fs.readFileSync(path.join(sourceDir, "web/page/test_page.js"), "utf8")
        .matchAll(/hooks\.(zop\w+) =|defineProperty\(window, "(zop\w+)"/g)].map((found) => found[1] || found[2]);
    assert.ok(hooks.includes("zopScreen") && hooks.includes("zopTimings") && hooks.includes("zopExitCode"), hooks.join());
    const text = (dir) => fs.readdirSync(dir).filter((name) => !name.endsWith(".wasm"))
        .map((name) => fs.readFileSync(path.join(dir, name), "latin1")).join("\n");
    const shipped = text(shippedDir), tested = text(siteDir);
    for (const word of [...hooks, "test_page", "timings", 'Module["Asyncify"]']) {
      assert.ok(tested.includes(word), `the test build has ${word}`);
      assert.ok(!shipped.includes(word), `the page readers get has no ${word}`);
    }
  });

  test("file names carry their content's hash, and a changed file changes its name", async () => {
    const hashOf = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 12);
    // The page's modules, and those made at build time that it declares (name.d.ts).
    const pageModules = fs.readdirSync(path.join(sourceDir, "web/page")).filter((name) => /\.(d\.ts|js)$/.test(name))
        .map((name) => name.replace(/\.(d\.ts|js)$/, ".*.js"));
    for (const [dir, entry, left] of [[shippedDir, "main.*.js", "test_page.*.js"], [siteDir, "test_page.*.js", "main.*.js"]]) {
      const site = fs.readdirSync(dir).sort();
      const hashed = site.filter((name) => !["index.html", "service_worker.js", "favicon.ico"].includes(name));
      const kinds = hashed.map((name) => name.replace(/\.[0-9a-f]{12}\./, ".*."));
      const made = ["zop.*.css", "zop.*.js", "zop.*.wasm", "page_data.*.js", "archive_limits.*.js", "manifest.*.webmanifest", "icon-192.*.png",
                    "icon-512.*.png"];
      for (const kind of [...made, entry]) assert.ok(kinds.includes(kind), `${dir} holds ${kind}`);
      assert.ok(!kinds.includes(left), `${dir} leaves out ${left}`);
      assert.deepEqual(kinds.filter((kind) => !made.includes(kind) && !pageModules.includes(kind)), [],
                       "nothing but the page's files");
      for (const name of hashed) {
        assert.equal(name.split(".")[1], hashOf(fs.readFileSync(path.join(dir, name))), `${name} is its hash`);
      }
      // The icons are named by the manifest, the rest by index.html.
      const page = fs.readFileSync(path.join(dir, "index.html"), "latin1") +
          fs.readFileSync(path.join(dir, hashed.find((name) => name.startsWith("manifest."))), "latin1");
      const worker = fs.readFileSync(path.join(dir, "service_worker.js"), "latin1");
      for (const name of [...hashed, "favicon.ico"]) {
        if (name !== "favicon.ico") {
          assert.match(page, new RegExp(`"(\\./)?${name.replace(/\./g, "\\.")}"`), `index.html names ${name}`);
        }
        assert.ok(worker.includes(`"${name}"`), `the service worker keeps ${name}`);
      }
      assert.doesNotMatch(page, /(src|href)="\//, "no absolute URL");
    }

    // The same build with one byte of the style changed, then of the program.
    const {program, source, data} = siteInputs(shippedDir, "site");
    const build = (name) => {
      const out = freshFolder(name);
      makeSite(program, source, data, out, "main.js");
      return Object.fromEntries(fs.readdirSync(out).map((file) => [file.replace(/\.[0-9a-f]{12}\./, ".*."), file]));
    };
    const first = build("site-1");
    fs.appendFileSync(path.join(source, "zop.css"), "/* changed */\n");
    const styled = build("site-2");
    fs.appendFileSync(path.join(program, "zop.wasm"), Buffer.from([0]));
    const rebuilt = build("site-3");
    assert.notEqual(styled["zop.*.css"], first["zop.*.css"], "a changed style, a new name");
    assert.equal(styled["zop.*.js"], first["zop.*.js"], "the script unchanged");
    assert.equal(styled["zop.*.wasm"], first["zop.*.wasm"], "the program unchanged");
    assert.notEqual(rebuilt["zop.*.wasm"], styled["zop.*.wasm"], "a changed program, a new name");
    const version = (folder) => /"version": "([0-9a-f]+)"/.exec(
        fs.readFileSync(path.join(workDir, folder, "service_worker.js"), "latin1"))[1];
    assert.equal(new Set([version("site-1"), version("site-2"), version("site-3")]).size, 3,
                 "each version of the page, a service worker of its own");
  });
});

// --- the page as a product: updates, a place in the address, an issue named
// in it, installing, failing to load ---------------------------------------

// The test build of the page written by make_site.py into folder, from a
// copy of the page's sources that edit(sourceFolder) may change first: as
// a new build of the page replaces the one before on a web server.
let sitesWritten = 0;
function writeSite(folder, edit = () => {}) {
  const {program, source, data} = siteInputs(siteDir, `product-${++sitesWritten}`);
  edit(source);
  fs.mkdirSync(folder, {recursive: true});
  makeSite(program, source, data, folder, "test_page.js");
}

// Sets the time stamps of every file in folder to days before now.
function dateBack(folder, days) {
  const when = new Date(Date.now() - days * 24 * 3600 * 1000);
  for (const name of fs.readdirSync(folder)) fs.utimesSync(path.join(folder, name), when, when);
}

const importMapOf = (html) => /<script type="importmap">(.*?)<\/script>/.exec(html)[1];
const workerVersionOf = (folder) =>
  /"version": "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(folder, "service_worker.js"), "latin1"))[1];

// A visit: a new tab in the reader's browser (context), the address typed.
async function visit(context, url, {offline = false} = {}) {
  const page = await context.newPage();
  page.setDefaultTimeout(PatienceMs);
  if (offline) await page.setOfflineMode(true);
  await page.goto(url);
  await waitForScreen(page, (s) => s.char(25, 8) === 0x5a, `the title's Z at ${url}`);
  return page;
}

sideBySide("the page as a product", {concurrency: true}, () => {
  test("a returning reader gets a new build by the second visit, and off line the new one starts", async (t) => {
    // Served as python3 -m http.server serves it: no Cache-Control, and
    // files of days ago, which the browser's HTTP cache takes for fresh.
    const root = freshFolder("update-host"), site = path.join(root, "zop");
    writeSite(site);
    dateBack(site, 10);
    const host = await serveTree(root);
    t.after(() => host.close());
    const url = `${host.url}zop/`;
    const first = await openReader(t);
    const context = first.browserContext();
    await first.goto(url);
    await waitForScreen(first, (s) => s.char(25, 8) === 0x5a, "the title's Z of the first build");
    // The worker of a build, installed and in charge, its cache the only one.
    const cachesHold = (page, version) => page.waitForFunction(async (wanted) => {
      const registration = await navigator.serviceWorker.getRegistration();
      const names = await caches.keys();
      return registration && registration.active && registration.active.state === "activated" &&
             !registration.installing && !registration.waiting && names.length === 1 && names[0].endsWith(` ${wanted}`);
    }, {polling: 50}, version);
    await cachesHold(first, workerVersionOf(site));

    // The next build, the same files with one module changed, a day later.
    writeSite(site, (source) => fs.appendFileSync(path.join(source, "page_element.js"), "// the next build\n"));
    dateBack(site, 9);
    const next = importMapOf(fs.readFileSync(path.join(site, "index.html"), "utf8"));
    const editionOf = (page) => page.$eval('script[type="importmap"]', (map) => map.textContent);
    await visit(context, url);
    const second = await visit(context, url);
    assert.equal(await editionOf(second), next, "the second visit after the build runs the new build");
    await cachesHold(second, workerVersionOf(site));

    host.close();
    const offline = await visit(context, url, {offline: true});
    assert.equal(await editionOf(offline), next, "off line, the new build");
    await offline.keyboard.press("e");
    await waitForScreen(offline, atMenu, "the menu off line");
  });

  test("installable: a manifest names it, its icons (192 and 512 pixels) and colour; /favicon.ico is an icon",
       async (t) => {
    const page = await startReader(t);
    const session = await page.createCDPSession();
    const {url, errors, data} = await session.send("Page.getAppManifest");
    assert.deepEqual(errors, [], "the manifest reads without errors");
    const manifest = JSON.parse(data);
    assert.equal(manifest.short_name, "ZOP");
    assert.match(manifest.name, /^ZOP: Zantrel Oskin Pelvane/);
    assert.equal(manifest.display, "standalone");
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ["192x192", "512x512"]);
    for (const icon of manifest.icons) {
      const png = Buffer.from(await page.evaluate(async (src) =>
        Array.from(new Uint8Array(await (await fetch(src)).arrayBuffer())), new URL(icon.src, url).href));
      const {width, height, rgb} = readPng(png);
      assert.equal(`${width}x${height}`, icon.sizes, `${icon.src} is as large as it says`);
      assert.deepEqual([...new Set(rgb)].sort(), [PcBlue, 0xffff55].sort(), `${icon.src}: a yellow Z on blue`);
    }
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {polling: 20});
    const kept = await page.evaluate(async () => (await (await caches.open((await caches.keys())[0])).keys())
        .map((request) => new URL(request.url).pathname));
    assert.ok(kept.includes(new URL(url).pathname), "the service worker keeps the manifest");
    // The page's icon is inline (its address changes with every page turn,
    // and the browser asks for the icon anew each time): the PNG image that
    // /favicon.ico holds.
    const icon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="icon"]');
      const answer = await fetch("/favicon.ico");
      const bytes = async (response) => Array.from(new Uint8Array(await response.arrayBuffer()));
      return {scheme: link && link.href.slice(0, 22), status: answer.status, file: await bytes(answer),
              inline: link ? await bytes(await fetch(link.href)) : []};
    });
    assert.deepEqual([icon.scheme, icon.status, icon.file.slice(0, 4)], ["data:image/png;base64,", 200, [0, 0, 1, 0]],
                     "an icon file at /favicon.ico, and the page's own inline");
    assert.ok(icon.inline.length > 0, "the inline icon holds an image");
    assert.deepEqual(icon.file.slice(-icon.inline.length), icon.inline, "the inline icon is the image of /favicon.ico");
    const {width, height, rgb} = readPng(Buffer.from(icon.inline));
    assert.equal(`${width}x${height}`, "32x32");
    assert.deepEqual([...new Set(rgb)].sort(), [PcBlue, 0xffff55].sort(), "the inline icon: a yellow Z on blue");
  });

  const LoadFailures = [  // what the server does to which file, and what the page says
    ["the program refused", /^\/zop\.[0-9a-f]{12}\.wasm$/, 404, /^ZOP could not start: zop\.[0-9a-f]{12}\.wasm \(HTTP 404\) did not download\.$/],
    ["the program cut off", /^\/zop\.[0-9a-f]{12}\.wasm$/, "drop",
     /^ZOP could not start: zop\.[0-9a-f]{12}\.wasm \(blocked, or the network failed\) did not download\.$/],
    ["the program's loader refused", /^\/zop\.[0-9a-f]{12}\.js$/, 404, /^ZOP could not start: zop\.[0-9a-f]{12}\.js \(HTTP 404\) did not download\.$/],
    ["a module of the page cut off", /^\/screen_text\.[0-9a-f]{12}\.js$/, "drop",
     /^ZOP could not start: screen_text\.[0-9a-f]{12}\.js \(blocked, or the network failed\) did not download\.$/],
  ];
  for (const [what, file, failure, says] of LoadFailures) {
    test(`a program that cannot load says what failed and what to try: ${what}`, async (t) => {
      const host = await serveTree(siteDir, {fails: (pathname) => file.test(pathname) ? failure : null});
      t.after(() => host.close());
      // The page's errors are the point here: a context of its own, unwatched.
      const context = await browser.createBrowserContext();
      t.after(() => context.close());
      const page = await context.newPage();
      await page.goto(host.url);
      await page.waitForFunction(() => document.getElementById("state").textContent.startsWith("ZOP could not start:") &&
                                       !document.getElementById("state").textContent.endsWith("\u2026"), {polling: 20});
      assert.match(await stateText(page), says);
      const advice = await page.$eval("#cannot-start", (element) => ({shown: !element.hidden, text: element.textContent}));
      assert.ok(advice.shown, "what to try is shown");
      assert.match(advice.text, /^Reload the page/);
    });
  }

  // The page of a file on screen: its name in the status row, the first
  // line of the page on row 3.
  const showsPage = (file, page) => {
    const first = issueLines(sampleFile(file))[(page - 1) * 21].toString("latin1").trimEnd();
    return (s) => s.text(1, 1, 21 + file.length) === `File being viewed -- ${file}` && s.text(3).trimEnd() === first &&
                  [MidFilePrompt, EndPrompt].some((prompt) => s.text(25).trim() === prompt);
  };
  const hashOf = (page) => page.evaluate(() => location.hash);

  test("the address names the article and page read; reloading comes back there; Back goes to the menu",
       async (t) => {
    const page = await startAtMenu(t);
    assert.equal(await hashOf(page), "", "the menu: no place");
    const entries = await page.evaluate(() => history.length);
    await page.keyboard.press("b");
    await waitForScreen(page, showsPage("FILE2.007", 1), "FILE2.007's page 1");
    await page.waitForFunction(() => location.hash === "#FILE2.007/1", {polling: 20});
    await page.keyboard.press("c");
    await page.keyboard.press("c");
    await waitForScreen(page, showsPage("FILE2.007", 3), "FILE2.007's page 3");
    await page.waitForFunction(() => location.hash === "#FILE2.007/3", {polling: 20});
    assert.equal(await page.evaluate(() => history.length), entries + 1, "one history entry for the article");

    await page.reload();
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a, "the title, as always");
    await waitForScreen(page, showsPage("FILE2.007", 3), "FILE2.007's page 3 after the reload");
    assert.equal(await hashOf(page), "#FILE2.007/3");

    await page.goBack();
    await waitForScreen(page, atMenu, "the menu after Back");
    assert.equal(await hashOf(page), "");
    await page.goForward();
    await waitForScreen(page, showsPage("FILE2.007", 3), "FILE2.007's page 3 after Forward");
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu after E");
    await page.waitForFunction(() => location.hash === "", {polling: 20});
    assert.equal(await page.evaluate(() => history.length), entries + 1, "leaving the article took its entry back");
  });

  const Addresses = [  // an address opened, the file and page it comes to
    ["#FILE1.007/2", "FILE1.007", 2],
    ["#README.007/2", "README.007", 2],
    ["#README.007/1", "README.007", 1],
    ["#bbslist.frm", "BBSLIST.FRM", 1],
  ];
  for (const [hash, file, number] of Addresses) {
    test(`opening the address ${hash} comes to page ${number} of ${file} after the title; Back goes to the menu`,
         async (t) => {
      const page = await openReader(t);
      await page.goto(server.url + hash);
      await waitForScreen(page, (s) => s.char(25, 8) === 0x5a, "the title, as always");
      await waitForScreen(page, showsPage(file, number), `${file}'s page ${number}`);
      await page.waitForFunction((wanted) => location.hash === wanted, {polling: 20}, `#${file}/${number}`);
      await page.goBack();
      await waitForScreen(page, atMenu, "the menu after Back");
      assert.equal(await hashOf(page), "");
    });
  }

  // Issues named in the address: the page at /zop/ of one server, issues
  // under /issues/ of it and of two other origins, one that allows the page
  // to read it (CORS) and one that does not.
  let issueHosts = null;
  async function issueHostsReady(t) {
    if (!issueHosts) {
      issueHosts = (async () => {
        const root = freshFolder("issue-hosts"), issues = path.join(root, "issues");
        fs.cpSync(siteDir, path.join(root, "zop"), {recursive: true});
        const made = spawnSync("python3", [path.join(__dirname, "make_zip_fixtures.py"), path.join(sourceDir, "issue"),
                                           path.join(root, "archives")]);
        assert.equal(made.status, 0, String(made.stderr));
        fs.mkdirSync(path.join(issues, "folder", "sub"), {recursive: true});
        fs.mkdirSync(path.join(issues, "zip-folder"));
        fs.copyFileSync(path.join(root, "archives", "top-deflated.zip"), path.join(issues, "zop7.zip"));
        fs.copyFileSync(path.join(root, "archives", "folder-lower-case.zip"), path.join(issues, "zip-folder", "ZOP 7.zip"));
        fs.copyFileSync(path.join(root, "archives", "notes.txt"), path.join(issues, "notes.txt"));
        const editorial = Array.from({length: 30}, (_, index) => `FOLDER LINE ${index + 1}`).join("\r\n") + "\r\n";
        for (const [name, bytes] of Object.entries(sampleWithout("README.007"))) {
          fs.writeFileSync(path.join(issues, "folder", name.toLowerCase()), bytes);
        }
        fs.writeFileSync(path.join(issues, "folder", "readme.007"), editorial);
        fs.writeFileSync(path.join(issues, "folder", "sub", "README.007"), editorialOf("SUB-FOLDER"));
        const hosts = {page: await serveTree(root), open: await serveTree(root, {cors: true}), closed: await serveTree(root)};
        after(() => Object.values(hosts).forEach((host) => host.close()));
        return hosts;
      })();
    }
    return issueHosts;
  }
  const sampleEditorial = () => issueLines(sampleFile("README.007"))[0].toString("latin1").trimEnd();
  const IssueAddresses = [  // what, the issue=, the check, the editorial's first line (null: refused)
    ["an archive on the page's own server, by a relative URL", () => "../issues/zop7.zip",
     /^The archive “http:\/\/127\.0\.0\.1:\d+\/issues\/zop7\.zip”: all ten files of the issue were found\./, sampleEditorial],
    ["a folder as its server lists it, its own files only", () => "/issues/folder/",
     /^The folder “http:\/\/127\.0\.0\.1:\d+\/issues\/folder\/”: all ten files of the issue were found\.\nFound: README\.007 \(as readme\.007\)/,
     () => "FOLDER LINE 1"],
    ["a folder that holds one archive", () => "/issues/zip-folder",
     /^The archive “http:\/\/127\.0\.0\.1:\d+\/issues\/zip-folder\/ZOP 7\.zip” \(its folder zop7\/\): all ten files/, sampleEditorial],
    ["an archive of another origin that allows it", (hosts) => `${hosts.open.url}issues/zop7.zip`,
     /^The archive “http:\/\/127\.0\.0\.1:\d+\/issues\/zop7\.zip”: all ten files/, sampleEditorial],
    ["an archive of another origin that does not allow it", (hosts) => `${hosts.closed.url}issues/zop7.zip`,
     /^The issue “http:\/\/127\.0\.0\.1:\d+\/issues\/zop7\.zip”: not started, because it could not be downloaded: the network failed, or the server at http:\/\/127\.0\.0\.1:\d+ does not let this page read it \(it must allow it by CORS\)\.$/, null],
    ["no such file", () => "/issues/none.zip",
     /^The issue “http:\/\/127\.0\.0\.1:\d+\/issues\/none\.zip”: not started, because its server answered HTTP 404/, null],
    ["a file that is no ZIP archive", () => "/issues/notes.txt",
     /^“http:\/\/127\.0\.0\.1:\d+\/issues\/notes\.txt”: not started, because it is not a ZIP archive/, null],
    ["no http URL", () => "javascript:alert(1)",
     /^The issue “javascript:alert\(1\)”: not started, because the address is no http or https URL\.$/, null],
    ["no URL at all, shown escaped", () => "http://[\u202e\u0007",
     /^The issue “http:\/\/\[\\u202e\\u0007”: not started, because the address is no http or https URL\.$/, null],
  ];
  for (const [what, issue, says, reads] of IssueAddresses) {
    test(`index.html?issue=URL reads the issue there, with the checks of a chosen copy: ${what}`, async (t) => {
      const hosts = await issueHostsReady(t);
      const page = await openReader(t);
      await page.goto(`${hosts.page.url}zop/index.html?issue=${encodeURIComponent(issue(hosts))}`);
      const check = await nextCheck(page);
      assert.match(check, says);
      if (!reads) {
        assert.equal(await page.$eval("#copy-check", (element) => element.classList.contains("refused")), true);
        assert.equal(await stateText(page), "Reading the sample issue.", "the sample's run goes on");
        return;
      }
      await page.waitForFunction(() => document.getElementById("state").textContent.startsWith("Reading your copy"),
                                 {polling: 20});
      await readEditorial(page, reads());
    });
  }

  test("an issue and a place in the address: the place is read in that issue", async (t) => {
    const hosts = await issueHostsReady(t);
    const page = await openReader(t);
    await page.goto(`${hosts.page.url}zop/index.html?issue=/issues/folder/#README.007/2`);
    await page.waitForFunction(() => document.getElementById("state").textContent.startsWith("Reading your copy"),
                               {polling: 20});
    await waitForScreen(page, (s) => titleGone(s) && s.text(3).trimEnd() === "FOLDER LINE 22" &&
                                     s.text(25).trim() === EndPrompt, "the folder's editorial, page 2");
    assert.equal(await page.evaluate(() => location.search + location.hash), "?issue=/issues/folder/#README.007/2");
  });

  test("the files button says that it takes a ZIP archive", async (t) => {
    const page = await startReader(t);
    const button = await page.$eval('button[data-opens="files"]', (element) =>
      ({text: element.textContent, title: element.title, name: element.getAttribute("aria-label")}));
    assert.match(button.text, /\bZIP\b/, "its label");
    assert.match(button.title, /ZIP archive/, "its title");
    assert.match(button.name, /ZIP archive/, "its name");
  });
});

describe("figures", () => {
  // The issue's ten names on one stream of 100 MiB, in 100 KB: one entry.
  test("a ZIP of ten names on one 100 MiB stream: the time to its check, the browser's memory", async (t) => {
    const folder = freshFolder("one-stream");
    const made = spawnSync("python3", [path.join(sourceDir, "tests/support/make_archive_table.py"),
                                       path.join(sourceDir, "issue"), folder, "ten-names-one-stream.zip"]);
    assert.equal(made.status, 0, String(made.stderr));
    const page = await startAtMenu(t);
    const before = browserRss();
    let most = before;
    const started = performance.now();
    await chooseArchive(page, "ten-names-one-stream.zip", folder);
    const checked = nextCheck(page);
    for (let done = false; !done;) {
      done = await Promise.race([checked.then(() => true), sleep(20).then(() => false)]);
      most = Math.max(most, browserRss());
    }
    figures.oneStream = {checkMs: performance.now() - started, mostRssGrowthMiB: (most - before) / 1048576};
    assert.match(await checked, /^The archive ten-names-one-stream\.zip: 1 of the issue's ten files were found/);
  });

  test("size, start-up and idling, for the timing log", async (t) => {
    // The page readers get: the test build's hooks are no part of it.
    const files = fs.readdirSync(shippedDir).sort();
    figures.sizes = Object.fromEntries(files.map((name) => [name, fs.statSync(path.join(shippedDir, name)).size]));
    figures.gzipped = files.reduce((sum, name) => sum + zlib.gzipSync(fs.readFileSync(path.join(shippedDir, name)),
                                                                     {level: 9}).length, 0);
    const page = await openReader(t);
    figures.firstTitleFrameMs = [];
    for (let load = 0; load < 4; load++) {  // the first load fills the cache
      await page.goto(server.url);
      await page.waitForFunction(() => window.zopTimings.firstTitleFrameMs !== null, {polling: 10});
      figures.firstTitleFrameMs.push(await page.evaluate(() => window.zopTimings.firstTitleFrameMs));
    }
    // Every prompt, reached by the keys before it: the title's (its colours
    // cycle), the menu's (the % blinks), the pager's two, the print
    // dialogue's, and the page after the run's end.
    const shows = (where, test) => () => waitForScreen(page, test, where);
    const prompts = [
      ["title prompt (colour cycle)", [], shows("the title's prompt",
                                                (s) => s.text(25, 26, 53) === "Press ANY KEY to continue...")],
      ["menu (the % blinks)", ["e"], shows("the menu", atMenu)],
      ["pager mid-file prompt", ["b"], shows("the pager", (s) => s.text(25, 10, 72) === MidFilePrompt)],
      ["print dialogue", ["p"], shows("the print dialogue", (s) => s.text(25, 10, 71) === ChoicePrompt)],
      ["pager end prompt", ["q", "c", "c"], shows("the end prompt", (s) => s.text(25, 18, 63) === EndPrompt)],
      ["after the run's end", ["e", "*"], () => waitForExit(page)],
    ];
    figures.asyncifyStackSize = await page.evaluate(() => window.zopAsyncifyStackSize());
    figures.busyShare = {};
    for (const [where, keys, reached] of prompts) {
      for (const key of keys) await page.keyboard.press(key);
      await reached();
      const start = await page.metrics();
      await sleep(2000);
      const end = await page.metrics();
      figures.busyShare[where] = (end.TaskDuration - start.TaskDuration) / (end.Timestamp - start.Timestamp);
    }
    // Keys alone in the browser, no other test running: menu to pager,
    // a page turn, and back to the menu, ten times.
    await page.click("#again");
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a, "the title again");
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu");
    const before = await page.evaluate(() => [window.zopTimings.keyToPaintMs.length, window.zopTimings.keyToFrameMs.length]);
    const lines = latin1(issueLines(sampleFile("FILE2.007")));
    for (let round = 0; round < 10; round++) {
      await page.keyboard.press("b");
      await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt && s.text(3).trimEnd() === lines[0].trimEnd(),
                          "FILE2.007's first page");
      await page.keyboard.press("c");
      await waitForScreen(page, (s) => s.text(3).trimEnd() === lines[21].trimEnd(), "its second page");
      await page.keyboard.press("e");
      await waitForScreen(page, atMenu, "the menu");
    }
    await page.waitForFunction((frames) => window.zopTimings.keyToFrameMs.length >= frames, {polling: 20}, before[1] + 30);
    figures.alone = await page.evaluate((paints, frames) => ({
      keyToPaintMs: window.zopTimings.keyToPaintMs.slice(paints), keyToFrameMs: window.zopTimings.keyToFrameMs.slice(frames),
    }), ...before);
  });
});

sideBySide("a large print job", () => {
  test("a whole-file job of a 100 MB article: the page answers during it, the heap stays small, Ctrl+C cuts it",
       async (t) => {
    const lineCount = 1310720;  // 80 bytes a line: 100 MiB
    const article = Buffer.alloc(lineCount * 80, " ");
    for (let line = 0; line < lineCount; line++) {
      article.write(`Line ${line + 1} of a long article`, line * 80, "latin1");
      article.write("\r\n", line * 80 + 78, "latin1");
    }
    const page = await startAtMenu(t);
    const copy = await chooseFiles(page, {"README.007": editorialOf("LARGE"), "FILE1.007": article});
    await readEditorial(page, "LARGE");
    fs.rmSync(copy, {recursive: true});  // the page has read it
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu");
    await page.keyboard.press("a");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "the article's first page");
    const heap = async () => {
      const session = await page.createCDPSession();
      await session.send("HeapProfiler.collectGarbage");
      await session.detach();
      return (await page.metrics()).JSHeapUsedSize;
    };
    const heapBefore = await heap();
    const printFile = async () => {
      await page.keyboard.press("p");
      await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt, "the print dialogue");
      await page.evaluate(() => {
        window.frameGaps = [];
        let last = performance.now();
        (function frame(now) {
          if (!window.frameGaps) return;
          window.frameGaps.push(now - last);
          last = now;
          requestAnimationFrame(frame);
        })(last);
      });
      const startedAt = Date.now();
      await page.keyboard.press("f");
      await waitForScreen(page, (s) => s.text(25).trim() === "Sending File to Printer...", "the job under way");
      return startedAt;
    };
    const startedAt = await printFile();
    await page.waitForFunction(() => window.zopPrintJobs().length === 1, {polling: 100, timeout: 300000});
    const jobMs = Date.now() - startedAt;
    const gaps = await page.evaluate(() => {
      const all = window.frameGaps;
      window.frameGaps = null;
      return all;
    });
    const [job] = await page.evaluate(() => window.zopPrintJobs());
    assert.equal(job.size, article.length + 3, "every line and the form feed line");
    assert.equal(job.finished, true);
    assert.ok(gaps.length >= 3, `the page painted frames while it printed (${gaps.length})`);
    figures.largeJob = {jobMs, frames: gaps.length, longestFrameGapMs: Math.max(...gaps),
                        heapBeforeMiB: heapBefore / 1048576, heapAfterMiB: (await heap()) / 1048576};

    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "the prompt back");
    await printFile();
    await page.keyboard.down("Control");
    await page.keyboard.press("c");
    await page.keyboard.up("Control");
    assert.equal(await waitForExit(page), 255);
    const notices = await page.$$eval("#jobs li", (items) => items.map((item) => item.textContent));
    assert.match(notices[1], /^Printing FILE1\.007 was cut short — download/);
    const cut = (await page.evaluate(() => window.zopPrintJobs()))[1];
    assert.ok(cut.size < article.length, `the job stopped part way (${cut.size} bytes)`);
    assert.deepEqual(cut.names, ["FILE1.007-unfinished.txt", "FILE1.007-unfinished.utf-8.txt"]);
  });
});

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
}

function writeTimingLog() {
  const size = figures.sizes ? Object.values(figures.sizes).reduce((a, b) => a + b, 0) : NaN;
  const percent = Object.fromEntries(Object.entries(figures.busyShare || {})
      .map(([where, share]) => [where, `${(share * 100).toFixed(2)}%`]));
  const fixed = (value) => (typeof value === "number" ? value.toFixed(1) : String(value));
  const lines = [
    `browser edition timing log, ${new Date().toISOString()}, ${figures.keyToPaintMs.length} keys`,
    `key to painted page: median ${fixed(median(figures.keyToPaintMs))} ms, ` +
        `max ${fixed(Math.max(...figures.keyToPaintMs))} ms (goal <= 16 ms)`,
    `key to next display frame: median ${fixed(median(figures.keyToFrameMs))} ms, ` +
        `max ${fixed(Math.max(...figures.keyToFrameMs))} ms`,
    `everything the page loads: ${size} bytes = ${fixed(size / 1024)} KiB, gzipped ${figures.gzipped} bytes = ` +
        `${fixed(figures.gzipped / 1024)} KiB (goal <= 100 KB gzipped) ` + JSON.stringify(figures.sizes || {}),
    `start to first title frame: cold ${fixed(figures.firstTitleFrameMs?.[0])} ms, warm ` +
        `${(figures.firstTitleFrameMs || []).slice(1).map(fixed).join(", ")} ms (goal <= 100 ms warm)`,
    `busy share of the main thread at each prompt (goal <= 1%): ${JSON.stringify(percent)}`,
    `whole-file job of a 100 MiB article: ${JSON.stringify(figures.largeJob || {})}`,
    `a ZIP of ten names on one 100 MiB stream, chosen to its check (measured alone): ` +
        JSON.stringify(figures.oneStream || {}),
    `deepest stack saved by Asyncify when the program suspends: ${figures.suspendedStackBytes} bytes ` +
        `(ASYNCIFY_STACK_SIZE ${figures.asyncifyStackSize} bytes)`,
    `measured alone, ${figures.alone?.keyToPaintMs.length} keys at 960x780: key to painted page median ` +
        `${fixed(median(figures.alone?.keyToPaintMs || []))} ms, max ${fixed(Math.max(...(figures.alone?.keyToPaintMs || [])))} ms; ` +
        `to next display frame median ${fixed(median(figures.alone?.keyToFrameMs || []))} ms, ` +
        `max ${fixed(Math.max(...(figures.alone?.keyToFrameMs || [])))} ms (goal <= 16 ms)`,
  ];
  fs.mkdirSync(path.dirname(timingLog), {recursive: true});
  fs.writeFileSync(timingLog, lines.join("\n") + "\n");
  console.log(lines.map((line) => `# ${line}`).join("\n"));
}

describe("side by side", {concurrency: true}, () => {
  for (const suite of sideBySideSuites) describe(...suite);
});
