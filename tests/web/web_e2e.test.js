// The browser edition end to end, in headless Chromium: the page built by
// `make web` (build/web), the sample issue built in, the reader's own copy
// chosen on the page. Each test reads the 80x25 text page the page exposes.
// Figures go to the timing log (argument ZOP_WEB_TIMING_LOG); no test
// asserts a time.
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const {after, before, describe, test} = require("node:test");
const {serve, launchBrowser, sleep, PatienceMs, screenOf, waitForScreen, waitForExit, issueLines, printedJob,
       readPng} = require("./lib.js");

const sourceDir = path.resolve(__dirname, "../..");
const siteDir = process.env.ZOP_WEB_DIR || path.join(sourceDir, "build/web");
const timingLog = process.env.ZOP_WEB_TIMING_LOG || path.join(sourceDir, "build/web-e2e-timing.log");
const sampleFile = (name) => fs.readFileSync(path.join(sourceDir, "issue", name));

const EditorialTitle = "File being viewed -- README.007";
const MidFilePrompt = 'Press "C" to continue, "E" to Exit file or "P" to Print file...';
const EndPrompt = 'Press "E" to Exit file or "P" to Print file...';
const ChoicePrompt = 'Press "S" to Print Screen ,"F" to Print File or "Q" to Quit...';
const PcBrown = 0xaa5500, DarkYellow = 0xaaaa00, PcBlue = 0x0000aa;

let server, browser;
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

// A page of its own for each test, with the reader started on the sample.
async function openReader(t) {
  const context = await browser.createBrowserContext();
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

async function startReader(t, setup) {
  const page = await openReader(t);
  if (setup) await setup(page);
  await page.goto(server.url);
  await waitForScreen(page, (screen) => screen.char(25, 8) === 0x5a, "the title's Z");
  return page;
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

describe("the browser edition", {concurrency: true}, () => {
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
    // Screenshots of its cell until the % has been seen drawn and hidden,
    // however slowly the machine runs.
    const percentCell = await page.evaluate(() => {
      const {cellWidth, cellHeight, originX, originY, canvasPixelRatio} = window.zopScreenLayout();
      const box = document.getElementById("screen").getBoundingClientRect();
      return {x: box.left + (originX + 21 * cellWidth) / canvasPixelRatio,
              y: box.top + (originY + 19 * cellHeight) / canvasPixelRatio,
              width: cellWidth / canvasPixelRatio, height: cellHeight / canvasPixelRatio};
    });
    const blinkStates = new Set(), until = Date.now() + PatienceMs;
    while (blinkStates.size < 2) {
      assert.ok(Date.now() < until, `the % is drawn and hidden in turn (seen: ${[...blinkStates]})`);
      const {rgb} = readPng(await page.screenshot({type: "png", clip: percentCell}));
      blinkStates.add(rgb.includes(0x55ffff));
    }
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
    const screenJob = printedJob([...lines.slice(0, 21), Buffer.alloc(0), Buffer.alloc(0)]);
    assert.deepEqual(Buffer.from(jobs[0].bytes), screenJob, "21 lines, two empty slots, the form feed");
    assert.deepEqual(Buffer.from(jobs[1].bytes), printedJob(lines), "the whole file");
    assert.ok(jobs.every((job) => job.finished));
    const downloads = await page.evaluate(async () => Promise.all(
        Array.from(document.querySelectorAll("#jobs a")).map(async (link) => ({
          name: link.download,
          bytes: Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer())),
        }))));
    assert.deepEqual(downloads.map((download) => download.name), ["zop-print-1.txt", "zop-print-2.txt"]);
    assert.deepEqual(Buffer.from(downloads[0].bytes), screenJob);
    assert.deepEqual(Buffer.from(downloads[1].bytes), printedJob(lines));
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
      const paint = ZopPage.paint, sleep = ZopPage.sleep;
      let brownShown = false;
      ZopPage.paint = (...painted) => {
        paint(...painted);
        brownShown = window.zopScreen()[(24 * 80 + 25) * 2 + 1] === 0x16;
      };
      ZopPage.sleep = (milliseconds, wakeUp) => {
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
    const glyphs = await page.evaluate(() => ZopGlyphs);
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
      ZopCodePage[bytes[(row * 80 + column) * 2]]).join("").replace(/[ \u00a0]+$/, ""));
  });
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

