// The level tool in a Web Worker: pushwright-level.js and .wasm, the
// desktop tool's own program, so that the page never waits for a solve.
// The page posts { runs, files, outputs }: the files (name -> bytes) are
// written into the worker's memory file system, then each of `runs` (the
// tool's command lines) runs in turn, and the files named in `outputs`
// are handed back. The worker answers { loadedMs } once the program is
// ready (or { aborted } when it cannot load), then { runs: [{ status, out,
// err, ms }], files }, out and err the
// bytes each run wrote, exactly; meanwhile { done } (the runs done so far)
// after the first run and then at most every 200 ms. The page ends the
// worker to cancel.
'use strict';

const started = performance.now();
let ready = null;
const job = new Promise((resolve) => {
  self.onmessage = (e) => resolve(e.data);
});
// Not `out` and `err`: the program's own script, loaded into this scope,
// declares those.
let outBytes = [];
let errBytes = [];

// The program's code could not be fetched or compiled: the page hears of
// it once. A fetch that fails leaves a rejection nobody handles, which
// reaches no error handler of the page's, so that it would wait for the
// tool for ever; a compile that fails aborts the program.
let failedOnce = false;
const failed = (what) => {
  if (failedOnce) return;
  failedOnce = true;
  self.postMessage({ aborted: String(what) });
};
self.addEventListener('unhandledrejection', (e) => {
  e.preventDefault();  // said to the page, in its words
  failed(e.reason?.message ?? e.reason);
});

self.Module = {
  noInitialRun: true,
  // The program stays for the next run when main returns or calls exit.
  noExitRuntime: true,
  preRun:
      [() => Module.FS.init(
           () => null, (byte) => byte !== null && outBytes.push(byte), (byte) => byte !== null && errBytes.push(byte))],
  onRuntimeInitialized: () => ready(),
  onAbort: (what) => failed(what),
  print: () => {},
  printErr: () => {},
};
const loaded = new Promise((resolve) => {
  ready = resolve;
});
importScripts('pushwright-level.js');

(async () => {
  await loaded;
  self.postMessage({ loadedMs: performance.now() - started });
  const { runs, files, outputs } = await job;
  const FS = Module.FS;
  FS.mkdir('/work');
  FS.chdir('/work');
  for (const [name, bytes] of Object.entries(files)) FS.writeFile(name, bytes);
  const results = [];
  let told = -Infinity;
  for (const args of runs) {
    outBytes = [];
    errBytes = [];
    const runStarted = performance.now();
    const status = Module.callMain(args);
    results.push(
        { status, out: new Uint8Array(outBytes), err: new Uint8Array(errBytes), ms: performance.now() - runStarted });
    if (results.length < runs.length && performance.now() - told >= 200) {
      told = performance.now();
      self.postMessage({ done: results.length });
    }
  }
  const kept = {};
  for (const name of outputs ?? []) {
    try {
      kept[name] = FS.readFile(name);
    } catch (error) {
      // not written: the tool said why
    }
  }
  self.postMessage({ runs: results, files: kept });
})();
