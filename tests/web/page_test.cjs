'use strict';
// The browser version's end-to-end test. Each case in cases/*.keys is a key
// script in pushwright-replay's format. The page is played in headless
// Chromium with real key events (or its buttons and name field), and at
// every "snap" line and at the end the canvas must equal, pixel for pixel,
// the replay's dump of the same script on the same levels.
//
// A case may hold several sessions: a line "# reload" reloads the page, a
// line "# start again" presses the page's "Start again" after the game has
// ended; the replay runs each session as a script of its own in the same
// level directory. A line "# via buttons" plays the case on the buttons.
//
// node page_test.cjs --site DIR --levels DIR --replay BIN --work DIR --modules DIR [--cases DIR]
// PAGE_TEST_DEBUG=1 prints the page's console and every response.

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

function parseArgs(argv) {
  const args = { cases: path.join(__dirname, 'cases') };
  for (let i = 2; i + 1 < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const name of ['site', 'levels', 'replay', 'work', 'modules']) {
    if (!args[name]) throw new Error('page_test: --' + name + ' is missing');
  }
  return args;
}

// A case file as sessions of script lines.
function parseCase(file) {
  const spec = { name: path.basename(file, '.keys'), viaButtons: false, sessions: [{ how: 'open', lines: [] }] };
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line === '# via buttons') spec.viaButtons = true;
    else if (line === '# reload' || line === '# start again') spec.sessions.push({ how: line.slice(2), lines: [] });
    else if (line !== '' && !line.startsWith('#')) spec.sessions[spec.sessions.length - 1].lines.push(line);
  }
  return spec;
}

// Serves the site, but the levels (and their list) from the fixture
// directory. Counts the bytes it sends.
function serve(site, levels) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const name = decodeURIComponent(url.pathname);
    let body = null;
    let type = 'text/plain';
    if (name === '/levels/index.txt') {
      body = Buffer.from(fs.readdirSync(levels).filter((n) => n.endsWith('.brd')).sort().join('\n') + '\n');
    } else if (/^\/levels\/[^/]+\.brd$/.test(name) && fs.existsSync(path.join(levels, path.basename(name)))) {
      body = fs.readFileSync(path.join(levels, path.basename(name)));
    } else if (/^\/[\w.-]*$/.test(name)) {
      const file = path.join(site, name === '/' ? 'index.html' : name.slice(1));
      if (fs.existsSync(file) && fs.statSync(file).isFile()) body = fs.readFileSync(file);
      type = types[path.extname(file)] || type;
    }
    if (body === null) {
      response.writeHead(404);
      response.end();
      return;
    }
    server.sent.push({ name, bytes: body.length, gzipped: zlib.gzipSync(body, { level: 9 }).length });
    response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    response.end(body);
  });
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

// Waits until the game has taken every key and waits, and the canvas shows
// its screen; or until it has ended and its last screen is painted.
async function settle(page) {
  await page.waitForFunction(() => {
    const p = Module.page;
    return p.isSettled() || (p.isEnded && !p.dirty && !p.frameRequested);
  }, null, { timeout: kSettleMs, polling: 10 });
}

