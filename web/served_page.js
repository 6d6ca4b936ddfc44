// Where the page is served from. index.html names the program's file with
// its content hash (data-wasm on the script), so that a cache never pairs
// this script with another version's program; a service worker keeps the
// page's files for visits without the network; and a page opened as a file
// (file://), which the browser does not let load its program, says on the
// screen how to serve it instead.
var ZopServing = (function () {
  "use strict";
  var script = document.currentScript;
  var NotServed = [
    "This page must be served by a web server: opened as a file (file://),",
    "the browser does not let it load the program.",
    "",
    "In the folder that holds build/web, serve it with the command",
    "",
    "    python3 -m http.server -d build/web",
    "",
    "and open http://localhost:8000/ in the browser.",
  ];

  function openedAsFile() { return location.protocol === "file:"; }

  Module.locateFile = function (name, directory) {
    var wasm = script && script.dataset.wasm;
    return directory + (name === "zop.wasm" && wasm ? wasm : name);
  };

  if (openedAsFile()) {
    Module.instantiateWasm = function () { return {}; };  // the program is never loaded
  } else if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("service_worker.js").catch(function () {
      // No service worker (a private window, an insecure origin): the page
      // still works, only not without the network.
    });
  }

  return {openedAsFile: openedAsFile, notServedText: NotServed};
})();
