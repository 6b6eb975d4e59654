// The level files of the page: the levels live in the browser's storage,
// so the player may download one as a .brd file, and open .brd files of
// the device into the level directory. The page reads a level itself; an
// opened file is handed to the game, which writes it with the rules of a
// save (src/platform/web/page_level_files.cpp) and reports back here.

import {refreshFiles} from './level_storage.js';
import {levelFileName} from './names.js';

// What the game answers for an opened file (level_import.h, error.h).
export const kImported = 0;
export const kDamagedLevel = 4;

// What became of an opened file, said of the file's name `name` and the
// level's `level`; `how` holds the largest file the game takes, the items
// a level holds and the items the game's reader found in it.
const kResults = {
  0: (name, level) => `Opened ${name}: press l and type ${level} to play it.`,
  1: (name) => `${name} was not opened: a level file is named by a level's name and .brd.`,
  2: (name) => `${name} was not opened: it is empty.`,
  3: (name, level, how) => `${name} was not opened: a level file is at most ${how.largest / 1024} KB.`,
  4: (name, level, how) => `${name} was not opened: ${damage(how)}.`,
  64: (name) => `${name} was not opened: its name breaks the rules for file names.`,
  61: (name) => `${name} was not opened: the browser's storage is full.`,
};

// What the game's reader finds wrong with a file it cannot load.
const damage = (how) => `the game's reader finds ${how.items} of the ${how.levelItems} numbers of a level in it, ` +
    'so loading it fails with error 62';

// What an opened file's result says, in one line.
export function resultText(result, name, level, how) {
  const say =
      kResults[result] || ((file) => `${file} was not opened: the browser's storage refused it (error ${result}).`);
  return say(name, level, how);
}

// Hands `blob` to the browser as a download named `name`.
export function downloadBlob(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

export class LevelFiles {
  // `page` hands work to the game (page.requestWork()) and shows notices.
  constructor(page) {
    this.page = page;
    this.dir = null;      // the level directory, once the game has mounted it
    this.largest = 0;     // the largest file the game takes
    this.levelItems = 0;  // the items of a level file
    // Files waiting for the game: { name (code points), label, level,
    // bytes, asItIs (kept even if the reader cannot load it), batch }.
    this.imports = [];
    this.dialog = document.getElementById('files');
    this.list = document.getElementById('level-list');
    this.status = document.getElementById('files-status');
    this.picker = document.getElementById('level-file');
    document.getElementById('files-button').addEventListener('click', () => this.show());
    document.getElementById('open-level').addEventListener('click', () => this.picker.click());
    this.picker.addEventListener('change', () => this.openPicked());
    this.list.addEventListener('click', (e) => {
      const button = e.target.closest('button[data-level]');
      if (button) this.download(button.dataset.level);
    });
  }

  // --- Called by the game ---

  setDirectory(dir, largest, levelItems) {
    this.dir = dir;
    this.largest = largest;
    this.levelItems = levelItems;
  }

  nextImport() { return this.imports.length > 0 ? this.imports[0] : null; }

  importDone(result, items) {
    const job = this.imports.shift();
    const how = { largest: this.largest, levelItems: this.levelItems, items };
    if (this.dialog.open) this.fillList();
    if (result !== kDamagedLevel) {
      this.finish(job, result === kImported, resultText(result, job.label, job.level, how));
      return;
    }
    // The player may keep it all the same: the game then handles it as
    // it handles any file it cannot load. Asked once the game goes on.
    setTimeout(() => {
      if (!confirm(`${job.label} is damaged: ${damage(how)}. Keep it all the same?`)) {
        this.finish(job, false, resultText(result, job.label, job.level, how));
        return;
      }
      this.imports.push({...job, asItIs: true });
      this.page.requestWork();
    });
  }

  // --- The player's side ---

  // The levels of the directory, by name.
  levels() {
    if (this.dir === null) return [];
    const FS = Module.FS;
    return FS.readdir(this.dir)
        .filter(
            (name) => name.endsWith('.brd') && !name.startsWith('.') && FS.isFile(FS.stat(this.dir + '/' + name).mode))
        .sort();
  }

  async show() {
    // With the levels other pages of the game saved, while the game waits
    // (it reads the storage itself when it lists or loads).
    if (this.dir !== null && this.page.waiting) await refreshFiles(Module.FS);
    this.fillList();
    document.getElementById('open-level').disabled = this.page.isEnded || this.dir === null;
    if (!this.dialog.open) this.dialog.showModal();
  }

  fillList() {
    this.list.replaceChildren(...this.levels().map((name) => {
      const item = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = name.slice(0, -4);
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.level = name;
      button.textContent = 'Download';
      button.setAttribute('aria-label', 'Download ' + name);
      item.append(label, button);
      return item;
    }));
  }

  download(name) {
    const bytes = Module.FS.readFile(this.dir + '/' + name);
    downloadBlob(new Blob([bytes], { type: 'application/octet-stream' }), name);
  }

  // Hands the picked files to the game. A file past the size the game
  // takes is read only a byte past it: enough for the game to refuse it.
  async openPicked() {
    const files = [...this.picker.files];
    this.picker.value = '';
    if (files.length === 0) return;
    const existing = new Set(this.levels());
    const batch = { files: files.length, done: 0, opened: 0 };
    this.status.replaceChildren();
    for (const file of files) {
      const stored = levelFileName(file.name);
      const name = stored.slice(0, -4);
      const job = { label: file.name, level: name, batch };
      // Behaviour: Opened level files
      if (existing.has(stored) && !confirm(`Replace the level ${name} with the file?`)) {
        this.finish(job, false, `${file.name} was not opened: the level ${name} stays as it was.`);
        continue;
      }
      const bytes = new Uint8Array(await file.slice(0, this.largest + 1).arrayBuffer());
      this.imports.push({...job, name: [...stored].map((ch) => ch.codePointAt(0)), bytes, asItIs: false });
    }
    if (this.imports.length > 0) this.page.requestWork();
  }

  // One file of a batch is done: its line goes under the list, and the
  // notice line says it, or once the batch is done, what became of all.
  finish(job, opened, text) {
    const line = document.createElement('div');
    line.textContent = text;
    this.status.append(line);
    line.scrollIntoView({ block: 'nearest' });
    const { batch } = job;
    ++batch.done;
    if (opened) ++batch.opened;
    if (batch.files === 1)
      this.page.notice(text);
    else if (batch.done === batch.files) {
      this.page.notice(`Opened ${batch.opened} of the ${batch.files} files; Files says what became of each.`);
    }
  }
}
