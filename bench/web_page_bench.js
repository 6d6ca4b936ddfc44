// The page's bench: the browser edition's page side by side with the page of
// an earlier build and a bare canvas page (web_bare_page.html), in one
// headless Chromium, round after round, the pages' order turned each round.
// Usage: node web_page_bench.js ROUNDS NAME=SITE_DIR... (the first is this
// page, the second the earlier one that the goals name, any more shown
// beside them); web_page_bench.sh builds them.
// Nothing is read from the pages' own hooks: a script put on each page
// before its own notes the key events (their timeStamp), each painting of
// the screen canvas (putImageData) and the frame after it, so that any
// build of the page, and the bare page, is measured the same way.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const {serve, launchBrowser, sleep} = require("../tests/web/lib.js");

const KeyRounds = 10;        // b, c, e from the menu: 30 keys a page a round
const QuietMs = 300;         // no painting for this long: the screen has settled
const TitleMs = 7000;        // the title's first frame to the menu after E, with a margin
const IdleMs = 2000;         // the wait at a prompt, for the work between keys
const WarmLoads = 3;         // loads after the first, which fills the caches
const Viewport = {width: 960, height: 780, deviceScaleFactor: 1};

// Put on every page before its own scripts.
function instrument() {
  const noted = {paintMs: [], frameMs: [], frameDoneMs: [], keys: [], paints: 0, firstPaintMs: null};
  window.benchNoted = noted;
  let keyAt = null, key = "", quietTimer = 0, onQuiet = null, firstPaintingAt = null;
  // Resolves once the screen has been painted and then not for quietMs: one
  // timer a painting, the same on every page, and no polling. A page that
  // paints on and on (one that blinks by painting the screen anew) counts
  // as settled at its first painting longestMs after the first.
  noted.settled = () => new Promise((resolve) => {
    firstPaintingAt = null;
    onQuiet = () => { onQuiet = null; resolve(); };
  });
  noted.quietMs = 300;
  noted.longestMs = 1000;
  addEventListener("keydown", (event) => {
    keyAt = event.timeStamp;
    key = event.key;
  }, true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (this.canvas.id !== "screen") return;
    const now = performance.now();
    noted.paints++;
    clearTimeout(quietTimer);
    quietTimer = setTimeout(() => { if (onQuiet) onQuiet(); }, noted.quietMs);
    if (onQuiet && firstPaintingAt === null) firstPaintingAt = now;
    if (onQuiet && now - firstPaintingAt >= noted.longestMs) onQuiet();
    // The first painting of a part of the screen is the program's first frame.
    if (noted.firstPaintMs === null && args.length > 3) noted.firstPaintMs = now;
    if (keyAt === null) return;
    const pressedAt = keyAt;
    keyAt = null;
    noted.keys.push(key);
    noted.paintMs.push(now - pressedAt);
    requestAnimationFrame(() => {
      noted.frameMs.push(performance.now() - pressedAt);
      // A message posted from the frame's callbacks is taken once the frame's
      // own work (style, layout, paint, commit) is done.
      const channel = new MessageChannel();
      channel.port1.onmessage = () => noted.frameDoneMs.push(performance.now() - pressedAt);
      channel.port2.postMessage(0);
    });
  };
}

const noted = (page) => page.evaluate(() => {
  const {settled, ...figures} = window.benchNoted;
  return figures;
});

// Presses the key and waits for its painting and QuietMs without another.
async function press(page, key, quietMs = QuietMs) {
  const settled = page.evaluate((quietMs) => {
    window.benchNoted.quietMs = quietMs;
    return window.benchNoted.settled();
  }, quietMs);
  await page.keyboard.press(key);
  await settled;
}

const metricsOf = async (page) => page.metrics();
function perKey(before, after, keys) {
  const each = (name) => (after[name] - before[name]) / keys;
  return {taskMs: each("TaskDuration") * 1000, scriptMs: each("ScriptDuration") * 1000,
          styleMs: each("RecalcStyleDuration") * 1000, layoutMs: each("LayoutDuration") * 1000,
          layouts: each("LayoutCount"), styles: each("RecalcStyleCount")};
}

async function idleAt(page) {
  const before = await metricsOf(page);
  await sleep(IdleMs);
  const after = await metricsOf(page);
  return {busyShare: (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp),
          layouts: after.LayoutCount - before.LayoutCount};
}

