'use strict';
// "Check" and "Show solution": the level tool in the page's worker gives
// what pushwright-level gives for the same level file, byte for byte (the
// shipped levels, a level drawn in build mode); a solve is cancelled; a
// solution shown plays in the game to the replay's pictures of the same
// keys; and the first visit loads none of the tool.

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { playLines } = require('./replay_cases.cjs');
const { capture, expect, expectNoProblems, expectScreen, gameUrl, openPage, runReplay, settle } =
    require('./support.cjs');

// The page's memory limit, as check.js passes it to the tool.
const kMaxMemoryMiB = '1024';

// The comparisons with the desktop tool run under the page's longest time
// limit, the one the tool is then given as well: the levels compared (the
// shipped ones, the test's own) are solved natively in under 0.2 s each,
// and the page's tool is slower by a small factor (measureTool prints it),
// so a slow machine or a sanitizer build stays far inside the limit and
// both sides report the whole solve.
async function chooseLongestLimit(page) {
  return page.evaluate(() => {
    const select = document.getElementById('check-seconds');
    select.value = select.options[select.options.length - 1].value;
    return select.value;
  });
}

// pushwright-level's output for `command` (and the options `extra`) with
// the level `bytes` as FILE in a directory of its own, as the page's worker
// runs it.
function desktopTool(tool, work, command, seconds, file, bytes, extra = []) {
  const dir = path.join(work, 'desktop');
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, file), bytes);
  const args = [
    command, ...(command === 'check' ? ['--solve'] : []), ...extra, '--max-seconds', seconds, '--max-memory',
    kMaxMemoryMiB, '--', file
  ];
  try {
    return execFileSync(tool, args, { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (error) {
    return Buffer.concat([error.stdout, error.stderr]);  // findings end with status 1
  }
}

// Presses Check and waits for its report; returns { text, status, level,
// covered, seconds } (the bytes the tool was given, the squares of them
// on a target, and its time limit).
async function check(page) {
  await page.click('#check-button');
  await page.waitForFunction(() => {
    const c = Module.page.check;
    return !c.tool.running && c.waitingForLevel === null &&
        document.getElementById('check-status').textContent !== 'Reading the level…';
  });
  return page.evaluate(() => ({
                         text: document.getElementById('check-report').textContent,
                         status: document.getElementById('check-status').textContent,
                         level: Module.page.check.checked && [...Module.page.check.checked.file],
                         covered: Module.page.check.checked && Module.page.check.checked.covered,
                         seconds: Module.page.check.checked && Module.page.check.checked.seconds,
                       }));
}

// The options that give the desktop tool the targets the page's level in
// play has under its blocks.
const coveredOptions = (covered) => covered ? ['--covered-targets', covered] : [];

// Checks the level in the page; its report must be the desktop tool's for
// the level file `file` (by default the bytes the page handed over).
async function expectDesktopReport(page, args, work, name, file = null) {
  const { text, status, level, covered, seconds } = await check(page);
  expect(level !== null, `${name}: no report: ${status}`);
  const bytes = file ?? Buffer.from(level);
  const want =
      desktopTool(args['level-tool'], work, 'check', seconds, name + '.brd', bytes, coveredOptions(covered)).toString();
  expect(text === want, `${name}: the page's check says\n${text}\nwhere pushwright-level says\n${want}`);
  // The command it names is the one that prints that report on the desktop.
  const command =
      `pushwright-level check --solve --max-seconds ${seconds} --max-memory ${kMaxMemoryMiB} -- ${name}.brd: `;
  expect(status.startsWith(command), `${name}: the check's status says "${status}", not "${command}..."`);
  await page.click('#check button[value="close"]');
  return text;
}

async function checkShippedAndDrawn(browser, args, base) {
  const work = path.join(args.work, 'check');
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openPage(context);
  try {
    await page.goto(gameUrl(base, path.join(work, 'levels')));
    await settle(page);
    await chooseLongestLimit(page);
    const shipped = fs.readdirSync(args.levels).filter((n) => n.endsWith('.brd')).map((n) => n.slice(0, -4));
    const file = (name) => fs.readFileSync(path.join(args.levels, name + '.brd'));
    // A level just loaded in game mode is its file, as it is (the edge too):
    // the report is the desktop tool's on the very file. (The game starts in
    // game mode; "empty" opens in build mode, and the mode stays.)
    for (const name of shipped.filter((n) => n !== 'empty').sort()) {
      await playLines(page, ['key l', `line ${name}`]);
      const text = await expectDesktopReport(page, args, work, name, file(name));
      if (name === 'solveme') expect(text === 'solveme.brd: ok, solvable in 1 push (the fewest)\n', text);
    }
    // A level changed in build mode, checked as a save would write it.
    await playLines(page, ['key l', 'line level1', 'mode', 'right', 'right', 'down', 'space']);
    await expectDesktopReport(page, args, work, 'level1');
    // Opened again on the same level its report stands, with no second
    // search; after a change it checks again.
    const runs = () => page.evaluate(() => Module.page.check.tool.loadTimes.length);
    const ran = await runs();
    await expectDesktopReport(page, args, work, 'level1');
    expect((await runs()) === ran, 'Check opened again on the same level searched again');
    await playLines(page, ['right', 'space']);
    await expectDesktopReport(page, args, work, 'level1');
    expect((await runs()) === ran + 1, 'Check after a change did not check again');
    // A level of another name with the same bytes is checked as itself:
    // the report names it.
    await openLevelFile(page, 'copy2', file('level2'));
    await playLines(page, ['key l', 'line level2']);
    await expectDesktopReport(page, args, work, 'level2');
    await playLines(page, ['key l', 'line copy2']);
    await expectDesktopReport(page, args, work, 'copy2');
    // The blank sheet, in build mode, is what a save of it writes: its file.
    if (shipped.includes('empty')) {
      await playLines(page, ['key l', 'line empty']);
      await expectDesktopReport(page, args, work, 'empty', file('empty'));
    }
    expectNoProblems(page, 'check');
  } finally {
    await context.close();
  }
}

// The replay's key lines for the solver's letters.
const kArrowLines = {
  u: 'up',
  d: 'down',
  l: 'left',
  r: 'right'
};
const arrowLines = (letters) => [...letters].map((letter) => kArrowLines[letter.toLowerCase()]);

// A picture's FNV-1a hash, its pixels the palette indices (the framebuffer
// and the replay's dumps alike). Also run on the page, from its source.
function pictureHash(pixels) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < pixels.length; ++i) hash = Math.imul(hash ^ (pixels[i] & 15), 0x01000193) >>> 0;
  return hash;
}

