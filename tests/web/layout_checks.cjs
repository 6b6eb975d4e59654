'use strict';
// The page on every screen (the rule of layout.js itself is tried by the
// unit tests, unit/layout.test.mjs): the page on desktops, phones and a
// small window (screenshots kept, the screen's
// size checked, the controls inside the window and clear of the screen,
// thumb-sized, the arrows as a cross), a resize, and the arrows on a touch
// screen.

const fs = require('fs');
const path = require('path');
const { expect, expectNoProblems, gameUrl, openPage, settle } = require('./support.cjs');

// The screens the page is made for (the screenshots of the first four are
// kept in docs/images); the screen's size in each follows the
// rule for the room the arrangement leaves it (figures by hand from
// layout.js's group sizes: 48-pixel buttons, keys 156 x 156 in three
// columns or 102 x 264 in two, the name line 110 high, the cross 156 x 156).
// `scrolls`: a window too small for the screen and the controls, where
// the page scrolls down to the controls and never across.
const kScreens = [
  // beside: 1904 - 12 - 156 wide, 1064 high: 2 of 2.22
  {
    name: '1920x1080',
    viewport: [1920, 1080],
    ratio: 1,
    touch: false,
    want: { arrangement: 'beside', width: 1280, height: 960, factor: 2 }
  },
  // beside: 1096 x 784, 1.63: fractional
  {
    name: '1280x800',
    viewport: [1280, 800],
    ratio: 1,
    touch: false,
    want: { arrangement: 'beside', width: 1045, height: 783, factor: 0 }
  },
  // below: the phone's width, 374, 3 device pixels each; the cross grown
  {
    name: '390x844',
    viewport: [390, 844],
    ratio: 3,
    touch: true,
    want: { arrangement: 'below', width: 374, height: 841 / 3, factor: 0 }
  },
  // sides, the keys in two columns: 828 - 24 - 156 - 102 = 546 wide, 374
  // high: 2 of 2.34 device pixels is 86 %
  {
    name: '844x390',
    viewport: [844, 390],
    ratio: 3,
    touch: true,
    want: { arrangement: 'sides', width: 1496 / 3, height: 374, factor: 0 }
  },
  // A phone held sideways under the browser's bars, 315 high: too low for
  // the keys over the name line (318), and the screen below the controls
  // would be 25 high. sides: 369 x 315, 1.15 device pixels: 1 is 87 %,
  // the fit 738 x 553 device pixels.
  {
    name: '667x331',
    viewport: [667, 331],
    ratio: 2,
    touch: true,
    want: { arrangement: 'sides', width: 369, height: 276.5, factor: 0 },
    kept: false
  },
  // Below the controls the screen would be 88 wide, under half of the 304
  // the window gives it alone: it stands alone at the top, the controls
  // under it in two columns.
  {
    name: '320x480',
    viewport: [320, 480],
    ratio: 2,
    touch: false,
    want: { arrangement: 'below', width: 304, height: 228, factor: 0, scrolls: true },
    kept: false
  },
];

// Where everything is, in CSS pixels.
function geometry(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height, right: r.right, bottom: r.bottom };
    };
    const byId = (id) => box(document.getElementById(id));
    const buttons = [...document.querySelectorAll('#pad button, #keys button:not([hidden]), #send')].map(
        (b) => ({ name: b.dataset.key || b.id, ...box(b) }));
    const root = document.documentElement;
    return {
      arrangement: document.getElementById('game').dataset.arrangement,
      view: { width: root.clientWidth, height: root.clientHeight },
      scroll: { width: root.scrollWidth, height: root.scrollHeight },
      screen: byId('screen'),
      pad: byId('pad'),
      keys: byId('keys'),
      line: byId('line'),
      buttons,
    };
  });
}

const overlaps = (a, b) => a.x < b.right - 0.5 && b.x < a.right - 0.5 && a.y < b.bottom - 0.5 && b.y < a.bottom - 0.5;

