// A ZIP archive chosen or dropped on the page: its directory read here, the
// entries unpacked by the browser's own DecompressionStream (stored and
// deflated entries), one entry only when it is asked for. Nothing is written
// anywhere but the page's memory, and an entry's name is never used as a
// path. Every refusal is an error whose message is plain words for the page
// (error.zopWords), to follow "not started, because".
// The limits are the program's (dos/archive_rules.h), and so is the rule
// for names that lead outside the archive.
import {ArchiveEntryLimit, ArchiveTotalLimit} from "./archive_limits.js";
import {CodePage} from "./page_data.js";
import {leadsOutsideArchive} from "./program_rules.js";

var LocalHeader = 0x04034b50, CentralHeader = 0x02014b50, DirectoryEnd = 0x06054b50;
var LocalHeaderBytes = 30, CentralHeaderBytes = 46, DirectoryEndBytes = 22, LongestComment = 0xFFFF;
var EncryptedFlags = 0x0001 | 0x0040, Utf8NamesFlag = 0x0800;
var Stored = 0, Deflated = 8;
var crcTable = null;

export function refusal(words) {
  var error = /** @type {Error & {zopWords?: boolean}} */ (new Error(words));
  error.zopWords = true;
  return error;
}

var CutShort = "the archive is damaged or cut short: its directory is missing or incomplete.";

function bytesOf(blob) {
  return blob.arrayBuffer().then(function (buffer) { return new DataView(buffer); });
}

// The end-of-directory record, searched back from the end past a comment
// of any length; -1 when there is none.
function directoryEndIn(tail) {
  for (var at = tail.byteLength - DirectoryEndBytes; at >= 0; at--) {
    if (tail.getUint32(at, true) === DirectoryEnd) return at;
  }
  return -1;
}

// Names are code page 437 unless the entry says UTF-8.
function nameOf(view, at, length, flags) {
  var bytes = new Uint8Array(view.buffer, view.byteOffset + at, length);
  if (flags & Utf8NamesFlag) return new TextDecoder("utf-8").decode(bytes);
  var name = "";
  for (var i = 0; i < bytes.length; i++) {
    name += bytes[i] < 0x80 ? String.fromCharCode(bytes[i]) : CodePage[bytes[i]];
  }
  return name;
}

// A size in words: whole GiB, else MiB.
/** @param {number} bytes */
function sizeInWords(bytes) {
  var gib = 1024 * 1024 * 1024;
  return bytes % gib === 0 ? bytes / gib + " GiB" : bytes / (1024 * 1024) + " MiB";
}

