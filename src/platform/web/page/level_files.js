// The level files of the page: the levels live in the browser's storage,
// so the player may download one as a .brd file, and open .brd files of
// the device into the level directory. The page reads a level itself; an
// opened file is handed to the game, which writes it with the rules of a
// save (src/platform/web/page_level_files.cpp) and reports back here.

import { refreshFiles } from './level_storage.js';

// What the game answers for an opened file (level_import.h, error.h), said
// of the file's name and the level's.
const kResults = {
  0: (name, level) => `Opened ${name}: press l and type ${level} to play it.`,
  1: (name) => `${name} was not opened: a level file is named by a level's name and .brd.`,
  2: (name) => `${name} was not opened: it is empty.`,
  3: (name, level, largest) => `${name} was not opened: a level file is at most ${largest / 1024} KB.`,
  64: (name) => `${name} was not opened: its name breaks the rules for file names.`,
  61: (name) => `${name} was not opened: the browser's storage is full.`,
};

// The name an opened file is kept under: its accents composed, as a
// player types them (a Mac names files with the accent apart), and its
// ending as the game writes it (the picker offers .BRD files too).
function levelFileName(name) {
  const composed = name.normalize('NFC');
  return /\.brd$/i.test(composed) ? composed.slice(0, -4) + '.brd' : composed;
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
    this.dir = null;           // the level directory, once the game has mounted it
    this.largest = 0;          // the largest file the game takes
    this.imports = [];         // files waiting for the game: { name (code points), label, level, bytes }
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

  setDirectory(dir, largest) {
    this.dir = dir;
    this.largest = largest;
  }

  nextImport() {
    return this.imports.length > 0 ? this.imports[0] : null;
  }

  importDone(result) {
    const job = this.imports.shift();
    const say = kResults[result] || ((name) => `${name} was not opened: the browser's storage refused it (error ${result}).`);
    this.tell(say(job.label, job.level, this.largest));
    if (this.dialog.open) this.fillList();
  }

  // --- The player's side ---

  // The levels of the directory, by name.
  levels() {
    if (this.dir === null) return [];
    const FS = Module.FS;
    return FS.readdir(this.dir)
      .filter((name) => name.endsWith('.brd') && !name.startsWith('.') &&
                        FS.isFile(FS.stat(this.dir + '/' + name).mode))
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
    const existing = new Set(this.levels());
    for (const file of files) {
      const stored = levelFileName(file.name);
      const name = stored.slice(0, -4);
      // Behaviour: Opened level files
      if (existing.has(stored) && !confirm(`Replace the level ${name} with the file?`)) {
        this.tell(`${file.name} was not opened: the level ${name} stays as it was.`);
        continue;
      }
      const bytes = new Uint8Array(await file.slice(0, this.largest + 1).arrayBuffer());
      this.imports.push({ name: [...stored].map((ch) => ch.codePointAt(0)), label: file.name, level: name, bytes });
    }
    if (this.imports.length > 0) this.page.requestWork();
  }

  tell(text) {
    this.status.textContent = text;
    this.page.notice(text);
  }
}
