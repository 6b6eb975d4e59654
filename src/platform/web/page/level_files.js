// The level files of the page: the levels live in the browser's storage,
// so the player may download one as a .brd file, and open .brd files of
// the device into the level directory. The page reads a level itself; an
// opened file is handed to the game, which writes it with the rules of a
// save (src/platform/web/page_level_files.cpp) and reports back here.

import {refreshFiles} from './level_storage.js';
import {levelFileName} from './names.js';
import {isShareFragment, readShareFragment, shareFragment} from './share.js';

// What the game answers for an opened file (level_import.h, error.h).
export const kImported = 0;
export const kDamagedLevel = 4;

// Why the game refused a file (level_import.h, error.h); `how` holds the
// largest file the game takes, the items a level holds and the items the
// game's reader found in it.
const kReasons = {
  1: () => 'a level file is named by a level\'s name and .brd',
  2: () => 'it is empty',
  3: (how) => `a level file is at most ${how.largest / 1024} KB`,
  4: (how) => damage(how),
  64: () => 'its name breaks the rules for file names',
  61: () => 'the browser\'s storage is full',
};

// What the game's reader finds wrong with a file it cannot load.
const damage = (how) => `the game's reader finds ${how.items} of the ${how.levelItems} numbers of a level in it, ` +
    'so loading it fails with error 62';

// What became of a file the player opened (its name `job.label`) or of
// the level a shared address brought (`job.link`), in one line.
function resultText(result, job, how) {
  if (result === kImported) {
    return job.link ? `Added the level ${job.level} from the address.` :
                      `Opened ${job.label}: press l and type ${job.level} to play it.`;
  }
  const reason = kReasons[result] ? kReasons[result](how) : `the browser's storage refused it (error ${result})`;
  return job.link ? `The level ${job.level} from the address was not added: ${reason}.` :
                    `${job.label} was not opened: ${reason}.`;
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
      const button = e.target.closest('button[data-level], button[data-share]');
      if (button && button.dataset.level) this.download(button.dataset.level);
      if (button && button.dataset.share) this.share(button.dataset.share);
    });
    window.addEventListener('hashchange', () => this.openShared());
  }

  // --- Called by the game ---

  setDirectory(dir, largest, levelItems) {
    this.dir = dir;
    this.largest = largest;
    this.levelItems = levelItems;
    setTimeout(() => this.openShared());  // a level in the address: once the game goes on
  }

  nextImport() { return this.imports.length > 0 ? this.imports[0] : null; }

  importDone(result, items) {
    const job = this.imports.shift();
    const how = { largest: this.largest, levelItems: this.levelItems, items };
    if (this.dialog.open) this.fillList();
    if (result !== kDamagedLevel || job.link) {
      this.finish(job, result === kImported, resultText(result, job, how));
      if (result === kImported && job.link) this.page.typeLine('l', job.level);
      return;
    }
    // The player may keep it all the same: the game then handles it as
    // it handles any file it cannot load. Asked once the game goes on.
    setTimeout(() => {
      if (!confirm(`${job.label} is damaged: ${damage(how)}. Keep it all the same?`)) {
        this.finish(job, false, resultText(result, job, how));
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
      const button = (what, text) => {
        const element = document.createElement('button');
        element.type = 'button';
        element.dataset[what] = name;
        element.textContent = text;
        element.setAttribute('aria-label', `${text} ${name}`);
        return element;
      };
      const buttons = document.createElement('span');
      buttons.className = 'level-buttons';
      buttons.append(button('share', 'Share'), button('level', 'Download'));
      item.append(label, buttons);
      return item;
    }));
  }

  download(name) {
    const bytes = Module.FS.readFile(this.dir + '/' + name);
    downloadBlob(new Blob([bytes], { type: 'application/octet-stream' }), name);
  }

  // Shows (and copies, where the browser lets the page) an address that
  // carries the level `name`.
  async share(name) {
    const level = name.slice(0, -4);
    const fragment = await shareFragment(level, Module.FS.readFile(this.dir + '/' + name));
    const address = location.origin + location.pathname + fragment;
    const line = document.createElement('div');
    const link = document.createElement('a');
    link.href = address;
    link.textContent = address;
    link.className = 'share-link';
    let copied = false;
    try {
      await navigator.clipboard.writeText(address);
      copied = true;
    } catch (error) {
      // no clipboard for the page: the address is there to be copied
    }
    line.append(`The address of ${level}${copied ? ', copied' : ''}: `, link);
    this.status.replaceChildren(line);
  }

  // The level an address brought, if any: offered to the player, then
  // taken by the game as an opened file is and loaded with "l" and its
  // name. The fragment goes from the address either way.
  async openShared() {
    if (this.dir === null || this.page.isEnded || !isShareFragment(location.hash)) return;
    const hash = location.hash;
    history.replaceState(null, '', location.pathname + location.search);
    const shared = await readShareFragment(hash, this.largest);
    if (shared.problem) {
      this.page.notice(`The level in the address was not added: ${shared.problem}.`);
      return;
    }
    const stored = levelFileName(shared.name + '.brd');
    const level = stored.slice(0, -4);
    const job = { label: level, level, link: true, batch: { files: 1, done: 0, opened: 0 } };
    if (!confirm(`Add the level ${level} from this address to your levels?`)) {
      this.finish(job, false, `The level ${level} from the address was not added.`);
      return;
    }
    await refreshFiles(Module.FS);
    if (this.levels().includes(stored) && !confirm(`Replace your level ${level} with the one from the address?`)) {
      this.finish(job, false, `The level ${level} from the address was not added: yours stays as it was.`);
      return;
    }
    this.imports.push({...job, name: [...stored].map((ch) => ch.codePointAt(0)), bytes: shared.bytes, asItIs: false });
    this.page.requestWork();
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
