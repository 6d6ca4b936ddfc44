// Where the page is served from. index.html names the program's file with
// its content hash (data-wasm on the page's script), so that a cache never
// pairs the page with another version's program; a service worker keeps the
// page's files for visits without the network. A page opened as a file
// (file://) loads no program: index.html itself says how to serve it.

export function openedAsFile() { return location.protocol === "file:"; }

/**
 * Where the program finds its files: zop.wasm under the name index.html
 * gives it.
 * @param {string} name
 * @param {string} directory
 */
export function locateFile(name, directory) {
  var script = /** @type {HTMLScriptElement | null} */ (document.querySelector("script[data-wasm]"));
  var wasm = script && script.dataset.wasm;
  return directory + (name === "zop.wasm" && wasm ? wasm : name);
}

export function keepForOffLine() {
  if (!("serviceWorker" in navigator)) return;
  navigator.serviceWorker.register("service_worker.js").catch(function () {
    // No service worker (a private window, an insecure origin): the page
    // still works, only not without the network.
  });
}
