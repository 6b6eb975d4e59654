// The page as an app that plays offline: it registers the service worker
// (sw.js, which keeps the files of one build and starts a page on the
// newest build that has arrived whole), and says in one quiet line when a
// new build has been loaded for the next start.

const kNewVersion = 'A new version has been loaded; it is used from the next start.';
const kReady = 'Ready to play offline.';
const kCheckEveryMs = 60 * 60 * 1000;

// Registers the service worker once the page has loaded, and tells the
// player, quietly, when a build has arrived whole: the first one (the game
// now plays offline) or a new one (used from the next start).
export function registerOffline(quietNotice) {
  if (!('serviceWorker' in navigator)) return;
  const register = async () => {
    let registration;
    try {
      registration = await navigator.serviceWorker.register('sw.js');
    } catch (error) {
      registration = null;
    }
    if (!registration) {
      console.warn('pushwright: no offline play here');  // a plain-HTTP address, say
      return;
    }
    // A build may have started arriving during an earlier visit.
    // Behaviour: Page updates at the next start
    const watch = (worker) => {
      const replacing = navigator.serviceWorker.controller !== null;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed') quietNotice(replacing ? kNewVersion : kReady);
      });
    };
    if (registration.installing) watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
    // Every start looks for a new build (one small request for sw.js); a
    // page left open, every hour.
    if (!registration.installing && !registration.waiting) registration.update().catch(() => {});
    if (registration.waiting && navigator.serviceWorker.controller) quietNotice(kNewVersion);
    setInterval(() => registration.update().catch(() => {}), kCheckEveryMs);
    // An installed app asks to keep its storage: the browser grants it
    // without asking the player, and will not clear the saved levels to
    // make room for other sites.
    if (matchMedia('(display-mode: standalone)').matches && navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().catch(() => {});
    }
  };
  if (document.readyState === 'complete')
    register();
  else
    window.addEventListener('load', register, { once: true });
}
