// The page's service worker: keeps the files of this version of the page
// (ZopSite, written above by make_site.py: its version, its files, and the
// names that index.html holds) so that it opens without the network after
// its first visit. What it keeps it fetches past the browser's HTTP cache
// (cache: "reload"), and it keeps index.html only when the copy the network
// gave names this version's files, so that it never pairs one version's
// page with another's scripts. The page itself comes from the network while
// there is one, checked with the server each time (cache: "no-cache": a
// server that sends no Cache-Control would otherwise let an old copy pass
// for fresh), and off line from the cache, whatever its address in the
// scope ("./", "index.html?..."); its other files carry their content's
// hash in their names and never change, so they come from the cache. Each
// place the page is served from (its scope) has caches of its own.
"use strict";
var worker = /** @type {ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));
var CachePrefix = "zop " + worker.registration.scope + " ";
var CacheName = CachePrefix + ZopSite.version;

function fetchFresh(name) {
  return fetch(name, {cache: "reload"}).then(function (response) {
    if (!response.ok) throw new Error(name + ": HTTP " + response.status);
    return response;
  });
}

// The page and its files as the network has them now; an index.html that
// names other files (a build in between) fails the install, and the
// worker of the version before goes on serving.
function keepFiles(cache) {
  return Promise.all(ZopSite.files.map(fetchFresh)).then(function (responses) {
    var page = responses[ZopSite.files.indexOf("index.html")];
    return page.clone().text().then(function (text) {
      ZopSite.named.forEach(function (name) {
        if (text.indexOf('"' + name + '"') < 0 && text.indexOf('"./' + name + '"') < 0) {
          throw new Error("index.html does not name " + name + ": another version is being served");
        }
      });
      return Promise.all(ZopSite.files.map(function (name, index) { return cache.put(name, responses[index]); }));
    });
  });
}

worker.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CacheName).then(keepFiles).then(function () { return worker.skipWaiting(); }));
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
    event.respondWith(fetch(request, {cache: "no-cache"}).catch(function (error) {
      return fromCache("index.html").then(function (page) {
        if (page) return page;
        throw error;
      });
    }));
    return;
  }
  event.respondWith(fromCache(request).then(function (kept) { return kept || fetch(request); }));
});
