// The page's service worker: keeps the files of this version of the page
// (ZopSite, written above by make_site.py: its version and files) so that
// it opens without the network after its first visit. The page itself comes
// from the network while there is one, so that a new version shows at once,
// and off line from the cache, whatever its address in the scope ("./",
// "index.html?..."); its other files carry their content's hash in their
// names and never change, so they come from the cache. Each place the page
// is served from (its scope) has caches of its own.
"use strict";
var worker = /** @type {ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));
var CachePrefix = "zop " + worker.registration.scope + " ";
var CacheName = CachePrefix + ZopSite.version;

worker.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CacheName).then(function (cache) {
    return cache.addAll(ZopSite.files);
  }).then(function () { return worker.skipWaiting(); }));
});

worker.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(CachePrefix) === 0 && name !== CacheName;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return worker.clients.claim(); }));
});

/** @param {RequestInfo} request */
function fromCache(request) {
  return caches.open(CacheName).then(function (cache) { return cache.match(request); });
}

worker.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  if (request.mode === "navigate") {
    event.respondWith(fetch(request).catch(function (error) {
      return fromCache("index.html").then(function (page) {
        if (page) return page;
        throw error;
      });
    }));
    return;
  }
  event.respondWith(fromCache(request).then(function (kept) { return kept || fetch(request); }));
});