// One round of a ZOP page: loads (cold, then warm), keys, idling.
async function zopRound(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(Viewport);
  await page.evaluateOnNewDocument(instrument);
  const startMs = [];
  for (let load = 0; load <= WarmLoads; load++) {
    await page.goto(url);
    await page.waitForFunction(() => window.benchNoted.firstPaintMs !== null, {polling: 5, timeout: 60000});
    startMs.push((await noted(page)).firstPaintMs);
  }
  await page.focus("#screen");
  // E during the title is taken at its end (about 5 s) and leaves the
  // editorial for the menu.
  await page.keyboard.press("e");
  const sinceFirstFrame = await page.evaluate(() => performance.now() - window.benchNoted.firstPaintMs);
  await sleep(Math.max(0, TitleMs - sinceFirstFrame));
  const canvas = await page.$eval("#screen", (screen) => ({width: screen.width, height: screen.height}));
  const before = await metricsOf(page), paintsBefore = (await noted(page)).paintMs.length;
  for (let round = 0; round < KeyRounds; round++) for (const key of ["b", "c", "e"]) await press(page, key);
  const after = await metricsOf(page), all = await noted(page);
  const idleMenu = await idleAt(page);
  await press(page, "b");
  const idlePager = await idleAt(page);
  await context.close();
  return {canvas, cold: startMs[0], warm: startMs.slice(1), work: perKey(before, after, KeyRounds * 3),
          paintMs: all.paintMs.slice(paintsBefore), frameMs: all.frameMs.slice(paintsBefore),
          frameDoneMs: all.frameDoneMs.slice(paintsBefore), idleMenu, idlePager};
}

async function bareRound(browser, url, canvas) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(Viewport);
  await page.evaluateOnNewDocument(instrument);
  await page.goto(`${url}web_bare_page.html?w=${canvas.width}&h=${canvas.height}`);
  await page.focus("#screen");
  const before = await metricsOf(page);
  for (let key = 0; key < KeyRounds * 3; key++) await press(page, "x");
  const after = await metricsOf(page), all = await noted(page);
  const idle = await idleAt(page);
  await context.close();
  return {work: perKey(before, after, KeyRounds * 3), paintMs: all.paintMs, frameMs: all.frameMs,
          frameDoneMs: all.frameDoneMs, idleMenu: idle, idlePager: idle};
}

function gzippedBytes(dir) {
  return fs.readdirSync(dir).reduce((sum, name) => sum + zlib.gzipSync(fs.readFileSync(path.join(dir, name)),
                                                                       {level: 9}).length, 0);
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const quantile = (values, share) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * share))];
const median = (values) => quantile(values, 0.5);
const fixed = (value, digits = 2) => (Number.isFinite(value) ? value.toFixed(digits) : "");
// "median (least-greatest)" of one figure over the rounds.
function spread(values, digits = 2) {
  if (values.length === 0 || values.some((value) => !Number.isFinite(value))) return "";
  const order = sorted(values);
  return `${fixed(median(order), digits)} (${fixed(order[0], digits)}-${fixed(order[order.length - 1], digits)})`;
}

