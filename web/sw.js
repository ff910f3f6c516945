// The page's service worker: keeps every file of one version of the page in one cache, so the game
// starts and plays without a network, and takes a new version only whole.
//
// BUILD is written by tools/stamp_web_worker.py: the version (a hash of all the files) and each
// file's SHA-256. A version is kept only when every file fetched matches its hash, so a page never
// runs one version's code with another's data; Data/ (IndexedDB) is never touched here.
const BUILD = { version: 'unstamped', files: {} };
const CACHE = 'stonestomp-' + BUILD.version;
const PREFIX = 'stonestomp-';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function keepFile(cache, name) {
  const response = await fetch(new Request(name, { cache: 'reload' }));
  if (!response.ok) throw new Error(`${name}: the server answered ${response.status}`);
  const bytes = await response.clone().arrayBuffer();
  const sum = hex(await crypto.subtle.digest('SHA-256', bytes));
  if (sum !== BUILD.files[name]) throw new Error(`${name} is not this version's (the site is changing)`);
  await cache.put(name, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    await caches.delete(CACHE);  // what a failed install left
    const cache = await caches.open(CACHE);
    try {
      for (const name of Object.keys(BUILD.files)) await keepFile(cache, name);
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
  })());
});

// The page asks for the waiting version when the player chooses to play it now.
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
  })());
});

// The kept files by their names in the site's folder; a page's address (with any ?watch=) is
// index.html. Everything else (the board's runs and API) goes to the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const base = new URL('./', self.location);
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return;
  let name = url.pathname.slice(base.pathname.length);
  if (name === '') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(BUILD.files, name)) return;
  event.respondWith((async () => {
    const kept = await caches.open(CACHE).then((cache) => cache.match(name));
    return kept || fetch(request);
  })());
});
