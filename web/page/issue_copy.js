// The reader's own copy of an issue: the files chosen or dropped on the page,
// or one ZIP archive of them. The issue's ten files are picked out by name
// whatever its case, as DOS finds them, and written into the program's file
// system under the names the program opens. Before a run starts the page
// says which of the ten were found and which are missing; a copy without the
// editorial is refused there. Names from the copy are shown as plain text,
// their hidden characters escaped (shown_name.js).
import * as Archive from "./issue_archive.js";
import {byId, inputById} from "./page_element.js";
import {betterNameFor} from "./program_rules.js";
import {shown} from "./shown_name.js";

var IssueFiles = ["README.007", "FILE1.007", "FILE2.007", "FILE3.007", "FILE4.007", "FILE5.007",
                  "FILE6.007", "CONTACT.007", "DISTRIB.007", "BBSLIST.FRM"];
var Editorial = "README.007";

/** @type {import("./zop.js").Program} */
var program;
/** @type {string} */
var ownFolder;
/** @type {(fileCount: number) => void} */
var startOwnCopy;
/** @type {HTMLElement} */
var check;
var choice = 0;  // the latest choice; an older one still being read is dropped

// A name of one of the ten in any case, by the program's rule.
/** @param {string} name */
export function isIssueName(name) {
  return IssueFiles.some(function (wanted) { return betterNameFor(wanted, name, true, null); });
}

// For each of the ten files, the candidate that stands for it by the
// program's rule (dos/name_case.h): of the regular files, the exact name if
// there is one, otherwise, of the names equal to it ignoring ASCII case, the
// first in byte order. A folder or a link is no file, so the name in another
// case stands in its place. Candidates: [{name, isFile}].
function pickIssueFiles(candidates) {
  /** @type {Record<string, any>} */
  var picked = {};
  IssueFiles.forEach(function (wanted) {
    var chosen = null;
    candidates.forEach(function (candidate) {
      if (betterNameFor(wanted, candidate.name, candidate.isFile, chosen && chosen.name)) chosen = candidate;
    });
    if (chosen) picked[wanted] = chosen;
  });
  return picked;
}

function listOfNames(names) {
  if (names.length <= 1) return names.join("");
  return names.slice(0, -1).join(", ") + " and " + names[names.length - 1];
}

function foundNames(picked) {
  return IssueFiles.filter(function (name) { return picked[name]; }).map(function (name) {
    return picked[name].name === name ? name : name + " (as " + shown(picked[name].name) + ")";
  });
}

function missingNames(picked) {
  return IssueFiles.filter(function (name) { return !picked[name]; });
}

function say(lines, refused) {
  check.textContent = lines.join("\n");
  check.classList.toggle("refused", refused);
  check.hidden = false;
}

// The check of a copy in plain words: where it was read, then what was
// found and what is missing.
function describe(source, picked) {
  var found = foundNames(picked), missing = missingNames(picked);
  var lines = [];
  if (!picked[Editorial]) {
    lines.push(source + ": not started, because it has no " + Editorial +
               ", the editorial that the reader opens first.");
  } else if (missing.length === 0) {
    lines.push(source + ": all ten files of the issue were found.");
  } else {
    lines.push(source + ": " + found.length + " of the issue's ten files were found; " +
               "choosing a missing one ends the run with \"Invalid or Missing File\".");
  }
  if (found.length > 0) lines.push("Found: " + listOfNames(found) + ".");
  if (missing.length > 0) lines.push("Missing: " + listOfNames(missing) + ".");
  return lines;
}

function clearOwnFolder() {
  var files = program.FS;
  try { files.mkdir(ownFolder); } catch (e) { /* there already */ }
  files.readdir(ownFolder).forEach(function (name) {
    if (name !== "." && name !== "..") files.unlink(ownFolder + "/" + name);
  });
}