// From now on every picture the game presents that differs from the one
// before is kept (the screen as it is now the first "before").
async function recordPictures(page) {
  await page.evaluate((hashSource) => {
    const hash = eval(`(${hashSource})`);
    const p = Module.page;
    const size = 640 * 480;
    const pictures = [];
    let last = hash(Module.HEAPU8.subarray(p.framebuffer, p.framebuffer + size));
    const show = p.show;
    p.show = (address) => {
      const pixels = Module.HEAPU8.slice(address, address + size);
      const h = hash(pixels);
      if (h !== last) pictures.push({ hash: h, pixels });
      last = h;
      show.call(p, address);
    };
    window.recordedPictures = { pictures, stop: () => delete p.show };
  }, pictureHash.toString());
}

// Stops recording; the pictures' hashes.
const recordedHashes = (page) => page.evaluate(() => {
  window.recordedPictures.stop();
  return window.recordedPictures.pictures.map(({ hash }) => hash);
});

// The replay's pictures of `keys` played after `before`: a dump after each
// key, the one before them the first "before", each kept when it differs
// from the one before it.
function replayPictures(args, before, keys, dir, out) {
  runReplay(args.replay, [...before, 'snap', ...keys.flatMap((key) => [key, 'snap'])], dir, out);
  const pictures = [];
  let last = null;
  for (let i = 1; i <= keys.length + 1; ++i) {
    const file = path.join(out, `snap-${String(i).padStart(3, '0')}.idx`);
    const hash = pictureHash(fs.readFileSync(file));
    if (i > 1 && hash !== last) pictures.push({ hash, file, key: i - 1 });
    last = hash;
  }
  return pictures;
}