describe("every reader", {concurrency: true}, () => {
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
    const [job] = await page.evaluate(() => window.zopPrintJobs());
    assert.deepEqual(Buffer.from(job.bytes), printedJob([...lines.slice(0, 21), Buffer.alloc(0), Buffer.alloc(0)]));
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
    assert.deepEqual(await page.$eval("#screen-text", (holder) => Array.from(holder.children, (row) => row.textContent)),
                     rows, "the document holds the rows");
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

  test("Copy page copies the screen's rows; a drag across rows, by mouse or finger, copies those rows", async (t) => {
    const page = await startAtMenu(t);
    await page.browserContext().overridePermissions(server.url, ["clipboard-read", "clipboard-sanitized-write"]);
    const session = await page.createCDPSession();
    await session.send("Emulation.setFocusEmulationEnabled", {enabled: true});
    const rows = await screenRows(page);
    await page.click("#copy-page");
    await page.waitForFunction(() => document.getElementById("copied").textContent === "Copied the page.", {polling: 20});
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), rows.join("\n") + "\n");
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the screen has the keys again");

    const box = await (await page.$("#screen")).boundingBox();
    const rowY = (row) => box.y + (row - 0.5) * box.height / 25;
    await page.mouse.move(box.x + box.width / 3, rowY(11));
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, rowY(13), {steps: 4});
    await page.mouse.up();
    await page.waitForFunction(() => document.getElementById("copied").textContent === "Copied rows 11 to 13.",
                               {polling: 20});
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), rows.slice(10, 13).join("\n") + "\n");
    assert.ok(atMenu(await screenOf(page)), "a drag presses no key");

    // A finger on a phone, after the mouse: the clipboard is the browser's
    // own, one for every test, so the two copies are made one after the other.
    const phone = await startAtMenu(t, onPhone);
    await phone.browserContext().overridePermissions(server.url, ["clipboard-read", "clipboard-sanitized-write"]);
    await (await phone.createCDPSession()).send("Emulation.setFocusEmulationEnabled", {enabled: true});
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
    assert.equal(await phone.evaluate(() => navigator.clipboard.readText()), phoneRows.slice(19, 22).join("\n") + "\n");
    assert.ok(atMenu(await screenOf(phone)), "no line of the menu was chosen");
  });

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
    for (const name of ["Your own copy: choose its folder", "Your own copy: choose its files", "Sample issue",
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
    assert.deepEqual(Buffer.from(job.bytes), printedJob(lines.slice(0, 10)).subarray(0, -3),
                     "the ten lines sent before the fault, and no form feed");
    const stack = await page.evaluate(() => ({used: window.zopTimings.suspendedStackBytes, size: Asyncify.StackSize}));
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
});

describe("figures", () => {
  test("size, start-up and idling, for the timing log", async (t) => {
    const files = ["index.html", "zop.css", "zop.js", "zop.wasm"];
    figures.sizes = Object.fromEntries(files.map((name) => [name, fs.statSync(path.join(siteDir, name)).size]));
    figures.gzipSizes = Object.fromEntries(files.map((name) =>
      [name, zlib.gzipSync(fs.readFileSync(path.join(siteDir, name))).length]));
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
    figures.asyncifyStackSize = await page.evaluate(() => Asyncify.StackSize);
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

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
}

function writeTimingLog() {
  const sum = (sizes) => (sizes ? Object.values(sizes).reduce((a, b) => a + b, 0) : NaN);
  const size = sum(figures.sizes), gzipped = sum(figures.gzipSizes);
  const percent = Object.fromEntries(Object.entries(figures.busyShare || {})
      .map(([where, share]) => [where, `${(share * 100).toFixed(2)}%`]));
  const fixed = (value) => (typeof value === "number" ? value.toFixed(1) : String(value));
  const lines = [
    `browser edition timing log, ${new Date().toISOString()}, ${figures.keyToPaintMs.length} keys`,
    `key to painted page: median ${fixed(median(figures.keyToPaintMs))} ms, ` +
        `max ${fixed(Math.max(...figures.keyToPaintMs))} ms (goal <= 16 ms)`,
    `key to next display frame: median ${fixed(median(figures.keyToFrameMs))} ms, ` +
        `max ${fixed(Math.max(...figures.keyToFrameMs))} ms`,
    `page + style + script + wasm: ${size} bytes = ${fixed(size / 1024)} KiB ` +
        JSON.stringify(figures.sizes || {}),
    `the same gzipped: ${gzipped} bytes = ${fixed(gzipped / 1024)} KiB (goal <= 100 KB) ` +
        JSON.stringify(figures.gzipSizes || {}),
    `start to first title frame: cold ${fixed(figures.firstTitleFrameMs?.[0])} ms, warm ` +
        `${(figures.firstTitleFrameMs || []).slice(1).map(fixed).join(", ")} ms (goal <= 100 ms warm)`,
    `busy share of the main thread at each prompt (goal <= 1%): ${JSON.stringify(percent)}`,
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
