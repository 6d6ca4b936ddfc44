// The browser's own keys, which the screen leaves to the browser: they are
// neither cancelled nor passed to the program. None of them is a key the
// reader uses (the ones the program maps, such as F9, Ctrl+F6 or Down, are
// not among them).
// With any modifiers: focus (Tab), reload (F5), find next (F3), full
// screen (F11), developer tools (F12), leaving full screen or stopping
// (Escape), and Backspace.
var KeysAlways = ["Tab", "F3", "F5", "F11", "F12", "Escape", "Backspace"];
// Without Ctrl and Alt: the address bar (F6; Ctrl+F6 is the program's C).
var KeysPlain = ["F6"];
// With Ctrl (and Shift or not): reload, find, find next, the address bar,
// zoom in, out and back.
var CtrlKeys = ["r", "f", "g", "l", "=", "+", "-", "_", "0"];
// With Ctrl and Shift: developer tools and its inspector.
var CtrlShiftKeys = ["i", "j", "c"];
// With Alt alone: back and forward.
var AltKeys = ["ArrowLeft", "ArrowRight"];

export function keeps(event) {
  var key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  if (KeysAlways.indexOf(key) >= 0) return true;
  if (!event.ctrlKey && !event.altKey && KeysPlain.indexOf(key) >= 0) return true;
  if (event.ctrlKey && !event.altKey) {
    return CtrlKeys.indexOf(key) >= 0 || (event.shiftKey && CtrlShiftKeys.indexOf(key) >= 0);
  }
  return event.altKey && !event.ctrlKey && !event.shiftKey && AltKeys.indexOf(key) >= 0;
}
