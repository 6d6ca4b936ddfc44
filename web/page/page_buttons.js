// Buttons that stand for hidden controls: a button with data-opens opens the
// file chooser of the input it names, so that the choosers are focusable
// buttons with names while the inputs keep their own change events.
import {buttons, byId} from "./page_element.js";

export function start() {
  buttons("button[data-opens]").forEach(function (button) {
    button.addEventListener("click", function () { byId(button.dataset.opens || "").click(); });
  });
}