// Reads the picked files and starts a run on them, unless a newer choice
// came meanwhile; settled(true) just before the run starts, else
// settled(false).
function useIssueFiles(source, picked, thisChoice, settled) {
  say(describe(source, picked), !picked[Editorial]);
  if (!picked[Editorial]) return Promise.resolve(settled(false));
  var names = IssueFiles.filter(function (name) { return picked[name]; });
  return Promise.all(names.map(function (name) { return picked[name].read(); })).then(function (contents) {
    if (thisChoice !== choice) return settled(false);
    clearOwnFolder();
    names.forEach(function (name, index) {
      program.FS.writeFile(ownFolder + "/" + name, contents[index], {canOwn: true});
    });
    settled(true);
    startOwnCopy(names.length);
  });
}

// The folder of an archive that holds the issue: the top level when the
// editorial is there, else the one folder that holds it; several is the
// list of the folders holding it when that is more than one and not the
// top. Without an editorial anywhere, the folder with the most of the
// issue's files, so that the check lists what it found.
function issueFolderOf(entries) {
  var folders = new Map();
  entries.forEach(function (entry) {
    if (!folders.has(entry.folder)) folders.set(entry.folder, []);
    folders.get(entry.folder).push(entry);
  });
  var names = Array.from(folders.keys()).sort();
  var picks = names.map(function (folder) { return pickIssueFiles(folders.get(folder)); });
  var holding = names.filter(function (folder, index) { return picks[index][Editorial]; });
  if (holding.indexOf("") >= 0) return {folder: "", several: null};
  if (holding.length > 1) return {folder: "", several: holding};
  if (holding.length === 1) return {folder: holding[0], several: null};
  var most = "", mostFound = -1;
  picks.forEach(function (picked, index) {
    var found = Object.keys(picked).length;
    if (found > mostFound) {
      most = names[index];
      mostFound = found;
    }
  });
  return {folder: most, several: null};
}

function fileCandidate(file) {
  return {name: file.name, isFile: true, read: function () {
    return file.arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
  }};
}

// The issue in an archive: its folder and files are chosen by their names,
// then every entry is unpacked once (the archive refused if any is damaged
// or passes a limit), keeping the bytes of the files chosen only.
/**
 * @param {File} archive
 * @param {number} thisChoice
 * @param {string | undefined} label
 * @param {(started: boolean) => void} settled
 */
function useArchive(archive, thisChoice, label, settled) {
  return Archive.directory(archive).then(function (entries) {
    var issue = issueFolderOf(entries);
    var picked = pickIssueFiles(entries.filter(function (entry) { return entry.folder === issue.folder; }));
    var chosen = new Set(Object.values(picked));
    return Archive.unpackAll(archive, entries, function (entry) { return chosen.has(entry); }).then(function (kept) {
      if (issue.several) {
        throw Archive.refusal(Editorial + " is in more than one of its folders (" +
                              listOfNames(issue.several.map(shown)) + "), so it is not clear which holds the issue.");
      }
      /** @type {Record<string, any>} */
      var files = {};
      Object.keys(picked).forEach(function (name) {
        var entry = picked[name];
        files[name] = {name: entry.name, read: function () { return Promise.resolve(kept.get(entry)); }};
      });
      var source = "The archive " + (label || shown(archive.name)) +
          (issue.folder ? " (its folder " + shown(issue.folder) + ")" : "");
      return useIssueFiles(source, files, thisChoice, settled);
    });
  });
}

// One file that is none of the issue's is taken for an archive of it.
// A copy from elsewhere (issue_address.js) gives the words that name it in
// the check, in place of the file's name or "Your copy", and hears once
// whether a run on it starts (settled(true)) or not.
/**
 * @param {File[]} files
 * @param {string} [label]
 * @param {(started: boolean) => void} [settled]
 */
