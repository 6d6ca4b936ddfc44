// Where the keys go after the bar's controls. The Printer list keeps the
// focus while its arrows choose (a choice made by the pointer hands the keys
// back to the screen). The Keys panel opened by a click leaves the keys with
// the screen; closing it, by Keys again or by Esc, gives them back to it.
import {byId} from "./page_element.js";

function startPrinterList(screen) {
  var printer = byId("printer"), byPointer = false;
  printer.addEventListener("pointerdown", function () { byPointer = true; });
  printer.addEventListener("keydown", function () { byPointer = false; });
  printer.addEventListener("change", function () { if (byPointer) screen.focus(); });
}

function startKeysPanel(screen) {
  var panel = /** @type {HTMLDetailsElement} */ (byId("keys-panel"));
  var summary = /** @type {HTMLElement} */ (panel.querySelector("summary"));
  // A click of the mouse or a tap (detail counts its clicks; a key's
  // click has none) opens or closes the panel and leaves the keys with the screen.
  summary.addEventListener("click", function (event) { if (event.detail > 0) screen.focus(); });
  panel.addEventListener("toggle", function () { if (!panel.open) screen.focus(); });
  document.addEventListener("keydown", function (event) {
    if (event.key === "Escape" && panel.open) panel.open = false;
  });
}

export function start() {
  var screen = byId("screen");
  startPrinterList(screen);
  startKeysPanel(screen);
}
