// How keyboard events become the game's key events (page/keys.js).

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {characterEvent, kButtonEvents, kCharacter, kCode, kExtended, keyEvent, KeyReader,} from '../../../src/platform/web/page/keys.js';

// A keydown as the browser gives it: `key`, `code` and the modifiers.
const down = (key, extra = {}) => ({
  key,
  code: extra.code || '',
  repeat: false,
  altKey: false,
  ctrlKey: false,
  metaKey: false,
  ...extra,
});

test('a keydown becomes the key event the window would give', () => {
  const cases = [
    ['a letter', down('a', { code: 'KeyA' }), keyEvent(kCharacter, 97)],
    ['a capital', down('A', { code: 'KeyA' }), keyEvent(kCharacter, 65)],
    ['a digit without Alt', down('7', { code: 'Digit7' }), keyEvent(kCharacter, 55)],
    ['a character beyond ASCII', down('\u00e9'), keyEvent(kCharacter, 0xe9)],
    ['space', down(' ', { code: 'Space' }), keyEvent(kCharacter, 32)],
    ['Enter', down('Enter'), keyEvent(kCode, 13)],
    ['Backspace', down('Backspace'), keyEvent(kCode, 8)],
    ['Escape', down('Escape'), keyEvent(kCode, 27)],
    ['Tab', down('Tab'), keyEvent(kCode, 9)],
    ['Ctrl+A', down('a', { ctrlKey: true }), keyEvent(kCode, 1)],
    ['Ctrl+Z with Shift', down('Z', { ctrlKey: true }), keyEvent(kCode, 26)],
    ['an arrow', down('ArrowLeft'), keyEvent(kExtended, 75)],
    ['Page Down', down('PageDown'), keyEvent(kExtended, 81)],
    ['Delete', down('Delete'), keyEvent(kExtended, 83)],
    ['F10', down('F10'), keyEvent(kExtended, 68)],
    [
      'AltGr, as Windows reports it', down('@', { ctrlKey: true, altKey: true, code: 'KeyQ' }), keyEvent(kCharacter, 64)
    ],
    ['Alt+Enter', down('Enter', { altKey: true }), 'fullscreen'],
    ['Shift alone', down('Shift'), null],
    ['a dead key', down('Dead'), null],
    ['F11, no key of the game', down('F11'), null],
    ['a letter with Meta', down('c', { metaKey: true }), null],
    ['a letter with Alt', down('d', { altKey: true }), null],
    ['Alt itself', down('Alt'), undefined],
  ];
  for (const [what, event, want] of cases) assert.equal(new KeyReader().keyDown(event), want, what);
});

// Alt held while digits are typed types, when it is released, the
// character of that number mod 256; the digits themselves type nothing.
test('Alt with digits types their code on release', () => {
  const cases = [
    ['1 5 6, the mode key, on the keypad', ['Numpad1', 'Numpad5', 'Numpad6'], keyEvent(kCode, 156)],
    ['1 5 6 on the top row', ['Digit1', 'Digit5', 'Digit6'], keyEvent(kCode, 156)],
    ['the two mixed', ['Digit6', 'Numpad5'], keyEvent(kCode, 65)],
    ['past 255, mod 256', ['Numpad9', 'Numpad9', 'Numpad9'], keyEvent(kCode, 999 % 256)],
    ['256 is 0', ['Numpad2', 'Numpad5', 'Numpad6'], keyEvent(kCode, 0)],
    ['no digits', [], null],
  ];
  for (const [what, codes, want] of cases) {
    const reader = new KeyReader();
    assert.equal(reader.keyDown(down('Alt')), undefined, what);
    for (const code of codes) {
      assert.equal(reader.keyDown(down(code.slice(-1), { code, altKey: true })), undefined, `${what}: ${code}`);
    }
    // a held Alt repeats its keydown: that starts nothing anew
    assert.equal(reader.keyDown(down('Alt', { repeat: true, altKey: true })), undefined, what);
    assert.equal(reader.altUp(), want, what);
    assert.equal(reader.altUp(), null, `${what}: a second release`);
  }
});

test('a lost focus forgets a held Alt', () => {
  const reader = new KeyReader();
  reader.keyDown(down('Alt'));
  reader.keyDown(down('1', { code: 'Numpad1', altKey: true }));
  reader.reset();
  assert.equal(reader.altUp(), null);
  assert.equal(reader.keyDown(down('1', { code: 'Digit1' })), keyEvent(kCharacter, 49));
});

test('the buttons and the name field type the keys of the keyboard', () => {
  const reader = new KeyReader();
  const cases = [
    ['up', down('ArrowUp')],
    ['down', down('ArrowDown')],
    ['left', down('ArrowLeft')],
    ['right', down('ArrowRight')],
    ['space', down(' ')],
    ['n', down('n')],
    ['s', down('s')],
    ['l', down('l')],
    ['r', down('r')],
    ['e', down('e')],
  ];
  for (const [button, event] of cases) assert.equal(kButtonEvents[button], reader.keyDown(event), button);
  assert.equal(kButtonEvents.mode, keyEvent(kCode, 156));
  assert.equal(characterEvent('\u00e9'), reader.keyDown(down('\u00e9')));
  assert.equal(characterEvent('\u{1F642}'), keyEvent(kCharacter, 0x1f642));  // the game refuses it, not the page
});