// The pictures the page presented while it showed a solution, each the
// replay's of the same keys in the same order; the first that is not is
// written beside the replay's as .page.idx.
async function expectSamePictures(page, shown, replayed, label) {
  const count = Math.min(shown.length, replayed.length);
  for (let i = 0; i < count; ++i) {
    if (shown[i] === replayed[i].hash) continue;
    const pixels = await page.evaluate((n) => [...window.recordedPictures.pictures[n].pixels], i);
    const file = replayed[i].file.replace(/\.idx$/, '.page.idx');
    fs.writeFileSync(file, Buffer.from(pixels));
    throw new Error(
        `${label}: the page's picture ${i + 1} of the show is not the replay's after key ${replayed[i].key} ` +
        `(${replayed[i].file}); the page's is in ${file}`);
  }
  expect(
      shown.length === replayed.length,
      `${label}: the page presented ${shown.length} pictures while it showed the solution, the replay ` +
          `${replayed.length}`);
}

// A level drawn in build mode on the blank sheet: a block, and two squares
// further a target (a mark until it is saved and loaded).
const kDrawn = [
  'key l', 'line empty', 'right', 'space', 'space', 'right', 'right', 'space', 'space', 'space', 'left', 'left', 'left'
];

// Show solution on a level in game mode and on one in build mode: it plays
// the solution its check found (the desktop check's, letter for letter),
// running no second search; every picture the game presents meanwhile is
// the replay's of the same keys, in order, and space then gives the
// replay's report ("Congradulations!"); a key of the player's stops a
// solution being shown.
// Show solution asked for where it must not play: the status says why
// (starting with `prefix`), nothing is shown and the screen stays `before`;
// the dialog is closed after.
async function expectShowRefused(page, before, prefix, where, fault) {
  await page.click('#check-show');
  await page.waitForFunction(() => Module.page.check.waitingForLevel === null);
  const said = await page.textContent('#check-status');
  expect(said.startsWith(prefix), `Show solution ${where} says "${said}"`);
  await settle(page);
  expect(!(await page.evaluate(() => Module.page.check.showing)) && (await capture(page)).equals(before), fault);
  await page.click('#check button[value="close"]');
}

