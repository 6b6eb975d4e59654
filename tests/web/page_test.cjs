'use strict';
// The browser version's end-to-end test, in headless Chromium: the key
// scripts played against pushwright-replay (replay_cases.cjs), the page on
// every screen (layout_checks.cjs), the level files (level_file_checks.cjs)
// and their storage at the start (storage_checks.cjs),
// the page's own controls (control_checks.cjs), Check and Show solution
// against pushwright-level (check_checks.cjs),
// sessions recorded on the page and replayed (recording_checks.cjs) and the
// figures of a first visit (which must stay within its budget) and of the
// level tool in the page.
//
// node page_test.cjs --site DIR --levels DIR --replay BIN --level-tool BIN --hard-levels FILE
//                    --suite-levels FILE --work DIR --modules DIR [--native-tool BIN]
//                    [--cases DIR] [--screenshots DIR]
// --levels holds the levels the page ships in the test, --hard-levels a
// collection whose first level takes the solver long, --suite-levels the
// solver's suite, whose levels the tool's speed is measured on, against
// --native-tool when given (a build of the same type as the page's);
// --screenshots keeps the screenshots of the page at each screen size
// there (docs/images).
// PAGE_TEST_DEBUG=1 prints the page's console and every response;
// PAGE_TEST_ONLY=regex runs only the checks whose names match.

const fs = require('fs');
const path = require('path');
const { measureTool, runCheckChecks } = require('./check_checks.cjs');
const { runControlChecks } = require('./control_checks.cjs');
const { runLayoutChecks } = require('./layout_checks.cjs');
const { runLevelFileChecks } = require('./level_file_checks.cjs');
const { runRecordingChecks } = require('./recording_checks.cjs');
const { runOfflineChecks } = require('./offline_checks.cjs');
const { runCases } = require('./replay_cases.cjs');
const { runStorageChecks } = require('./storage_checks.cjs');
const { awaitFirstLevel, expectNoProblems, launch, openPage, prepareSite, profileLauncher, serve, settle } =
    require('./support.cjs');

// No check takes longer than this, however it fails.
const kCheckMs = 120000;
// What a first visit may load, compressed: the page must stay light on a
// phone's connection (the level tool comes only when first used).
const kFirstVisitBudget = 250 * 1000;

function parseArgs(argv) {
  const args = { cases: path.join(__dirname, 'cases') };
  for (let i = 2; i + 1 < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const name of ['site', 'levels', 'replay', 'level-tool', 'hard-levels', 'suite-levels', 'work', 'modules']) {
    if (!args[name]) throw new Error('page_test: --' + name + ' is missing');
  }
  return args;
}