// The canvas as palette indices, one byte a pixel (255: no palette colour).
async function capture(page) {
  const text = await page.evaluate(() => {
    const p = Module.page;
    const rgba = p.context.getImageData(0, 0, 640, 480).data;
    const index = new Map();
    for (let i = 15; i >= 0; --i) index.set((p.palette[3 * i] << 16) | (p.palette[3 * i + 1] << 8) | p.palette[3 * i + 2], i);
    const out = new Array(rgba.length / 4);
    for (let i = 0; i < out.length; ++i) {
      const found = index.get((rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2]);
      out[i] = found === undefined ? 'z' : found.toString(16);
    }
    return out.join('');
  });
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

const kPageKeys = {
  up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', space: 'Space',
  enter: 'Enter', backspace: 'Backspace', escape: 'Escape', modifier: 'Shift',
};
const kButtons = { up: 'up', down: 'down', left: 'left', right: 'right', space: 'space', mode: 'mode' };

// Plays one key line of a script on the page's keyboard.
async function typeLine(page, line, state) {
  const [word, ...rest] = line.split(' ');
  const text = rest.join(' ');
  if (kPageKeys[word] && rest.length === 0) return page.keyboard.press(kPageKeys[word]);
  if (word === 'mode') {
    // Alt held while 1 5 6 are typed, on the keypad and the top row in turn.
    const row = state.modes++ % 2 === 0 ? 'Numpad' : 'Digit';
    await page.keyboard.down('Alt');
    for (const digit of '156') await page.keyboard.press(row + digit);
    return page.keyboard.up('Alt');
  }
  if (word === 'key' && text.length === 1) return page.keyboard.type(text);
  if (word === 'type') return page.keyboard.type(text);
  if (word === 'line') {
    await page.keyboard.type(text);
    return page.keyboard.press('Enter');
  }
  throw new Error('the page test cannot type the line "' + line + '"');
}

// Plays one key line on the buttons and the name field.
async function pressLine(page, line) {
  const [word, ...rest] = line.split(' ');
  const text = rest.join(' ');
  if (kButtons[word] && rest.length === 0) return page.click(`#controls button[data-key="${kButtons[word]}"]`);
  if (word === 'key' && 'nslre'.includes(text) && text.length === 1) {
    return page.click(`#controls button[data-key="${text}"]`);
  }
  if (word === 'line') {
    await page.fill('#name', text);
    return page.click('#send');
  }
  throw new Error('the buttons cannot play the line "' + line + '"');
}

async function playSession(page, spec, session, out) {
  const state = { modes: 0 };
  let snaps = 0;
  for (const line of session.lines) {
    if (await page.evaluate(() => Module.page.isEnded)) break;  // the replay ignores the rest too
    if (line === 'snap') {
      ++snaps;
      await expectScreen(page, path.join(out, `snap-${String(snaps).padStart(3, '0')}.idx`), `${spec.name}: snap ${snaps}`);
      continue;
    }
    if (spec.viaButtons) await pressLine(page, line);
    else await typeLine(page, line, state);
    await settle(page);
  }
  await expectScreen(page, path.join(out, 'final.idx'), `${spec.name}: the end of session ${out}`);
}

async function runCase(browser, spec, args, base) {
  const dir = path.join(args.work, spec.name, 'levels');
  fs.rmSync(path.join(args.work, spec.name), { recursive: true, force: true });
  fs.cpSync(args.levels, dir, { recursive: true });
  const url = `${base}/?dir=${encodeURIComponent(dir)}&free-bytes=${kFreeBytes}&clock=${kClock}`;
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  if (process.env.PAGE_TEST_DEBUG) page.on('console', (m) => console.log('console:', m.text()));
  if (process.env.PAGE_TEST_DEBUG) page.on('response', (r) => console.log('response:', r.status(), r.url()));
  try {
    for (const [number, session] of spec.sessions.entries()) {
      const out = path.join(args.work, spec.name, `session-${number + 1}`);
      runReplay(args.replay, session.lines, dir, out);
      if (session.how === 'open') {
        await page.goto(url);
      } else if (session.how === 'reload') {
        await page.reload();
      } else {
        await page.waitForSelector('#overlay:not([hidden]) #again:not([hidden])');
        const said = await page.textContent('#overlay-text');
        if (!said.includes('The game has ended.')) throw new Error(`${spec.name}: the page says "${said}"`);
        await page.click('#again');
        await page.waitForLoadState('load');
      }
      await settle(page);
      await playSession(page, spec, session, out);
    }
    if (problems.length > 0) throw new Error(`${spec.name}: errors on the page: ${problems.join('; ')}`);
  } finally {
    await context.close();
  }
}

// Figures of a first visit: bytes sent, time to the first level on the
// screen, and how often an idle game wakes with the real clock.
async function measure(browser, args, base, server) {
  const dir = path.join(args.work, 'figures', 'levels');
  fs.rmSync(path.dirname(dir), { recursive: true, force: true });
  fs.cpSync(args.levels, dir, { recursive: true });
  const context = await browser.newContext();
  const page = await context.newPage();
  server.sent.length = 0;
  await page.goto(`${base}/?dir=${encodeURIComponent(dir)}`);
  await settle(page);
  const [firstPaintMs, firstLevelMs] = await page.evaluate(() => [Module.page.firstPaintMs, Module.page.firstLevelMs]);
  const program = server.sent.filter((s) => !s.name.startsWith('/levels/'));
  const sum = (list, key) => list.reduce((total, s) => total + s[key], 0);
  console.log(`page: first visit ${sum(server.sent, 'bytes')} bytes in ${server.sent.length} files ` +
              `(${sum(server.sent, 'gzipped')} gzipped); page and program ${sum(program, 'bytes')} bytes ` +
              `(${sum(program, 'gzipped')} gzipped)`);
  console.log(`page: first picture ${firstPaintMs.toFixed(0)} ms, first level on the screen (revealed in ` +
              `half a second) ${firstLevelMs.toFixed(0)} ms after the start of the load`);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const wakesBefore = await page.evaluate(() => Module.page.timerWakes);
  const busyBefore = await busy();
  const idleMs = 3000;
  await page.waitForTimeout(idleMs);
  const wakes = (await page.evaluate(() => Module.page.timerWakes)) - wakesBefore;
  const busyMs = ((await busy()) - busyBefore) * 1000;
  console.log(`page: idle for ${idleMs} ms: ${wakes} timer wakes, main thread busy ${busyMs.toFixed(1)} ms`);
  await context.close();
  // A poll loop that spins, or wakes far more often than the clock text
  // changes, would show here.
  if (wakes > 4 * idleMs / 1000) throw new Error(`an idle game woke ${wakes} times in ${idleMs} ms`);
}

async function main() {
  const args = parseArgs(process.argv);
  const { chromium } = require(path.resolve(args.modules, 'playwright-core'));
  const server = await serve(args.site, args.levels);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true });
  let passed = 0;
  let failed = 0;
  try {
    const cases = fs.readdirSync(args.cases).filter((f) => f.endsWith('.keys')).sort();
    for (const file of cases) {
      const spec = parseCase(path.join(args.cases, file));
      try {
        await runCase(browser, spec, args, base);
        console.log(`ok   ${spec.name}`);
        ++passed;
      } catch (error) {
        console.log(`FAIL ${spec.name}: ${error.message}`);
        ++failed;
      }
    }
    try {
      await measure(browser, args, base, server);
      ++passed;
    } catch (error) {
      console.log(`FAIL figures: ${error.message}`);
      ++failed;
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
