// A ZIP archive chosen or dropped on the page: its directory read here, the
// entries unpacked by the browser's own DecompressionStream (stored and
// deflated entries). Nothing is written anywhere but the page's memory, and
// an entry's name is never used as a path. Every refusal is an error whose
// message is plain words for the page (error.zopWords), to follow "not
// started, because".
// The limits are the program's (dos/archive_rules.h), and so is the rule
// for names that lead outside the archive. They hold for the bytes really
// unpacked: every entry of the archive is unpacked once, its check sum
// checked, whether or not it is one of the files; only the bytes of
// the entries asked for are kept.
import {ArchiveEntryCountLimit, ArchiveEntryLimit, ArchiveTotalLimit} from "./archive_limits.js";
import {CodePage} from "./page_data.js";
import {leadsOutsideArchive} from "./program_rules.js";
import {shown} from "./shown_name.js";

var LocalHeader = 0x04034b50, CentralHeader = 0x02014b50, DirectoryEnd = 0x06054b50;
var Zip64Locator = 0x07064b50;
var LocalHeaderBytes = 30, CentralHeaderBytes = 46, DirectoryEndBytes = 22, LocatorBytes = 20;
var LongestComment = 0xFFFF;
var EncryptedFlags = 0x0001 | 0x0040, Utf8NamesFlag = 0x0800;
var Stored = 0, Deflated = 8;
var MadeOnDos = 0, MadeOnUnix = 3, DosFolderAttribute = 0x10;
var FileTypeBits = 0xF000, RegularFileType = 0x8000, FolderType = 0x4000;
var crcTable = null;

/**
 * An entry of the directory.
 * @typedef {{path: string, folder: string, name: string, storedName: Uint8Array, isFile: boolean,
 *            encrypted: boolean, method: number, crc: number, compressedSize: number, size: number,
 *            localOffset: number}} ArchiveEntry
 */

/** @param {string} words */
export function refusal(words) {
  var error = /** @type {Error & {zopWords?: boolean}} */ (new Error(words));
  error.zopWords = true;
  return error;
}

var CutShort = "the archive is damaged or cut short: its directory is missing or incomplete.";

/** @param {Blob} blob */
function bytesOf(blob) {
  return blob.arrayBuffer().then(function (buffer) { return new DataView(buffer); });
}

