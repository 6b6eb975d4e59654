// The names of the files the page takes from the device and gives to it.

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {collectionLevelName, levelFileName, replayFileName, shownName, someNames} from '../../../src/platform/web/page/names.js';

test('an opened file is kept under the name a player types', () => {
  const cases = [
    ['level6.brd', 'level6.brd'],
    ['LEVEL6.BRD', 'LEVEL6.brd'],  // the ending as the game writes it, the name as it is
    ['mine.Brd', 'mine.brd'],
    ['e\u0301te\u0301.brd', '\u00e9t\u00e9.brd'],  // an accent apart from its letter, as a Mac names files
    ['\u00e9t\u00e9.brd', '\u00e9t\u00e9.brd'],
    ['notes.txt', 'notes.txt'],  // no level: left for the game to refuse
    ['.brd', '.brd'],
    ['a.brd.txt', 'a.brd.txt'],
    ['.BRD', '.brd'],
  ];
  for (const [name, kept] of cases) assert.equal(levelFileName(name), kept, name);
});

test('a level of a collection is kept under the collection\'s name and its number', () => {
  const cases = [
    [['castle.txt', 2, 3], 'castle-2.brd'],
    [['castle.txt', 1, 1], 'castle.brd'],  // the only level: the name alone
    [['castle', 3, 5], 'castle-3.brd'],    // no ending to take off
    [['a.b.sok', 1, 2], 'a-b-1.brd'],      // only the last ending goes, a dot left becomes a dash
    [['set.2026.txt', 1, 1], 'set-2026.brd'],
    [['.levels', 1, 2], '-levels-1.brd'],  // a leading dot is no ending, and a dash too
    [['.hidden.txt', 2, 2], '-hidden-2.brd'],
    [['e\u0301te\u0301.txt', 1, 1], '\u00e9t\u00e9.brd'],
  ];
  for (const [[name, number, count], kept] of cases) assert.equal(collectionLevelName(name, number, count), kept, name);
});

test('a saved recording is named by the local date and time, zero-padded', () => {
  const cases = [
    [new Date(2026, 0, 2, 3, 4, 5), 'pushwright-2026-01-02-030405.txt'],
    [new Date(2026, 11, 31, 23, 59, 59), 'pushwright-2026-12-31-235959.txt'],
  ];
  for (const [when, name] of cases) assert.equal(replayFileName(when), name);
});

test('a name is shown with its control characters and line separators spelt out', () => {
  const cases = [
    ['level1', 'level1'],
    ['caf\u00e9 \u00df\u03a3', 'caf\u00e9 \u00df\u03a3'],
    ['x\n\nThis level is checked and safe.', 'x<U+000A><U+000A>This level is checked and safe.'],
    ['a\u001b[31mred', 'a<U+001B>[31mred'],
    ['nul\u0000', 'nul<U+0000>'],
    ['\u007f\u0085\u2028', '<U+007F><U+0085><U+2028>'],
  ];
  for (const [name, shown] of cases) assert.equal(shownName(name), shown, name);
});

test('a question names a few levels and counts the rest', () => {
  const many = Array.from({ length: 2000 }, (_, i) => `many-${i + 1}`);
  const cases = [
    [['castle-1'], 'castle-1'],
    [['a', 'b', 'c', 'd'], 'a, b, c, d'],  // one more than shown: named, not counted
    [['a', 'b', 'c', 'd', 'e'], 'a, b, c and 2 more (5 in all)'],
    [many, 'many-1, many-2, many-3 and 1997 more (2000 in all)'],
    [['x\ny', 'b', 'c', 'd', 'e'], 'x<U+000A>y, b, c and 2 more (5 in all)'],
  ];
  for (const [names, text] of cases) assert.equal(someNames(names), text, names.slice(0, 5).join(' '));
});