async function checkShowSolution(browser, args, base) {
  const work = path.join(args.work, 'show');
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openPage(context);
  const shows = [
    { name: 'level1', before: ['key l', 'line level1'] },
    { name: 'level2', before: ['key l', 'line level2'] },
    { name: 'solveme', before: ['key l', 'line solveme', 'mode'], build: true },
    // Drawn in build mode on the blank sheet, saved and loaded.
    { name: 'drawn', before: [...kDrawn, 'key s', 'line drawn', 'key l', 'line drawn'], build: true },
    // In play, one block already pushed home: the target under it is no
    // level file's, and the check and the solution take it as it is.
    {
      name: 'twohome',
      notation: '#######\n#@$. #\n# $. #\n#######\n',
      before: ['key l', 'line twohome', 'right'],
      report: 'twohome.brd: ok, solvable in 1 push (the fewest)\n',
    },
  ];
  try {
    for (const [i, show] of shows.entries()) {
      const dir = path.join(work, `levels-${i}`);
      fs.rmSync(dir, { recursive: true, force: true });
      fs.cpSync(args.levels, dir, { recursive: true });
      if (show.notation) {
        fs.writeFileSync(path.join(work, 'notation.txt'), show.notation);
        execFileSync(
            args['level-tool'], ['import', path.join(work, 'notation.txt'), path.join(dir, show.name + '.brd')],
            { stdio: 'ignore' });
      }
      await page.goto(gameUrl(base, dir));
      await settle(page);
      if (show.notation) await openLevelFile(page, show.name, fs.readFileSync(path.join(dir, show.name + '.brd')));
      await chooseLongestLimit(page);
      await playLines(page, show.before);
      const { text, level, covered, seconds } = await check(page);
      if (show.report) expect(text === show.report, `${show.name}: the check says\n${text}`);
      const checked = desktopTool(
          args['level-tool'], work, 'check', seconds, show.name + '.brd', Buffer.from(level),
          ['--json', ...coveredOptions(covered)]);
      const letters = JSON.parse(checked.toString().split('\n')[0]).solution;
      const runs = await page.evaluate(() => Module.page.check.tool.loadTimes.length);
      await recordPictures(page);
      await page.click('#check-show');
      await page.waitForFunction(
          () =>
              !Module.page.check.showing && !Module.page.check.tool.running && !document.getElementById('check').open);
      await settle(page);
      const shown = await recordedHashes(page);
      const played = await page.textContent('#notice');
      expect(
          played ===
              `The solution of ${show.name} has been played: space reports it; press l and type ${
                  show.name} to play it again.`,
          `${show.name}: after the solution the notice says "${played}"`);
      expect(
          (await page.evaluate(() => Module.page.check.tool.loadTimes.length)) === runs,
          `${show.name}: Show solution ran the level tool again`);
      const keys = [...(show.build ? ['mode'] : []), ...arrowLines(letters)];
      const out = path.join(work, `replay-${i}`);
      const replayed = replayPictures(args, show.before, keys, dir, path.join(out, 'pictures'));
      await expectSamePictures(page, shown, replayed, `${show.name}: the solution shown`);
      await playLines(page, ['space']);
      runReplay(args.replay, [...show.before, ...keys, 'space'], dir, out);
      await expectScreen(page, path.join(out, 'final.idx'), `${show.name}: the solution shown, then space`);
    }
    // Drawn and not saved: its new target is a mark, which the game pushes
    // as a block, so the check's solution is not played on it.
    await page.goto(gameUrl(base, path.join(work, 'levels-unsaved')));
    await settle(page);
    await playLines(page, kDrawn);
    const before = await capture(page);
    const { text } = await check(page);
    expect(text === 'empty.brd: ok, solvable in 2 pushes (the fewest)\n', `the drawn level checks as ${text}`);
    await expectShowRefused(
        page, before, 'The board in play is not yet the level checked', 'on it',
        'a solution was played on a board that is not the level checked');
    // At the game's prompt ("l" asks for a name) the arrows would edit its
    // line: the solution waits.
    await playLines(page, ['key l', 'line level1', 'key l']);
    const atPrompt = await capture(page);
    await check(page);
    await expectShowRefused(
        page, atPrompt, 'The game waits at a prompt', 'at a prompt', 'a solution was typed into the game\'s prompt');
    // Nor while a message waits for a key (a level that is missing): its
    // key would be the first arrow, the rest moving on the fallback level.
    await playLines(page, ['line nosuch']);
    const atMessage = await capture(page);
    await check(page);
    await expectShowRefused(
        page, atMessage, 'The game waits at a prompt or a message', 'at a message',
        'a solution was typed into a message\'s wait');
    await playLines(page, ['key x']);
    // A longer solution, stopped by a key; what the notice line says of it
    // replaces a notice that stood there (as a level just added leaves).
    await page.goto(gameUrl(base, path.join(work, 'levels-stop')));
    await settle(page);
    await playLines(page, ['key l', 'line level2']);
    await check(page);
    await page.evaluate(() => Module.page.notice('Added the level level2 from the address.'));
    await page.click('#check-show');
    await page.waitForFunction(() => Module.page.check.showing);
    const showing = await page.textContent('#notice');
    expect(
        showing === 'Showing the solution of level2: any key stops it.',
        `while it shows, the notice says "${showing}"`);
    await page.keyboard.press('x');
    expect(!(await page.evaluate(() => Module.page.check.showing)), 'a key did not stop the solution being shown');
    const stopped = await page.textContent('#notice');
    expect(stopped === 'The solution was stopped.', `after a key the notice says "${stopped}"`);
    // Alt held with the digits of the mode key stops it, and the code its
    // release types is taken for nothing either: the mode stays.
    await check(page);
    await page.click('#check-show');
    await page.waitForFunction(() => Module.page.check.showing);
    await page.keyboard.down('Alt');
    for (const digit of ['Numpad1', 'Numpad5', 'Numpad6']) await page.keyboard.press(digit);
    await page.keyboard.up('Alt');
    await settle(page);
    const afterAlt = await page.evaluate(
        async () =>
            ({ showing: Module.page.check.showing, build: (await Module.page.check.currentLevel()).buildMode }));
    expect(!afterAlt.showing && !afterAlt.build, `the mode key typed during a show: ${JSON.stringify(afterAlt)}`);
    // The page's own Check and Files stop it too, and open on the board
    // where it stopped (a check of a board still moving would be stale).
    for (const [button, dialog] of [['#check-button', 'check'], ['#files-button', 'files']]) {
      await check(page);
      await page.click('#check-show');
      await page.waitForFunction(() => Module.page.check.showing);
      await page.click(button);
      await page.waitForFunction((id) => document.getElementById(id).open, dialog);
      const state =
          await page.evaluate(() => ({
                                showing: Module.page.check.showing,
                                notice: document.getElementById('notice').textContent,
                                open: [...document.querySelectorAll('dialog')].filter((d) => d.open).map((d) => d.id)
                              }));
      expect(
          !state.showing && state.notice === 'The solution was stopped.' && state.open.join() === dialog,
          `${button} while a solution is shown: ${JSON.stringify(state)}`);
      await page.waitForFunction(() => !Module.page.check.tool.running && Module.page.check.waitingForLevel === null);
      await page.click(`#${dialog} button[value="close"]`);
      await settle(page);
    }
    expectNoProblems(page, 'show solution');
  } finally {
    await context.close();
  }
}

