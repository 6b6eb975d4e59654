'use strict';
// The level files of the page: a level downloaded is the file the game
// wrote; a level file opened from the device lands in the level directory
// (loaded with "l" and its name, to the replay's picture, and kept over a
// reload; an ending in capitals and a decomposed accent kept as the game
// names them), replaces a level of its name only when the player agrees,
// and is refused, leaving the directory as it was, when it breaks a rule.

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { playLines } = require('./replay_cases.cjs');
const { capture, expect, expectNoProblems, expectScreen, freshLevels, gameUrl, openPage, runReplay, settle } =
    require('./support.cjs');

// The levels of the page's directory, by name.
const pageLevels = (page) => page.evaluate(() => Module.page.levelFiles.levels());

async function download(page, name) {
  await page.click('#files-button');
  const [file] =
      await Promise.all([page.waitForEvent('download'), page.click(`#level-list button[data-level="${name}"]`)]);
  await page.click('#files button[value="close"]');
  expect(file.suggestedFilename() === name, `the download of ${name} is named ${file.suggestedFilename()}`);
  return fs.readFileSync(await file.path());
}

// Opens one file through the Files dialog; returns what the page said.
async function open(page, name, bytes) {
  await page.click('#files-button');
  await page.evaluate(() => {
    document.getElementById('files-status').textContent = '';
  });
  await page.setInputFiles('#level-file', { name, mimeType: 'application/octet-stream', buffer: bytes });
  await page.waitForFunction(() => document.getElementById('files-status').textContent !== '');
  const said = await page.textContent('#files-status');
  await page.click('#files button[value="close"]');
  await settle(page);
  return said;
}

// Files the page must refuse, and the start of what it says.
const kRefused = [
  {
    name: 'notes.txt',
    bytes: 2060,
    says: 'notes.txt was not opened: it holds no board rows, so it is no collection of levels, and a level file is ' +
        'named by a level\'s name and .brd.'
  },
  { name: 'a+b.brd', bytes: 2060, says: 'a+b.brd was not opened: its name breaks the rules' },
  { name: '.hidden.brd', bytes: 2060, says: '.hidden.brd was not opened: its name breaks the rules' },
  { name: 'blank.brd', bytes: 0, says: 'blank.brd was not opened: it is empty' },
  { name: 'big.brd', bytes: 64 * 1024 + 1, says: 'big.brd was not opened: a level file is at most 64 KB' },
  { name: '\u{1F642}.brd', bytes: 2060, says: '\u{1F642}.brd was not opened: its name breaks the rules' },
];

// Names as other systems write them, and the names they are kept under:
// the ending in capitals (the picker offers such files), an accent apart
// from its letter (as a Mac names files).
const kRenamed = [
  { name: 'LEVEL6.BRD', kept: 'LEVEL6.brd' },
  { name: 'e\u0301te\u0301.brd', kept: '\u00e9t\u00e9.brd' },
];

