// The level tool (pushwright-level) for the page: each run a Web Worker of
// its own (level_tool_worker.js), so that the game goes on while it works
// and a run is cancelled by ending its worker. The browser fetches the
// tool at the first run only, and the service worker keeps it from then
// on: the first visit loads none of it.

// Why a run failed, as the end of a line of the page's ("... could not
// run: WHY."). Before the tool has loaded it is its fetch (the browser's
// words would name the script's address): offline at the first use.
const kNotFetched =
    'it could not be fetched (it is fetched at its first use, which needs the network once); try again when online';
// After: the browser's own words, without its "Uncaught" and a full stop
// of their own.
const toolFailure = (message) => (message || 'it stopped').replace(/^Uncaught\s+/, '').replace(/[.\s]+$/, '');

export class LevelTool {
  constructor() {
    this.worker = null;
    this.cancelRun = null;
    this.loadTimes = [];  // ms from the worker's start to the tool ready, each run
  }

  get running() { return this.worker !== null; }

  // Runs the tool's command line `args` in a directory holding `files`
  // (name -> bytes); resolves to { status, out, err, ms, files } (the files
  // named in `outputs` that the run wrote), or null when cancelled.
  // Raises when the tool cannot be loaded.
  async run(args, files, outputs = []) {
    const result = await this.runAll([args], files, outputs);
    return result && {...result.runs[0], files: result.files };
  }

  // Runs the command lines `runs` one after the other in one directory
  // holding `files`, the program loaded once; resolves to { runs: [{
  // status, out, err, ms }], files }, or null when cancelled. `progress`
  // hears how many runs are done, a few times a second.
  runAll(runs, files, outputs = [], progress = () => {}) {
    this.cancel();
    return new Promise((resolve, reject) => {
      const worker = new Worker('level_tool_worker.js');
      this.worker = worker;
      const end = (value, error) => {
        worker.terminate();
        if (this.worker === worker) {
          this.worker = null;
          this.cancelRun = null;
        }
        if (error)
          reject(error);
        else
          resolve(value);
      };
      this.cancelRun = () => end(null);
      let loaded = false;
      worker.onmessage = (e) => {
        if (e.data.loadedMs !== undefined) {
          loaded = true;
          this.loadTimes.push(e.data.loadedMs);
          return;
        }
        if (e.data.aborted !== undefined) {
          end(null, new Error(loaded ? toolFailure(e.data.aborted) : kNotFetched));
          return;
        }
        if (e.data.done !== undefined) {
          progress(e.data.done);
          return;
        }
        end(e.data);
      };
      worker.onerror = (e) => {
        e.preventDefault();
        end(null, new Error(loaded ? toolFailure(e.message) : kNotFetched));
      };
      worker.postMessage({ runs, files, outputs });
    });
  }

  cancel() {
    if (this.cancelRun) this.cancelRun();
  }
}

// The tool's output as text: its bytes are UTF-8 (the names of the
// browser's files) and ASCII.
export const toolText = (bytes) => new TextDecoder().decode(bytes);

// The objects of the tool's JSON lines (--json, --json-out): a level's
// results a line, then the summary.
export const toolJsonLines = (bytes) =>
    toolText(bytes).split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
