// Keeps the game playable offline after its first visit: the files of this build are kept in a
// cache named after the build, and served from it first. Requests to the statistics service always
// go to the network; when it cannot be reached they fail, and the game drops that vote exactly as
// it drops any failed post.
const CACHE = "dualmind-@DUALMIND_SITE_VERSION@";
const FILES = [@DUALMIND_SITE_FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("dualmind-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin || url.pathname.includes("/service/"))
    return; // the network's, untouched
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, { ignoreSearch: url.pathname.endsWith("/") || url.pathname.endsWith("index.html") })
        .then((hit) => hit || fetch(request).then((response) => {
          // What the first visit did not fetch (the retro font, say) is kept once it is used.
          if (response.ok)
            cache.put(request, response.clone());
          return response;
        }))));
});
