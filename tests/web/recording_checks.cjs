'use strict';
// Sessions recorded on the page and replayed: the page is opened with
// ?record and the real clock, played with real key events or its buttons
// and name field, and its screen taken at every "snap" line together with
// how much of the recording stood then. "Save replay" downloads the
// recording; pushwright-replay plays it, with a snap put in at each of
// those points, on an empty level directory (the recording carries its
// levels, listings and free space). Every screen and the last one must
// equal the replay's dumps pixel for pixel.
//
// A session's lines are key-script lines, and "wait S": S seconds of the
// real clock, so that the report of a solved level counts them.

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { pressLine, typeLine } = require('./replay_cases.cjs');
const { capture, expect, expectNoProblems, openPage, settle } = require('./support.cjs');

const kSessions = [
  {
    name: 'recorded on the keyboard',
    viaButtons: false,
    lines: [
      'snap',  'right',     'left',      'key l',    'line solveme', 'right', 'wait 3',
      'space', 'snap',                                                                 // seconds counted
      'key x', 'snap',                                                                 // the next level
      'mode',  'space',     'space',     'down',     'space',        'right', 'snap',  // build-mode edits
      'key s', 'type mine', 'snap',      'enter',    'snap',                           // a save
      'key l', 'type minx', 'backspace', 'line e',   'snap',                           // a load, Backspace
      'key s', 'line a:b',  'snap',      'modifier', 'snap',                           // a refused name
      'key n', 'key n',     'snap',      'key n',    'key n',        'key n', 'snap',  // the sequence
      'key e',
    ],
  },
  {
    name: 'recorded on the buttons',
    viaButtons: true,
    lines: [
      'snap',  'key l', 'line solveme', 'right', 'wait 2',     'space', 'snap',  'key r',      'snap', 'mode',
      'space', 'down',  'space',        'key s', 'line built', 'snap',  'key l', 'line built', 'snap', 'key e',
    ],
  },
];

// How many bytes the page has recorded.
const recordedBytes = (page) => page.evaluate(() => Module.page.recording.reduce((n, b) => n + b.length, 0));

// The recording with "snap" after the last whole line before each size.
function withSnaps(recording, sizes) {
  const parts = [];
  let start = 0;
  for (const size of sizes) {
    const cut = recording.lastIndexOf(10, size - 1) + 1;
    parts.push(recording.subarray(start, cut), Buffer.from('snap\n'));
    start = cut;
  }
  parts.push(recording.subarray(start));
  return Buffer.concat(parts);
}

function sameScreen(actual, file, label) {
  const expected = fs.readFileSync(file);
  let differing = 0;
  for (let i = 0; i < expected.length; ++i) differing += actual[i] !== expected[i];
  if (differing > 0) {
    fs.writeFileSync(file.replace(/\.idx$/, '.page.idx'), actual);
    throw new Error(`${label}: ${differing} pixels differ from the replay's ${file}`);
  }
}

async function runSession(browser, session, args, base) {
  const work = path.join(args.work, session.name.replace(/ /g, '-'));
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(path.join(work, 'empty'), { recursive: true });
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 }, acceptDownloads: true });
  const page = await openPage(context);
  try {
    await page.goto(`${base}/?dir=${encodeURIComponent(path.join(work, 'levels'))}&record`);
    await settle(page);
    expect(await page.isVisible('#save-replay'), `${session.name}: no "Save replay" button`);
    const state = { modes: 0 };
    const screens = [];
    const sizes = [];
    for (const line of session.lines) {
      if (line === 'snap') {
        screens.push(await capture(page));
        sizes.push(await recordedBytes(page));
        continue;
      }
      if (line.startsWith('wait ')) {
        await page.waitForTimeout(Number(line.slice(5)) * 1000);
        continue;
      }
      if (session.viaButtons && line !== 'modifier')
        await pressLine(page, line);
      else
        await typeLine(page, line, state);
      await settle(page);
    }
    const last = await capture(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-replay')]);
    const recording = fs.readFileSync(await download.path());
    expect(
        recording.length === (await recordedBytes(page)), `${session.name}: the download is not the whole recording`);
    expect(
        recording.toString('latin1').endsWith('# The session ended here.\n'),
        `${session.name}: the recording does not end with the session`);
    const script = path.join(work, 'recording.txt');
    fs.writeFileSync(script, withSnaps(recording, sizes));
    const out = path.join(work, 'dumps');
    execFileSync(
        args.replay, [script, '--dir', path.join(work, 'empty'), '--out', out],
        { stdio: ['ignore', 'inherit', 'inherit'] });
    screens.forEach((screen, i) => {
      sameScreen(
          screen, path.join(out, `snap-${String(i + 1).padStart(3, '0')}.idx`), `${session.name}: snap ${i + 1}`);
    });
    sameScreen(last, path.join(out, 'final.idx'), `${session.name}: the last screen`);
    expectNoProblems(page, session.name);
  } finally {
    await context.close();
  }
}

async function runRecordingChecks(browser, args, base, report) {
  for (const session of kSessions) await report(session.name, () => runSession(browser, session, args, base));
}

module.exports = { runRecordingChecks };
