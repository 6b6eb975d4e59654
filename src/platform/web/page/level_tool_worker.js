// The level tool in a Web Worker: pushwright-level.js and .wasm, the
// desktop tool's own program, run once per message so that the page never
// waits for a solve. The page posts { args, files } (files: name -> bytes,
// written into the worker's memory file system before the run) and
// `outputs` (names of files to hand back); the worker answers
// { loadedMs } once the program is ready, then { status, out, err, files },
// out and err the bytes the tool wrote, exactly. The page ends the worker
// to cancel a run.
'use strict';

const started = performance.now();
let ready = null;
const job = new Promise((resolve) => {
  self.onmessage = (e) => resolve(e.data);
});
// Not `out` and `err`: the program's own script, loaded into this scope,
// declares those.
const outBytes = [];
const errBytes = [];

self.Module = {
  noInitialRun: true,
  preRun:
      [() => Module.FS.init(
           () => null, (byte) => byte !== null && outBytes.push(byte), (byte) => byte !== null && errBytes.push(byte))],
  onRuntimeInitialized: () => ready(),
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
  const { args, files, outputs } = await job;
  const FS = Module.FS;
  FS.mkdir('/work');
  FS.chdir('/work');
  for (const [name, bytes] of Object.entries(files)) FS.writeFile(name, bytes);
  const status = Module.callMain(args);
  const kept = {};
  for (const name of outputs ?? []) {
    try {
      kept[name] = FS.readFile(name);
    } catch (error) {
      // not written: the tool said why
    }
  }
  self.postMessage({ status, out: new Uint8Array(outBytes), err: new Uint8Array(errBytes), files: kept });
})();