async function checkLevelFiles(browser, args, base) {
  const { work, dir } = freshLevels(args, 'level-files');
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await openPage(context);
  try {
    await page.goto(gameUrl(base, dir));
    await settle(page);
    // A saved level and a shipped one, downloaded: the bytes the game wrote.
    const save = ['mode', 'key s', 'line mine'];
    await playLines(page, save);
    runReplay(args.replay, save, dir, path.join(work, 'save'));
    expect(
        (await download(page, 'mine.brd')).equals(fs.readFileSync(path.join(dir, 'mine.brd'))),
        'the downloaded mine.brd is not the level the game saved');
    expect(
        (await download(page, 'level1.brd')).equals(fs.readFileSync(path.join(args.levels, 'level1.brd'))),
        'the downloaded level1.brd is not the shipped level');

    // A level file from the device, loaded by its name.
    const level = fs.readFileSync(path.join(args.levels, 'solveme.brd'));
    const said = await open(page, 'from device.brd', level);
    expect(said === 'Opened from device.brd: press l and type from device to play it.', `the page said "${said}"`);
    fs.copyFileSync(path.join(args.levels, 'solveme.brd'), path.join(dir, 'from device.brd'));
    const load = ['key l', 'line from device'];
    runReplay(args.replay, load, dir, path.join(work, 'load'));
    await playLines(page, load);
    await expectScreen(page, path.join(work, 'load', 'final.idx'), 'the opened level, loaded');
    // A file the game's reader cannot load: said what is wrong with it and
    // not stored, or stored as it is when the player says so; loading it
    // then fails as it does in the replay.
    const damaged = Buffer.from('10 10 \r\n1 \r\n2 \r\n');
    const asked = [];
    page.once('dialog', (dialog) => {
      asked.push(dialog.message());
      dialog.dismiss();
    });
    const refusedDamaged = await open(page, 'bad.brd', damaged);
    const wrong = 'the game\'s reader finds 4 of the 422 numbers of a level in it, so loading it fails with error 62';
    expect(refusedDamaged === `bad.brd was not opened: ${wrong}.`, `a damaged file: the page said "${refusedDamaged}"`);
    expect(asked[0] === `bad.brd is damaged: ${wrong}. Keep it all the same?`, `a damaged file: asked "${asked[0]}"`);
    expect(!(await pageLevels(page)).includes('bad.brd'), 'a damaged file was stored against the player\'s answer');
    page.once('dialog', (dialog) => dialog.accept());
    const keptDamaged = await open(page, 'bad.brd', damaged);
    expect(
        keptDamaged === 'Opened bad.brd: press l and type bad to play it.',
        `a damaged file kept: the page said "${keptDamaged}"`);
    fs.writeFileSync(path.join(dir, 'bad.brd'), damaged);
    const loadDamaged = ['key l', 'line bad'];
    // (its error is shown over the level on the screen, in build mode since
    // the save above)
    runReplay(args.replay, ['mode', ...load, ...loadDamaged], dir, path.join(work, 'load-damaged'));
    await playLines(page, loadDamaged);
    await expectScreen(page, path.join(work, 'load-damaged', 'final.idx'), 'a damaged file, loaded');
    await playLines(page, ['space']);

    // Files the game loads but never writes so (the level tool's findings
    // about their writing): said what is wrong, in the question and the
    // line, and stored only when the player says so. A level whose only
    // findings are about its design (level4's open edge) asks nothing.
    const rows = level.toString('latin1').split('\r\n');
    const written = (change) => Buffer.from(change([...rows]).join('\r\n'), 'latin1');
    const kUnwritten = [
      { name: 'huge.brd', bytes: written((l) => (l[1] = '1E+20 ', l)), finding: '(1, 1) holds 1E+20, not a cell code' },
      { name: 'negative.brd', bytes: written((l) => (l[2] = '-7 ', l)), finding: '(1, 2) holds -7, not a cell code' },
      { name: 'lf.brd', bytes: Buffer.from(rows.join('\n'), 'latin1'), finding: 'line ends are not CR LF' },
      {
        name: 'extra.brd',
        bytes: written((l) => (l.splice(-1, 0, '1 ', '2 '), l)),
        finding: 'the file has 423 lines, not 421'
      },
    ];
    const unwritten = 'is not written as the game writes a level: ';
    for (const file of kUnwritten) {
      const questions = [];
      page.once('dialog', (dialog) => {
        questions.push(dialog.message());
        dialog.dismiss();
      });
      const said = await open(page, file.name, file.bytes);
      expect(
          said.startsWith(`${file.name} was not opened: it ${unwritten}`) && said.includes(file.finding),
          `${file.name} refused: the page said "${said}"`);
      expect(
          questions.length === 1 && questions[0].startsWith(`${file.name} ${unwritten}`) &&
              questions[0].includes(file.finding) && questions[0].endsWith('Keep it as it is?'),
          `${file.name}: the page asked ${JSON.stringify(questions)}`);
      expect(!(await pageLevels(page)).includes(file.name), `${file.name} was stored against the player's answer`);
    }
    page.once('dialog', (dialog) => dialog.accept());
    const keptHuge = await open(page, 'huge.brd', kUnwritten[0].bytes);
    expect(
        keptHuge ===
            'Opened huge.brd, kept as it is ((1, 1) holds 1E+20, not a cell code 0..4): press l and type huge to play it.',
        `huge.brd kept: the page said "${keptHuge}"`);
    const storedHuge = await page.evaluate((d) => Array.from(Module.FS.readFile(d + '/huge.brd')), dir);
    expect(Buffer.from(storedHuge).equals(kUnwritten[0].bytes), 'huge.brd kept is not the file opened');
    const openEdge = await open(page, 'open edge.brd', fs.readFileSync(path.join(args.levels, 'level4.brd')));
    expect(
        openEdge === 'Opened open edge.brd: press l and type open edge to play it.',
        `level4: the page said "${openEdge}"`);

    for (const renamed of kRenamed) {
      const answer = await open(page, renamed.name, level);
      expect(
          answer.startsWith(`Opened ${renamed.name}: press l and type ${renamed.kept.slice(0, -4)} `) &&
              (await pageLevels(page)).includes(renamed.kept),
          `${renamed.name}: the page said "${answer}"`);
    }
    const loadCapitals = ['key l', 'line LEVEL6'];
    fs.copyFileSync(path.join(args.levels, 'solveme.brd'), path.join(dir, 'LEVEL6.brd'));
    runReplay(args.replay, loadCapitals, dir, path.join(work, 'load-capitals'));
    await playLines(page, loadCapitals);
    await expectScreen(page, path.join(work, 'load-capitals', 'final.idx'), 'LEVEL6.BRD, loaded as LEVEL6');

    const before = await pageLevels(page);
    for (const refused of kRefused) {
      const answer = await open(page, refused.name, Buffer.alloc(refused.bytes, 48));
      expect(answer.startsWith(refused.says), `${refused.name}: the page said "${answer}"`);
    }
    expect(JSON.stringify(await pageLevels(page)) === JSON.stringify(before), 'a refused file changed the directory');

    // A level of the same name is replaced only when the player agrees.
    const other = fs.readFileSync(path.join(args.levels, 'level2.brd'));
    page.once('dialog', (dialog) => dialog.dismiss());
    const kept = await open(page, 'from device.brd', other);
    expect(
        kept === 'from device.brd was not opened: the level from device stays as it was.', `the page said "${kept}"`);
    page.once('dialog', (dialog) => dialog.accept());
    await open(page, 'level1.brd', other);
    const now = await page.evaluate(
        (d) => [Module.FS.readFile(d + '/from device.brd').length, Array.from(Module.FS.readFile(d + '/level1.brd'))],
        dir);
    expect(
        now[0] === level.length && Buffer.from(now[1]).equals(other),
        'a level was replaced against the player\'s answer, or not replaced with it');
    // A file of a name in use that the game refuses is refused with its
    // reason, and nobody is asked about replacing the level.
    const questions = [];
    const ask = (dialog) => {
      questions.push(dialog.message());
      dialog.dismiss();
    };
    page.on('dialog', ask);
    for (const [bytes, says] of [
             [Buffer.alloc(0), 'level1.brd was not opened: it is empty.'],
             [Buffer.alloc(70000, 48), 'level1.brd was not opened: a level file is at most 64 KB.'],
    ]) {
      const said = await open(page, 'level1.brd', bytes);
      expect(said === says, `level1.brd refused: the page said "${said}"`);
    }
    page.off('dialog', ask);
    expect(questions.length === 0, `a file the game refuses: the page asked "${questions.join('", "')}"`);

    // Several files at once: what became of each, in order, and of all.
    await page.click('#files-button');
    await page.setInputFiles('#level-file', [
      { name: 'first.brd', mimeType: 'application/octet-stream', buffer: level },
      { name: 'a:b.brd', mimeType: 'application/octet-stream', buffer: level },
      { name: 'short.brd', mimeType: 'application/octet-stream', buffer: damaged },
      { name: 'second.brd', mimeType: 'application/octet-stream', buffer: level },
    ]);
    await page.waitForFunction(() => {
      const lines = [...document.getElementById('files-status').children];
      return lines.length === 4 && lines.every((line) => line.textContent !== '');
    });
    const lines = await page.$$eval('#files-status > *', (all) => all.map((e) => e.textContent));
    const want = [
      'Opened first.brd: ', 'a:b.brd was not opened: its name', 'short.brd was not opened: the game\'s reader',
      'Opened second.brd: '
    ];
    // (a damaged file's line waits for the player's answer: it may come later)
    expect(
        lines.length === want.length && want.every((start) => lines.filter((l) => l.startsWith(start)).length === 1),
        `several files: the page listed ${JSON.stringify(lines)}`);
    const notice = await page.textContent('#notice');
    expect(
        notice === 'Opened 2 of the 4 files; Files says what became of each.',
        `several files: the notice says "${notice}"`);
    await page.click('#files button[value="close"]');
    await settle(page);

    // Kept in the browser's storage over a reload.
    await page.reload();
    await settle(page);
    expect((await pageLevels(page)).includes('from device.brd'), 'the opened level is gone after a reload');
    expectNoProblems(page, 'level files');
  } finally {
    await context.close();
  }
}

