'use strict';
// What the page test's parts share: the browser, the web server, the
// replay, and waiting for and comparing the game's screen.

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const crypto = require('crypto');
const { execFileSync } = require('child_process');

const kWidth = 640;
const kHeight = 480;
const kFreeBytes = '1234567';
const kClock = '12:00:00';
const kSettleMs = 15000;

// Chromium's own connections (updates, sync, field trials) stay off: the
// test machine may have no network, and they would only add noise.
const kChromiumArgs = [
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'
];

// $CHROMIUM, else the first chromium on the PATH.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (dir && fs.existsSync(file)) return file;
    }
  }
  throw new Error('page_test: no chromium on the PATH (set CHROMIUM)');
}

async function launch(modules) {
  const { chromium } = require(path.resolve(modules, 'playwright-core'));
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: kChromiumArgs });
}

// A browser with a profile of its own in `dir`, as a player's is: the
// page can be installed there (never in an incognito context).
function profileLauncher(modules) {
  const { chromium } = require(path.resolve(modules, 'playwright-core'));
  return (dir, options) => chromium.launchPersistentContext(
             dir, { executablePath: chromiumPath(), headless: true, args: kChromiumArgs, ...options });
}

const kWebSource = path.join(__dirname, '..', '..', 'src', 'platform', 'web');

// Seals a site as the build does: writes its service worker with the list
// and hashes of its files (seal_site.cmake).
function sealSite(site) {
  execFileSync(
      'cmake',
      [
        `-DSITE=${site}`, `-DPAGE=${path.join(kWebSource, 'page')}`,
        `-DTEMPLATE=${path.join(kWebSource, 'service_worker.js.in')}`, '-P', path.join(kWebSource, 'seal_site.cmake')
      ],
      { stdio: 'inherit' });
}

// A copy of the built site in `out` whose shipped levels are the files of
// `levels`, with their list, sealed again.
function prepareSite(site, levels, out) {
  fs.rmSync(out, { recursive: true, force: true });
  fs.cpSync(site, out, { recursive: true });
  const levelDir = path.join(out, 'levels');
  for (const name of fs.readdirSync(levelDir)) fs.rmSync(path.join(levelDir, name));
  const names = fs.readdirSync(levels).filter((n) => n.endsWith('.brd')).sort();
  for (const name of names) fs.copyFileSync(path.join(levels, name), path.join(levelDir, name));
  fs.writeFileSync(path.join(levelDir, 'index.txt'), names.map((n) => n + '\n').join(''));
  sealSite(out);
  return out;
}

// The version a sealed site's service worker names.
function buildOf(site) {
  return /^const kBuild = '([0-9a-f]+)';$/m.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
}

const kTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain',
};

// The compressed size of a file the server sent, worked out when first
// asked for and kept by its tag: compressing in the answer's path would
// hold every answer up (the server has one thread) and so lengthen the
// start-up that the figures measure.
const gzippedSizes = new Map();
function gzippedSize(tag, body) {
  if (!gzippedSizes.has(tag)) gzippedSizes.set(tag, zlib.gzipSync(body, { level: 9 }).length);
  return gzippedSizes.get(tag);
}