// `exact`: the arrangement and the screen's size are the table's (a page
// with more buttons, recording, only has to fit).
function checkGeometry(g, screen, label, exact = true) {
  const { want } = screen;
  if (exact) {
    expect(g.arrangement === want.arrangement, `${label}: arranged ${g.arrangement}, not ${want.arrangement}`);
    // (the browser places boxes in 64ths of a pixel)
    const near = (a, b) => Math.abs(a - b) < 1 / 64 + 1e-6;
    expect(
        near(g.screen.width, want.width) && near(g.screen.height, want.height),
        `${label}: the screen is ${g.screen.width} x ${g.screen.height}, not ${want.width} x ${want.height}`);
  }
  if (exact && want.factor > 0) {
    expect(Math.abs(g.screen.width * screen.ratio - 640 * want.factor) < 0.01, `${label}: not a whole factor`);
  }
  expect(
      g.scroll.width <= g.view.width && (g.scroll.height <= g.view.height || want.scrolls),
      `${label}: the page scrolls (${g.scroll.width} x ${g.scroll.height})`);
  const parts = { screen: g.screen, cross: g.pad, keys: g.keys, 'name line': g.line };
  for (const [name, part] of Object.entries(parts)) {
    const bottom = want.scrolls && name !== 'screen' ? g.scroll.height : g.view.height;
    expect(
        part.x >= -0.5 && part.y >= -0.5 && part.right <= g.view.width + 0.5 && part.bottom <= bottom + 0.5,
        `${label}: the ${name} is not inside the window`);
  }
  const names = Object.keys(parts);
  for (let i = 0; i < names.length; ++i) {
    for (let j = i + 1; j < names.length; ++j) {
      expect(!overlaps(parts[names[i]], parts[names[j]]), `${label}: the ${names[i]} overlaps the ${names[j]}`);
    }
  }
  for (const b of g.buttons) {
    expect(b.width >= 44 && b.height >= 44, `${label}: the button ${b.name} is ${b.width} x ${b.height}`);
  }
  const [up, left, right, down] = ['up', 'left', 'right', 'down'].map((n) => g.buttons.find((b) => b.name === n));
  const middle = (b) => [b.x + b.width / 2, b.y + b.height / 2];
  const near = (a, b) => Math.abs(a - b) < 0.5;
  expect(
      near(middle(up)[0], middle(down)[0]) && near(middle(left)[1], middle(right)[1]) &&
          near(middle(up)[0], (middle(left)[0] + middle(right)[0]) / 2) && up.bottom <= left.y &&
          down.y >= left.bottom && left.right <= up.x && right.x >= up.right,
      `${label}: the arrows are not a cross`);
}

// The canvas shows the picture: each of its pixels is the picture's pixel
// under it, at the canvas's whole number of pixels a picture pixel. A
// paint draws again only the rows the game changed, so a band put in the
// wrong place would leave the canvas wrong while the picture, which the
// other checks read, is right.
async function expectCanvasShowsPicture(page, label) {
  const [differing, scale] = await page.evaluate(() => {
    const screen = Module.page.screen;
    const { width, height } = screen.canvas;
    const scale = width / 640;
    const shown = screen.context.getImageData(0, 0, width, height).data;
    const picture = screen.pictureContext.getImageData(0, 0, 640, 480).data;
    let differing = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const at = 4 * (y * width + x);
        const from = 4 * (Math.floor(y / scale) * 640 + Math.floor(x / scale));
        if ([0, 1, 2].some((c) => shown[at + c] !== picture[from + c])) ++differing;
      }
    }
    return [differing, scale];
  });
  expect(
      differing === 0,
      `${label}: ${differing} pixels of the canvas (${scale} to a picture pixel) differ from the picture`);
}

async function openGame(browser, args, base, screen, name) {
  const context = await browser.newContext({
    viewport: { width: screen.viewport[0], height: screen.viewport[1] },
    deviceScaleFactor: screen.ratio,
    isMobile: screen.touch,
    hasTouch: screen.touch,
  });
  const page = await openPage(context);
  await page.goto(gameUrl(base, path.join(args.work, 'layout', name)));
  await settle(page);
  return { context, page };
}