// Two pages of the game open at once share the browser's storage: a save
// in one never removes or rolls back what the other saved, and each sees
// the other's levels when it lists or loads.
async function checkTwoPages(browser, args, base) {
  const { work, dir } = freshLevels(args, 'two-pages');
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const open = async () => {
    const page = await openPage(context);
    await page.goto(gameUrl(base, dir));
    await settle(page);
    return page;
  };
  try {
    const [first, second] = [await open(), await open()];
    // (a page in the background paints only now and then: each is played in front)
    await first.bringToFront();
    await playLines(first, ['mode', 'space', 'key s', 'line mine', 'right', 'space', 'key s', 'line level1']);
    const theirs = ['mode', 'key s', 'line theirs'];
    await second.bringToFront();
    await playLines(second, theirs);
    const stored = (page, name) => page.evaluate(
        (file) => (Module.FS.analyzePath(file).exists ? Array.from(Module.FS.readFile(file)) : []),
        path.join(dir, name));
    const [mine, level1] = [await stored(first, 'mine.brd'), await stored(first, 'level1.brd')];
    const third = await open();
    for (const [name, bytes] of [['mine.brd', mine], ['level1.brd', level1]]) {
      expect(
          Buffer.from(await stored(third, name)).equals(Buffer.from(bytes)),
          `${name}, saved in one page, is gone or older after a save in another`);
    }
    expect((await pageLevels(third)).includes('theirs.brd'), 'a save of the second page is gone');
    await second.bringToFront();
    await second.click('#files-button');
    const listed = await second.waitForSelector('#level-list button[data-level="mine.brd"]', { timeout: 5000 })
                       .then(() => true, () => false);
    expect(listed, 'Files does not list the level the other page saved');
    await second.click('#files button[value="close"]');
    // The second page loads the level the first one saved, as the replay
    // does with that file.
    fs.writeFileSync(path.join(dir, 'mine.brd'), Buffer.from(mine));
    const load = ['key l', 'line mine'];
    runReplay(args.replay, [...theirs, ...load], dir, path.join(work, 'load'));
    await playLines(second, load);
    await expectScreen(second, path.join(work, 'load', 'final.idx'), 'a level of the other page, loaded');
    for (const page of [first, second, third]) expectNoProblems(page, 'two pages');
  } finally {
    await context.close();
  }
}

