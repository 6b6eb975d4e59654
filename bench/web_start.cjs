'use strict';
// The page's start and idle figures, as medians that see past a shared
// machine's noise: first visits to each built site by turns in one
// headless Chromium, each timed from the start of the load to the first
// picture and to the first level on the screen, then left idle and
// measured with the browser's own counters of its main thread (the time
// its tasks ran, and its CPU time) over IDLE seconds after a 3 s start-up
// tail. `--floor` adds a page that does nothing but wake once a second as
// the game does, which is what the browser spends on that alone.
// `--repeat` times repeat visits instead: each visit first loads the page
// once, waits until its service worker keeps the site, and then times
// the next start, every file from the worker's cache and the level
// directory already in the browser's storage.
//
// `--chain` first prints, for one first visit of each site, the start as
// the browser's trace has it: when each file arrived, and every task of
// the page's main thread of a millisecond or more (the scripts' runs, the
// layouts, the storage's answers, the paint), from the start of the load
// to the first picture.
//
// node bench/web_start.cjs --modules DIR [--runs N] [--idle S] [--floor] [--repeat] [--chain] SITE...
// (DIR holds playwright-core: build-wasm/node/node_modules after
// scripts/web-test --install-only; SITE a built site such as build-web/.)
// Nothing here is a test: it prints figures and asserts none.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { awaitFirstLevel, launch, openPage, serve, settle } = require('../tests/web/support.cjs');

// A page that wakes once a second, a few milliseconds after the second
// changes, and has the fields the waits above read.
const kFloorPage = `<!doctype html><html><head><meta charset="utf-8"><title>floor</title></head>
<body><canvas width="640" height="480"></canvas><script>
window.Module = { page: { firstPaintMs: 0, firstLevelMs: 0, isSettled: () => true } };
function tick() { setTimeout(tick, 1003 - (Date.now() % 1000)); }
tick();
</script></body></html>`;

function parseArgs(argv) {
  const args = { runs: 8, idle: 6, floor: false, repeat: false, sites: [] };
  for (let i = 2; i < argv.length; ++i) {
    if (argv[i] === '--floor' || argv[i] === '--repeat' || argv[i] === '--chain')
      args[argv[i].slice(2)] = true;
    else if (argv[i].startsWith('--'))
      args[argv[i].slice(2)] = argv[++i];
    else
      args.sites.push(path.resolve(argv[i]));
  }
  if (!args.modules || args.sites.length === 0)
    throw new Error('usage: web_start.cjs --modules DIR [--runs N] SITE...');
  return args;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
// The middle half of the values, as "first-last".
const quartiles = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `${at(0.25).toFixed(0)}-${at(0.75).toFixed(0)}`;
};

async function visit(browser, base, idleMs, repeat) {
  const context = await browser.newContext({ serviceWorkers: repeat ? 'allow' : 'block' });
  const page = await openPage(context);
  const dir = `/bench-${Date.now()}`;  // a level directory no earlier visit used
  if (repeat) {
    await page.goto(`${base}/?dir=${dir}`);
    await awaitFirstLevel(page);
    // (the floor's page has no worker: its second visit is as its first)
    await page.evaluate(
        () => document.querySelector('link[rel=manifest]') === null || navigator.serviceWorker.ready.then(() => true));
  }
  await page.goto(`${base}/?dir=${dir}`);
  await awaitFirstLevel(page);
  await settle(page);
  const [firstPicture, firstLevel] = await page.evaluate(() => [Module.page.firstPaintMs, Module.page.firstLevelMs]);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const counters = async () => {
    const metrics = (await cdp.send('Performance.getMetrics')).metrics;
    return ['TaskDuration', 'ThreadTime'].map((name) => metrics.find((m) => m.name === name).value * 1000);
  };
  await page.waitForTimeout(3000);
  const [taskBefore, cpuBefore] = await counters();
  await page.waitForTimeout(idleMs);
  const [taskAfter, cpuAfter] = await counters();
  await context.close();
  return {
    firstPicture,
    firstLevel,
    task: ((taskAfter - taskBefore) * 1000) / idleMs,
    cpu: ((cpuAfter - cpuBefore) * 1000) / idleMs
  };
}

