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
const {serve, launchBrowser, sleep, screenOf, waitForScreen, waitForExit, issueLines, printedJob,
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

describe("the browser edition", {concurrency: true}, () => {
  test("the title builds up the name, the credits and the colour-cycling prompt", async (t) => {
    const page = await startReader(t);
    let screen = await screenOf(page);
    assert.equal(screen.attribute(25, 8), 0x0e, "Z in yellow");
    assert.equal(screen.text(8, 26, 31), "antrel");
    assert.equal(screen.attribute(26, 8), 0x03, "the rest of the word in cyan");
    screen = await waitForScreen(page, (s) => s.text(25, 26, 53) === "Press ANY KEY to continue...",
                                 "the prompt", 10000);
    assert.equal(screen.text(8, 25, 52), "Zantrel   Oskin   Pelvane...");
    assert.equal(screen.text(11, 26, 38), "Your Editor: ");
    assert.equal(screen.text(15, 1, 39), "        ZOP User interface written by: ");
    const colours = new Set();
    for (let pass = 0; pass < 40; pass++) {
      const attribute = (await screenOf(page)).attribute(26, 25);
      assert.equal(attribute >> 4, 1, "the prompt row is blue");
      colours.add(attribute & 0x0f);
      await sleep(20);
    }
    assert.ok(colours.size >= 3, `the prompt changes colour (${[...colours]})`);
    for (const colour of colours) assert.ok(colour >= 2 && colour <= 15, `colour ${colour} is 2-15`);
  });

  test("the key that ends the title turns the editorial's first page", async (t) => {
    const page = await startReader(t);
    await page.keyboard.press("c");
    const lines = latin1(issueLines(sampleFile("README.007")));
    assert.ok(lines.length > 21, "the sample editorial has a second page");
    const screen = await waitForScreen(page, titleGone, "the editorial", 10000);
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
    const blinkStates = await page.evaluate(async () => {
      const context = document.getElementById("screen").getContext("2d");
      const states = new Set();
      for (let sample = 0; sample < 30; sample++) {
        const cell = context.getImageData(21 * 9, 19 * 16, 9, 16).data;
        let lit = 0;
        for (let at = 0; at < cell.length; at += 4) if (cell[at] === 0x55 && cell[at + 1] === 0xff) lit++;
        states.add(lit > 0);
        await new Promise((resolve) => setTimeout(resolve, 40));
      }
      return Array.from(states).sort();
    });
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
    await waitForScreen(page, (s) => s.text(3).trimEnd() === "OWN COPY", "the dropped editorial", 10000);
    await page.click("#sample");
    await waitForScreen(page, (s) => s.char(25, 8) === 0x5a && !titleGone(s), "the title of the sample");
    await page.keyboard.press("x");
    const first = issueLines(sampleFile("README.007"))[0].toString("latin1").trimEnd();
    await waitForScreen(page, (s) => titleGone(s) && s.text(3).trimEnd() === first, "the sample editorial", 10000);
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
    await page.waitForFunction(() => window.heldPause, {timeout: 15000, polling: 20});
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
    const screen = await waitForScreen(page, (s) => s.text(25, 18, 63) === EndPrompt, "the hostile editorial", 15000);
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
  ];
  fs.mkdirSync(path.dirname(timingLog), {recursive: true});
  fs.writeFileSync(timingLog, lines.join("\n") + "\n");
  console.log(lines.map((line) => `# ${line}`).join("\n"));
}