// Figures of a first visit: bytes sent, time to the first level on the
// screen, and how often an idle game wakes with the real clock and what
// that costs the page's main thread. The service worker is kept out: its
// own fetch of the set is counted by the offline checks.
async function measure(browser, args, base, server) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await openPage(context);
  server.sent.length = 0;
  await page.goto(`${base}/?dir=${encodeURIComponent(path.join(args.work, 'figures'))}`);
  await awaitFirstLevel(page);
  await settle(page);
  expectNoProblems(page, 'first visit');
  const [firstPaintMs, firstLevelMs] = await page.evaluate(() => [Module.page.firstPaintMs, Module.page.firstLevelMs]);
  const program = server.sent.filter((s) => !s.name.startsWith('/levels/'));
  const tool = server.sent.filter((s) => s.name.startsWith('/pushwright-level'));
  if (tool.length > 0) throw new Error(`the first visit loaded the level tool: ${tool.map((s) => s.name).join(', ')}`);
  const sum = (list, key) => list.reduce((total, s) => total + s[key], 0);
  if (sum(server.sent, 'gzipped') > kFirstVisitBudget) {
    throw new Error(`the first visit loads ${sum(server.sent, 'gzipped')} bytes compressed, over ${kFirstVisitBudget}`);
  }
  console.log(
      `page: first visit ${sum(server.sent, 'bytes')} bytes in ${server.sent.length} files ` +
      `(${sum(server.sent, 'gzipped')} gzipped); page and program ${sum(program, 'bytes')} bytes ` +
      `(${sum(program, 'gzipped')} gzipped)`);
  console.log(
      `page: first picture ${firstPaintMs.toFixed(0)} ms, first level on the screen (revealed in ` +
      `half a second) ${firstLevelMs.toFixed(0)} ms after the start of the load`);
  // The browser's own counters of the page's main thread: the time its
  // tasks ran (TaskDuration) and the thread's CPU time (ThreadTime).
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const counters = async () => {
    const metrics = (await cdp.send('Performance.getMetrics')).metrics;
    return ['TaskDuration', 'ThreadTime'].map((name) => metrics.find((m) => m.name === name).value * 1000);
  };
  // The first seconds after the level still carry the start-up's tail
  // (the first wake's code compiled, the start's leftovers collected); the
  // seconds after them are what a player thinking costs.
  for (const [what, idleMs] of [['after the first level', 3000], ['after that', 6000]]) {
    const wakesBefore = await page.evaluate(() => Module.page.timerWakes);
    const [busyBefore, cpuBefore] = await counters();
    await page.waitForTimeout(idleMs);
    const [busyAfter, cpuAfter] = await counters();
    const wakes = (await page.evaluate(() => Module.page.timerWakes)) - wakesBefore;
    const share = (ms) => ((100 * ms) / idleMs).toFixed(3);
    console.log(
        `page: idle for ${idleMs} ms ${what}: ${wakes} timer wakes, main thread busy ` +
        `${(busyAfter - busyBefore).toFixed(1)} ms (${share(busyAfter - busyBefore)} % of a core), ` +
        `its CPU time ${(cpuAfter - cpuBefore).toFixed(1)} ms (${share(cpuAfter - cpuBefore)} %)`);
    // A poll loop that spins, or wakes far more often than the clock text
    // changes, would show here.
    if (wakes > (4 * idleMs) / 1000) throw new Error(`an idle game woke ${wakes} times in ${idleMs} ms`);
  }
  await context.close();
}

async function main() {
  const args = parseArgs(process.argv);
  fs.mkdirSync(args.work, { recursive: true });
  const site = prepareSite(args.site, args.levels, path.join(args.work, 'site'));
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch(args.modules);
  let passed = 0;
  let failed = 0;
  const only = process.env.PAGE_TEST_ONLY ? new RegExp(process.env.PAGE_TEST_ONLY) : null;
  const report = async (name, check) => {
    if (only && !only.test(name)) return;
    const started = Date.now();
    let timer;
    try {
      await Promise.race([
        check(), new Promise((resolve, reject) => {
          timer = setTimeout(() => reject(new Error(`still running after ${kCheckMs / 1000} s`)), kCheckMs);
        })
      ]);
      console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      ++passed;
    } catch (error) {
      console.log(`FAIL ${name}: ${error.message}`);
      ++failed;
    } finally {
      clearTimeout(timer);
    }
  };
  try {
    await runCases(browser, args, base, report);
    await runLayoutChecks(browser, args, base, report);
    await runLevelFileChecks(browser, args, base, report);
    await runStorageChecks(browser, args, base, report);
    await runControlChecks(browser, args, base, report);
    await runCheckChecks(browser, args, base, report);
    await runRecordingChecks(browser, args, base, report);
    await runOfflineChecks(profileLauncher(args.modules), args, base, server, report);
    await report('figures', () => measure(browser, args, base, server));
    await report('figures of the level tool', () => measureTool(browser, args, base));
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

// A check that ran out of time may leave a browser behind: the test ends
// all the same.
main().then(() => process.exit(), (error) => {
  console.error(error);
  process.exit(1);
});