// Share in the Check dialog: the level as checked (a drawing on the blank
// sheet, not saved) under a name of the player's, the blank sheet's never
// offered nor taken, a name the game's rules refuse refused; the address,
// opened on another page, adds the very file the check read.
async function checkShareChecked(browser, args, base) {
  const work = path.join(args.work, 'share-checked');
  fs.rmSync(work, { recursive: true, force: true });
  const [fromDir, toDir] = [path.join(work, 'from'), path.join(work, 'to')];
  fs.cpSync(args.levels, fromDir, { recursive: true });
  fs.cpSync(args.levels, toDir, { recursive: true });
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const answers = [];
  const asked = [];
  const open = async (url) => {
    const page = await openPage(context);
    page.on('dialog', (dialog) => {
      asked.push({ message: dialog.message(), offered: dialog.defaultValue() });
      const answer = answers.shift();
      return answer === undefined || answer === null ? dialog.dismiss() : dialog.accept(answer);
    });
    await page.goto(url);
    await settle(page);
    return page;
  };
  try {
    const from = await open(gameUrl(base, fromDir));
    await playLines(from, kDrawn);
    const { level } = await check(from);
    const share = async (answer) => {
      answers.push(answer);
      await from.evaluate(() => document.getElementById('check-status').replaceChildren());
      await from.click('#check-share');
      await from.waitForFunction(() => document.getElementById('check-status').textContent !== '');
      return from.textContent('#check-status');
    };
    const refusals = [
      ['', 'The level was not shared: it needs a name.'],
      ['empty', 'The level was not shared: empty is the blank sheet every player has; choose a name of its own.'],
      ['a+b', 'The level was not shared as a+b: its name breaks the rules for file names.'],
    ];
    for (const [answer, says] of refusals) {
      const said = await share(answer);
      expect(said === says, `shared as "${answer}": the page said "${said}"`);
    }
    expect(
        asked.every(({ offered }) => offered === ''), `the blank sheet's name was offered: ${JSON.stringify(asked)}`);
    const said = await share('drawing');
    const address = await from.textContent('#check-status .share-link');
    expect(
        said.startsWith('The address of drawing') && address.includes('#level=drawing&brd='), `Share said "${said}"`);
    expect(
        !(await from.evaluate(() => Module.page.levelFiles.levels())).includes('drawing.brd'),
        'sharing saved the drawing');
    await from.click('#check button[value="close"]');

    answers.push('');  // "Add ...?"
    const to = await open(gameUrl(base, toDir) + address.slice(address.indexOf('#')));
    await to.waitForFunction(() => document.getElementById('notice').textContent.startsWith('Added the level'));
    const stored = await to.evaluate(() => Array.from(Module.FS.readFile(Module.page.levelFiles.dir + '/drawing.brd')));
    expect(Buffer.from(stored).equals(Buffer.from(level)), 'the level added from the address is not the one checked');

    // A level of a name of its own is offered under it.
    asked.length = 0;
    await playLines(from, ['key l', 'line level1']);
    await check(from);
    answers.push(null);  // the question dismissed: nothing shared, nothing said
    await from.click('#check-share');
    await from.waitForFunction(() => true);  // the question answered meanwhile
    expect(asked[0]?.offered === 'level1', `level1: Share offered ${JSON.stringify(asked)}`);
    expectNoProblems(from, 'share checked');
    expectNoProblems(to, 'share checked');
  } finally {
    await context.close();
  }
}