async function main() {
  const [roundsArgument, ...named] = process.argv.slice(2);
  const rounds = Number(roundsArgument);
  const pages = named.map((each) => {
    const [name, dir] = each.split("=");
    return {name, dir: path.resolve(dir), results: []};
  });
  if (!(rounds > 0) || pages.length < 2) {
    console.error("usage: node web_page_bench.js ROUNDS THIS=SITE_DIR EARLIER=SITE_DIR [MORE=SITE_DIR...]");
    process.exit(2);
  }
  const [current, earlier] = pages;
  const bare = {name: "bare canvas page", results: []};
  const servers = await Promise.all(pages.map((each) => serve(each.dir)));
  const bareServer = await serve(__dirname);
  const browser = await launchBrowser();
  try {
    for (let round = 0; round < rounds; round++) {
      const order = pages.map((_, at) => at);
      if (round % 2 === 1) order.reverse();
      for (const at of order) pages[at].results.push(await zopRound(browser, servers[at].url));
      bare.results.push(await bareRound(browser, bareServer.url, current.results[round].canvas));
      process.stderr.write(`round ${round + 1} of ${rounds} done\n`);
    }
  } finally {
    await browser.close();
    servers.forEach((each) => each.close());
    bareServer.close();
  }

  const all = [...pages, bare];
  const byRound = (each, pick) => each.results.map(pick);
  const allKeys = (each, name) => each.results.flatMap((result) => result[name]);
  const ratioByRound = (pick) => current.results.map((result, round) => pick(result) / pick(earlier.results[round]));
  const rows = [];
  const row = (figure, cells, goal = "", met = "") => rows.push(`| ${figure} | ${cells.join(" | ")} | ${goal} | ${met} |`);
  const yes = (holds) => (holds ? "yes" : "no");

  const gzipped = pages.map((each) => gzippedBytes(each.dir));
  row("everything loaded, gzipped bytes", [...gzipped, ""], "<= 100 KB", yes(gzipped[0] <= 100000));
  const work = (each, name) => byRound(each, (result) => result.work[name]);
  row("main-thread work per key, ms: median (min-max) of the rounds", all.map((each) => spread(work(each, "taskMs"))),
      `<= 1.2 x the earlier page's (ratio by round: ${spread(ratioByRound((result) => result.work.taskMs))})`,
      yes(median(work(current, "taskMs")) <= 1.2 * median(work(earlier, "taskMs"))));
  for (const [name, what] of [["scriptMs", "script"], ["styleMs", "style recalculation"], ["layoutMs", "layout"]]) {
    row(`  of which ${what}, ms per key`, all.map((each) => spread(work(each, name), 3)));
  }
  row("  layouts per key; style recalculations per key", all.map((each) =>
    `${spread(work(each, "layouts"))}; ${spread(work(each, "styles"))}`));
  const keyFigure = (name) => (each) => byRound(each, (result) => median(result[name]));
  row("key to painted page, ms: median (min-max) of the rounds' medians; p95 of all keys",
      all.map((each) => `${spread(keyFigure("paintMs")(each))}; ${fixed(quantile(allKeys(each, "paintMs"), 0.95))}`),
      "<= the earlier page's + 0.3 ms",
      yes(median(keyFigure("paintMs")(current)) <= median(keyFigure("paintMs")(earlier)) + 0.3));
  // A key to a point after its painting, held to the bare page's time + 2 ms.
  const frameRow = (what, name) => row(`${what}, ms: median (min-max) of the rounds' medians; p95 of all keys`,
      all.map((each) => `${spread(keyFigure(name)(each))}; ${fixed(quantile(allKeys(each, name), 0.95))}`),
      "median and p95 <= the bare page's + 2 ms",
      yes(median(keyFigure(name)(current)) <= median(keyFigure(name)(bare)) + 2 &&
          quantile(allKeys(current, name), 0.95) <= quantile(allKeys(bare, name), 0.95) + 2));
  frameRow("key to next frame", "frameMs");
  frameRow("key to the end of that frame's own work (style, layout, paint, commit)", "frameDoneMs");
  // The keys at the pager (c, e) apart from those at the menu (b), where the
  // % blinks: a running animation makes the browser wait for the display's
  // next frame, where a still page is drawn at once.
  const pagerKeys = (each, name) => each.results.flatMap((result) =>
    result[name].filter((_, index) => each === bare || index % 3 !== 0));
  const menuKeys = (each, name) => each.results.flatMap((result) => result[name].filter((_, index) => index % 3 === 0));
  for (const [keys, what] of [[pagerKeys, "pager keys (c, e)"], [menuKeys, "menu keys (b, the % blinking)"]]) {
    row(`  key to next frame, ${what}, ms: median; p95`, all.map((each) => each === bare && keys === menuKeys ? "" :
      `${fixed(median(keys(each, "frameMs")))}; ${fixed(quantile(keys(each, "frameMs"), 0.95))}`),
        keys === pagerKeys ? "median and p95 <= the bare page's + 2 ms" : "",
        keys === pagerKeys ? yes(median(keys(current, "frameMs")) <= median(keys(bare, "frameMs")) + 2 &&
                                 quantile(keys(current, "frameMs"), 0.95) <= quantile(keys(bare, "frameMs"), 0.95) + 2) : "");
  }
  const idle = (where, name) => (each) => byRound(each, (result) => result[where][name]);
  for (const [where, what] of [["idleMenu", "at the menu (the % blinks)"], ["idlePager", "at a pager prompt"]]) {
    row(`work between keys ${what}, ${IdleMs / 1000} s: busy share %; layouts`, all.map((each) =>
      `${spread(idle(where, "busyShare")(each).map((share) => share * 100))}; ${spread(idle(where, "layouts")(each), 0)}`),
        "no work but blinking", where === "idlePager" ?
          yes(Math.max(...idle(where, "layouts")(current)) === 0 &&
              median(idle(where, "busyShare")(current)) <= median(idle(where, "busyShare")(bare)) + 0.01) : "");
  }
  const warm = (each) => byRound(each, (result) => median(result.warm));
  row("start to the first frame, ms: cold; warm (median of the loads after the first)",
      pages.map((each) => `${spread(byRound(each, (result) => result.cold), 1)}; ${spread(warm(each), 1)}`)
          .concat(""),
      "warm <= the earlier page's", yes(median(warm(current)) <= median(warm(earlier))));

  const version = await (async () => {
    const again = await launchBrowser();
    const name = await again.version();
    await again.close();
    return name;
  })();
  const canvas = current.results[0].canvas;
  console.log([
    `page bench, ${new Date().toISOString()}, ${version}, headless, ${Viewport.width}x${Viewport.height}@1, ` +
        `canvas ${canvas.width}x${canvas.height}; ${rounds} rounds, ${KeyRounds * 3} keys a page a round ` +
        "(b, c, e from the menu, each after the screen settled)",
    "",
    `| Figure | ${all.map((each) => each.name).join(" | ")} | Goal | Met |`,
    `|---|${all.map(() => "---|").join("")}---|---|`,
    ...rows,
  ].join("\n"));
}

if (require.main === module) main().catch((error) => {
  console.error(error);
  process.exit(1);
});
module.exports = {zopRound, bareRound, instrument};
