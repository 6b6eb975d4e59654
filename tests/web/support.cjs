'use strict';
// What the page test's parts share: the browser, the web server, the
// replay, and waiting for and comparing the game's screen.

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');

const kWidth = 640;
const kHeight = 480;
const kFreeBytes = '1234567';
const kClock = '12:00:00';
const kSettleMs = 15000;

// Chromium's own connections (updates, sync, field trials) stay off: the
// test machine may have no network, and they would only add noise.
const kChromiumArgs = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                       '--no-first-run', '--disable-quic'];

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

// A copy of the built site in `out` whose shipped levels are the files of
// `levels`, with their list.
function prepareSite(site, levels, out) {
  fs.rmSync(out, { recursive: true, force: true });
  fs.cpSync(site, out, { recursive: true });
  const levelDir = path.join(out, 'levels');
  for (const name of fs.readdirSync(levelDir)) fs.rmSync(path.join(levelDir, name));
  const names = fs.readdirSync(levels).filter((n) => n.endsWith('.brd')).sort();
  for (const name of names) fs.copyFileSync(path.join(levels, name), path.join(levelDir, name));
  fs.writeFileSync(path.join(levelDir, 'index.txt'), names.map((n) => n + '\n').join(''));
  return out;
}

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.txt': 'text/plain',
};

// Serves `server.site` on 127.0.0.1 and counts what it sends in
// `server.sent`.
function serve(site) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    let body = null;
    const relative = name === '/' ? 'index.html' : name.slice(1);
    if (/^([\w-]+\/)*[\w-][\w.-]*$/.test(relative)) {
      const file = path.join(server.site, relative);
      if (fs.existsSync(file) && fs.statSync(file).isFile()) body = fs.readFileSync(file);
    }
    if (body === null) {
      response.writeHead(404);
      response.end();
      return;
    }
    server.sent.push({ name, bytes: body.length, gzipped: zlib.gzipSync(body, { level: 9 }).length });
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(relative)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    response.end(body);
  });
  server.site = site;
  server.sent = [];
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function runReplay(replay, lines, dir, out) {
  fs.mkdirSync(out, { recursive: true });
  const script = path.join(out, 'script.keys');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  execFileSync(replay, [script, '--dir', dir, '--out', out, '--clock', kClock, '--free-bytes', kFreeBytes],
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

// The screen as palette indices, one byte a pixel (255: no palette colour).
async function capture(page) {
  const text = await page.evaluate(() =>
    Array.from(Module.page.screen.indices(), (v) => (v === 255 ? 'z' : v.toString(16))).join(''));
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
  throw new Error(`${label}: ${differing} pixels differ from ${expectedFile}, the first at ` +
                  `(${first % kWidth}, ${Math.floor(first / kWidth)}); the page's screen is in ${actualFile}`);
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

module.exports = {
  capture, expect, expectNoProblems, expectScreen, gameUrl, launch, openPage, prepareSite, runReplay, serve,
  settle,
};
