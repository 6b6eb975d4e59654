'use strict';
// The page as an installable app that plays offline, in a browser profile
// of its own (an incognito context is never installable):
// - installable: the manifest parses without errors and Chromium's own
//   installability check (Page.getInstallabilityErrors over the DevTools
//   protocol) finds nothing; the manifest's icons are the sizes it names,
//   its colours are the game's palette;
// - offline: loaded once, then with the network down (the context offline
//   and the server dropping every connection) the page reloads, plays a
//   session to the replay's pictures, saves a level, and after another
//   reload loads it;
// - update: a second build with changed files is served. A server that
//   mixes the builds is refused; while the second build is still arriving
//   the first goes on serving; once it is whole the page says so quietly,
//   the next start uses it, the old set is gone, a shipped level the
//   player left alone is the new one, and the player's levels are kept.

const fs = require('fs');
const path = require('path');
const { check } = require('./check_checks.cjs');
const { playLines, playSession } = require('./replay_cases.cjs');
const {
  awaitFirstLevel,
  buildOf,
  expect,
  expectNoProblems,
  freshLevels,
  gameUrl,
  openPage,
  runReplay,
  sealSite,
  settle
} = require('./support.cjs');

const step = (what) => process.env.PAGE_TEST_DEBUG && console.log('step:', what);
const kNewVersion = 'A new version has been loaded; it is used from the next start.';

// The page's service worker, as the page sees it.
function workerState(page) {
  return page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return {
      controlled: navigator.serviceWorker.controller !== null,
      installing: r && r.installing ? r.installing.state : null,
      waiting: r && r.waiting ? r.waiting.state : null,
      caches: await caches.keys(),
    };
  });
}