// A solve that runs long, cancelled: the worker ends, and the next check
// runs.
// Opens the level file `bytes` as NAME.brd into the page's levels (Files,
// Open level files...), as a player does.
async function openLevelFile(page, name, bytes) {
  await page.click('#files-button');
  await page.setInputFiles('#level-file', { name: `${name}.brd`, mimeType: 'application/octet-stream', buffer: bytes });
  await page.waitForFunction(() => document.getElementById('files-status').textContent !== '');
  await page.click('#files button[value="close"]');
  await settle(page);
}

async function checkCancel(browser, args, base) {
  const work = path.join(args.work, 'cancel');
  fs.mkdirSync(work, { recursive: true });
  const hard = path.join(work, 'hard.brd');
  fs.rmSync(hard, { force: true });
  execFileSync(
      args['level-tool'], ['import', args['hard-levels'], '--spare', 'x', '--level', '1', hard], { stdio: 'ignore' });
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openPage(context);
  try {
    await page.goto(gameUrl(base, path.join(work, 'levels')));
    await settle(page);
    await openLevelFile(page, 'hard', fs.readFileSync(hard));
    await playLines(page, ['key l', 'line hard']);
    await page.click('#check-button');
    await page.waitForFunction(() => Module.page.check.tool.loadTimes.length > 0);
    await page.click('#check-cancel');
    const status = await page.textContent('#check-status');
    expect(status === 'Cancelled.', `after Cancel the check says "${status}"`);
    expect(!(await page.evaluate(() => Module.page.check.tool.running)), 'the solve still runs after Cancel');
    await page.click('#check button[value="close"]');
    await playLines(page, ['key l', 'line solveme']);
    const { text } = await check(page);
    expect(text === 'solveme.brd: ok, solvable in 1 push (the fewest)\n', `after a cancel the check says ${text}`);
    expectNoProblems(page, 'cancel');
  } finally {
    await context.close();
  }
}

// The figures of the level tool in the page: the time from a worker's
// start to the tool ready (fetched and compiled at its first use, from the
// browser's caches after), and a check --solve of levels of the solver's
// suite that take it from a few hundredths of a second to about two on
// the desktop, one level at a time, against the native tool of the same
// build type (`--native-tool`, when given) on the same machine. Both
// print each level's seconds and positions searched in their table.
const kSpeedLevels = ['--spare', 'x', '-j', '1', '--level', '1,4,6,19'];

// The seconds and positions of the tool's table, level by level.
const tableFigures = (text) =>
    text.split('\n')
        .filter((line) => /^\S+:\d+ /.test(line))
        .map((line) => line.trim().split(/\s+/))
        .map(
            (cells) =>
                ({ level: cells[0], positions: cells[cells.length - 2], seconds: Number(cells[cells.length - 1]) }));

// The positions searched, both counts where the native tool's differ.
const positionsOf = (inPage, native) => native && native.positions !== inPage.positions ?
    `${inPage.positions} positions, ${native.positions} native` :
    `${inPage.positions} positions`;

