'use strict';
// The key-script cases: each case in cases/*.keys is a key script in
// pushwright-replay's format. The page is played in headless Chromium with
// real key events (or its buttons and name field), and at every "snap"
// line and at the end the canvas must equal, pixel for pixel, the replay's
// dump of the same script on the same levels.
//
// A case may hold several sessions: a line "# reload" reloads the page, a
// line "# start again" presses the page's "Start again" after the game has
// ended; the replay runs each session as a script of its own in the same
// level directory. A line "# via buttons" plays the case on the buttons.

const fs = require('fs');
const path = require('path');
const { expectNoProblems, expectScreen, freshLevels, gameUrl, openPage, runReplay, settle } = require('./support.cjs');

// A case file as sessions of script lines.
function parseCase(file) {
  const spec = { name: path.basename(file, '.keys'), viaButtons: false, sessions: [{ how: 'open', lines: [] }] };
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line === '# via buttons')
      spec.viaButtons = true;
    else if (line === '# reload' || line === '# start again')
      spec.sessions.push({ how: line.slice(2), lines: [] });
    else if (line !== '' && !line.startsWith('#'))
      spec.sessions[spec.sessions.length - 1].lines.push(line);
  }
  return spec;
}

const kPageKeys = {
  up: 'ArrowUp',
  down: 'ArrowDown',
  left: 'ArrowLeft',
  right: 'ArrowRight',
  space: 'Space',
  enter: 'Enter',
  backspace: 'Backspace',
  escape: 'Escape',
  modifier: 'Shift',
};
// Characters beyond ASCII that cases type by their screen code ("code N"),
// as the page's keyboard gives them: the character code page 437 shows.
const kTypedCodes = {
  130: '\u00e9',
  138: '\u00e8'
};
const kButtons = {
  up: 'up',
  down: 'down',
  left: 'left',
  right: 'right',
  space: 'space',
  mode: 'mode'
};

// Plays one key line of a script on the page's keyboard.
async function typeLine(page, line, state) {
  const [word, ...rest] = line.split(' ');
  const text = rest.join(' ');
  if (kPageKeys[word] && rest.length === 0) return page.keyboard.press(kPageKeys[word]);
  if (word === 'mode') {
    // Alt held while 1 5 6 are typed, on the keypad and the top row in turn.
    const row = state.modes++ % 2 === 0 ? 'Numpad' : 'Digit';
    await page.keyboard.down('Alt');
    for (const digit of '156') await page.keyboard.press(row + digit);
    return page.keyboard.up('Alt');
  }
  if (word === 'key' && text.length === 1) return page.keyboard.type(text);
  if (word === 'type') return page.keyboard.type(text);
  if (word === 'code' && kTypedCodes[text]) {
    // A key of another keyboard layout: the browser's keydown carries the
    // character itself, which the test's keyboard (a US one) cannot press.
    return page.evaluate((key) => {
      for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { key, bubbles: true }));
    }, kTypedCodes[text]);
  }
  if (word === 'line') {
    await page.keyboard.type(text);
    return page.keyboard.press('Enter');
  }
  throw new Error('the page test cannot type the line "' + line + '"');
}

// Plays one key line on the buttons and the name field.
async function pressLine(page, line) {
  const [word, ...rest] = line.split(' ');
  const text = rest.join(' ');
  if (kButtons[word] && rest.length === 0) return page.click(`button[data-key="${kButtons[word]}"]`);
  if (word === 'key' && 'nslre'.includes(text) && text.length === 1) {
    return page.click(`button[data-key="${text}"]`);
  }
  if (word === 'line') {
    await page.fill('#name', text);
    return page.click('#send');
  }
  throw new Error('the buttons cannot play the line "' + line + '"');
}

// Types key lines on the page, each taken and shown before the next.
async function playLines(page, lines) {
  const state = { modes: 0 };
  for (const line of lines) {
    await typeLine(page, line, state);
    await settle(page);
  }
}

async function playSession(page, spec, session, out) {
  const state = { modes: 0 };
  let snaps = 0;
  for (const line of session.lines) {
    if (await page.evaluate(() => Module.page.isEnded)) break;  // the replay ignores the rest too
    if (line === 'snap') {
      ++snaps;
      await expectScreen(
          page, path.join(out, `snap-${String(snaps).padStart(3, '0')}.idx`), `${spec.name}: snap ${snaps}`);
      continue;
    }
    if (spec.viaButtons)
      await pressLine(page, line);
    else
      await typeLine(page, line, state);
    await settle(page);
  }
  await expectScreen(page, path.join(out, 'final.idx'), `${spec.name}: the end of session ${out}`);
}

async function runCase(browser, spec, args, base) {
  const { dir } = freshLevels(args, spec.name);
  const url = gameUrl(base, dir);
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  const page = await openPage(context);
  try {
    for (const [number, session] of spec.sessions.entries()) {
      const out = path.join(args.work, spec.name, `session-${number + 1}`);
      runReplay(args.replay, session.lines, dir, out);
      if (session.how === 'open') {
        await page.goto(url);
      } else if (session.how === 'reload') {
        await page.reload();
      } else {
        await page.waitForSelector('#overlay:not([hidden]) #again:not([hidden])');
        const said = await page.textContent('#overlay-text');
        if (!said.includes('The game has ended.')) throw new Error(`${spec.name}: the page says "${said}"`);
        await page.click('#again');
        await page.waitForLoadState('load');
      }
      await settle(page);
      await playSession(page, spec, session, out);
    }
    expectNoProblems(page, spec.name);
  } finally {
    await context.close();
  }
}

// Runs every case of `args.cases`; returns the failures' messages.
async function runCases(browser, args, base, report) {
  const cases = fs.readdirSync(args.cases).filter((f) => f.endsWith('.keys')).sort();
  for (const file of cases) {
    const spec = parseCase(path.join(args.cases, file));
    await report(spec.name, () => runCase(browser, spec, args, base));
  }
}

module.exports = {
  playLines,
  playSession,
  pressLine,
  runCases,
  typeLine
};
