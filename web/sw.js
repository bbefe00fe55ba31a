// The page's service worker: it keeps one version of the site (the page, the program, its data, the
// manifest and icons) in the Cache API, so the game starts without the network from the second visit.
//
// Each build stamps VERSION and the files' SHA-256 into this file, so a new build is a new worker to
// the browser. The new worker fetches its version's files, checks each against its digest (a build
// that changed again in the meantime fails the install, and the browser retries later), then takes
// over at once; the page already open keeps running what it loaded, and the next start is the new
// version. The page asks for its files with `?v=VERSION`, so a page of the previous version still
// loading when the worker changes gets its own files, never a mix of two builds.
"use strict";
const VERSION = "@QUINTARO_SITE_VERSION@";
const FILES = JSON.parse('@QUINTARO_SITE_FILES@');  // name within the scope -> SHA-256, hex
const PREFIX = "quintaro-site-";
const PAGE = "index.html";

function scoped(name) { return new URL(name, self.registration.scope).href; }

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), b => b.toString(16).padStart(2, "0")).join("");
}

// One file of this version, revalidated (a warm HTTP cache answers 304) and checked.
async function fetchChecked(name) {
  const response = await fetch(new Request(scoped(name) + "?v=" + VERSION, {cache: "no-cache"}));
  if (!response.ok) throw new Error(name + ": HTTP " + response.status);
  const body = await response.arrayBuffer();
  const digest = hex(await crypto.subtle.digest("SHA-256", body));
  if (digest !== FILES[name]) throw new Error(name + " is not the file of version " + VERSION);
  const headers = new Headers();
  for (const h of ["Content-Type", "X-Uncompressed-Length"]) {
    if (response.headers.has(h)) headers.set(h, response.headers.get(h));
  }
  headers.set("Content-Length", String(body.byteLength));
  return new Response(body, {status: 200, headers});
}

self.addEventListener("install", event => {
  event.waitUntil((async () => {
    const names = Object.keys(FILES);
    const responses = await Promise.all(names.map(fetchChecked));
    const cache = await caches.open(PREFIX + VERSION);
    await Promise.all(names.map((name, i) => cache.put(scoped(name), responses[i])));
    await self.skipWaiting();
  })());
});

// Keeps this version and the one before it (a page of that version may still be loading); older
// ones go.
self.addEventListener("activate", event => {
  event.waitUntil((async () => {
    const ours = (await caches.keys()).filter(k => k.startsWith(PREFIX));
    const keep = new Set([PREFIX + VERSION, ours.filter(k => k !== PREFIX + VERSION).pop()]);
    await Promise.all(ours.filter(k => !keep.has(k)).map(k => caches.delete(k)));
    await self.clients.claim();
  })());
});

// caches.match with a cache name never makes the cache, as caches.open would for a version asked
// for that is not kept.
async function fromCache(version, name, request) {
  return (await caches.match(scoped(name), {cacheName: PREFIX + version})) || fetch(request);
}

self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || PAGE;
  if (request.mode === "navigate") {
    // The page at any address options (?seed=, ?trace=): this version's.
    if (name === PAGE) event.respondWith(fromCache(VERSION, PAGE, request));
    return;
  }
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  const asked = url.searchParams.get("v");
  event.respondWith(fromCache(asked && /^[0-9a-f]+$/.test(asked) ? asked : VERSION, name, request));
});