// A browser that keeps no files (its storage refused, or no IndexedDB at
// all, as with it disabled or in some web views): the page says so, and
// goes on saying it once the game plays offline; saves and loads work
// until the page closes.
const noStorageCases = [
  {
    name: 'refused',
    init: () => {
      IDBFactory.prototype.open = () => {
        throw new DOMException('The user denied permission', 'SecurityError');
      };
    },
  },
  {
    name: 'absent',
    init: () => {
      Object.defineProperty(window, 'indexedDB', { get: () => undefined });
    },
  },
];

async function checkNoStorage(browser, args, base) {
  for (const { name, init } of noStorageCases) {
    const { work, dir } = freshLevels(args, `no-storage-${name}`);
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(init);
    try {
      const page = await openPage(context);
      await page.goto(gameUrl(base, dir));
      await settle(page);
      // The worker has the set (and the page has had its news) once it is active.
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await page.waitForTimeout(100);
      const said = await page.textContent('#notice');
      expect(said.startsWith('the browser keeps no files'), `storage ${name}: the page says "${said}"`);
      const session = ['mode', 'space', 'key s', 'line mine', 'key l', 'line mine'];
      runReplay(args.replay, session, dir, path.join(work, 'session'));
      await playLines(page, session);
      await expectScreen(page, path.join(work, 'session', 'final.idx'), `storage ${name}: a level saved and loaded`);
      expectNoProblems(page, `no storage (${name})`);
    } finally {
      await context.close();
    }
  }
}

