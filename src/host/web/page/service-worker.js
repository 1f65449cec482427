"use strict";

// Keeps the page's files, so that after one visit the page opens and runs without a network.
// Each build has a cache of its own, named by the hash of its files (the build writes it in):
// a new build's worker fetches all the new files, then takes over and deletes the old ones.
const cacheName = "pentrail-@PAGE_VERSION@";
const pageFiles = [@PAGE_FILES@];

self.addEventListener("install", (event) => {
  // Past the browser's HTTP cache, which may still hold the files of an older build.
  const requests = pageFiles.map((file) => new Request(file, { cache: "reload" }));
  event.waitUntil(
    caches.open(cacheName)
      .then((cache) => cache.addAll(requests))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names
        .filter((name) => name.startsWith("pentrail-") && name !== cacheName)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The kept files answer first; anything else goes to the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") {
    return;
  }
  event.respondWith(
    caches.open(cacheName)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }))
      .then((kept) => kept || fetch(event.request)),
  );
});