// The start of one first visit as the trace has it (--chain).
async function chain(browser, base) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await openPage(context);
  const cdp = await context.newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (data) => events.push(...data.value));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {
    categories:
        'devtools.timeline,blink.user_timing,loading,v8.execute,IndexedDB,disabled-by-default-devtools.timeline',
    transferMode: 'ReportEvents'
  });
  await page.goto(`${base}/?dir=/bench-chain-${Date.now()}`);
  await awaitFirstLevel(page);
  const firstPicture = await page.evaluate(() => Module.page.firstPaintMs);
  await cdp.send('Tracing.end');
  await complete;
  await context.close();
  const start =
      events.find((e) => e.name === 'navigationStart' && String(e.args?.data?.documentLoaderURL).startsWith(base));
  const main = events.find((e) => e.name === 'thread_name' && e.pid === start.pid && e.args.name === 'CrRendererMain');
  const urls = new Map();
  const lines = [];
  for (const e of events) {
    const data = e.args?.data || {};
    const at = (e.ts - start.ts) / 1000;
    if (e.name === 'ResourceSendRequest') urls.set(data.requestId, data.url);
    if (at < 0 || at > firstPicture + 1) continue;
    const url = (data.url || urls.get(data.requestId) || '').replace(base, '');
    if (e.name === 'ResourceFinish' && url.startsWith('/'))
      lines.push([at, `${url} arrived`]);
    else if (e.tid === main.tid && e.ph === 'X' && e.dur >= 1000 && !/RunTask|^V8\.GC|GC_/.test(e.name))
      lines.push([at, `${(e.dur / 1000).toFixed(1)} ms ${e.name}${url ? ' ' + url : ''}`]);
  }
  lines.sort((a, b) => a[0] - b[0]);
  for (const [at, text] of lines) console.log(`${at.toFixed(1).padStart(7)} ms  ${text}`);
  console.log(`${firstPicture.toFixed(1).padStart(7)} ms  the first picture`);
}

async function main() {
  const args = parseArgs(process.argv);
  const sites = [...args.sites];
  let floorDir = null;
  if (args.floor) {
    floorDir = fs.mkdtempSync(path.join(os.tmpdir(), 'pushwright-floor-'));
    fs.writeFileSync(path.join(floorDir, 'index.html'), kFloorPage);
    sites.push(floorDir);
  }
  const servers = await Promise.all(sites.map(serve));
  const browser = await launch(args.modules);
  const results = sites.map(() => []);
  console.log(`load average before: ${os.loadavg().map((v) => v.toFixed(2)).join(' ')}`);
  try {
    if (args.chain) {
      for (const [i, server] of servers.entries()) {
        if (sites[i] === floorDir) continue;
        console.log(`${sites[i]}: the start of a first visit`);
        await chain(browser, `http://127.0.0.1:${server.address().port}`);
      }
    }
    for (let run = 0; run < Number(args.runs); ++run) {
      for (const [i, server] of servers.entries()) {
        results[i].push(
            await visit(browser, `http://127.0.0.1:${server.address().port}`, Number(args.idle) * 1000, args.repeat));
      }
    }
  } finally {
    await browser.close();
    for (const server of servers) server.close();
    if (floorDir) fs.rmSync(floorDir, { recursive: true, force: true });
  }
  console.log(`load average after: ${os.loadavg().map((v) => v.toFixed(2)).join(' ')}`);
  console.log(args.repeat ? 'repeat visits (the service worker\'s cache):' : 'first visits:');
  for (const [i, site] of sites.entries()) {
    const of = (key) => median(results[i].map((r) => r[key]));
    const name = site === floorDir ? 'the floor (a page that only wakes once a second)' : site;
    console.log(
        `${name}: median of ${results[i].length}: ` +
        (site === floorDir ? '' :
                             `first picture ${of('firstPicture').toFixed(0)} ms ` +
                 `(${quartiles(results[i].map((r) => r.firstPicture))}), first level ` +
                 `${of('firstLevel').toFixed(0)} ms; `) +
        `idle, per second: tasks ${of('task').toFixed(2)} ms, main thread CPU ${of('cpu').toFixed(2)} ms ` +
        `(${(of('cpu') / 10).toFixed(3)} % of a core)`);
  }
}

main().then(() => process.exit(), (error) => {
  console.error(error);
  process.exit(1);
});
