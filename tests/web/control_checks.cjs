'use strict';
// The page's own controls: a keyboard path to them that takes no key from
// the game, and how they look once the game has ended.

const fs = require('fs');
const path = require('path');
const { playLines } = require('./replay_cases.cjs');
const { expect, expectNoProblems, expectScreen, freshLevels, gameUrl, openPage, runReplay, settle } =
    require('./support.cjs');

// The page's Tab order: what Tab walks through, by id (the browser's rule
// for elements without a positive tabindex: document order).
const tabOrder = (page) => page.evaluate(
    () => [...document.querySelectorAll('button, input, canvas, [tabindex]')]
              .filter((e) => e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0)
              .map((e) => e.id || e.dataset.key));

const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);
const gameInput = (page) => page.evaluate(() => ({ presses: Module.page.presses, keys: Module.page.keys.length }));

// From the browser's address bar Tab enters the page at the first control
// (Files), and Shift+Tab at the game's screen; on a control the keys are
// the page's: Tab and Shift+Tab walk, Enter presses, Escape hands the keys
// back to the game. None of them reaches the game, whose pictures are then
// those of the replay of the keys it was given.
async function checkKeyboardPath(browser, args, base) {
  const { work, dir } = freshLevels(args, 'keyboard-path');
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const page = await openPage(context);
  try {
    await page.goto(gameUrl(base, dir) + '&record');
    await settle(page);
    const order = await tabOrder(page);
    expect(
        JSON.stringify(order) === JSON.stringify(['files-button', 'check-button', 'save-replay', 'screen']),
        `the Tab order is ${order.join(', ')}`);
    const before = await gameInput(page);
    // (the test's browser has no address bar: the focus is put where Tab from it lands)
    await page.focus('#files-button');
    const walk = [
      ['Tab', 'check-button'], ['Tab', 'save-replay'], ['Shift+Tab', 'check-button'], ['Shift+Tab', 'files-button'],
      ['Enter', 'files-button']
    ];
    for (const [key, then] of walk) {
      await page.keyboard.press(key);
      if (key !== 'Enter')
        expect((await focused(page)) === then, `${key} on a control: the focus is on ${await focused(page)}`);
    }
    // (the dialog opens once the levels other pages saved are read in)
    const opened = await page.waitForFunction(() => document.getElementById('files').open, null, { timeout: 5000 })
                       .then(() => true, () => false);
    expect(opened, 'Enter on Files opened no dialog');
    await page.keyboard.press('Escape');
    expect(!(await page.evaluate(() => document.getElementById('files').open)), 'Escape left the dialog open');
    expect((await focused(page)) === 'files-button', `after the dialog the focus is on ${await focused(page)}`);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    expect(/^pushwright-.*\.txt$/.test(download.suggestedFilename()), 'Enter on "Save replay" saved nothing');
    await page.keyboard.press('Escape');
    expect((await focused(page)) === 'screen', `Escape on a control left the focus on ${await focused(page)}`);
    const after = await gameInput(page);
    expect(after.presses === before.presses && after.keys === 0, 'a key pressed on a control reached the game');
    // The game has the keys again, every one of them: Tab included.
    const session = ['key l', 'line solveme', 'right'];
    runReplay(args.replay, ['code 9', ...session], dir, path.join(work, 'session'));
    await page.keyboard.press('Tab');
    await settle(page);
    expect((await focused(page)) === 'screen', 'Tab with the game focused moved the focus');
    await playLines(page, session);
    await expectScreen(page, path.join(work, 'session', 'final.idx'), 'the game after the walk through the controls');
    // Tab, l, the name and Enter, the arrow
    expect((await gameInput(page)).presses === before.presses + 3 + 'solveme'.length + 1, 'the game missed a key');
    // A click on a control leaves the keys with the game.
    await page.click('#files-button');
    await page.click('#files button[value="close"]');
    expect((await focused(page)) !== 'files-button', 'a click on Files took the keys from the game');
    // A closed dialog owns no key, even while the browser leaves the focus
    // on the button that closed it.
    const pressesBefore = (await gameInput(page)).presses;
    await page.evaluate(
        () => document.querySelector('#files button[value="close"]')
                  .dispatchEvent(new KeyboardEvent('keydown', { key: 'x', bubbles: true })));
    expect((await gameInput(page)).presses === pressesBefore + 1, 'a key on a closed dialog never reached the game');
    expectNoProblems(page, 'keyboard path');
  } finally {
    await context.close();
  }
}

