"use strict";

// Keeps the page's files, so that after one visit the page opens and runs without a network.
// Each build has a cache of its own, named by the hash of its files (the build writes it in,
// and each file's SHA-256): a new build's worker keeps all the new files, then takes over and
// deletes the old ones.
const cacheName = "pentrail-@PAGE_VERSION@";
const pageFiles = new Map([
@PAGE_FILES@]);

function hexOf(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// The page has just downloaded most of its files into the browser's HTTP cache: a copy there
// of this build's file is kept without downloading it again, and only a missing or older one
// is fetched past that cache.
async function currentCopy(address, hash) {
  const cached = await fetch(address, { cache: "force-cache" });
  if (cached.ok) {
    const digest = await crypto.subtle.digest("SHA-256", await cached.clone().arrayBuffer());
    if (hexOf(digest) === hash) {
      return cached;
    }
  }
  const fetched = await fetch(address, { cache: "reload" });
  if (!fetched.ok) {
    throw new Error(`${address}: ${fetched.status}`);
  }
  return fetched;
}

// index.html is the folder's own address, which the page was most likely opened at: it is
// kept under both from the one copy.
async function copiesOf(file) {
  if (file !== "index.html") {
    return [[file, await currentCopy(file, pageFiles.get(file))]];
  }
  const copy = await currentCopy("./", pageFiles.get(file));
  return [["./", copy.clone()], [file, copy]];
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const copies = (await Promise.all(Array.from(pageFiles.keys(), copiesOf))).flat();
    const cache = await caches.open(cacheName);
    await Promise.all(copies.map(([address, copy]) => cache.put(address, copy)));
    await self.skipWaiting();
  })());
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

// The network answers first, so that a new build is the one shown at the first visit after it
// (the server's answers are checked with it each time, which costs no bytes while a file is
// unchanged); without a network, the kept files answer.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") {
    return;
  }
  event.respondWith(
    fetch(event.request).catch(() => caches.open(cacheName)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }))
      .then((kept) => kept || Response.error())),
  );
});