// Opens or reloads the page and waits for the game. The page may load
// again by itself on the way (a new build taking over).
// Waits until the service worker's state passes `test`.
async function waitForWorker(page, test, what) {
  const until = Date.now() + 20000;
  for (;;) {
    const state = await workerState(page);
    if (test(state)) return state;
    if (Date.now() > until) throw new Error(`no ${what}: ${JSON.stringify(state)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function startGame(page, url, timed = false) {
  if (url)
    await page.goto(url);
  else
    await page.reload();
  if (timed) await awaitFirstLevel(page);  // keeps settle's helper out of the start-up
  for (let tries = 0;; ++tries) {
    try {
      await settle(page);
      return;
    } catch (error) {
      if (tries > 2 || !/context was destroyed|navigation/i.test(error.message)) throw error;
      await page.waitForLoadState('load');
    }
  }
}

async function waitUntilControlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
}

// Width and height of a PNG's header.
const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];

async function checkInstallable(page, site) {
  const cdp = await page.context().newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  expect(manifest.errors.length === 0, `the manifest has errors: ${JSON.stringify(manifest.errors)}`);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  expect(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
  const data = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
  expect(data.display === 'standalone' && !('orientation' in data), 'the manifest is not standalone, orientation free');
  const sizes = new Set();
  for (const icon of data.icons) {
    const [width, height] = pngSize(fs.readFileSync(path.join(site, icon.src)));
    expect(icon.sizes === `${width}x${height}`, `${icon.src} is ${width}x${height}, not ${icon.sizes}`);
    if (!icon.purpose || icon.purpose.includes('any')) sizes.add(icon.sizes);
  }
  expect(sizes.has('192x192') && sizes.has('512x512'), 'the manifest lacks an icon of 192 or 512 pixels');
  const palette = await page.evaluate(() => Array.from(Module.page.palette));
  const colours = new Set();
  for (let i = 0; i < 16; ++i)
    colours.add('#' + palette.slice(3 * i, 3 * i + 3).map((v) => v.toString(16).padStart(2, '0')).join(''));
  for (const key of ['theme_color', 'background_color']) {
    expect(colours.has(data[key]), `the manifest's ${key} ${data[key]} is no colour of the game's palette`);
  }
  await cdp.detach();
}

// Reloads with the network down and plays the sessions, each against the
// replay run in the same directory; then, still offline, `more` (given
// the page).
async function playOffline(page, context, server, sessions, dir, work, more) {
  server.offline = true;
  server.refused.length = 0;
  await context.setOffline(true);
  const timings = [];
  try {
    for (const [number, lines] of sessions.entries()) {
      const out = path.join(work, `offline-${number + 1}`);
      runReplay(server.replay, lines, dir, out);
      await startGame(page, undefined, true);
      timings.push(await page.evaluate(() => [Module.page.firstPaintMs, Module.page.firstLevelMs]));
      await playSession(page, { name: 'offline', viaButtons: false }, { lines }, out);
    }
    await more(page);
  } finally {
    await context.setOffline(false);
    server.offline = false;
  }
  // The browser itself may still ask for sw.js; nothing else left the page.
  const asked = server.refused.filter((url) => !url.startsWith('/sw.js'));
  expect(asked.length === 0, `offline, the page asked the network for ${asked.join(', ')}`);
  return timings;
}

// A second build: the page and a shipped level changed, the rest as it was.
function secondBuild(first, out) {
  fs.rmSync(out, { recursive: true, force: true });
  fs.cpSync(first, out, { recursive: true });
  const index = path.join(out, 'index.html');
  fs.writeFileSync(
      index, fs.readFileSync(index, 'utf8').replace('<title>', '<meta name="build" content="second">\n<title>'));
  for (const name of ['level2.brd', 'level3.brd']) {
    fs.copyFileSync(path.join(out, 'levels', 'level4.brd'), path.join(out, 'levels', name));
  }
  sealSite(out);
  return out;
}

const isSecond = (page) => page.evaluate(() => document.querySelector('meta[name="build"]') !== null);
const readLevel = (page, dir, name) =>
    page.evaluate(([d, n]) => Array.from(Module.FS.readFile(`${d}/${n}`)), [dir, name]);

async function checkUpdate(page, server, first, work, dir) {
  // The player saves over a shipped level, and a level of their own.
  await playLines(page, ['mode', 'key s', 'line level3', 'key s', 'line mine']);
  const saved = await readLevel(page, dir, 'level3.brd');
  const mine = await readLevel(page, dir, 'mine.brd');
  const second = secondBuild(first, path.join(work, 'second-site'));
  step('mixed deployment');

  // A server halfway through a deployment: the second build's worker with
  // the first build's page. The browser does not take it.
  server.site = second;
  server.route = (name) => (name === 'index.html' ? path.join(first, name) : null);
  const refused = await page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    await r.update();
    const worker = r.installing;
    if (!worker) return 'no install started';
    await new Promise((resolve) => worker.addEventListener('statechange', () => {
      if (worker.state === 'redundant' || worker.state === 'installed') resolve();
    }));
    return worker.state;
  });
  expect(refused === 'redundant', `a mixed deployment was taken: ${refused}`);
  expect((await workerState(page)).caches.length === 1, 'a refused build left a cache behind');

  // The second build, whole, but one of its files slow to arrive: the
  // first build goes on serving, a start included.
  step('second build, held');
  server.route = () => null;
  let release;
  const held = new Promise((resolve) => {
    release = resolve;
  });
  server.hold = (name) => (name === 'levels/level2.brd' ? held : Promise.resolve());
  try {
    await startGame(page);
    step('waiting for the install');
    await waitForWorker(page, (s) => s.installing !== null, 'install of the second build');
    step('installing');
    await startGame(page);
    expect(!(await isSecond(page)), 'the second build served before it had arrived whole');
    const state = await workerState(page);
    expect(state.installing === 'installing' && state.caches.length === 1, `while arriving: ${JSON.stringify(state)}`);
  } finally {
    release();
    server.hold = async () => {};
  }

  // Whole: one quiet line, and the next start uses it.
  step('released');
  await page.waitForFunction((text) => document.getElementById('notice').textContent === text, kNewVersion);
  expect(
      await page.evaluate(() => document.getElementById('notice').classList.contains('quiet')),
      'the line is not quiet');
  expect(!(await isSecond(page)), 'the playing page changed build');
  step('next start');
  await startGame(page);
  await page.waitForFunction(() => document.querySelector('meta[name="build"]') !== null, null, { timeout: 10000 });
  await settle(page);
  const after = await workerState(page);
  expect(
      JSON.stringify(after.caches) === JSON.stringify(['pushwright-' + buildOf(second)]),
      `after the update the caches are ${after.caches}`);
  const shipped = Array.from(fs.readFileSync(path.join(second, 'levels', 'level2.brd')));
  expect(
      JSON.stringify(await readLevel(page, dir, 'level2.brd')) === JSON.stringify(shipped),
      'the shipped level2, untouched by the player, is not the new build\'s');
  expect(
      JSON.stringify(await readLevel(page, dir, 'level3.brd')) === JSON.stringify(saved),
      'the level the player saved over level3 was replaced');
  expect(
      JSON.stringify(await readLevel(page, dir, 'mine.brd')) === JSON.stringify(mine), 'the player\'s level changed');
}

async function checkOfflineApp(launchProfile, args, base, server) {
  const { work, dir } = freshLevels(args, 'offline');
  const first = server.site;
  server.replay = args.replay;
  const context = await launchProfile(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  const page = await openPage(context);
  try {
    server.sent.length = 0;
    await startGame(page, gameUrl(base, dir));
    await waitUntilControlled(page);
    await page.waitForFunction(() => document.getElementById('notice').textContent === 'Ready to play offline.');
    const sent = server.sent.filter((s) => s.status === 200);
    const sum = (list, key) => list.reduce((total, s) => total + s[key], 0);
    console.log(
        `page: first visit with the service worker: ${sum(sent, 'bytes')} bytes in ${sent.length} answers ` +
        `(${sum(sent, 'gzipped')} gzipped), and ${server.sent.length - sent.length} files unchanged (304) ` +
        'as the worker keeps the set');
    await checkInstallable(page, first);
    // The level tool, once used, checks offline too.
    const checkSolveme = async (when) => {
      await playLines(page, ['key l', 'line solveme']);
      const { text } = await check(page);
      await page.click('#check button[value="close"]');
      await settle(page);
      expect(text === 'solveme.brd: ok, solvable in 1 push (the fewest)\n', `${when}, Check says "${text}"`);
    };
    await checkSolveme('online');
    const timings = await playOffline(
        page, context, server,
        [
          ['right', 'snap', 'mode', 'space', 'space', 'key s', 'line offline'],
          ['key l', 'line offline'],
        ],
        dir, work, () => checkSolveme('offline'));
    console.log(
        `page: offline, first picture ${timings[0][0].toFixed(0)} ms, first level on the screen ` +
        `${timings[0][1].toFixed(0)} ms after the start of the load`);
    await checkUpdate(page, server, first, work, dir);
    expectNoProblems(page, 'offline');
  } finally {
    await context.close();
    server.site = first;
  }
}

// With the site's storage full (a phone's, say), the level tool at its
// first use still runs from the network: the service worker cannot keep
// it, and hands it over all the same.
async function checkToolWithStorageFull(launchProfile, args, base) {
  const { work, dir } = freshLevels(args, 'storage-full');
  const context = await launchProfile(path.join(work, 'profile'), { viewport: { width: 1280, height: 800 } });
  const page = await openPage(context);
  try {
    await startGame(page, gameUrl(base, dir));
    await waitUntilControlled(page);
    await page.waitForFunction(() => document.getElementById('notice').textContent === 'Ready to play offline.');
    const cdp = await context.newCDPSession(page);
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: new URL(base).origin, quotaSize: 1 });
    await playLines(page, ['key l', 'line solveme']);
    const { text, status } = await check(page);
    expect(
        text === 'solveme.brd: ok, solvable in 1 push (the fewest)\n',
        `with the storage full, Check says "${text}" (${status})`);
    expectNoProblems(page, 'storage full');
  } finally {
    await context.close();
  }
}

async function runOfflineChecks(launchProfile, args, base, server, report) {
  await report('installable, offline, update', () => checkOfflineApp(launchProfile, args, base, server));
  await report('the level tool with the storage full', () => checkToolWithStorageFull(launchProfile, args, base));
}

module.exports = { runOfflineChecks };
