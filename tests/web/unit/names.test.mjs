// The names of the files the page takes from the device and gives to it.

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {levelFileName, replayFileName} from '../../../src/platform/web/page/names.js';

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

test('a saved recording is named by the local date and time, zero-padded', () => {
  const cases = [
    [new Date(2026, 0, 2, 3, 4, 5), 'pushwright-2026-01-02-030405.txt'],
    [new Date(2026, 11, 31, 23, 59, 59), 'pushwright-2026-12-31-235959.txt'],
  ];
  for (const [when, name] of cases) assert.equal(replayFileName(when), name);
});
