// The browser edition end to end, in headless Chromium: the page built as
// `make web` builds it (into ZOP_WEB_DIR, build/web by default), the sample
// issue built in, the reader's own copy chosen on the page. Each test reads
// the 80x25 text page the page exposes.
// Figures go to the timing log (argument ZOP_WEB_TIMING_LOG); no test
// asserts a time, and every wait is patient (PatientMs).
"use strict";

const assert = require("node:assert/strict");
const {spawnSync} = require("node:child_process");
const crypto = require("node:crypto");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const {after, before, describe, test} = require("node:test");
const {serve, serveUnder, launchBrowser, sleep, PatientMs, pollUntil, screenOf, waitForScreen, waitForExit,
       issueLines, printedJob, readPng} = require("./lib.js");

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

// The suites but "figures" run side by side in the one browser, each of its
// own pages (their waits are patient), after the figures have been taken
// alone; the last lines of this file start them.
const sideBySideSuites = [];
const sideBySide = (...suite) => sideBySideSuites.push(suite);
const figures = {keyToPaintMs: [], keyToFrameMs: []};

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
  page.setDefaultTimeout(PatientMs);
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
    const colours = new Set();
    await pollUntil(async () => {
      const attribute = (await screenOf(page)).attribute(26, 25);
      assert.equal(attribute >> 4, 1, "the prompt row is blue");
      colours.add(attribute & 0x0f);
      return colours.size >= 3;
    }, "the prompt to change colour twice");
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
    const blinkStates = await page.evaluate(async (timeoutMs) => {
      const context = document.getElementById("screen").getContext("2d");
      const states = new Set();
      for (const until = Date.now() + timeoutMs; states.size < 2 && Date.now() < until;) {
        const cell = context.getImageData(21 * 9, 19 * 16, 9, 16).data;
        let lit = 0;
        for (let at = 0; at < cell.length; at += 4) if (cell[at] === 0x55 && cell[at + 1] === 0xff) lit++;
        states.add(lit > 0);
        await new Promise((resolve) => setTimeout(resolve, 40));
      }
      return Array.from(states).sort();
    }, PatientMs);
    assert.deepEqual(blinkStates, [false, true], "the % is drawn and hidden in turn");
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
                     ["FILE2.007-page-1.txt", "FILE2.007-page-1.utf-8.txt", "FILE2.007.txt", "FILE2.007.utf-8.txt"]);
    assert.deepEqual(Buffer.from(downloads[0].bytes), screenJob);
    assert.deepEqual(Buffer.from(downloads[2].bytes), printedJob(lines));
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
    // Holds the title's pause while the prompt is brown (colour 6 on blue),
    // so that the screenshot catches that frame.
    const page = await startReader(t, (p) => p.evaluateOnNewDocument(() => {
      const schedule = window.setTimeout.bind(window);
      window.setTimeout = (callback, ms, ...rest) => {
        const screen = window.zopScreen && window.zopScreen();
        if (!window.heldPause && screen && ms <= 50 && screen[(24 * 80 + 25) * 2 + 1] === 0x16) {
          window.heldPause = callback;
          return 0;
        }
        return schedule(callback, ms, ...rest);
      };
    }));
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
      const empty = [];
      for (let row = 0; row < rowCount; row++) {
        for (let column = 0; column < lengths[row]; column++) {
          const cell = context.getImageData(column * 9, (3 + row) * 16, 9, 16).data;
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

// --- own copies, archives, print jobs and where the page is served --------

// Fixtures and downloads go under the build folder, beside the timing log.
const workDir = path.join(path.dirname(timingLog), "web-e2e-files");
const archiveDir = path.join(workDir, "archives");

function freshFolder(name) {
  const folder = path.join(workDir, name);
  fs.rmSync(folder, {recursive: true, force: true});
  fs.mkdirSync(folder, {recursive: true});
  return folder;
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

const chooseArchive = async (page, name) => (await page.$("#files")).uploadFile(path.join(archiveDir, name));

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
  await pollUntil(() => {
    const names = fs.readdirSync(folder);
    return names.includes(name) && !names.some((each) => each.endsWith(".crdownload"));
  }, `the download ${name} in ${folder}`);
  return fs.readFileSync(path.join(folder, name));
}

sideBySide("own copies, archives, print jobs and serving", {concurrency: true}, () => {
  before(() => {
    freshFolder("archives");
    const made = spawnSync("python3", [path.join(__dirname, "make_zip_fixtures.py"), path.join(sourceDir, "issue"),
                                       archiveDir]);
    assert.equal(made.status, 0, String(made.stderr));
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
    let check = "";
    for (const [index, [archive, says]] of cases.entries()) {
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
      await page.waitForFunction((count) => window.zopPrintJobs().length === count, {polling: 20}, index + 1);
      const printed = await page.evaluate((at) => window.zopPrintJobBytes(at, "cp437"), index);
      assert.deepEqual(Buffer.from(printed), printedJob([...article.slice(0, 21), Buffer.alloc(0), Buffer.alloc(0)]),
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
      ["encrypted.zip", /^encrypted\.zip: not started, because it holds an encrypted entry, “README\.007”; the page/],
      ["encrypted-other.zip", /because it holds an encrypted entry, “PASSWORD\.TXT”; the page opens no encrypted/],
      ["over-total.zip", /because its entries would unpack to more than 1 GiB in all, the limit for one archive\.$/],
      ["over-limit.zip", /because “README\.007” in it would unpack to 314572800 bytes, over the limit of 256 MiB/],
      ["bomb.zip", /^bomb\.zip: not started, because “README\.007” in it is damaged: it does not unpack to its recorded size\.$/],
      ["dot-dot.zip", /because it holds an entry named “\.\.\/evil\.txt”, which leads outside the archive; such names are never followed\.$/],
      ["absolute.zip", /because it holds an entry named “\/etc\/\\u001b\[2Jevil\.txt”, which leads outside/],
      ["bzip2.zip", /because “README\.007” in it is packed with method 12, which the page cannot unpack/],
      ["two-folders.zip", /because README\.007 is in more than one of its folders \(A\/ and B\/\), so it is not clear/],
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

  test("a print job's notice says what was printed, names its downloads after it, in CP437 and UTF-8", async (t) => {
    const downloads = freshFolder("downloads");
    const page = await startReader(t, null, {downloadBehavior: {policy: "allow", downloadPath: downloads}});
    const printScreen = async (count) => {
      await page.keyboard.press("p");
      await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt,
                          "the print dialogue");
      await page.keyboard.press("s");
      await page.waitForFunction((jobs) => window.zopPrintJobs().length === jobs, {polling: 20}, count);
    };
    // C at the title turns the editorial's first page before it is painted.
    await page.keyboard.press("c");
    await waitForScreen(page, titleGone, "the editorial");
    await printScreen(1);
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu");
    await page.keyboard.press("a");
    await waitForScreen(page, (s) => s.text(1, 1, 30) === "File being viewed -- FILE1.007", "FILE1.007");
    await page.keyboard.press("F9");  // C: page 2
    await page.keyboard.press("c");   // page 3
    const lines = issueLines(sampleFile("FILE1.007"));
    await waitForScreen(page, (s) => s.text(3).trimEnd() === lines[42].toString("latin1").trimEnd(), "page 3");
    await printScreen(2);
    await page.keyboard.press("p");
    await waitForScreen(page, (s) => s.text(25, 10, 71) === ChoicePrompt,
                        "the print dialogue");
    await page.keyboard.press("f");
    await page.waitForFunction(() => window.zopPrintJobs().length === 3, {polling: 20});
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu");
    await page.keyboard.press("a");  // the same file again starts at its page 1
    await waitForScreen(page, (s) => s.text(1, 1, 30) === "File being viewed -- FILE1.007", "FILE1.007 again");
    await printScreen(4);
    await page.keyboard.press("c");  // page 3; then a new run starts at the editorial's page 1
    await page.keyboard.press("c");
    await waitForScreen(page, (s) => s.text(3).trimEnd() === lines[42].toString("latin1").trimEnd(), "page 3");
    await page.click("#sample");
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a && !titleGone(s), "the title of the new run");
    await page.keyboard.press("x");
    await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "the editorial's first page");
    await printScreen(5);

    const notices = await page.$$eval("#jobs li", (items) => items.map((item) => item.textContent));
    const bytesOf = (job) => /\((\d+) bytes/.exec(job)[1];
    assert.deepEqual(notices.map((notice) => notice.replace(/\(\d+ bytes/, "(N bytes")), [
      "Printed page 2 of README.007 — download (N bytes, code page 437) · UTF-8 copy",
      "Printed page 3 of FILE1.007 — download (N bytes, code page 437) · UTF-8 copy",
      "Printed FILE1.007 — download (N bytes, code page 437) · UTF-8 copy",
      "Printed page 1 of FILE1.007 — download (N bytes, code page 437) · UTF-8 copy",
      "Printed page 1 of README.007 — download (N bytes, code page 437) · UTF-8 copy",
    ]);
    const empty = Buffer.alloc(0);
    const expected = [
      ["README.007-page-2", printedJob([...issueLines(sampleFile("README.007")).slice(21, 42), empty, empty])],
      ["FILE1.007-page-3", printedJob([...lines.slice(42, 63), empty, empty])],
      ["FILE1.007", printedJob(lines)],
      ["FILE1.007-page-1", printedJob([...lines.slice(0, 21), empty, empty])],
      ["README.007-page-1", printedJob([...issueLines(sampleFile("README.007")).slice(0, 21), empty, empty])],
    ];
    for (const [index, [name, bytes]] of expected.entries()) {
      assert.equal(bytesOf(notices[index]), String(bytes.length), `${name}: its size`);
      await page.click(`#jobs li:nth-child(${index + 1}) a:nth-of-type(1)`);
      assert.deepEqual(await waitForDownload(downloads, `${name}.txt`), bytes, `${name}.txt: the printer's bytes`);
      await page.click(`#jobs li:nth-child(${index + 1}) a:nth-of-type(2)`);
      assert.deepEqual(await waitForDownload(downloads, `${name}.utf-8.txt`), cp437ToUtf8(bytes),
                       `${name}.utf-8.txt: the UTF-8 copy`);
    }
    assert.ok(cp437ToUtf8(expected[2][1]).length > expected[2][1].length, "the article has characters beyond ASCII");
  });

  test("opened as a file, the page says on its screen that it must be served, and how", async (t) => {
    const page = await openReader(t);
    await page.goto(`file://${path.join(siteDir, "index.html")}`);
    const screen = await waitForScreen(page, (s) => s.text(3).startsWith("  This page must be served"), "the message");
    assert.equal(screen.text(8).trimEnd(), "      python3 -m http.server -d build/web");
    assert.equal(await stateText(page), "This page must be served by a web server; the screen says how.");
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

  test("file names carry their content's hash, and a changed file changes its name", async () => {
    const hashOf = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 12);
    const site = fs.readdirSync(siteDir).sort();
    const hashed = site.filter((name) => name !== "index.html" && name !== "service_worker.js");
    assert.deepEqual(hashed.map((name) => name.replace(/\.[0-9a-f]{12}\./, ".*.")).sort(),
                     ["zop.*.css", "zop.*.js", "zop.*.wasm"]);
    for (const name of hashed) {
      assert.equal(name.split(".")[1], hashOf(fs.readFileSync(path.join(siteDir, name))), `${name} is its hash`);
    }
    const page = fs.readFileSync(path.join(siteDir, "index.html"), "latin1");
    const worker = fs.readFileSync(path.join(siteDir, "service_worker.js"), "latin1");
    for (const name of hashed) {
      assert.ok(page.includes(`"${name}"`), `index.html names ${name}`);
      assert.ok(worker.includes(`"${name}"`), `the service worker keeps ${name}`);
    }
    assert.doesNotMatch(page, /(src|href)="\//, "no absolute URL");

    // The same build with one byte of the style changed, then of the program.
    const program = freshFolder("site-program"), source = freshFolder("site-source");
    fs.copyFileSync(path.join(siteDir, hashed.find((name) => name.endsWith(".js"))), path.join(program, "zop.js"));
    fs.copyFileSync(path.join(siteDir, hashed.find((name) => name.endsWith(".wasm"))), path.join(program, "zop.wasm"));
    for (const name of ["index.html", "zop.css", "service_worker.js"]) {
      fs.copyFileSync(path.join(sourceDir, "web", name), path.join(source, name));
    }
    const build = (name) => {
      const out = freshFolder(name);
      const run = spawnSync("python3", [path.join(sourceDir, "web/make_site.py"), program, source, out]);
      assert.equal(run.status, 0, String(run.stderr));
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

describe("figures", () => {
  test("size, start-up and idling, for the timing log", async (t) => {
    const files = fs.readdirSync(siteDir).sort();
    figures.sizes = Object.fromEntries(files.map((name) => [name, fs.statSync(path.join(siteDir, name)).size]));
    figures.gzipped = files.reduce((sum, name) => sum + zlib.gzipSync(fs.readFileSync(path.join(siteDir, name)),
                                                                     {level: 9}).length, 0);
    const page = await openReader(t);
    figures.firstTitleFrameMs = [];
    for (let load = 0; load < 4; load++) {  // the first load fills the cache
      await page.goto(server.url);
      await page.waitForFunction(() => window.zopTimings.firstTitleFrameMs !== null, {polling: 10});
      figures.firstTitleFrameMs.push(await page.evaluate(() => window.zopTimings.firstTitleFrameMs));
    }
    await page.keyboard.press("e");
    await waitForScreen(page, atMenu, "the menu");
    figures.busyShare = {};
    for (const [where, key] of [["menu (blink timer)", null], ["pager prompt", "b"]]) {
      if (key) {
        await page.keyboard.press(key);
        await waitForScreen(page, (s) => s.text(25, 10, 72) === MidFilePrompt, "the pager");
      }
      const start = await page.metrics();
      await sleep(2000);
      const end = await page.metrics();
      figures.busyShare[where] = (end.TaskDuration - start.TaskDuration) / (end.Timestamp - start.Timestamp);
    }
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
        `${(figures.firstTitleFrameMs || []).slice(1).map(fixed).join(", ")} ms (goal <= 300 ms warm)`,
    `busy share of the main thread while waiting: ${JSON.stringify(figures.busyShare || {})}`,
    `whole-file job of a 100 MiB article: ${JSON.stringify(figures.largeJob || {})}`,
  ];
  fs.mkdirSync(path.dirname(timingLog), {recursive: true});
  fs.writeFileSync(timingLog, lines.join("\n") + "\n");
  console.log(lines.map((line) => `# ${line}`).join("\n"));
}

describe("side by side", {concurrency: true}, () => {
  for (const suite of sideBySideSuites) describe(...suite);
});
