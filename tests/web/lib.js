// Helpers of the browser tests: a static server for build/web, headless
// Chromium through puppeteer-core, the 80x25 text page the page exposes, and
// a small PNG reader for screenshots.
"use strict";

const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const puppeteer = require("puppeteer-core");

const Types = {".html": "text/html", ".css": "text/css", ".js": "text/javascript",
               ".wasm": "application/wasm", ".png": "image/png", ".ico": "image/x-icon",
               ".webmanifest": "application/manifest+json", ".zip": "application/zip"};

// Serves the files of root on a free port of localhost; resolves to its URL.
function serve(root) {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, "http://localhost").pathname) || "index.html";
    const file = path.join(root, name);
    if (!fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {"Content-Type": Types[path.extname(name)] || "application/octet-stream",
                             "Cache-Control": "max-age=3600"});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()});
    });
  });
}

// Serves the files of root under the path prefix alone ("/some/where/"),
// as a static host serves a sub-path: anything else is 404. Keeps the paths
// asked for; close() also drops the connections kept alive, so that the
// page is off line afterwards.
function serveUnder(root, prefix) {
  const asked = [];
  const server = http.createServer((request, response) => {
    const pathname = new URL(request.url, "http://localhost").pathname;
    asked.push(pathname);
    const name = pathname.startsWith(prefix) ? pathname.slice(prefix.length) || "index.html" : null;
    const file = name && !name.includes("/") ? path.join(root, name) : null;
    if (!file || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {"Content-Type": Types[path.extname(name)] || "application/octet-stream"});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({url: `http://127.0.0.1:${server.address().port}${prefix}`, asked,
               close: () => { server.close(); server.closeAllConnections(); }});
    });
  });
}

// Serves the tree under root as `python3 -m http.server` does, which the
// page's readers are told to use: no Cache-Control, each file's
// Last-Modified from its time stamp, 304 to an If-Modified-Since that is
// not older, and a folder (its path ending in "/") as an HTML list of
// links, unless it holds index.html. With cors, every answer allows any
// origin to read it. Keeps the paths asked for; close() also drops the
// connections kept alive, so that the page is off line afterwards.
// fails(pathname), if given, breaks the answers it names: a status to
// answer with, or "drop" to close the connection unanswered.
function serveTree(root, {cors = false, fails = () => null} = {}) {
  const asked = [];
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    asked.push(pathname);
    const headers = cors ? {"Access-Control-Allow-Origin": "*"} : {};
    const failure = fails(pathname);
    if (failure === "drop") {
      request.socket.destroy();
      return;
    }
    if (failure) {
      response.writeHead(failure, headers).end();
      return;
    }
    let file = path.join(root, pathname);
    if (pathname.split("/").includes("..") || !fs.existsSync(file)) {
      response.writeHead(404, headers).end();
      return;
    }
    if (fs.statSync(file).isDirectory()) {
      if (!pathname.endsWith("/")) {
        response.writeHead(301, {...headers, Location: `${pathname}/`}).end();
        return;
      }
      if (!fs.existsSync(path.join(file, "index.html"))) {
        const links = fs.readdirSync(file).sort().map((name) => {
          const shown = name + (fs.statSync(path.join(file, name)).isDirectory() ? "/" : "");
          return `<li><a href="${encodeURIComponent(name)}${shown.endsWith("/") ? "/" : ""}">${shown}</a></li>`;
        });
        response.writeHead(200, {...headers, "Content-Type": "text/html; charset=utf-8"})
            .end(`<!DOCTYPE HTML>\n<html><body><h1>Directory listing for ${pathname}</h1><ul>${links.join("\n")}</ul></body></html>\n`);
        return;
      }
      file = path.join(file, "index.html");
    }
    const modified = new Date(Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000);
    const since = Date.parse(request.headers["if-modified-since"] || "");
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      response.writeHead(304, headers).end();
      return;
    }
    response.writeHead(200, {...headers, "Content-Type": Types[path.extname(file)] || "application/octet-stream",
                             "Last-Modified": modified.toUTCString()});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({url: `http://127.0.0.1:${server.address().port}/`, asked,
               close: () => { server.close(); server.closeAllConnections(); }});
    });
  });
}

