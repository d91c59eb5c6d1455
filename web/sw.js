// The page's offline copy: every file of one build of the site, kept in a
// cache named after that build's contents, served without the network. A
// new build is taken whole or not at all: its worker stores all of its files
// (each checked against the build's own digest) before it can take over, and
// takes over only once no page of the old build is open, so a running game
// never gets a script of one build and a module of another.
'use strict';
// Written in by the build from the finished site folder.
const siteVersion = '@SITE_VERSION@';
const siteFiles = @SITE_FILES@;

const cachePrefix = 'drayvane31-';
const cacheName = cachePrefix + siteVersion;
const scope = new URL('./', self.location.href);

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One file from the server, refused unless it is this build's. Asked first
// through the HTTP cache with a check that the copy there is current; a
// server whose dates cannot tell two builds apart (both within a second)
// can answer that an old copy is, so on a wrong digest it is asked again
// past the cache.
async function fetchChecked(name, digest) {
  for (const cache of ['no-cache', 'reload']) {
    const response = await fetch(new Request(new URL(name, scope), { cache }));
    if (!response.ok)
      throw new Error(`${name}: ${response.status}`);
    const body = await response.clone().arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', body)) === digest)
      return response;
  }
  throw new Error(`${name} is not this build's`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // All files first, then into the cache: a file missing or of another
    // build fails the install, and the build before stays in charge.
    const responses = await Promise.all(siteFiles.map(([name, digest]) => fetchChecked(name, digest)));
    const cache = await caches.open(cacheName);
    await Promise.all(siteFiles.map(([name], i) => cache.put(new URL(name, scope), responses[i])));
  })().catch(async (error) => {
    await caches.delete(cacheName);
    throw error;
  }));
});

// Only once the old build's pages are all closed: its files can go.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(cachePrefix) && name !== cacheName)
        await caches.delete(name);
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET')
    return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
    return;
  // The folder itself is its page.
  const key = url.pathname === scope.pathname ? new URL('index.html', scope) : url;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const kept = await cache.match(key, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
