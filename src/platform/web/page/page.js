// The page of the browser version. It shows the game's framebuffer on the
// canvas, turns keys, the buttons and the name field into the game's key
// events, and shows when the game has ended. The game (pushwright.js) calls
// the methods of `Module.page` from its backend,
// src/platform/web/web_backend.cpp, and suspends itself in waitForInput.
'use strict';

// A key event for the game: kind * 2^24 + value (web_backend.h).
const kCharacter = 1;
const kCode = 2;
const kExtended = 3;
const keyEvent = (kind, value) => kind * 0x1000000 + value;

const kScreenWidth = 640;
const kScreenHeight = 480;

// The key vocabulary of src/platform/keys.h (kModeCode, kCodeKeys,
// kExtendedKeys), mirrored; tests/platform/keys_test.cpp checks that the
// two agree. The mode key types this code.
const kModeCode = 156;
// Keys with a character code of their own, as in the window.
const kCodes = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };
// Extended keys: code 0 and these scan codes, as in the window.
const kScanCodes = {
  ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
  Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
};
// What the buttons under the screen type.
const kButtonEvents = {
  up: keyEvent(kExtended, kScanCodes.ArrowUp), down: keyEvent(kExtended, kScanCodes.ArrowDown),
  left: keyEvent(kExtended, kScanCodes.ArrowLeft), right: keyEvent(kExtended, kScanCodes.ArrowRight),
  space: keyEvent(kCharacter, 32), mode: keyEvent(kCode, kModeCode),
  n: keyEvent(kCharacter, 110), s: keyEvent(kCharacter, 115), l: keyEvent(kCharacter, 108),
  r: keyEvent(kCharacter, 114), e: keyEvent(kCharacter, 101),
};

// The digit of a top-row or keypad digit key, by its place; -1 else.
function digitOf(code) {
  const match = /^(?:Digit|Numpad)([0-9])$/.exec(code);
  return match ? Number(match[1]) : -1;
}

// Whether a key name stands for one character (not "Shift", "Dead", ...).
const isOneCharacter = (key) => [...key].length === 1;

class Page {
  constructor() {
    this.canvas = document.getElementById('screen');
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.image = this.context.createImageData(kScreenWidth, kScreenHeight);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.palette = new Uint8Array(48);     // the game's 16 colours, r g b
    this.colours = new Uint32Array(16);    // the same as ImageData words
    this.framebuffer = 0;                  // address of the game's screen
    this.dirty = false;                    // shown, not yet painted
    this.frameRequested = false;
    this.keys = [];                        // key events the game has not taken
    this.presses = 0;                      // keys pressed, modifiers alone included
    this.wake = null;                      // ends the game's current wait
    this.waiting = false;                  // the game is suspended in waitForInput
    this.isEnded = false;
    this.alt = { held: false, digits: false, code: 0 };
    this.firstPaintMs = null;              // when the first picture was painted
    this.firstLevelMs = null;              // when the game first waited with its screen painted
    this.timerWakes = 0;                   // waits ended by their timeout
    this.nameField = document.getElementById('name');
    this.sendButton = document.getElementById('send');
    this.overlay = document.getElementById('overlay');
    this.overlayText = document.getElementById('overlay-text');
    this.againButton = document.getElementById('again');
    this.noticeLine = document.getElementById('notice');
    this.overlay.hidden = false;
    this.listen();
    this.fit();
  }

  // --- Called by the game ---

  setPalette(rgb) {
    this.palette = rgb;
    for (let i = 0; i < 16; ++i) {
      this.colours[i] = (0xff000000 | (rgb[3 * i + 2] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i]) >>> 0;
    }
  }

  // The framebuffer changed: paint it on the next animation frame.
  show(address) {
    this.framebuffer = address;
    this.dirty = true;
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame(() => this.paint());
  }

  takeKey() {
    return this.keys.length > 0 ? this.keys.shift() : -1;
  }

  // Resolves when a key event arrives, or after timeoutMs (never if < 0).
  waitForInput(timeoutMs) {
    return new Promise((resolve) => {
      let timer = null;
      this.wake = () => {
        if (timer !== null) clearTimeout(timer);
        this.wake = null;
        this.waiting = false;
        resolve();
      };
      this.waiting = true;
      if (timeoutMs >= 0) {
        timer = setTimeout(() => {
          ++this.timerWakes;
          this.wake();
        }, timeoutMs);
      }
    });
  }

  // The game waits in its line input: the name field may be used.
  setPrompt(on) {
    if (this.nameField.disabled === !on) return;
    this.nameField.disabled = !on;
    this.sendButton.disabled = !on;
  }

  ended(message) {
    this.isEnded = true;
    this.setPrompt(false);
    this.showOverlay('The game has ended.' + (message ? ' ' + message : ''));
  }

  // --- The page's own side ---

  paint() {
    this.frameRequested = false;
    if (!this.dirty) return;
    this.dirty = false;
    const heap = Module.HEAPU8;
    const start = this.framebuffer;
    for (let i = 0; i < this.pixels.length; ++i) this.pixels[i] = this.colours[heap[start + i] & 15];
    this.context.putImageData(this.image, 0, 0);
    if (!this.isEnded) this.overlay.hidden = true;  // the "Loading" cover
    if (this.firstPaintMs === null) this.firstPaintMs = performance.now();
    if (this.firstLevelMs === null && this.waiting) this.firstLevelMs = performance.now();
  }