// A name as the page shows it: control characters and those that turn the
// direction of the text written as \uXXXX, so that a name cannot disguise
// itself.
export function shown(name) {
  return name.replace(/[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g,
                      function (character) {
                        return "\\u" + ("000" + character.charCodeAt(0).toString(16)).slice(-4);
                      });
}

function quoted(path) { return "\u201c" + shown(path) + "\u201d"; }

function crc32(bytes) {
  if (crcTable === null) {
    crcTable = new Uint32Array(256);
    for (var n = 0; n < 256; n++) {
      var c = n;
      for (var k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ c >>> 1 : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  var crc = 0xFFFFFFFF;
  for (var i = 0; i < bytes.length; i++) crc = crcTable[(crc ^ bytes[i]) & 0xFF] ^ crc >>> 8;
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// Unpacks a deflated entry into a buffer of its recorded size; more bytes
// than that stop the unpacking at once.
function inflated(data, entry) {
  if (typeof DecompressionStream !== "function") {
    return Promise.reject(refusal("this browser cannot unpack ZIP archives; unpack it and choose its folder."));
  }
  var reader = data.stream().pipeThrough(new DecompressionStream("deflate-raw")).getReader();
  var bytes = new Uint8Array(entry.size), filled = 0;
  var damaged = refusal(quoted(entry.path) + " in it is damaged: it does not unpack to its recorded size.");
  function more() {
    return reader.read().then(function (step) {
      if (step.done) {
        if (filled !== entry.size) throw damaged;
        return bytes;
      }
      if (filled + step.value.length > entry.size) {
        reader.cancel();
        throw damaged;
      }
      bytes.set(step.value, filled);
      filled += step.value.length;
      return more();
    }, function (error) {
      throw error && error.zopWords ? error : refusal(quoted(entry.path) + " in it is damaged: it does not unpack.");
    });
  }
  return more();
}

function stored(data, entry) {
  if (entry.compressedSize !== entry.size) {
    return Promise.reject(refusal(quoted(entry.path) + " in it is damaged: its sizes disagree."));
  }
  return data.arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
}

// The bytes of one entry, checked against its recorded CRC-32.
function readEntry(file, entry) {
  if (entry.method !== Stored && entry.method !== Deflated) {
    return Promise.reject(refusal(quoted(entry.path) + " in it is packed with method " + entry.method +
                                  ", which the page cannot unpack (only stored and deflated)."));
  }
  if (entry.size > ArchiveEntryLimit) {
    return Promise.reject(refusal(quoted(entry.path) + " in it would unpack to " + entry.size +
                                  " bytes, over the limit of " + sizeInWords(ArchiveEntryLimit) + " for one file."));
  }
  var header = file.slice(entry.localOffset, entry.localOffset + LocalHeaderBytes);
  return bytesOf(header).then(function (local) {
    if (local.byteLength < LocalHeaderBytes || local.getUint32(0, true) !== LocalHeader) throw refusal(CutShort);
    var dataAt = entry.localOffset + LocalHeaderBytes + local.getUint16(26, true) + local.getUint16(28, true);
    if (dataAt + entry.compressedSize > file.size) throw refusal(CutShort);
    var data = file.slice(dataAt, dataAt + entry.compressedSize);
    return entry.method === Stored ? stored(data, entry) : inflated(data, entry);
  }).then(function (bytes) {
    if (crc32(bytes) !== entry.crc) {
      throw refusal(quoted(entry.path) + " in it is damaged: its check sum does not match.");
    }
    return bytes;
  });
}

// The entries of the directory: files only, each with its folder ("" at
// the top level, else ending in "/"), its name in that folder and read().
// An archive with a name that leads outside it, an encrypted entry, or
// entries that would unpack to more than the limit in all is refused.
function entriesOf(file, directory, count) {
  var entries = [], allBytes = 0;
  for (var at = 0, index = 0; index < count; index++) {
    if (at + CentralHeaderBytes > directory.byteLength || directory.getUint32(at, true) !== CentralHeader) {
      throw refusal(CutShort);
    }
    var flags = directory.getUint16(at + 8, true);
    var nameBytes = directory.getUint16(at + 28, true);
    var next = at + CentralHeaderBytes + nameBytes + directory.getUint16(at + 30, true) +
               directory.getUint16(at + 32, true);
    if (next > directory.byteLength) throw refusal(CutShort);
    var path = nameOf(directory, at + CentralHeaderBytes, nameBytes, flags).replace(/\\/g, "/");
    if (leadsOutsideArchive(path)) {
      throw refusal("it holds an entry named " + quoted(path) +
                    ", which leads outside the archive; such names are never followed.");
    }
    if (flags & EncryptedFlags) {
      throw refusal("it holds an encrypted entry, " + quoted(path) + "; the page opens no encrypted archives.");
    }
    var entry = {
      path: path, method: directory.getUint16(at + 10, true),
      crc: directory.getUint32(at + 16, true), compressedSize: directory.getUint32(at + 20, true),
      size: directory.getUint32(at + 24, true), localOffset: directory.getUint32(at + 42, true),
    };
    allBytes += entry.size;
    if (allBytes > ArchiveTotalLimit) {
      throw refusal("its entries would unpack to more than " + sizeInWords(ArchiveTotalLimit) +
                    " in all, the limit for one archive.");
    }
    at = next;
    if (path === "" || /\/$/.test(path)) continue;  // a folder
    var cut = path.lastIndexOf("/");
    entries.push({folder: path.slice(0, cut + 1), name: path.slice(cut + 1), path: path,
                  read: readEntry.bind(null, file, entry)});
  }
  return entries;
}

// Resolves to the file entries of a ZIP archive, or refuses it.
export function entries(file) {
  var tailAt = Math.max(0, file.size - DirectoryEndBytes - LongestComment);
  return Promise.all([bytesOf(file.slice(0, 4)), bytesOf(file.slice(tailAt))]).then(function (parts) {
    var magic = parts[0].byteLength === 4 ? parts[0].getUint32(0, true) : 0;
    var tail = parts[1], end = directoryEndIn(tail);
    if (end < 0) {
      throw refusal(magic === LocalHeader ? CutShort
          : "it is not a ZIP archive, nor one of the issue's files (README.007 and the others).");
    }
    var count = tail.getUint16(end + 10, true), size = tail.getUint32(end + 12, true);
    var offset = tail.getUint32(end + 16, true);
    if (tail.getUint16(end + 4, true) !== 0 || tail.getUint16(end + 6, true) !== 0 ||
        count === 0xFFFF || size === 0xFFFFFFFF || offset === 0xFFFFFFFF) {
      throw refusal("it is a ZIP archive in several parts or in the ZIP64 form, which the page does not read.");
    }
    if (offset + size > tailAt + end) throw refusal(CutShort);
    return bytesOf(file.slice(offset, offset + size)).then(function (directory) {
      return entriesOf(file, directory, count);
    });
  });
}