// Check and Show solution on the keyboard alone: Enter on Check opens its
// dialog with the focus on a control that works (Cancel while the tool
// runs, Show solution once it found a solution), never lost to the page's
// body while the buttons are disabled and enabled; no key reaches the game
// behind the dialog; Enter on Show solution plays it and gives the keys to
// the game, whose space then reports the level solved.
async function checkCheckByKeyboard(browser, args, base) {
  const { work, dir } = freshLevels(args, 'check-keyboard');
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openPage(context);
  try {
    await page.goto(gameUrl(base, dir));
    await settle(page);
    await playLines(page, ['key l', 'line solveme']);
    const before = await gameInput(page);
    await page.focus('#check-button');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('check').open);
    const whileRunning = await focused(page);
    expect(
        ['check-cancel', 'check-show'].includes(whileRunning), `as the check starts the focus is on "${whileRunning}"`);
    await page.waitForFunction(() => !Module.page.check.tool.running && Module.page.check.checked !== null);
    expect((await focused(page)) === 'check-show', `after the check the focus is on "${await focused(page)}"`);
    // Tab walks the dialog and Shift+Tab comes back; nothing reaches the game.
    await page.keyboard.press('Tab');
    await page.keyboard.press('x');
    expect(
        await page.evaluate(() => document.getElementById('check').contains(document.activeElement)),
        'Tab left the dialog');
    await page.keyboard.press('Shift+Tab');
    expect((await focused(page)) === 'check-show', `Shift+Tab went to "${await focused(page)}"`);
    // Round and round, both ways: never the page behind the dialog.
    const inDialog = () => page.evaluate(() => document.getElementById('check').contains(document.activeElement));
    for (const key of ['Tab', 'Shift+Tab']) {
      const walked = [];
      for (let i = 0; i < 12; ++i) {
        await page.keyboard.press(key);
        walked.push(await focused(page));
        expect(await inDialog(), `${key} in the Check dialog went to the page behind it: ${walked.join(', ')}`);
      }
    }
    await page.focus('#check-show');
    const during = await gameInput(page);
    expect(
        during.presses === before.presses && during.keys === 0, 'a key pressed in the Check dialog reached the game');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !Module.page.check.showing && !document.getElementById('check').open);
    await settle(page);
    expect((await focused(page)) === 'screen', `after Show solution the focus is on "${await focused(page)}"`);
    await page.keyboard.press('Space');
    await settle(page);
    const session = ['key l', 'line solveme', 'right', 'space'];
    runReplay(args.replay, session, dir, path.join(work, 'session'));
    await expectScreen(page, path.join(work, 'session', 'final.idx'), 'space after the solution shown by keyboard');
    expectNoProblems(page, 'check by keyboard');
  } finally {
    await context.close();
  }
}

// Once "e" has ended the game, its keys on the buttons and Check (the
// game holds no level any more) are disabled and look it, Files still works, and "Start again" is thumb-sized, on a
// phone and on a desktop.
async function checkEnded(browser, args, base) {
  for (const [width, height, touch] of [[390, 844, true], [1280, 800, false]]) {
    const label = `${width}x${height}`;
    const context = await browser.newContext(
        { viewport: { width, height }, deviceScaleFactor: touch ? 3 : 1, isMobile: touch, hasTouch: touch });
    const page = await openPage(context);
    try {
      await page.goto(gameUrl(base, path.join(args.work, 'ended', label)));
      await settle(page);
      await page.keyboard.press('e');
      await page.waitForSelector('#again:not([hidden])');
      const looks = await page.evaluate(
          () => ({
            keys: [...document.querySelectorAll('.controls button[data-key]')].map(
                (b) => ({ name: b.dataset.key, disabled: b.disabled, opacity: Number(getComputedStyle(b).opacity) })),
            check: {
              disabled: document.getElementById('check-button').disabled,
              opacity: Number(getComputedStyle(document.getElementById('check-button')).opacity)
            },
            files: document.getElementById('files-button').disabled,
            again: document.getElementById('again').getBoundingClientRect(),
          }));
      for (const key of looks.keys) {
        expect(key.disabled && key.opacity < 0.6, `${label}: after "e" the button ${key.name} still looks active`);
      }
      expect(looks.check.disabled && looks.check.opacity < 0.6, `${label}: after "e" Check still looks active`);
      expect(!looks.files, `${label}: after "e" Files is disabled`);
      expect(
          looks.again.width >= 44 && looks.again.height >= 44,
          `${label}: "Start again" is ${looks.again.width} x ${looks.again.height}`);
      expectNoProblems(page, label);
    } finally {
      await context.close();
    }
  }
}

async function runControlChecks(browser, args, base, report) {
  await report('keyboard path to the controls', () => checkKeyboardPath(browser, args, base));
  await report('controls after the end', () => checkEnded(browser, args, base));
  await report('check and show solution by keyboard', () => checkCheckByKeyboard(browser, args, base));
}

module.exports = { runControlChecks };