  // Whether the game has taken every key, waits, and the canvas shows its
  // screen as it is now.
  isSettled() {
    return this.keys.length === 0 && this.waiting && !this.dirty && !this.frameRequested;
  }

  // A key for the game; `pressed` tells whether it counts as a key press
  // (the Alt code typed with digits arrives on release, no press of its own).
  push(event, pressed = true) {
    if (this.isEnded) return;
    if (event !== null) this.keys.push(event);
    if (pressed) ++this.presses;
    if (this.wake) this.wake();
  }

  // The game's key event for a keydown, null when the game takes no key
  // from it, or undefined when the page handled it itself.
  eventOfKeyDown(e) {
    if (e.key === 'Alt') {
      if (!e.repeat) this.alt = { held: true, digits: false, code: 0 };
      return undefined;
    }
    if (e.altKey && e.key === 'Enter') {
      this.toggleFullscreen();
      return undefined;
    }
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

  onKeyDown(e) {
    if (this.isEnded || e.target === this.nameField || e.isComposing) return;
    const event = this.eventOfKeyDown(e);
    if (event !== null) e.preventDefault();
    this.push(event === undefined ? null : event);
  }

  onKeyUp(e) {
    if (e.key !== 'Alt') return;
    e.preventDefault();
    if (this.alt.digits) this.push(keyEvent(kCode, this.alt.code), false);
    this.alt = { held: false, digits: false, code: 0 };
  }

  // The name field types its text and Enter, as if typed on the screen.
  sendName() {
    for (const ch of this.nameField.value) this.push(keyEvent(kCharacter, ch.codePointAt(0)));
    this.push(keyEvent(kCode, kCodes.Enter));
    this.nameField.value = '';
  }

  listen() {
    window.addEventListener('keydown', (e) => this.onKeyDown(e));
    window.addEventListener('keyup', (e) => this.onKeyUp(e));
    window.addEventListener('blur', () => { this.alt = { held: false, digits: false, code: 0 }; });
    window.addEventListener('resize', () => this.fit());
    document.addEventListener('fullscreenchange', () => this.fit());
    for (const button of document.querySelectorAll('#controls button')) {
      button.addEventListener('mousedown', (e) => e.preventDefault());  // keeps the keyboard's focus
      button.addEventListener('click', () => {
        this.push(kButtonEvents[button.dataset.key]);
        button.blur();
      });
    }
    document.getElementById('prompt').addEventListener('submit', (e) => {
      e.preventDefault();
      if (!this.nameField.disabled) this.sendName();
    });
    this.againButton.addEventListener('click', () => location.reload());
    // The game resumes from timers and promises: what it throws lands here.
    window.addEventListener('error', (e) => this.failed(e.message));
    window.addEventListener('unhandledrejection', (e) => this.failed(String(e.reason)));
  }

  toggleFullscreen() {
    const box = document.getElementById('screen-box');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (box.requestFullscreen) box.requestFullscreen().catch(() => {});
  }

  // Scales the canvas by the largest whole factor of device pixels that
  // fits; a page narrower than the screen (a phone) gets the width it has.
  fit() {
    const ratio = window.devicePixelRatio || 1;
    let width = document.documentElement.clientWidth - 16;
    let height = document.documentElement.clientHeight - 16;
    if (!document.fullscreenElement) {
      for (const id of ['controls', 'prompt', 'notice']) height -= document.getElementById(id).offsetHeight + 8;
    }
    let cssWidth = Math.max(width, 160);
    if (width >= kScreenWidth) {
      const fits = Math.min(width * ratio / kScreenWidth, height * ratio / kScreenHeight);
      cssWidth = Math.max(1, Math.floor(fits)) * kScreenWidth / ratio;
    }
    this.canvas.style.width = cssWidth + 'px';
    this.canvas.style.height = (cssWidth * kScreenHeight / kScreenWidth) + 'px';
  }

  showOverlay(text) {
    this.overlayText.textContent = text;
    this.againButton.hidden = false;
    this.overlay.hidden = false;
  }

  failed(what) {
    this.isEnded = true;
    this.showOverlay('The game stopped: ' + what);
  }

  notice(text) {
    this.noticeLine.textContent = text;
  }
}

// The page's address may fix the level directory, the free space that the
// listing shows and the clock: ?dir=/path&free-bytes=N&clock=HH:MM:SS.
function argumentsOf(search) {
  const args = [];
  for (const [name, value] of new URLSearchParams(search)) {
    if (name === 'dir' || name === 'free-bytes' || name === 'clock') args.push('--' + name, value);
  }
  return args;
}

var Module = {
  page: new Page(),
  arguments: argumentsOf(location.search),
  print: (text) => console.log(text),
  printErr: (text) => {
    console.warn(text);
    if (text.startsWith('pushwright: ')) Module.page.notice(text.slice('pushwright: '.length));
  },
  onAbort: (what) => Module.page.failed(String(what)),
};