// A level shared as an address: Share in Files gives it; the address,
// opened on another page, adds the level under its name when the player
// agrees and loads it with "l" and the name, to the replay's picture; a
// name in use is replaced only when the player agrees; a damaged or
// hostile fragment is refused with one line and changes nothing.
async function checkShare(browser, args, base) {
  const work = path.join(args.work, 'share');
  fs.rmSync(work, { recursive: true, force: true });
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const answers = [];
  const asked = [];
  const open = async (dir, fragment = '') => {
    const page = await openPage(context);
    page.on('dialog', (dialog) => {
      asked.push(dialog.message());
      return answers.length > 0 && answers.shift() ? dialog.accept() : dialog.dismiss();
    });
    await page.goto(gameUrl(base, dir) + fragment);
    await settle(page);
    return page;
  };
  const notice = (page) => page.waitForFunction(() => document.getElementById('notice').textContent !== '')
                               .then(() => page.textContent('#notice'));
  // A page of its own levels (a copy of the shipped ones) under `name`.
  const openFresh = async (name) => {
    const levels = path.join(work, name, 'levels');
    fs.cpSync(args.levels, levels, { recursive: true });
    return open(levels);
  };
  // The address of the shared level opened in `page` itself (the fragment
  // changes, the page stays), the player agreeing to add it if asked.
  const follow = async (page, hash, asks = true) => {
    answers.length = 0;
    if (asks) answers.push(true);
    await page.evaluate((h) => {
      location.hash = h;
    }, hash);
  };
  try {
    const from = await open(path.join(work, 'from'));
    await playLines(from, ['mode', 'space', 'right', 'space', 'key s', 'line drawn']);
    const drawn = Buffer.from(
        await from.evaluate(() => Array.from(Module.FS.readFile(Module.page.levelFiles.dir + '/drawn.brd'))));
    await from.click('#files-button');
    await from.click('#level-list button[data-share="drawn.brd"]');
    const address = await (await from.waitForSelector('#files-status .share-link')).textContent();
    const fragment = address.slice(address.indexOf('#'));
    expect(
        address.startsWith(base + '/#level=drawn&brd=') && address.length < base.length + 400,
        `Share gave the address ${address}`);

    // Opened: asked, added, loaded with "l" and the name as the replay does.
    const dir = path.join(work, 'to', 'levels');
    fs.cpSync(args.levels, dir, { recursive: true });
    answers.push(true);
    const to = await open(dir, fragment);
    expect(
        (await notice(to)) === 'Added the level drawn from the address.',
        `the page said "${await to.textContent('#notice')}"`);
    expect(asked.pop() === 'Add the level drawn from this address to your levels?', 'the player was not asked');
    await settle(to);
    fs.writeFileSync(path.join(dir, 'drawn.brd'), drawn);
    runReplay(args.replay, ['key l', 'line drawn'], dir, path.join(work, 'load'));
    await expectScreen(to, path.join(work, 'load', 'final.idx'), 'the shared level, loaded');
    expect(!(await to.evaluate(() => location.hash)), 'the fragment stayed in the address');
    const stored = (page) => page.evaluate((d) => Array.from(Module.FS.readFile(d + '/drawn.brd')), dir);
    expect(Buffer.from(await stored(to)).equals(drawn), 'the shared level is not the level that was shared');
    const before = await pageLevels(to);
    await to.close();

    // Opened while the game waits at a prompt, or at a message for a key:
    // added, and left for the player to load, the screen untouched (the
    // keys of "l" and the name would be the prompt's line, or the message's
    // key and then commands).
    for (const [i, wait] of [['key l'], ['key l', 'line nosuch']].entries()) {
      const waiting = await openFresh(`wait-${i}`);
      await playLines(waiting, wait);
      const screen = await capture(waiting);
      await follow(waiting, fragment);
      await waiting.waitForFunction(() => document.getElementById('notice').textContent.startsWith('Added'));
      const said = await waiting.textContent('#notice');
      expect(
          said === 'Added the level drawn from the address: press l and type drawn to play it.',
          `${wait.join(', ')}: the page said "${said}"`);
      await settle(waiting);
      expect((await capture(waiting)).equals(screen), `${wait.join(', ')}: the address typed into the game`);
      await waiting.close();
    }

    // Nor is it loaded over a drawing in build mode, which may not be
    // saved, nor typed into a solution being shown (its "l" would stop the
    // show and the name's letters be commands: an "e" ends the game).
    const busy = [
      { name: 'drawing', lines: ['mode', 'right', 'space'] },
      {
        name: 'show',
        lines: ['key l', 'line level2'],
        start: async (page) => {
          await page.click('#check-button');
          await page.waitForFunction(() => !Module.page.check.tool.running && Module.page.check.checked !== null);
          await page.click('#check-show');
          await page.waitForFunction(() => Module.page.check.showing);
        },
      },
    ];
    for (const [i, { name, lines, start }] of busy.entries()) {
      const page = await openFresh(`busy-${i}`);
      await playLines(page, lines);
      if (start) await start(page);
      const before = start ? null : await capture(page);
      await follow(page, fragment);
      await page.waitForFunction(() => document.getElementById('notice').textContent.startsWith('Added'));
      const said = await page.textContent('#notice');
      expect(
          said === 'Added the level drawn from the address: press l and type drawn to play it.',
          `${name}: the page said "${said}"`);
      if (before) {
        await settle(page);
        expect((await capture(page)).equals(before), `${name}: the shared level replaced the drawing`);
      } else {
        expect(await page.evaluate(() => Module.page.check.showing), `${name}: the address stopped the show`);
      }
      expectNoProblems(page, `share while busy: ${name}`);
      await page.close();
    }

    // Loaded behind an open Check dialog: its report, of the level before,
    // is said to be so, and offers no solution to show.
    {
      const page = await openFresh('behind-check');
      await playLines(page, ['key l', 'line level2']);
      await page.click('#check-button');
      await page.waitForFunction(() => !Module.page.check.tool.running && Module.page.check.checked !== null);
      await follow(page, fragment);
      await page.waitForFunction(() => document.getElementById('notice').textContent.startsWith('Added'));
      const state = await page.evaluate(() => ({
                                          status: document.getElementById('check-status').textContent,
                                          show: document.getElementById('check-show').disabled,
                                        }));
      expect(
          state.status === 'Another level has been loaded since this one was checked: check it again.' && state.show,
          `a level loaded behind the Check dialog: ${JSON.stringify(state)}`);
      expectNoProblems(page, 'share behind the Check dialog');
      await page.close();
    }
    // After "e" no game takes it: said so, and kept for the next start.
    {
      const page = await openFresh('ended');
      await page.keyboard.press('e');
      await page.waitForSelector('#again:not([hidden])');
      const questions = asked.length;
      await follow(page, fragment, false);
      await page.waitForFunction(() => document.getElementById('notice').textContent.startsWith('The game has ended'));
      const said = await page.textContent('#notice');
      expect(
          said === 'The game has ended: the level in the address is offered when it starts again.' &&
              asked.length === questions && (await page.evaluate(() => location.hash)) === fragment,
          `a link after "e": the page said "${said}"`);
      expectNoProblems(page, 'share after the end');
      await page.close();
    }

    // The same name with other bytes: replaced only when the player agrees.
    const other = await from.evaluate(
        async (bytes) => (await import('./share.js')).shareFragment('drawn', new Uint8Array(bytes)),
        [...fs.readFileSync(path.join(args.levels, 'level2.brd'))]);
    answers.push(true, false);
    const kept = await open(dir, other);
    expect(
        (await notice(kept)) === 'The level drawn from the address was not added: yours stays as it was.',
        `a name in use: the page said "${await kept.textContent('#notice')}"`);
    expect(Buffer.from(await stored(kept)).equals(drawn), 'a level was replaced against the player\'s answer');
    await kept.close();

    // Damaged and hostile fragments: one line, nothing changed.
    const damaged = await from.evaluate(
        async () => (await import('./share.js')).shareFragment('short', new TextEncoder().encode('1 2 3')));
    const hostile = [
      ['#level=drawn&brd=!!', 'The level in the address was not added: its level data is damaged.'],
      ['#level=drawn&brd=' + fragment.slice(-12), 'The level in the address was not added: its level data is damaged.'],
      ['#level=%FF&brd=AAAA', 'The level in the address was not added: its level name is not text.'],
      [
        '#level=x&brd=' +
            'A'.repeat(20000),
        'The level in the address was not added: it is too long for a level.'
      ],
      [
        fragment.replace('level=drawn', 'level=..%2Fescape'),
        'The level ../escape from the address was not added: a level file is named'
      ],
      [
        fragment.replace('level=drawn', 'level=a%2Bb'),
        'The level a+b from the address was not added: its name breaks the rules'
      ],
      [damaged, 'The level short from the address was not added: the game\'s reader finds 3 of the 422 numbers'],
      // Control characters are refused by the name rules, and spelt out:
      // a link writes no lines of its own into the page.
      [
        fragment.replace('level=drawn', 'level=x%0A%0AThis level is checked.%1B%5B31m'),
        'The level x<U+000A><U+000A>This level is checked.<U+001B>[31m from the address was not added: its name ' +
            'breaks the rules'
      ],
    ];
    for (const [hash, says] of hostile) {
      answers.length = 0;
      answers.push(true);
      const questions = asked.length;
      const page = await open(dir, hash);
      const said = await notice(page);
      expect(said.startsWith(says), `${hash.slice(0, 60)}: the page said "${said}"`);
      // Refused before the player is asked anything.
      expect(asked.length === questions, `${hash.slice(0, 60)}: the page asked "${asked.slice(questions)}"`);
      expect(
          JSON.stringify(await pageLevels(page)) === JSON.stringify(before),
          `${hash.slice(0, 60)}: the levels changed`);
      expectNoProblems(page, 'share');
      await page.close();
    }
    expectNoProblems(from, 'share');
  } finally {
    await context.close();
  }
}