// Serves `server.site` on 127.0.0.1 as a plain static server does: every
// answer revalidated (no-cache with an ETag, 304 when it still holds).
// `server.sent` lists what it sent; `server.offline` makes it drop every
// connection, as a network that is down; `server.route(name)` may map a
// name to another file; `server.hold(name)` may return a promise that the
// answer waits for.
function serve(site) {
  const server = http.createServer(async (request, response) => {
    if (server.offline) {
      server.refused.push(request.url);
      request.socket.destroy();
      return;
    }
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const relative = name === '/' ? 'index.html' : name.slice(1);
    let file = null;
    if (/^([\w-]+\/)*[\w-][\w. -]*$/.test(relative)) {
      file = server.route(relative) || path.join(server.site, relative);
      if (!fs.existsSync(file) || !fs.statSync(file).isFile()) file = null;
    }
    if (file === null) {
      response.writeHead(404);
      response.end();
      return;
    }
    await server.hold(relative);
    const body = fs.readFileSync(file);
    const tag = '"' + crypto.createHash('sha256').update(body).digest('hex').slice(0, 32) + '"';
    const headers = {
      'Content-Type': kTypes[path.extname(relative)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ETag: tag
    };
    if (request.headers['if-none-match'] === tag) {
      server.sent.push({ name, status: 304, bytes: 0, gzipped: 0 });
      response.writeHead(304, headers);
      response.end();
      return;
    }
    response.writeHead(200, headers);
    response.end(body);
    server.sent.push({ name, status: 200, bytes: body.length, get gzipped() { return gzippedSize(tag, body); } });
  });
  server.site = site;
  server.sent = [];
  server.refused = [];
  server.offline = false;
  server.route = () => null;
  server.hold = async () => {};
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function runReplay(replay, lines, dir, out) {
  fs.mkdirSync(out, { recursive: true });
  const script = path.join(out, 'script.keys');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  execFileSync(
      replay, [script, '--dir', dir, '--out', out, '--clock', kClock, '--free-bytes', kFreeBytes],
      { stdio: ['ignore', 'inherit', 'inherit'] });
}

// The page's address for a level directory, with the replay's clock and
// free space.
function gameUrl(base, dir) {
  return `${base}/?dir=${encodeURIComponent(dir)}&free-bytes=${kFreeBytes}&clock=${kClock}`;
}

// A new page that records the errors thrown on it in `page.problems`.
async function openPage(context) {
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  if (process.env.PAGE_TEST_DEBUG) page.on('console', (m) => console.log('console:', m.text()));
  if (process.env.PAGE_TEST_DEBUG) page.on('response', (r) => console.log('response:', r.status(), r.url()));
  return page;
}

function expectNoProblems(page, label) {
  if (page.problems.length > 0) throw new Error(`${label}: errors on the page: ${page.problems.join('; ')}`);
}

// Waits until the game has taken every key and waits, and the canvas shows
// its screen; or until it has ended and its last screen is painted.
async function settle(page) {
  await page.waitForFunction(() => {
    const p = window.Module && Module.page;
    return p && (p.isSettled() || (p.isEnded && !p.dirty && !p.frameRequested));
  }, null, { timeout: kSettleMs, polling: 10 });
}

// Waits until the game has shown its first level, asking the page itself
// every 50 ms: settle's wait loads a helper script into the page, some
// 10 ms of its main thread, which would lengthen the start-up that the
// figures measure. A page that is still navigating counts as not there.
async function awaitFirstLevel(page) {
  for (const started = Date.now(); Date.now() - started < kSettleMs;) {
    const shown =
        await page.evaluate(() => window.Module !== undefined && Module.page.firstLevelMs !== null).catch(() => false);
    if (shown) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the game showed no level within ${kSettleMs / 1000} s`);
}

// The screen as palette indices, one byte a pixel (255: no palette colour).
async function capture(page) {
  const text = await page.evaluate(
      () => Array.from(Module.page.screen.indices(), (v) => (v === 255 ? 'z' : v.toString(16))).join(''));
  return Buffer.from([...text].map((c) => (c === 'z' ? 255 : parseInt(c, 16))));
}

async function expectScreen(page, expectedFile, label) {
  const actual = await capture(page);
  const expected = fs.readFileSync(expectedFile);
  let differing = 0;
  let first = -1;
  for (let i = 0; i < kWidth * kHeight; ++i) {
    if (actual[i] !== expected[i]) {
      ++differing;
      if (first < 0) first = i;
    }
  }
  if (differing === 0) return;
  const actualFile = expectedFile.replace(/\.idx$/, '.page.idx');
  fs.writeFileSync(actualFile, actual);
  throw new Error(
      `${label}: ${differing} pixels differ from ${expectedFile}, the first at ` +
      `(${first % kWidth}, ${Math.floor(first / kWidth)}); the page's screen is in ${actualFile}`);
}

// A fresh directory `name` under the test's work directory, with a copy of
// the test's levels in its `levels`; returns { work, dir }.
function freshLevels(args, name) {
  const work = path.join(args.work, name);
  const dir = path.join(work, 'levels');
  fs.rmSync(work, { recursive: true, force: true });
  fs.cpSync(args.levels, dir, { recursive: true });
  return { work, dir };
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

module.exports = {
  awaitFirstLevel,
  buildOf,
  capture,
  expect,
  expectNoProblems,
  expectScreen,
  freshLevels,
  gameUrl,
  launch,
  openPage,
  profileLauncher,
  prepareSite,
  runReplay,
  sealSite,
  serve,
  settle,
};