// The dialog `id` lies inside the window, the `parts` in view in it (all
// but the first two thumb-sized buttons) and nothing of it cut off: its
// scrolling part (`id`-scroll) scrolls between them.
async function expectDialogFits(page, label, id, parts) {
  const g = await page.evaluate(([id, parts]) => {
    const box = (e) => e.getBoundingClientRect();
    const root = document.documentElement;
    const dialog = document.getElementById(id);
    const scroll = document.getElementById(id + '-scroll');
    return {
      view: { width: root.clientWidth, height: root.clientHeight },
      dialog: box(dialog),
      parts: parts.map((selector) => ({ selector, ...box(document.querySelector(selector)).toJSON() })),
      cut: [dialog.querySelector('form'), dialog].some((e) => e.scrollHeight > e.clientHeight + 1),
      scrolls: scroll.scrollHeight > scroll.clientHeight,
      overflow: getComputedStyle(scroll).overflowY,
    };
  }, [id, parts]);
  const inside = (a, b) =>
      a.x >= b.x - 0.5 && a.y >= b.y - 0.5 && a.right <= b.right + 0.5 && a.bottom <= b.bottom + 0.5;
  const view = { x: 0, y: 0, right: g.view.width, bottom: g.view.height };
  expect(inside(g.dialog, view), `${label}: the ${id} dialog is not inside the window`);
  for (const part of g.parts) {
    expect(inside(part, g.dialog) && part.height > 0, `${label}: ${part.selector} is not in view in the ${id} dialog`);
  }
  for (const part of g.parts.slice(2)) {
    expect(part.width >= 44 && part.height >= 44, `${label}: ${part.selector} is ${part.width} x ${part.height}`);
  }
  expect(!g.cut, `${label}: the ${id} dialog's content is cut off`);
  expect(!g.scrolls || g.overflow === 'auto', `${label}: the ${id} dialog's text is cut off without scrolling`);
}

// The Check dialog with its report, made longer than it has room for: as
// the Files dialog, inside the window with its controls in view.
async function checkCheckDialog(page, label) {
  await page.click('#check-button');
  await page.waitForFunction(() => !Module.page.check.tool.running && Module.page.check.checked !== null);
  await page.evaluate(() => {
    const report = document.getElementById('check-report');
    report.textContent += Array.from({ length: 30 }, (_, i) => `level.brd: finding ${i + 1}\n`).join('');
  });
  await expectDialogFits(page, label, 'check', [
    '#check h2', '#check-status', '#check-seconds', '#check-again', '#check-cancel', '#check-show', '#check-share',
    '#check button[value="close"]'
  ]);
  await page.click('#check button[value="close"]');
  await settle(page);
}

// The Files dialog with more levels than it has room for and a result
// for each of the files opened at once: it lies inside the window, its
// title, the results and the buttons in view (thumb-sized) and nothing of
// it cut off: the text and the list scroll between them.
async function checkFilesDialog(page, label, levels) {
  await page.click('#files-button');
  const files = Array.from(
      { length: 14 },
      (_, i) =>
          ({ name: `many${String(i).padStart(2, '0')}.brd`, mimeType: 'application/octet-stream', buffer: levels }));
  await page.setInputFiles('#level-file', files);
  await page.waitForFunction((n) => {
    const lines = [...document.getElementById('files-status').children];
    return lines.length === n && lines.every((line) => line.textContent !== '');
  }, files.length);
  await expectDialogFits(
      page, label, 'files', ['#files h2', '#files-status', '#open-level', '#files button[value="close"]']);
  await page.click('#files button[value="close"]');
  await settle(page);
}

