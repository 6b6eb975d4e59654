// The level files of the page: the levels live in the browser's storage,
// so the player may download one as a .brd file, and open .brd files of
// the device into the level directory. The page reads a level itself; an
// opened file is handed to the game, which writes it with the rules of a
// save (src/platform/web/page_level_files.cpp) and reports back here.

import {refreshFiles} from './level_storage.js';
import {LevelTool, toolJsonLines, toolText} from './level_tool.js';
import {collectionLevelName, levelFileName, shownName, someNames} from './names.js';
import {isShareFragment, readShareFragment, shareFragment} from './share.js';

// What the game answers for an opened file (level_import.h, error.h).
export const kImported = 0;
export const kDamagedLevel = 4;
const kBadName = 64;

// Why the game refused a file (level_import.h, error.h); `how` holds the
// largest file the game takes, the items a level holds and the items the
// game's reader found in it.
const kReasons = {
  1: () => 'a level file is named by a level\'s name and .brd',
  2: () => 'it is empty',
  3: (how) => `a level file is at most ${how.largest / 1024} KB`,
  4: (how) => damage(how),
  [kBadName]: () => 'its name breaks the rules for file names',
  61: () => 'the browser\'s storage is full',
};

// The largest collection the level tool reads; the page reads a byte more
// of a larger file, enough for the tool to refuse it.
const kCollectionLimit = 16 * 1024 * 1024;

// A line of the level tool's own, without its name; the pointer to its
// usage means nothing in the page.
const toolLines = (bytes) => toolText(bytes)
                                 .split('\n')
                                 .filter((line) => line !== '' && !line.startsWith('Try \''))
                                 .map((line) => inPageWords(line.replace(/^pushwright-level: /, '')));

// The tool's words for its options, in a line of its own, as the page's
// choices under "Opening collections" say them: the player of the page
// has no command line to type them on.
const kPageWords = [
  [
    /; --drop-covered-targets imports them as plain blocks without their targets/,
    '; tick "Blocks on targets (*) as plain blocks" in Files and open the file again to import them as plain ' +
        'blocks without their targets'
  ],
  [/^--spare needs one character that/, 'the SpareBlock character in Files must be one that'],
  [/^--spare needs a single ASCII character/, 'the SpareBlock character in Files must be a single ASCII character'],
];
const inPageWords = (line) => kPageWords.reduce((text, [words, page]) => text.replace(words, page), line);

// What the level tool finds in a file that no file the game writes holds
// (`file_findings` of its check: the lines, line ends and items, values
// that are no cell code, a start off the field), which the game's reader
// takes all the same; its own words, a control character spelt out.
const writing = (findings) => findings.map(shownName).join('; ');

// What the game's reader finds wrong with a file it cannot load.
const damage = (how) => `the game's reader finds ${how.items} of the ${how.levelItems} numbers of a level in it, ` +
    'so loading it fails with error 62';

// What became of a file the player opened (its name `job.label`) or of
// the level a shared address brought (`job.link`), in one line.
// `loaded`: a level from an address is loaded at once.
// Why the game refused a file, as the end of a line.
const refusal = (result, how) =>
    kReasons[result] ? kReasons[result](how) : `the browser's storage refused it (error ${result})`;