function launchBrowser() {
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-background-timer-throttling",
                "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: process.env.ZOP_CHROMIUM || "/usr/bin/chromium",
    args,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), "zop-chromium-")),
    defaultViewport: {width: 960, height: 780},
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// How long a wait on the page's own state may take before it counts as
// failed: generous, so that a busy machine is never mistaken for a fault.
const PatienceMs = 120000;

// The text page as painted: 4000 bytes, a character and an attribute a cell.
class Screen {
  constructor(bytes) { this.bytes = bytes; }
  char(column, row) { return this.bytes[((row - 1) * 80 + column - 1) * 2]; }
  attribute(column, row) { return this.bytes[((row - 1) * 80 + column - 1) * 2 + 1]; }
  // Columns first..last of a row as a string of bytes (latin1, one char a byte).
  text(row, first = 1, last = 80) {
    let text = "";
    for (let column = first; column <= last; column++) text += String.fromCharCode(this.char(column, row));
    return text;
  }
  rowBytes(row) { return Array.from({length: 80}, (_, index) => this.char(index + 1, row)); }
  dump() {
    return Array.from({length: 25}, (_, index) => this.text(index + 1).replace(/[^\x20-\x7e]/g, ".").trimEnd())
        .join("\n");
  }
}

async function screenOf(page) { return new Screen(await page.evaluate(() => window.zopScreen())); }

// Polls the page until test(screen) holds; fails with the screen shown.
async function waitForScreen(page, test, what, timeoutMs = PatienceMs) {
  const until = Date.now() + timeoutMs;
  let screen;
  for (;;) {
    screen = await screenOf(page);
    if (test(screen)) return screen;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}; the screen:\n${screen.dump()}`);
    await sleep(20);
  }
}

async function waitForExit(page, timeoutMs = PatienceMs) {
  await page.waitForFunction(() => window.zopExitCode !== null, {timeout: timeoutMs, polling: 20});
  return page.evaluate(() => window.zopExitCode);
}

// The line reading rules of the issue files: a line ends at CR or CR LF, 1Ah
// ends the file, at most 80 bytes of a line count.
function issueLines(bytes) {
  const lines = [];
  let at = 0;
  while (at < bytes.length && bytes[at] !== 0x1a) {
    let end = at;
    while (end < bytes.length && bytes[end] !== 0x0d && bytes[end] !== 0x1a) end++;
    lines.push(Buffer.from(bytes.subarray(at, Math.min(end, at + 80))));
    at = end;
    if (bytes[at] === 0x0d) at++;
    if (bytes[at - 1] === 0x0d && bytes[at] === 0x0a) at++;
  }
  return lines;
}

// A printer job as the printer receives it: each line and CR LF, then 0Ch CR LF.
function printedJob(lines) {
  return Buffer.concat([...lines.flatMap((line) => [line, Buffer.from("\r\n")]), Buffer.from("\x0c\r\n")]);
}

// The pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced) as RGB.
function readPng(png) {
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20);
  const depth = png[24], type = png[25];
  if (depth !== 8 || (type !== 2 && type !== 6) || png[28] !== 0) throw new Error("unsupported PNG");
  const channels = type === 6 ? 4 : 3;
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), name = png.toString("latin1", at + 4, at + 8);
    if (name === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels, pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      if (filter === 2) predicted = up;
      if (filter === 3) predicted = (left + up) >> 1;
      if (filter === 4) {
        const estimate = left + up - upLeft;
        const toLeft = Math.abs(estimate - left), toUp = Math.abs(estimate - up), toUpLeft = Math.abs(estimate - upLeft);
        predicted = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
      }
      pixels[y * stride + x] = (value + predicted) & 0xff;
    }
  }
  const rgb = [];
  for (let at = 0; at < pixels.length; at += channels) {
    rgb.push(pixels[at] << 16 | pixels[at + 1] << 8 | pixels[at + 2]);
  }
  return {width, height, rgb};
}

module.exports = {serve, serveUnder, serveTree, launchBrowser, sleep, PatienceMs, Screen, screenOf, waitForScreen, waitForExit,
                  issueLines, printedJob, readPng};