export function useOwnCopy(files, label, settled) {
  var thisChoice = ++choice;
  var told = false;
  /** @param {boolean} started */
  function settledOnce(started) {
    if (!told && settled) settled(started);
    told = true;
  }
  var reading = files.length === 1 && !isIssueName(files[0].name) ? useArchive(files[0], thisChoice, label, settledOnce)
      : useIssueFiles(label || "Your copy", pickIssueFiles(files.map(fileCandidate)), thisChoice, settledOnce);
  reading.catch(function (error) {
    settledOnce(false);
    if (thisChoice !== choice) return;
    var words = error && error.zopWords ? error.message : "it could not be read (" + error.message + ").";
    say([(label || (files.length === 1 ? shown(files[0].name) : "Your copy")) + ": not started, because " + words], true);
  });
}

// A copy from elsewhere that could not be fetched: its refusal in words.
/**
 * @param {string} label
 * @param {string} words
 */
export function refuseCopy(label, words) {
  choice++;
  say([label + ": not started, because " + words], true);
}

// The files directly in a chosen folder; files in its sub-folders are not
// part of the issue.
function filesOfFolderChoice(list) {
  return Array.from(list).filter(function (file) {
    return (file.webkitRelativePath || file.name).split("/").length <= 2;
  });
}

function droppedFiles(items) {
  var files = [], folders = [];
  Array.from(items).forEach(function (item) {
    var entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
    if (entry && entry.isDirectory) folders.push(entry);
    else if (item.kind === "file") files.push(item.getAsFile());
  });
  return Promise.all(folders.map(filesInFolder)).then(function (lists) {
    return files.concat.apply(files, lists);
  });
}

function filesInFolder(entry) {
  var reader = entry.createReader(), entries = [];
  return new Promise(function (done) {
    (function readMore() {
      reader.readEntries(function (more) {
        if (more.length === 0) {
          var fileEntries = entries.filter(function (each) { return each.isFile; });
          Promise.all(fileEntries.map(function (each) {
            return new Promise(function (got) { each.file(got, function () { got(null); }); });
          })).then(function (files) { done(files.filter(Boolean)); });
          return;
        }
        entries = entries.concat(more);
        readMore();
      }, function () { done([]); });
    })();
  });
}

// Files dragged over the page light it up until they are dropped or leave.
function startDropTarget() {
  var depth = 0;
  function light(on) { document.body.classList.toggle("dragging", on); }
  function carriesFiles(event) {
    return event.dataTransfer && Array.from(event.dataTransfer.types || []).indexOf("Files") >= 0;
  }
  document.addEventListener("dragenter", function (event) {
    if (!carriesFiles(event)) return;
    depth++;
    light(true);
  });
  document.addEventListener("dragleave", function (event) {
    if (!carriesFiles(event)) return;
    depth = Math.max(0, depth - 1);
    if (depth === 0) light(false);
  });
  document.addEventListener("dragover", function (event) {
    event.preventDefault();
    if (carriesFiles(event)) light(true);
  });
  document.addEventListener("drop", function (event) {
    event.preventDefault();
    depth = 0;
    light(false);
    if (carriesFiles(event)) droppedFiles(/** @type {DataTransfer} */ (event.dataTransfer).items).then(useOwnCopy);
  });
}

// The own copy goes into the program's files, into folder, where the
// program reads it; startRun(fileCount) starts a run on it.
/**
 * @param {import("./zop.js").Program} intoProgram
 * @param {string} folder
 * @param {(fileCount: number) => void} startRun
 */
export function start(intoProgram, folder, startRun) {
  program = intoProgram;
  ownFolder = folder;
  startOwnCopy = startRun;
  check = byId("copy-check");
  var folderChoice = inputById("folder"), filesChoice = inputById("files");
  folderChoice.addEventListener("change", function () {
    useOwnCopy(filesOfFolderChoice(folderChoice.files || []));
  });
  filesChoice.addEventListener("change", function () {
    useOwnCopy(Array.from(filesChoice.files || []));
  });
  byId("sample").addEventListener("click", function () {
    choice++;
    check.hidden = true;
  });
  startDropTarget();
}
