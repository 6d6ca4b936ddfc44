// Starts the page: its parts, then the program (zop.js, made by Emscripten)
// on the calls given, which the program makes to the page.
import {issueSettled, start as startAddressPlace} from "./address_place.js";
import {start as startBarFocus} from "./bar_focus.js";
import {issueNamed, start as startIssueAddress} from "./issue_address.js";
import {start as startMarkedRows} from "./marked_rows.js";
import {byId} from "./page_element.js";
import {startPage} from "./page.js";
import {useProgram} from "./program_rules.js";
import {start as startButtons} from "./page_buttons.js";
import {start as startPointer} from "./screen_pointer.js";
import {start as startScreenText} from "./screen_text.js";
import {start as startTextView} from "./text_view.js";
import {keepForOffLine, locateFile, openedAsFile} from "./served_page.js";
import {start as startTouchKeys} from "./touch_keys.js";
import createProgram from "./zop.js";

/**
 * Resolves to the program once it runs; opened as a file (file://) the page
 * loads none (index.html says how to serve it).
 * @param {import("./zop.js").PageCalls} calls
 * @returns {Promise<import("./zop.js").Program> | null}
 */
export function startReader(calls) {
  if (openedAsFile()) return null;
  keepForOffLine();
  var running = false;
  // A program that did not load (or compile) is index.html's to tell.
  function cannotStart(what) {
    var entry = /** @type {HTMLScriptElement} */ (document.querySelector("script[data-wasm]"));
    entry.dispatchEvent(new CustomEvent("error", {detail: String(what)}));
  }
  /** @type {import("./zop.js").ProgramSettings} */
  var settings = {
    zopPage: calls,
    locateFile: locateFile,
    preRun: [function () {
      running = true;
      var program = /** @type {import("./zop.js").Program} */ (settings);
      useProgram(program);
      startPage(program);
      startScreenText();
      startTextView();
      startTouchKeys();
      startPointer();
      startMarkedRows();
      startButtons();
      startBarFocus();
      startAddressPlace(issueNamed());
      startIssueAddress(issueSettled);
    }],
    onAbort: function (what) {
      if (running) byId("state").textContent = "ZOP stopped: " + what;
      else cannotStart(what);
    },
  };
  var program = createProgram(settings);
  program.catch(function (error) { if (!running) cannotStart(error); });
  return program;
}