// Collections in the notation, opened as files: what the page says of each
// level, in order (a refusal in the desktop tool's words, an option of its
// command line in the words of the page's choices), and the levels it
// adds, under the names the player types, each what the desktop import
// makes of it with the options the choices stand for (`imports`).
const kCastle = 'Castle\n#####\n#@$.#\n#####\n\nTower\n######\n#@ $.#\n######\n\n#####\n#@$*#\n#####\n';
const kCollections = [
  {
    name: 'castle.txt',
    text: kCastle,
    says: [
      'Opened castle.txt level 1 (Castle): press l and type castle-1 to play it.',
      'Opened castle.txt level 2 (Tower): press l and type castle-2 to play it.',
      'castle.txt level 3 was not opened: castle.txt: level 3 has blocks on targets at (11, 10), which a level ' +
          'file cannot hold; tick "Blocks on targets (*) as plain blocks" in Files and open the file again to ' +
          'import them as plain blocks without their targets (a different puzzle)',
    ],
    adds: { 'castle-1.brd': 1, 'castle-2.brd': 2 },
    notice: 'Opened 2 of the 3 levels; Files says what became of each.',
  },
  {
    // Again, the player keeping the levels of those names: asked once.
    name: 'castle.txt',
    text: kCastle,
    answer: 'dismiss',
    asks: 'Replace your levels castle-1, castle-2 with those of castle.txt?',
    says: [
      'castle.txt level 1 (Castle) was not opened: the level castle-1 stays as it was.',
      'castle.txt level 2 (Tower) was not opened: the level castle-2 stays as it was.',
      /^castle.txt level 3 was not opened: castle.txt: level 3 has blocks on targets/,
    ],
    adds: {},
    notice: 'Opened 0 of the 3 levels; Files says what became of each.',
  },
  {
    // Again, blocks on targets as plain blocks, replacing the levels.
    name: 'castle.txt',
    text: kCastle,
    answer: 'accept',
    drop: true,
    says: [
      'Opened castle.txt level 1 (Castle): press l and type castle-1 to play it.',
      'Opened castle.txt level 2 (Tower): press l and type castle-2 to play it.',
      'Opened castle.txt level 3 (dropped the targets under the 1 block at (11, 10): plain blocks now, with ' +
          '0 targets left to fill): press l and type castle-3 to play it.',
    ],
    adds: { 'castle-3.brd': 3 },
    imports: ['--drop-covered-targets'],
    notice: 'Opened 3 of the 3 levels; Files says what became of each.',
  },
  {
    name: 'single.sok',
    text: 'Only\n#######\n#@ $ .#\n#######\n',
    says: ['Opened single.sok level 1 (Only): press l and type single to play it.'],
    adds: { 'single.brd': 1 },
  },
  {
    name: 'broken.txt',
    text: '#####\n#@x.#\n#####\n',
    says: [{ refused: 'broken.txt was not opened: ', import: 1 }],
    adds: {},
  },
  {
    // The same with x for a SpareBlock.
    name: 'broken.txt',
    text: '#####\n#@x.#\n#####\n',
    spare: 'x',
    says: ['Opened broken.txt level 1: press l and type broken to play it.'],
    adds: { 'broken.brd': 1 },
    imports: ['--spare', 'x'],
  },
  {
    // A SpareBlock character that the notation uses.
    name: 'broken.txt',
    text: '#####\n#@x.#\n#####\n',
    spare: '$',
    says:
        ['broken.txt was not opened: the SpareBlock character in Files must be one that the notation does not ' +
         'use already'],
    adds: {},
  },
  {
    // A file named with dots: the level's name a player can type.
    name: 'set.2026.txt',
    text: '#####\n#@$.#\n#####\n',
    says: ['Opened set.2026.txt level 1: press l and type set-2026 to play it.'],
    adds: { 'set-2026.brd': 1 },
  },
  {
    // A file's name that the name rules refuse: renaming it is the way.
    name: 'x<y.txt',
    text: '#####\n#@$.#\n#####\n\n#####\n#@$.#\n#####\n',
    says: [
      'x<y.txt level 1 was not opened: its name x<y-1 (made of the file\'s) breaks the rules for file names; ' +
          'rename x<y.txt and open it again.',
      'x<y.txt level 2 was not opened: its name x<y-2 (made of the file\'s) breaks the rules for file names; ' +
          'rename x<y.txt and open it again.',
    ],
    adds: {},
    notice: 'Opened 0 of the 2 levels; Files says what became of each.',
  },
  {
    // One past ASCII, which no row of the notation can hold.
    name: 'broken.txt',
    text: '#####\n#@x.#\n#####\n',
    spare: '\u00e9',
    says:
        ['broken.txt was not opened: the SpareBlock character in Files must be a single ASCII character: the ' +
         'notation\'s rows are read byte by byte'],
    adds: {},
  },
];