function resultText(result, job, how, loaded = true) {
  const name = shownName(job.level);
  const label = shownName(job.label);
  if (result === kImported) {
    if (job.link && loaded) return `Added the level ${name} from the address.`;
    return `${job.link ? `Added the level ${name} from the address` : `Opened ${label}${job.kept ?? ''}`}: ` +
        `press l and type ${name} to play it.`;
  }
  // A collection's level is named by the file: renaming it is the way.
  const reason = result === kBadName && job.collection !== undefined ?
      `its name ${name} (made of the file's) breaks the rules for file names; rename ` +
          `${shownName(job.collection)} and open it again` :
      refusal(result, how);
  return job.link ? `The level ${name} from the address was not added: ${reason}.` :
                    `${label} was not opened: ${reason}.`;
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
    this.tool = new LevelTool();  // reads the collections opened
    // The choices for collections, as the desktop import's options.
    this.dropCovered = document.getElementById('drop-covered');
    this.spare = document.getElementById('spare-character');
    // Enter in the field would close the dialog (its form's submission).
    this.spare.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') e.preventDefault();
    });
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

  // `building`: the game is in build mode.
  importDone(result, items, building) {
    const job = this.imports.shift();
    const how = { largest: this.largest, levelItems: this.levelItems, items };
    if (job.probe) {
      job.probe(result === kImported ? null : refusal(result, how));
      return;
    }
    // A file only tried, that the game would take (or keep as it is if the
    // player says so): the player is asked now, once the game goes on.
    if (job.tryOnly && (result === kImported || (result === kDamagedLevel && !job.link))) {
      setTimeout(() => job.link ? this.offerShared(job) : this.offerFile(job, result === kDamagedLevel, how));
      return;
    }
    // "l" and the name are typed only while the game takes them as
    // commands of its key loop, and loading loses no drawing: at a prompt
    // they would go into the line it reads, at a message's wait "l" would
    // be its key and the name's letters commands ("e" ends the game),
    // behind keys the game has yet to take they would follow those, a
    // solution being shown would take the first as the key that stops it,
    // and in build mode the level would replace a drawing that may not be
    // saved. Otherwise the level waits for the player to load it.
    const page = this.page;
    const load = result === kImported && job.link && !building && page.atKeyLoop && page.keys.length === 0 &&
        !page.check.showing;
    this.finish(job, result === kImported, resultText(result, job, how, load));
    if (load) {
      page.typeLine('l', job.level);
      page.check.levelChanged();  // an open Check dialog told of another level
    }
  }

  // The player's answers about an opened level file that the game would
  // take (`damaged`: only if kept as it is), then the import. The player
  // may keep a file the game cannot load, or one the level tool finds
  // written as the game never writes a level: the game then handles it as
  // it handles any such file. A level of the same name is replaced only
  // when the player agrees.
  async offerFile(job, damaged, how) {
    const [label, name] = [shownName(job.label), shownName(job.level)];
    if (damaged && !confirm(`${label} is damaged: ${damage(how)}. Keep it all the same?`)) {
      this.finish(job, false, resultText(kDamagedLevel, job, how));
      return;
    }
    let kept = '';
    const looked = damaged ? null : await job.looked;
    if (looked?.unchecked) {
      kept = ` (the level tool could not look at it: ${looked.unchecked})`;
    } else if (looked?.findings.length > 0) {
      const what = writing(looked.findings);
      if (!confirm(
              `${label} is not written as the game writes a level: ${what}. The game reads it all the same, ` +
              'in its own way. Keep it as it is?')) {
        this.finish(job, false, `${label} was not opened: it is not written as the game writes a level: ${what}.`);
        return;
      }
      kept = `, kept as it is (${what})`;
    }
    if (job.replacing && !confirm(`Replace the level ${name} with the file?`)) {
      this.finish(job, false, `${label} was not opened: the level ${name} stays as it was.`);
      return;
    }
    this.imports.push({...job, tryOnly: false, asItIs: damaged, kept });
    this.page.requestWork();
  }

  // What the level tool finds in the level files `files` (bytes each)
  // that no file the game writes holds, in one run: a promise of an entry
  // a file, { findings } or, when the tool could not run, { unchecked: why }.
  // The files are named by number: the findings name no file.
  static async lookAt(files) {
    const names = files.map((bytes, i) => `${i + 1}.brd`);
    try {
      const run = await new LevelTool().run(
          ['check', '--json', '--', ...names], Object.fromEntries(names.map((name, i) => [name, files[i]])));
      const byName =
          new Map(toolJsonLines(run.out).filter((line) => line.file !== undefined).map((line) => [line.file, line]));
      return names.map((name) => ({ findings: byName.get(name)?.file_findings ?? [] }));
    } catch (error) {
      return names.map(() => ({ unchecked: error.message }));
    }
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
    this.page.check.stopShow();  // as any key of the player's does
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
    this.status.replaceChildren(await this.shareLine(name.slice(0, -4), Module.FS.readFile(this.dir + '/' + name)));
  }

  // A line with the address that carries the level file `bytes` under the
  // name `level`, copied where the browser lets the page.
  async shareLine(level, bytes) {
    const fragment = await shareFragment(level, bytes);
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
    line.append(`The address of ${shownName(level)}${copied ? ', copied' : ''}: `, link);
    return line;
  }

  // Whether the game would take the level file `bytes` under the name
  // `stored` (its name rules, its reader), writing nothing: null when it
  // would, else why not.
  tryLevel(stored, bytes) {
    return new Promise((resolve) => {
      this.imports.push({
        label: stored,
        level: stored.slice(0, -4),
        name: [...stored].map((ch) => ch.codePointAt(0)),
        bytes,
        asItIs: false,
        tryOnly: true,
        probe: resolve
      });
      this.page.requestWork();
    });
  }

  // The level an address brought, if any: offered to the player, then
  // taken by the game as an opened file is and loaded with "l" and its
  // name. The fragment goes from the address either way.
  async openShared() {
    if (this.dir === null || !isShareFragment(location.hash)) return;
    // After "e" no game takes it: the address keeps it for the next start.
    if (this.page.isEnded) {
      this.page.notice('The game has ended: the level in the address is offered when it starts again.');
      return;
    }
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
    // The game tries it first: one it would refuse is refused with one
    // line, and the player is asked only about a level it would take.
    this.imports.push({
      ...job,
      name: [...stored].map((ch) => ch.codePointAt(0)),
      bytes: shared.bytes,
      asItIs: false,
      tryOnly: true,
      stored
    });
    this.page.requestWork();
  }

  // The player's answers about a shared level the game would take (`job`,
  // as tried), then the import itself.
  async offerShared(job) {
    const level = shownName(job.level);
    if (!confirm(`Add the level ${level} from this address to your levels?`)) {
      this.finish(job, false, `The level ${level} from the address was not added.`);
      return;
    }
    await refreshFiles(Module.FS);
    if (this.levels().includes(job.stored) && !confirm(`Replace your level ${level} with the one from the address?`)) {
      this.finish(job, false, `The level ${level} from the address was not added: yours stays as it was.`);
      return;
    }
    this.imports.push({...job, tryOnly: false });
    this.page.requestWork();
  }

  // Hands the picked files to the game: a level file as it is, each level
  // of a collection in the notation as the level tool imports it. A file
  // past the size the game (or the tool) takes is read only a byte past
  // it: enough to refuse it.
  async openPicked() {
    const files = [...this.picker.files];
    this.picker.value = '';
    if (files.length === 0) return;
    const existing = new Set(this.levels());
    // `files`: the lines to come, a level each (or a file refused whole).
    const batch = { chosen: files.length, files: files.length, done: 0, opened: 0, levels: false };
    this.status.replaceChildren();
    const levelFiles = [];
    for (const file of files) {
      if (!/\.brd$/i.test(file.name)) {
        await this.openCollection(file, batch, existing);
        continue;
      }
      const stored = levelFileName(file.name);
      const name = stored.slice(0, -4);
      // Behaviour: Opened level files
      // The game tries the file first, and the player is asked about it
      // (keeping it as it is, replacing a level of its name) only when the
      // game would take it, its line kept in the files' order meanwhile.
      const job = { label: file.name, level: name, batch, line: document.createElement('div') };
      this.status.append(job.line);
      const bytes = new Uint8Array(await file.slice(0, this.largest + 1).arrayBuffer());
      levelFiles.push({
        ...job,
        name: [...stored].map((ch) => ch.codePointAt(0)),
        bytes,
        asItIs: false,
        tryOnly: true,
        replacing: existing.has(stored)
      });
    }
    // The level tool looks at them while the game tries them.
    if (levelFiles.length > 0) {
      const looked = LevelFiles.lookAt(levelFiles.map((job) => job.bytes));
      levelFiles.forEach((job, i) => this.imports.push({...job, looked: looked.then((all) => all[i]) }));
    }
    if (this.imports.length > 0) this.page.requestWork();
  }

  // A file that is no level file, read by the level tool as the desktop
  // tool reads it, each of its levels imported with `import` (its refusals
  // and notes, a line each) and handed to the game as an opened level file
  // under the file's name and the level's number, "castle-2" (the name
  // alone for a collection of one level). One the tool takes for a level
  // file (no board rows) is neither: a level file is named by its level.
  // The options of the tool for the choices under "Opening collections":
  // those of the desktop `import` (--spare for the listing too).
  collectionOptions() {
    const spare = this.spare.value === '' ? [] : ['--spare', this.spare.value];
    return { list: spare, import: [...spare, ...(this.dropCovered.checked ? ['--drop-covered-targets'] : [])] };
  }

  async openCollection(file, batch, existing) {
    const source = file.name.normalize('NFC');
    const options = this.collectionOptions();
    const job = { label: file.name, level: '', batch };
    this.progressKind = null;
    this.page.notice(`Reading the levels of ${shownName(file.name)}…`);
    const files = { [source]: new Uint8Array(await file.slice(0, kCollectionLimit + 1).arrayBuffer()) };
    let levels;
    try {
      const listed = await this.tool.run(['check', '--json', ...options.list, '--', source], files);
      if (listed === null) return;  // the game ended meanwhile
      levels = toolJsonLines(listed.out).filter((line) => line.number !== undefined);
      if (levels.length > 0 && levels[0].number === 0) {
        this.finish(
            job, false,
            `${shownName(file.name)} was not opened: it holds no board rows, so it is no collection of ` +
                'levels, and a level file is named by a level\'s name and .brd.');
        return;
      }
      if (levels.length === 0) {
        const said = toolLines(listed.err);
        const why = said.length > 0 ? said.join(' ') : 'it holds no level';
        this.finish(job, false, `${file.name} was not opened: ${why}`);
        return;
      }
      const runs = levels.map(
          ({ number }) => ['import', '--level', String(number), ...options.import, '--', source, `${number}.brd`]);
      const count = levels.length;
      const imported = await this.tool.runAll(
          runs, files, levels.map(({ number }) => `${number}.brd`),
          (done) => this.progress('read', `Reading the levels of ${shownName(file.name)}: ${done} of ${count}…`));
      if (imported === null) return;
      batch.files += levels.length - 1;
      batch.levels = true;
      batch.source = file.name;
      const named = levels.map(({ number, title }, i) => {
        const stored = collectionLevelName(source, number, levels.length);
        const label = `${file.name} level ${number}${title ? ` (${title})` : ''}`;
        return { number, stored, label, run: imported.runs[i], bytes: imported.files[`${number}.brd`] };
      });
      const taken = named.filter(({ stored, bytes }) => bytes && existing.has(stored)).map(({ stored }) => stored);
      const replace = taken.length === 0 ||
          confirm(`Replace your ${taken.length === 1 ? 'level' : 'levels'} ${
              someNames(taken.map((n) => n.slice(0, -4)))} with ${taken.length === 1 ? 'the one' : 'those'} of ${
              shownName(file.name)}?`);
      for (const { stored, label, run, bytes } of named) {
        const level = stored.slice(0, -4);
        // Its line kept in the collection's order, whenever it is done.
        const line = document.createElement('div');
        this.status.append(line);
        const levelJob = { label, level, batch, line, collection: file.name };
        if (!bytes)
          this.finish(levelJob, false, `${label} was not opened: ${toolLines(run.err).join(' ')}`);
        else if (!replace && existing.has(stored))
          this.finish(levelJob, false, `${label} was not opened: the level ${level} stays as it was.`);
        else {
          // The tool's notes, and what it says it changed (the targets
          // it dropped), without the line that it imported the level.
          const notes = [...toolLines(run.err), ...toolLines(run.out).filter((line) => !line.startsWith('imported '))];
          this.imports.push({
            ...levelJob,
            label: notes.length > 0 ? `${label} (${notes.join(' ')})` : label,
            name: [...stored].map((ch) => ch.codePointAt(0)),
            bytes,
            asItIs: false,
          });
        }
      }
    } catch (error) {
      this.finish(job, false, `${file.name} was not opened: the level tool could not run: ${error.message}.`);
    }
  }

  // A count of what a large collection has come to, in the notice line:
  // the first of each `kind` at once, then at most four a second, since
  // every line costs the page a paint. Not quiet: it answers the player,
  // and a quiet notice would not replace the line of the last files.
  progress(kind, text) {
    const now = performance.now();
    if (kind === this.progressKind && now - this.progressShown < 250) return;
    [this.progressKind, this.progressShown] = [kind, now];
    this.page.notice(text);
  }

  // One file of a batch is done: its line goes under the list, and the
  // notice line says it, or once the batch is done, what became of all.
  finish(job, opened, text) {
    const line = job.line ?? document.createElement('div');
    line.textContent = text;
    if (!job.line) this.status.append(line);
    line.scrollIntoView({ block: 'nearest' });
    const { batch } = job;
    ++batch.done;
    if (opened) ++batch.opened;
    // The list is listed again once the files opened together are done,
    // not at each: listing it is in proportion to the directory, so a
    // collection of many levels cost their square.
    if (batch.done === batch.files && this.dialog.open) this.fillList();
    if (batch.files === 1)
      this.page.notice(text);
    else if (batch.done < batch.files && batch.levels) {
      const what = batch.chosen === 1 ? `the levels of ${shownName(batch.source)}` : 'the files chosen';
      this.progress('open', `Opening ${what}: ${batch.done} of ${batch.files} done…`);
    } else if (batch.done === batch.files) {
      // Files counted as files, a collection's levels as levels.
      const what = !batch.levels ? `of the ${batch.files} files` :
          batch.chosen === 1 ? `of the ${batch.files} levels` :
                               `${batch.opened === 1 ? 'level' : 'levels'} of the ${batch.chosen} files chosen`;
      this.page.notice(`Opened ${batch.opened} ${what}; Files says what became of each.`);
    }
  }
}
