// The place in the address: while an article is read, the address names it
// and its page ("#FILE2.007/3"). Opening such an address, or reloading, comes
// back there once the title has run as always, by the keys that reach it,
// fed through the program's own key queue one at a time as the run waits
// for them; a key of the reader's own stops the journey. Each article opened
// gets one entry in the browser's history (its page turns replace it), so
// that Back from an article goes to the menu, and Forward back to it.
import {MenuKeys} from "./page_data.js";
import {on, pressKey, readingPlace} from "./page.js";
import {byId} from "./page_element.js";

var Editorial = "README.007";
var NextPage = "C", LeaveFile = "E", LeaveDialogue = "Q", EndTitle = "Enter";

/** @typedef {{file: string, page: number} | null} Place  null: the menu (or the title) */

/** @type {Place} */
var shown = null;        // where the reader was at the run's last wait
var atTitle = true;      // no wait yet in this run
/** @type {string[] | null} */
var journey = null;      // keys still to feed, one a wait
/** @type {Place | undefined} */
var goal;                // the place the next run goes to (undefined: none)
var held = false;        // the address waits for the issue it names
var goingBack = false;   // a history.back() of the page's own under way

/**
 * The place an address names, or null for none or one the issue lacks.
 * @param {string} hash
 * @returns {Place}
 */
function placeIn(hash) {
  var found = /^#([^/]+)\/(\d+)$/.exec(hash) || /^#([^/]+)$/.exec(hash);
  if (!found || !Object.prototype.hasOwnProperty.call(MenuKeys, found[1].toUpperCase())) return null;
  return {file: found[1].toUpperCase(), page: Math.max(1, parseInt(found[2] || "1", 10) || 1)};
}

/** @param {Place} place */
function addressOf(place) {
  return location.pathname + location.search + (place ? "#" + place.file + "/" + place.page : "");
}

/** @param {Place} place */
function samePlace(place, other) {
  return place === other || (place !== null && other !== null && place.file === other.file && place.page === other.page);
}

/** @param {number} count */
function pageTurns(count) {
  var keys = [];
  for (var turn = 0; turn < count; turn++) keys.push(NextPage);
  return keys;
}

// The keys from the place the run is at to the place wanted: by the menu,
// unless it is a later page of the file in view. At the title, the key that
// ends it is one the editorial's pager does not take.
/**
 * @param {Place} from
 * @param {Place} to
 */
function keysBetween(from, to) {
  if (atTitle) {
    if (to === null) return [EndTitle, LeaveFile];
    return to.file === Editorial ? [EndTitle].concat(pageTurns(to.page - 1))
                                 : [EndTitle, LeaveFile, MenuKeys[to.file]].concat(pageTurns(to.page - 1));
  }
  if (from !== null && to !== null && from.file === to.file && from.page <= to.page) {
    return pageTurns(to.page - from.page);
  }
  var keys = from === null ? [] : [LeaveDialogue, LeaveFile];
  return to === null ? keys : keys.concat([MenuKeys[to.file]], pageTurns(to.page - 1));
}

/** @param {Place} to */
function travel(to) {
  journey = keysBetween(shown, to);
  feedKey();
}

function feedKey() {
  var key = journey && journey.shift();
  if (key) pressKey(key, 0);
  else journey = null;
}

// One history entry an article: opening one adds it, a page turn or another
// article read from it replaces it, and leaving for the menu goes back.
/** @param {Place} place */
function showInAddress(place) {
  var ours = history.state && history.state.zopArticle;
  if (goingBack || (ours && location.hash === addressOf(place).replace(/^[^#]*/, ""))) return;
  if (place && ours) history.replaceState({zopArticle: true}, "", addressOf(place));
  else if (place) {
    // An address opened from elsewhere that named the place: the menu under it.
    if (location.hash) history.replaceState(null, "", addressOf(null));
    history.pushState({zopArticle: true}, "", addressOf(place));
  } else if (ours) {
    // A traversal, which the browser would have the frame that shows the
    // menu wait for: it follows after that frame.
    goingBack = true;
    requestAnimationFrame(function () { setTimeout(function () { history.back(); }, 0); });
  }
}

function onWait() {
  var now = readingPlace();
  shown = now.file ? {file: now.file, page: now.page} : null;
  atTitle = false;
  if (journey) {
    feedKey();
    if (journey) return;
  }
  // In the task that painted the screen: the browser's history work then
  // joins the frame that shows it, where a later task would ask for a frame
  // of its own (a going back excepted, below).
  if (!held) showInAddress(shown);
}

function onRun() {
  shown = null;
  atTitle = true;
  journey = null;
  if (goal !== undefined && !held) {
    travel(goal);
    goal = undefined;
  }
}

// The reader's Back or Forward: the run goes where the entry says.
function onHistory() {
  if (goingBack) {
    goingBack = false;
    if (shown) showInAddress(shown);  // an article opened meanwhile
    return;
  }
  var to = placeIn(location.hash);
  if (!samePlace(to, shown)) travel(to);
}

function stopJourney() { journey = null; }

// The issue the address names is read (read: a run on it starts next) or
// could not be; the place it names goes with it.
/** @param {boolean} read */
export function issueSettled(read) {
  held = false;
  if (!read) goal = undefined;
}

// When the address also names an issue (index.html?issue=URL), the place
// is for the run on that issue: until issueSettled() the address stays as
// it was opened.
/** @param {boolean} forIssue */
export function start(forIssue) {
  var opened = placeIn(location.hash);
  if (opened) goal = opened;
  held = forIssue;
  on("wait", onWait);
  on("run", onRun);
  addEventListener("popstate", onHistory);
  document.addEventListener("keydown", stopJourney, true);
  byId("screen").addEventListener("pointerdown", stopJourney);
  byId("touch-keys").addEventListener("pointerdown", stopJourney);
}
