// The game's key events and how keyboard events become them.

// A key event for the game: kind * 2^24 + value (web_backend.h).
export const kCharacter = 1;
export const kCode = 2;
export const kExtended = 3;
export const keyEvent = (kind, value) => kind * 0x1000000 + value;

// The key vocabulary of src/platform/keys.h (kModeCode, kCodeKeys,
// kExtendedKeys), mirrored; tests/platform/keys_test.cpp checks that the
// two agree. The mode key types this code.
export const kModeCode = 156;
// Keys with a character code of their own, as in the window.
export const kCodes = {
  Enter: 13,
  Backspace: 8,
  Escape: 27,
  Tab: 9
};
// Extended keys: code 0 and these scan codes, as in the window.
export const kScanCodes = {
  ArrowUp: 72,
  ArrowDown: 80,
  ArrowLeft: 75,
  ArrowRight: 77,
  Home: 71,
  End: 79,
  PageUp: 73,
  PageDown: 81,
  Insert: 82,
  Delete: 83,
  F1: 59,
  F2: 60,
  F3: 61,
  F4: 62,
  F5: 63,
  F6: 64,
  F7: 65,
  F8: 66,
  F9: 67,
  F10: 68,
};
// What the page's buttons type, by their data-key.
export const kButtonEvents = {
  up: keyEvent(kExtended, kScanCodes.ArrowUp),
  down: keyEvent(kExtended, kScanCodes.ArrowDown),
  left: keyEvent(kExtended, kScanCodes.ArrowLeft),
  right: keyEvent(kExtended, kScanCodes.ArrowRight),
  space: keyEvent(kCharacter, 32),
  mode: keyEvent(kCode, kModeCode),
  n: keyEvent(kCharacter, 110),
  s: keyEvent(kCharacter, 115),
  l: keyEvent(kCharacter, 108),
  r: keyEvent(kCharacter, 114),
  e: keyEvent(kCharacter, 101),
};
export const kEnterEvent = keyEvent(kCode, kCodes.Enter);
export const characterEvent = (ch) => keyEvent(kCharacter, ch.codePointAt(0));

// The digit of a top-row or keypad digit key, by its place; -1 else.
function digitOf(code) {
  const match = /^(?:Digit|Numpad)([0-9])$/.exec(code);
  return match ? Number(match[1]) : -1;
}

// Whether a key name stands for one character (not "Shift", "Dead", ...).
const isOneCharacter = (key) => [...key].length === 1;

// Turns keydown and keyup events into key events, keeping the state of
// Alt held with digits: released, it types the character of that number
// (mod 256), as in the window.
export class KeyReader {
  constructor() { this.reset(); }

  reset() { this.alt = { held: false, digits: false, code: 0 }; }

  // The key event of a keydown; null when the game takes no key from it,
  // 'fullscreen' for Alt+Enter, undefined when the reader keeps it (Alt and
  // its digits).
  keyDown(e) {
    if (e.key === 'Alt') {
      if (!e.repeat) this.alt = { held: true, digits: false, code: 0 };
      return undefined;
    }
    if (e.altKey && e.key === 'Enter') return 'fullscreen';
    const digit = digitOf(e.code);
    if (digit >= 0 && (this.alt.held || (e.altKey && !e.ctrlKey))) {
      this.alt = { held: true, digits: true, code: (this.alt.code * 10 + digit) % 256 };
      return undefined;
    }
    if (Object.hasOwn(kCodes, e.key)) return keyEvent(kCode, kCodes[e.key]);
    if (e.ctrlKey && !e.altKey && !e.metaKey && /^[a-z]$/i.test(e.key)) {
      return keyEvent(kCode, e.key.toLowerCase().charCodeAt(0) - 96);
    }
    if (Object.hasOwn(kScanCodes, e.key)) return keyEvent(kExtended, kScanCodes[e.key]);
    // Windows reports AltGr as Ctrl and Alt together: its characters count.
    const plain = e.ctrlKey === e.altKey && !e.metaKey && !this.alt.held;
    if (plain && isOneCharacter(e.key)) return keyEvent(kCharacter, e.key.codePointAt(0));
    return null;
  }

  // The key event that an Alt release types (its digits' code), or null.
  altUp() {
    const event = this.alt.digits ? keyEvent(kCode, this.alt.code) : null;
    this.reset();
    return event;
  }
}