// The notice line says its whole text at every size: the end of a shown
// solution fits its box, and a longer notice (a longer name, a count of
// files) scrolls rather than being cut off.
async function checkNotice(page, label) {
  const fits = await page.evaluate(() => {
    const name = 'level1';
    Module.page.notice(
        `The solution of ${name} has been played: space reports it; press l and type ${name} to play it again.`);
    const line = document.getElementById('notice');
    return { scroll: line.scrollHeight, client: line.clientHeight };
  });
  expect(fits.scroll <= fits.client, `${label}: the notice shows ${fits.client} of its ${fits.scroll} px`);
  const long = await page.evaluate(() => {
    Module.page.notice('A notice longer than any the page gives. '.repeat(12));
    const line = document.getElementById('notice');
    return { scroll: line.scrollHeight, client: line.clientHeight, overflow: getComputedStyle(line).overflowY };
  });
  expect(
      long.scroll <= long.client || long.overflow === 'auto' || long.overflow === 'scroll',
      `${label}: a long notice is cut off (${long.client} of ${long.scroll} px, overflow ${long.overflow})`);
  await page.evaluate(() => Module.page.notice(''));
}

async function checkScreen(browser, args, base, screen) {
  const { context, page } = await openGame(browser, args, base, screen, screen.name);
  try {
    checkGeometry(await geometry(page), screen, screen.name);
    await expectCanvasShowsPicture(page, screen.name);
    const shot = `web-${screen.name}.png`;
    await page.screenshot({ path: path.join(args.work, 'layout', shot) });
    if (args.screenshots && screen.kept !== false)
      fs.copyFileSync(path.join(args.work, 'layout', shot), path.join(args.screenshots, shot));
    if (screen === kScreens[0]) {
      // A window made smaller lays the page out again.
      await page.setViewportSize({ width: 1280, height: 800 });
      await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width < 1280);
      checkGeometry(await geometry(page), kScreens[1], 'resized from 1920x1080 to 1280x800');
      await expectCanvasShowsPicture(page, 'resized from 1920x1080 to 1280x800');
    }
    if (screen.touch && screen.viewport[0] > screen.viewport[1]) {
      await checkTouch(page, screen.name);
      await expectCanvasShowsPicture(page, `${screen.name} after keys`);
    }
    await checkNotice(page, screen.name);
    await checkFilesDialog(page, screen.name, fs.readFileSync(path.join(args.levels, 'solveme.brd')));
    await checkCheckDialog(page, screen.name);
    // Recording adds "Save replay": still all inside and clear of the screen.
    await page.goto(gameUrl(base, path.join(args.work, 'layout', screen.name)) + '&record');
    await settle(page);
    const recording = await geometry(page);
    expect(recording.buttons.some((b) => b.name === 'save-replay'), `${screen.name}: no "Save replay" when recording`);
    checkGeometry(recording, screen, `${screen.name} recording`, false);
    expectNoProblems(page, screen.name);
  } finally {
    await context.close();
  }
}

// A touched arrow types its key once; a held one repeats, as a held key.
async function checkTouch(page, label) {
  const presses = () => page.evaluate(() => Module.page.presses);
  const before = await presses();
  await page.tap('#pad [data-key="up"]');
  await settle(page);
  expect((await presses()) === before + 1, `${label}: a touch of an arrow typed ${(await presses()) - before} keys`);
  const box = await page.locator('#pad [data-key="right"]').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  // Held until its key and three repeats have been typed, however long a
  // loaded machine takes to run the page's timers; a held arrow that does
  // not repeat ends in the wait's timeout.
  await page.waitForFunction((want) => Module.page.presses >= want, before + 1 + 4);
  await page.mouse.up();
  await settle(page);
  const held = (await presses()) - before - 1;
  expect(held >= 3, `${label}: a held arrow typed ${held} keys`);
}

async function runLayoutChecks(browser, args, base, report) {
  fs.mkdirSync(path.join(args.work, 'layout'), { recursive: true });
  for (const screen of kScreens) {
    await report(`layout ${screen.name}`, () => checkScreen(browser, args, base, screen));
  }
}

module.exports = { runLayoutChecks };
