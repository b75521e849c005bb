// Keeps the page's files, so that calbrix opens without a network after
// the first visit: each request is answered from the network when it can
// be (and the copy kept up to date), else from the copy.
'use strict';

const store = 'calbrix-v1';
const files = ['./', 'index.html', 'calbrix.css', 'page.js', 'calbrix.js', 'calbrix.wasm',
               'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(store).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((name) => name !== store)
                                                       .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(
      fetch(request)
          .then((response) => {
            if (response.ok) {
              const copy = response.clone();
              caches.open(store).then((cache) => cache.put(request, copy));
            }
            return response;
          })
          .catch(() => caches.match(request, {ignoreSearch: true}).then(
                     (kept) => kept || Response.error())));
});
