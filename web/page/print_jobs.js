// The page's printer jobs: each job's bytes gathered in chunks of a fixed
// size, each full chunk handed to the browser as a Blob (so that a job of a
// large article never grows the script's heap), and once the form feed has
// closed the job, a notice that says what was printed and offers two
// downloads named after it: a UTF-8 copy for the editors of today, and the
// bytes exactly as the printer received them (code page 437). The last few
// notices are kept; one that is dismissed, or pushed out by a newer job,
// takes its job's memory and download addresses with it.
import {CodePage} from "./page_data.js";
import {byId} from "./page_element.js";

var ChunkBytes = 1 << 20;
var KeptJobs = 3;       // the notices kept, the latest ones

var job = null;         // the job being printed
var jobs = [];          // the jobs whose notices are up, oldest first
var utf8OfByte = null;  // the UTF-8 bytes of every byte of the code page

// Bytes 00h-7Fh are ASCII, the line ends and the form feed included; the
// others are the code page's characters, as iconv's CP437 maps them.
function utf8Bytes(bytes) {
  if (utf8OfByte === null) {
    var encoder = new TextEncoder();
    utf8OfByte = [];
    for (var byte = 0; byte < 256; byte++) {
      utf8OfByte.push(byte < 0x80 ? Uint8Array.of(byte) : encoder.encode(CodePage[byte]));
    }
  }
  var out = new Uint8Array(bytes.length * 3), at = 0;
  for (var i = 0; i < bytes.length; i++) {
    var sequence = utf8OfByte[bytes[i]];
    for (var k = 0; k < sequence.length; k++) out[at++] = sequence[k];
  }
  return out.subarray(0, at);
}

function flush() {
  if (job.filled === 0) return;
  var bytes = job.buffer.subarray(0, job.filled);
  job.cp437.push(new Blob([bytes]));
  job.utf8.push(new Blob([utf8Bytes(bytes)]));
  job.size += job.filled;
  job.filled = 0;
}

// The name of the file printed, as the status line shows it, kept to the
// characters a download's name can carry.
function nameOf(fileName) { return fileName.replace(/[^A-Za-z0-9._-]/g, "_") || "ZOP"; }

// bytes: the program's, copied here; what: the job as the program names it.
/**
 * @param {Uint8Array} bytes
 * @param {import("./zop.js").PrintJobNaming} what
 */
export function write(bytes, what) {
  if (job === null) {
    job = {file: nameOf(what.file), wholeFile: what.wholeFile, page: what.page, buffer: new Uint8Array(ChunkBytes),
           filled: 0, size: 0, cp437: [], utf8: []};
  }
  for (var at = 0; at < bytes.length;) {
    var count = Math.min(bytes.length - at, ChunkBytes - job.filled);
    job.buffer.set(bytes.subarray(at, at + count), job.filled);
    job.filled += count;
    at += count;
    if (job.filled === ChunkBytes) flush();
  }
}

function describe(done) {
  var what = done.wholeFile ? done.file : "page " + done.page + " of " + done.file;
  var name = done.wholeFile ? done.file : done.file + "-page-" + done.page;
  if (!done.finished) name += "-unfinished";
  return {text: done.finished ? "Printed " + what : "Printing " + what + " was cut short", name: name};
}

function link(blob, name, text) {
  var anchor = document.createElement("a");
  anchor.href = URL.createObjectURL(blob);
  anchor.download = name;
  anchor.textContent = text;
  return anchor;
}

// Takes a job's notice down and lets its memory go: the Blobs are freed once
// neither the list of jobs nor a download address holds them. A dismissed
// notice hands the keys back to the screen.
function drop(done) {
  jobs.splice(jobs.indexOf(done), 1);
  var hadFocus = done.item.contains(document.activeElement);
  done.item.remove();
  done.urls.forEach(function (url) { URL.revokeObjectURL(url); });
  if (hadFocus) byId("screen").focus();
}

// Ends the job and puts up its notice; a job that the end of the run cut
// short is offered too, marked so.
export function finish(finished) {
  if (job === null) return;
  flush();
  var done = {file: job.file, wholeFile: job.wholeFile, page: job.page, finished: finished, size: job.size,
              cp437: new Blob(job.cp437, {type: "text/plain;charset=IBM437"}),
              utf8: new Blob(job.utf8, {type: "text/plain;charset=utf-8"})};
  job = null;
  var words = describe(done);
  done.names = [words.name + ".txt", words.name + ".utf-8.txt"];
  var utf8 = link(done.utf8, done.names[1], "UTF-8 copy");
  var cp437 = link(done.cp437, done.names[0], "the printer's bytes");
  var dismiss = document.createElement("button");
  dismiss.type = "button";
  dismiss.textContent = "Dismiss";
  dismiss.setAttribute("aria-label", "Dismiss the notice: " + words.text);
  dismiss.addEventListener("click", function () { drop(done); });
  done.item = document.createElement("li");
  done.item.append(words.text + " \u2014 download: ", utf8, " \u00b7 ", cp437,
                   " (" + done.size + " bytes, code page 437) \u00b7 ", dismiss);
  done.urls = [utf8.href, cp437.href];
  jobs.push(done);
  while (jobs.length > KeptJobs) drop(jobs[0]);
  byId("jobs").append(done.item);
  byId("jobs").scrollTop = byId("jobs").scrollHeight;
}

// The jobs whose notices are up, oldest first: file, wholeFile, page,
// finished, size, names, and the bytes as Blobs cp437 and utf8.
export function printedJobs() { return jobs.slice(); }