async function measureTool(browser, args, base) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openPage(context);
  try {
    await page.goto(gameUrl(base, path.join(args.work, 'tool-figures')));
    await settle(page);
    const suite = fs.readFileSync(args['suite-levels']);
    const commandLine = ['check', '--solve', ...kSpeedLevels, '--', 'suite.txt'];
    const page_ = await page.evaluate(async ([line, bytes]) => {
      const tool = Module.page.check.tool;
      const result = await tool.run(line, { 'suite.txt': new Uint8Array(bytes) });
      await tool.run(['--version'], {});
      return { out: new TextDecoder().decode(result.out), loads: tool.loadTimes };
    }, [commandLine, [...suite]]);
    const inPage = tableFigures(page_.out);
    expect(inPage.length === 4, `the page's tool printed no table: ${page_.out}`);
    let native = null;
    if (args['native-tool']) {
      const dir = path.join(args.work, 'tool-figures-native');
      fs.mkdirSync(dir, { recursive: true });
      fs.writeFileSync(path.join(dir, 'suite.txt'), suite);
      native = tableFigures(execFileSync(args['native-tool'], commandLine, { cwd: dir }).toString());
    }
    const sum = (list) => list.reduce((total, f) => total + f.seconds, 0).toFixed(2);
    console.log(
        `page: the level tool ready ${page_.loads[0].toFixed(0)} ms after its worker started at its ` +
        `first use, ${page_.loads[1].toFixed(0)} ms the next time`);
    console.log(
        `page: check --solve ${kSpeedLevels.join(' ')} of the suite: ${sum(inPage)} s in the page` +
        (native ? `, ${sum(native)} s native` : '') + '; level by level ' +
        inPage
            .map(
                (f, i) =>
                    `${f.seconds}` + (native ? `/${native[i].seconds}` : '') + ` s (${positionsOf(f, native?.[i])})`)
            .join(', '));
    expectNoProblems(page, 'tool figures');
  } finally {
    await context.close();
  }
}

// Check used first while the tool cannot be fetched (offline before its
// first use): one plain line, which names no address and no browser
// jargon; once the tool can be fetched, Check again works.
async function checkToolNotFetched(browser, args, base) {
  const work = path.join(args.work, 'not-fetched');
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' });
  await context.route('**/pushwright-level.js', (route) => route.abort('internetdisconnected'));
  const page = await openPage(context);
  try {
    await page.goto(gameUrl(base, path.join(work, 'levels')));
    await settle(page);
    await playLines(page, ['key l', 'line solveme']);
    const { status } = await check(page);
    const want = 'The level tool could not run: it could not be fetched (it is fetched at its first use, which ' +
        'needs the network once); try again when online.';
    expect(status === want, `offline at the tool's first use, Check says "${status}"`);
    // The script fetched but not the program's code: said the same way,
    // never a check waiting for ever.
    await context.unrouteAll();
    await context.route('**/pushwright-level.wasm', (route) => route.abort('internetdisconnected'));
    await page.click('#check-again');
    // (the check first waits for the level, the tool not yet running)
    await page.waitForFunction(() => {
      const c = Module.page.check;
      return !c.tool.running && c.waitingForLevel === null &&
          !/^(Reading|Checking) /.test(document.getElementById('check-status').textContent);
    }, null, { timeout: 20000 });
    const noCode = await page.textContent('#check-status');
    expect(noCode === want, `without the tool's code, Check says "${noCode}"`);
    await context.unrouteAll();
    await page.click('#check-again');
    await page.waitForFunction(() => !Module.page.check.tool.running && Module.page.check.checked !== null);
    const text = await page.textContent('#check-report');
    expect(text === 'solveme.brd: ok, solvable in 1 push (the fewest)\n', `online again, Check says ${text}`);
    expectNoProblems(page, 'tool not fetched');
  } finally {
    await context.close();
  }
}

async function runCheckChecks(browser, args, base, report) {
  await report(
      'check: shipped and drawn levels as pushwright-level checks them',
      () => checkShippedAndDrawn(browser, args, base));
  await report('check: a long solve cancelled', () => checkCancel(browser, args, base));
  await report('check: show solution', () => checkShowSolution(browser, args, base));
  await report('check: the tool not fetched at its first use', () => checkToolNotFetched(browser, args, base));
  await report('check: share the level checked', () => checkShareChecked(browser, args, base));
}

module.exports = {
  check,
  measureTool,
  runCheckChecks
};