// What the desktop tool does with level `number` of `file` (with the
// options `options`): its error line without the tool's name, or the level
// file it writes.
function desktopImport(tool, dir, file, number, options = []) {
  const out = path.join(dir, `${number}.brd`);
  fs.rmSync(out, { force: true });
  try {
    execFileSync(tool, ['import', '--level', String(number), ...options, '--', file, out], { cwd: dir, stdio: 'pipe' });
    return { bytes: fs.readFileSync(out) };
  } catch (error) {
    return { said: error.stderr.toString().split('\n')[0].replace(/^pushwright-level: /, '') };
  }
}

async function checkCollections(browser, args, base) {
  const { work, dir } = freshLevels(args, 'collections');
  const desktop = path.join(work, 'desktop');
  fs.mkdirSync(desktop, { recursive: true });
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openPage(context);
  try {
    await page.goto(gameUrl(base, dir));
    await settle(page);
    for (const collection of kCollections) {
      fs.writeFileSync(path.join(desktop, collection.name), collection.text);
      const before = await pageLevels(page);
      const asked = [];
      if (collection.answer) {
        page.once('dialog', (dialog) => {
          asked.push(dialog.message());
          dialog[collection.answer]();
        });
      }
      await page.click('#files-button');
      await page.setChecked('#drop-covered', collection.drop === true);
      await page.fill('#spare-character', collection.spare ?? '');
      await page.evaluate(() => document.getElementById('files-status').replaceChildren());
      await page.setInputFiles(
          '#level-file', { name: collection.name, mimeType: 'text/plain', buffer: Buffer.from(collection.text) });
      await page.waitForFunction((count) => {
        const lines = [...document.getElementById('files-status').children];
        return lines.length === count && lines.every((line) => line.textContent !== '');
      }, collection.says.length);
      const lines = await page.$$eval('#files-status > *', (all) => all.map((e) => e.textContent));
      const want = collection.says.map(
          (say) => typeof say === 'string' || say instanceof RegExp ?
              say :
              say.refused + desktopImport(args['level-tool'], desktop, collection.name, say.import).said);
      expect(
          lines.length === want.length &&
              lines.every((line, i) => (want[i] instanceof RegExp ? want[i].test(line) : line === want[i])),
          `${collection.name}: the page said ${JSON.stringify(lines)}, not ${want.join('; ')}`);
      expect(
          lines.every((line) => !/(^|\s)--[a-z]/.test(line)),
          `${collection.name}: the page names an option of the command line: ${JSON.stringify(lines)}`);
      expect(
          collection.asks === undefined || asked[0] === collection.asks,
          `${collection.name}: the page asked "${asked[0]}", not "${collection.asks}"`);
      const notice = await page.textContent('#notice');
      const wantNotice = collection.notice ?? want[0];
      expect(notice === wantNotice, `${collection.name}: the notice says "${notice}", not "${wantNotice}"`);
      await page.click('#files button[value="close"]');
      await settle(page);
      const added = (await pageLevels(page)).filter((name) => !before.includes(name));
      expect(
          JSON.stringify(added) === JSON.stringify(Object.keys(collection.adds)),
          `${collection.name}: the page added ${added.join(', ')}`);
      for (const [stored, number] of Object.entries(collection.adds)) {
        const bytes =
            Buffer.from(await page.evaluate(([d, n]) => Array.from(Module.FS.readFile(`${d}/${n}`)), [dir, stored]));
        expect(
            bytes.equals(desktopImport(args['level-tool'], desktop, collection.name, number, collection.imports).bytes),
            `${collection.name}: ${stored} is not the level the desktop tool imports`);
      }
    }
    // Many levels opened with the dialog open: the list is listed again
    // once, when all are done, not at each level (which cost their square).
    await page.click('#files-button');
    await page.setChecked('#drop-covered', false);
    await page.fill('#spare-character', '');
    await page.waitForFunction(
        () => document.getElementById('files').open && document.querySelectorAll('#level-list li').length > 0);
    await page.evaluate(() => {
      const files = Module.page.levelFiles;
      const fill = files.fillList.bind(files);
      window.listings = 0;
      files.fillList = () => {
        ++window.listings;
        fill();
      };
      const notice = Module.page.notice.bind(Module.page);
      window.notices = [];
      Module.page.notice = (text, quiet) => {
        window.notices.push(text);
        notice(text, quiet);
      };
    });
    await page.setInputFiles(
        '#level-file',
        { name: 'many.txt', mimeType: 'text/plain', buffer: Buffer.from('#####\n#@$.#\n#####\n\n'.repeat(40)) });
    await page.waitForFunction(() => document.getElementById('notice').textContent.startsWith('Opened 40 of'));
    const listings = await page.evaluate(() => window.listings);
    const shown =
        await page.$$eval('#level-list li', (items) => items.filter((i) => /^many-/.test(i.textContent)).length);
    expect(listings === 1 && shown === 40, `40 levels opened: the list was listed ${listings} times, showing ${shown}`);
    // While they are read and stored, the notice counts them (each count
    // in order, the last notice what became of all).
    const notices = await page.evaluate(() => window.notices);
    const counts = (pattern) => notices.map((text) => pattern.exec(text)).filter((m) => m).map((m) => Number(m[1]));
    const read = counts(/^Reading the levels of many\.txt: (\d+) of 40…$/);
    const opening = counts(/^Opening the levels of many\.txt: (\d+) of 40 done…$/);
    expect(
        read.length > 0 && opening.length > 0 &&
            [read, opening].every((c) => c.every((n, i) => n < 40 && (i === 0 || n > c[i - 1]))) &&
            notices.at(-1).startsWith('Opened 40 of the 40 levels'),
        `40 levels opened: the notices were ${JSON.stringify(notices)}`);
    await page.click('#files button[value="close"]');
    await settle(page);

    // Collections, a level file and a file that is neither, opened
    // together: a line each, in the files' order, and the notice counts
    // the levels opened and the files chosen.
    await page.click('#files-button');
    await page.evaluate(() => document.getElementById('files-status').replaceChildren());
    await page.setInputFiles('#level-file', [
      { name: 'pair.txt', mimeType: 'text/plain', buffer: Buffer.from('#####\n#@$.#\n#####\n\n'.repeat(2)) },
      { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('Shopping: eggs, milk.\n') },
      {
        name: 'solo.brd',
        mimeType: 'application/octet-stream',
        buffer: fs.readFileSync(path.join(args.levels, 'solveme.brd'))
      },
    ]);
    await page.waitForFunction(() => {
      const lines = [...document.getElementById('files-status').children];
      return lines.length === 4 && lines.every((line) => line.textContent !== '');
    });
    const mixed = await page.$$eval('#files-status > *', (all) => all.map((e) => e.textContent));
    const wantMixed = [
      'Opened pair.txt level 1: press l and type pair-1 to play it.',
      'Opened pair.txt level 2: press l and type pair-2 to play it.',
      'notes.txt was not opened: it holds no board rows, so it is no collection of levels, and a level file is ' +
          'named by a level\'s name and .brd.',
      'Opened solo.brd: press l and type solo to play it.',
    ];
    expect(
        JSON.stringify(mixed) === JSON.stringify(wantMixed),
        `files of both kinds: the page said ${JSON.stringify(mixed)}`);
    const mixedNotice = await page.textContent('#notice');
    expect(
        mixedNotice === 'Opened 3 levels of the 3 files chosen; Files says what became of each.',
        `files of both kinds: the notice says "${mixedNotice}"`);
    await page.click('#files button[value="close"]');
    await settle(page);

    // A level of a collection is played by the name the page gave it.
    const replayDir = path.join(work, 'replay-levels');
    fs.cpSync(args.levels, replayDir, { recursive: true });
    fs.writeFileSync(path.join(desktop, 'castle.txt'), kCastle);
    fs.writeFileSync(
        path.join(replayDir, 'castle-2.brd'), desktopImport(args['level-tool'], desktop, 'castle.txt', 2).bytes);
    const session = ['key l', 'line castle-2', 'right', 'right'];
    runReplay(args.replay, session, replayDir, path.join(work, 'replay'));
    await playLines(page, session);
    await expectScreen(page, path.join(work, 'replay', 'final.idx'), 'castle-2 loaded by its name and played');
    expectNoProblems(page, 'collections');
  } finally {
    await context.close();
  }
}

async function runLevelFileChecks(browser, args, base, report) {
  await report('level files', () => checkLevelFiles(browser, args, base));
  await report('level files in two pages', () => checkTwoPages(browser, args, base));
  await report('level files without storage', () => checkNoStorage(browser, args, base));
  await report('level shared as an address', () => checkShare(browser, args, base));
  await report('collections opened as files', () => checkCollections(browser, args, base));
}

module.exports = { runLevelFileChecks };