// The last end-of-directory record whose comment ends within the file,
// searched back from the end; -1 when there is none.
/** @param {DataView} tail */
function directoryEndIn(tail) {
  for (var at = tail.byteLength - DirectoryEndBytes; at >= 0; at--) {
    if (tail.getUint32(at, true) === DirectoryEnd &&
        at + DirectoryEndBytes + tail.getUint16(at + 20, true) <= tail.byteLength) {
      return at;
    }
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

/** @param {string} path */
function quoted(path) { return "\u201c" + shown(path) + "\u201d"; }

var TooLargeInAll = "its entries would unpack to more than " + sizeInWords(ArchiveTotalLimit) +
                    " in all, the limit for one archive.";

/** @param {ArchiveEntry} entry */
function tooLarge(entry) {
  return refusal(quoted(entry.path) + " in it would unpack to more than " + sizeInWords(ArchiveEntryLimit) +
                 ", the limit for one file.");
}

/** @param {ArchiveEntry} entry @param {string} why */
function damaged(entry, why) { return refusal(quoted(entry.path) + " in it is damaged: " + why + "."); }

/** @param {number} crc @param {Uint8Array} bytes */
function crc32(crc, bytes) {
  if (crcTable === null) {
    crcTable = new Uint32Array(256);
    for (var n = 0; n < 256; n++) {
      var c = n;
      for (var k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ c >>> 1 : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  crc = ~crc;
  for (var i = 0; i < bytes.length; i++) crc = crcTable[(crc ^ bytes[i]) & 0xFF] ^ crc >>> 8;
  return ~crc >>> 0;
}

// Whether an entry is a regular file, as libarchive, the terminal's reader,
// decides it: a name ending in "/" is a folder; otherwise the type in the
// attributes of a ZIP made on Unix, the folder attribute of one made on
// DOS; no type at all is a file. Folders and links are no files: the name
// in another case is taken in their place.
function isRegularFile(path, madeBy, attributes) {
  if (/\/$/.test(path)) return false;
  var system = madeBy >> 8;
  var type = system === MadeOnUnix ? (attributes >>> 16) & FileTypeBits
      : system === MadeOnDos && attributes & DosFolderAttribute ? FolderType : 0;
  return type === 0 || type === RegularFileType;
}

// An entry's name in its folder: backslashes as slashes, no leading "./".
/** @param {string} path */
function cleanPath(path) { return path.replace(/\\/g, "/").replace(/^(\.\/)+/, ""); }

// The entries of the directory, which must hold exactly the count that the
// end record gives and fill its size.
/** @param {DataView} directory @param {number} count @returns {ArchiveEntry[]} */
function entriesOf(directory, count) {
  var entries = [], at = 0;
  while (at < directory.byteLength && entries.length <= count) {
    if (at + CentralHeaderBytes > directory.byteLength || directory.getUint32(at, true) !== CentralHeader) {
      throw refusal(CutShort);
    }
    var flags = directory.getUint16(at + 8, true);
    var nameBytes = directory.getUint16(at + 28, true);
    var next = at + CentralHeaderBytes + nameBytes + directory.getUint16(at + 30, true) +
               directory.getUint16(at + 32, true);
    if (next > directory.byteLength) throw refusal(CutShort);
    var path = cleanPath(nameOf(directory, at + CentralHeaderBytes, nameBytes, flags));
    var cut = path.lastIndexOf("/");
    entries.push({
      path: path, folder: path.slice(0, cut + 1), name: path.slice(cut + 1),
      storedName: new Uint8Array(directory.buffer, directory.byteOffset + at + CentralHeaderBytes, nameBytes),
      isFile: isRegularFile(path, directory.getUint16(at + 4, true), directory.getUint32(at + 38, true)),
      encrypted: (flags & EncryptedFlags) !== 0, method: directory.getUint16(at + 10, true),
      crc: directory.getUint32(at + 16, true), compressedSize: directory.getUint32(at + 20, true),
      size: directory.getUint32(at + 24, true), localOffset: directory.getUint32(at + 42, true),
    });
    at = next;
  }
  if (entries.length !== count || at !== directory.byteLength) {
    throw refusal("the archive is damaged: its end record counts " + count + " entries, and its directory holds " +
                  (entries.length > count ? "more" : entries.length) + ".");
  }
  return entries;
}

// The entries in the order of their data in the file, each with its own
// checks: encryption, the sizes it declares, its name, its method. Entries
// of the directory that share one header are one entry, the first of them,
// as the terminal's reader takes them: their data are unpacked and counted
// once.
/** @param {ArchiveEntry[]} entries */
function inFileOrder(entries) {
  var declared = 0;
  var ordered = entries.slice().sort(function (a, b) { return a.localOffset - b.localOffset; });
  return ordered.filter(function (entry, index) {
    if (index > 0 && ordered[index - 1].localOffset === entry.localOffset) return false;
    if (entry.encrypted) {
      throw refusal("it holds an encrypted entry, " + quoted(entry.path) + "; the page opens no encrypted archives.");
    }
    if (entry.size > ArchiveEntryLimit) throw tooLarge(entry);
    if ((declared += entry.size) > ArchiveTotalLimit) throw refusal(TooLargeInAll);
    if (leadsOutsideArchive(entry.path)) {
      throw refusal("it holds an entry named " + quoted(entry.path) +
                    ", which leads outside the archive; such names are never followed.");
    }
    if (entry.method !== Stored && entry.method !== Deflated) {
      throw refusal(quoted(entry.path) + " in it is packed with method " + entry.method +
                    ", which the page cannot unpack (only stored and deflated).");
    }
    return true;
  });
}

// Resolves to the entries of a ZIP archive's directory, in the order of
// their data, or refuses the archive.
/** @param {Blob} file @returns {Promise<ArchiveEntry[]>} */
export function directory(file) {
  var tailAt = Math.max(0, file.size - DirectoryEndBytes - LongestComment);
  return Promise.all([bytesOf(file.slice(0, 4)), bytesOf(file.slice(tailAt))]).then(function (parts) {
    var magic = parts[0].byteLength === 4 ? parts[0].getUint32(0, true) : 0;
    var tail = parts[1], end = directoryEndIn(tail);
    if (magic !== LocalHeader && magic !== DirectoryEnd) {
      throw refusal("it is not a ZIP archive, nor one of the issue's files (README.007 and the others).");
    }
    if (end < 0) throw refusal(CutShort);
    var onThisPart = tail.getUint16(end + 8, true), count = tail.getUint16(end + 10, true);
    var size = tail.getUint32(end + 12, true), offset = tail.getUint32(end + 16, true);
    var zip64 = count === 0xFFFF || size === 0xFFFFFFFF || offset === 0xFFFFFFFF ||
                (end >= LocatorBytes && tail.getUint32(end - LocatorBytes, true) === Zip64Locator);
    if (zip64 || tail.getUint16(end + 4, true) !== 0 || tail.getUint16(end + 6, true) !== 0 || onThisPart !== count) {
      throw refusal("it is a ZIP archive in several parts or in the ZIP64 form, which the page does not read.");
    }
    if (count > ArchiveEntryCountLimit) {
      throw refusal("it holds " + count + " entries, more than the " + ArchiveEntryCountLimit +
                    " of the limit for one archive.");
    }
    if (offset + size > tailAt + end) throw refusal(CutShort);
    return bytesOf(file.slice(offset, offset + size)).then(function (view) {
      return inFileOrder(entriesOf(view, count));
    });
  });
}

// The running count of the bytes unpacked from the whole archive.
/** @typedef {{unpacked: number}} Tally */

// Unpacks an entry's data (a Blob) chunk by chunk, counting every byte
// against the limits and checking the CRC-32 and the size as they come;
// resolves to the bytes when keep, else to null, holding none of them.
/** @param {Blob} data @param {ArchiveEntry} entry @param {Tally} tally @param {boolean} keep */
function unpack(data, entry, tally, keep) {
  if (entry.method === Deflated && typeof DecompressionStream !== "function") {
    return Promise.reject(refusal("this browser cannot unpack ZIP archives; unpack it and choose its folder."));
  }
  var stream = data.stream();
  if (entry.method === Deflated) stream = stream.pipeThrough(new DecompressionStream("deflate-raw"));
  var reader = stream.getReader();
  var bytes = keep ? new Uint8Array(entry.size) : null, count = 0, crc = 0;
  function stop(error) {
    reader.cancel();
    throw error;
  }
  function more() {
    return reader.read().then(function (step) {
      if (step.done) {
        if (count !== entry.size) throw damaged(entry, "it does not unpack to its recorded size");
        if (crc !== entry.crc) throw damaged(entry, "its check sum does not match");
        return bytes;
      }
      var chunk = step.value;
      count += chunk.length;
      tally.unpacked += chunk.length;
      if (count > ArchiveEntryLimit) stop(tooLarge(entry));
      if (tally.unpacked > ArchiveTotalLimit) stop(refusal(TooLargeInAll));
      crc = crc32(crc, chunk);
      if (bytes !== null && count <= entry.size) bytes.set(chunk, count - chunk.length);
      return more();
    }, function () {
      throw damaged(entry, "it does not unpack");
    });
  }
  return more();
}

// Whether the local header names the entry as the directory does.
/** @param {DataView} local @param {Uint8Array} storedName */
function sameName(local, storedName) {
  if (local.getUint16(26, true) !== storedName.length) return false;
  return storedName.every(function (byte, at) { return local.getUint8(LocalHeaderBytes + at) === byte; });
}

// Unpacks every entry once, in the order of their data, and resolves to the
// bytes of those that keep(entry) asks for (a Map), or refuses the archive
// at the first entry that is damaged or passes a limit.
/**
 * @param {Blob} file
 * @param {ArchiveEntry[]} entries as directory() gives them
 * @param {(entry: ArchiveEntry) => boolean} keep
 * @returns {Promise<Map<ArchiveEntry, Uint8Array>>}
 */
export function unpackAll(file, entries, keep) {
  /** @type {Map<ArchiveEntry, Uint8Array>} */
  var kept = new Map();
  var tally = {unpacked: 0};
  function from(index) {
    if (index === entries.length) return Promise.resolve(kept);
    var entry = entries[index], nameBytes = entry.storedName.length;
    var header = file.slice(entry.localOffset, entry.localOffset + LocalHeaderBytes + nameBytes);
    return bytesOf(header).then(function (local) {
      if (local.byteLength < LocalHeaderBytes + nameBytes || local.getUint32(0, true) !== LocalHeader) {
        throw refusal(CutShort);
      }
      if (!sameName(local, entry.storedName)) throw damaged(entry, "its two headers name it differently");
      var dataAt = entry.localOffset + LocalHeaderBytes + nameBytes + local.getUint16(28, true);
      if (dataAt + entry.compressedSize > file.size) throw refusal(CutShort);
      return unpack(file.slice(dataAt, dataAt + entry.compressedSize), entry, tally, keep(entry));
    }).then(function (bytes) {
      if (bytes !== null) kept.set(entry, bytes);
      return from(index + 1);
    });
  }
  return from(0);
}
