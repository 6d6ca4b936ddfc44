// An issue named in the page's address: index.html?issue=URL reads the ZIP
// archive at URL, or the folder at URL as a web server lists it (a page of
// links to its files), and starts a run on it with the checks of a copy
// chosen on the page (issue_copy.js), so that one copy of the page can read
// every issue an archive site holds. URL is taken relative to the page; it
// must be the page's own origin or one that lets the page read it (CORS).
// Of a folder, the issue's files directly in it are downloaded, or else its
// one ZIP archive. The URL is only ever shown as text, its control and
// direction characters written out; what fails is said in words.
import {shown} from "./shown_name.js";
import {isIssueName, refuseCopy, useOwnCopy} from "./issue_copy.js";

/**
 * @param {Response} answer
 * @param {string} what
 */
function checked(answer, what) {
  if (!answer.ok) throw new Error(what + " answered HTTP " + answer.status + (answer.statusText ? " " + answer.statusText : ""));
  return answer;
}

/** @param {string} address */
function download(address) {
  return fetch(address).catch(function () {
    throw new Error("it could not be downloaded: the network failed, or the server at " + new URL(address).origin +
                    " does not let this page read it (it must allow it by CORS)");
  });
}

/**
 * @param {string} address
 * @param {string} name
 */
function fileAt(address, name) {
  return download(address).then(function (answer) { return checked(answer, shown(name)).blob(); })
      .then(function (blob) { return new File([blob], name); });
}

// The files a server's list of a folder links to, directly in it, by name.
/**
 * @param {string} html
 * @param {string} folder  the list's own URL, ending in "/"
 */
function listedFiles(html, folder) {
  var links = new DOMParser().parseFromString(html, "text/html").querySelectorAll("a[href]");
  var files = new Map();
  Array.from(links).forEach(function (link) {
    var target = new URL(/** @type {string} */ (link.getAttribute("href")), folder);
    target.hash = "";
    if (target.search || target.href.indexOf(folder) !== 0) return;
    var rest = target.href.slice(folder.length);
    if (rest === "" || rest.indexOf("/") >= 0) return;
    try {
      files.set(decodeURIComponent(rest), target.href);
    } catch (e) {
      // A link whose name is not valid UTF-8 names none of the issue's files.
    }
  });
  return files;
}

/**
 * @param {string} html
 * @param {string} folder
 */
function folderCopy(html, folder) {
  var listed = listedFiles(html, folder);
  var names = Array.from(listed.keys()).filter(isIssueName);
  if (names.length === 0) {
    var archives = Array.from(listed.keys()).filter(function (name) { return /\.zip$/i.test(name); });
    if (archives.length === 1) names = archives;
  }
  if (names.length === 0) {
    throw new Error("its list of files links to none of the issue's files, nor to one ZIP archive of them");
  }
  return Promise.all(names.map(function (name) { return fileAt(/** @type {string} */ (listed.get(name)), name); }));
}

export function issueNamed() { return new URLSearchParams(location.search).has("issue"); }

// Starts reading the issue the address names, if it names one;
// placeSettled hears whether a run on it starts.
/** @param {(started: boolean) => void} placeSettled */
export function start(placeSettled) {
  var named = new URLSearchParams(location.search).get("issue");
  if (named === null) return;
  var address;
  try {
    address = new URL(named, location.href);
  } catch (e) {
    address = null;
  }
  var label = "The issue “" + shown(address ? address.href : named) + "”";
  if (!address || (address.protocol !== "https:" && address.protocol !== "http:")) {
    refuseCopy(label, "the address is no http or https URL.");
    placeSettled(false);
    return;
  }
  var url = address.href;
  download(url).then(function (answer) {
    checked(answer, "its server");
    if (/^text\/html\b/i.test(answer.headers.get("Content-Type") || "")) {
      var folder = answer.url.replace(/[?#].*$/, "").replace(/[^/]*$/, "");
      label = "The folder “" + shown(folder) + "”";
      return answer.text().then(function (html) { return folderCopy(html, folder); }).then(function (files) {
        var archive = files.length === 1 && !isIssueName(files[0].name);
        useOwnCopy(files, archive ? "“" + shown(folder + files[0].name) + "”" : label, placeSettled);
      });
    }
    return answer.blob().then(function (blob) {
      var name = decodeURIComponent(address.pathname.replace(/^.*\//, "")) || "issue";
      useOwnCopy([new File([blob], isIssueName(name) ? name + ".zip" : name)], "“" + shown(url) + "”", placeSettled);
    });
  }).catch(function (error) {
    refuseCopy(label, error.message + ".");
    placeSettled(false);
  });
}
