// The page of the browser version. It shows the game's framebuffer on the
// canvas, turns keys, the buttons and the name field into the game's key
// events, lays the screen and the controls out for the window it has, and
// shows when the game has ended. The game (pushwright.js) calls the
// methods of `Module.page` from its backend,
// src/platform/web/web_backend.cpp, and suspends itself in waitForInput.

import {Check} from './check.js';
import {Controls} from './controls.js';
import {characterEvent, kEnterEvent, KeyReader} from './keys.js';
import {fitScreen, kKeyCells, layOut} from './layout.js';
import {downloadBlob, LevelFiles} from './level_files.js';
import {adoptLevelDatabase, endFresh, persistFiles, persistInBackground, refreshFiles, storageExists} from './level_storage.js';
import {replayFileName} from './names.js';
import {registerOffline} from './offline.js';
import {Screen} from './screen.js';
import {fetchShippedLevels, planShippedLevels} from './shipped_levels.js';

class Page {
  constructor() {
    this.shippedLevels = fetchShippedLevels();  // the game copies them in as it starts
    this.screen = new Screen(document.getElementById('screen'));
    this.framebuffer = 0;       // address of the game's screen
    this.keyPressWait = false;  // the game waits for a key press
    this.dirty = false;         // shown, not yet painted
    this.dirtyTop = 0;          // the rows shown since the last paint
    this.dirtyBottom = 0;
    this.frameRequested = false;
    this.keys = [];              // key events the game has not taken
    this.presses = 0;            // keys pressed, modifiers alone included
    this.wake = null;            // ends the game's current wait
    this.waiting = false;        // the game is suspended in waitForInput
    this.workRequested = false;  // the game has work waiting (level files)
    this.isEnded = false;
    this.keyReader = new KeyReader();
    this.controls = new Controls((event) => this.push(event));
    this.levelFiles = new LevelFiles(this);
    this.isEnded = false;
    this.check = new Check(this);
    this.firstPaintMs = null;  // when the first picture was painted
    this.firstLevelMs = null;  // when the game first waited with its screen painted
    this.timerWakes = 0;       // waits ended by their timeout
    this.recording = null;     // the session's recording, in pieces, when ?record
    this.game = document.getElementById('game');
    this.overlay = document.getElementById('overlay');
    this.overlayText = document.getElementById('overlay-text');
    this.againButton = document.getElementById('again');
    this.noticeLine = document.getElementById('notice');
    this.overlay.hidden = false;
    this.listen();
    this.fit();
  }

  // --- Called by the game ---

  get palette() { return this.screen.palette; }

  setPalette(rgb) { this.screen.setPalette(rgb); }

  // Rows `top` to `bottom` of the framebuffer changed: paint them on the
  // next animation frame, with any others shown since the last one.
  show(address, top, bottom) {
    this.framebuffer = address;
    this.dirtyTop = this.dirty ? Math.min(this.dirtyTop, top) : top;
    this.dirtyBottom = this.dirty ? Math.max(this.dirtyBottom, bottom) : bottom;
    this.dirty = true;
    if (this.frameRequested) return;
    this.frameRequested = true;
    requestAnimationFrame(() => this.paint());
  }

  takeKey() { return this.keys.length > 0 ? this.keys.shift() : -1; }

  // Resolves when a key event or work for the game arrives, or after
  // timeoutMs (never if < 0).
  waitForInput(timeoutMs) {
    endFresh();  // the player may save in another page meanwhile
    if (this.workRequested) {
      this.workRequested = false;
      return Promise.resolve();
    }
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

  setPrompt(on) { this.controls.setPrompt(on); }

  // The game waits for a key press (a message's), not in its key loop.
  setKeyPressWait(on) { this.keyPressWait = on; }

  // Whether a key the page types now is a command of the game's key loop:
  // not the line a prompt reads, nor the key a message waits for (the
  // keys after it would be commands of another screen, "e" ending the
  // game).
  get atKeyLoop() { return !this.controls.prompting && !this.keyPressWait; }

  // The game records the session (?record): "Save replay" appears.
  startRecording() {
    this.recording = [];
    const button = document.getElementById('save-replay');
    button.hidden = false;
    button.addEventListener('click', () => this.saveReplay());
    this.fit();
  }

  record(bytes) { this.recording.push(bytes); }

  planShippedLevels(FS, dir) { return planShippedLevels(FS, dir, this.shippedLevels); }

  storageExists() { return storageExists(); }

  adoptLevelDatabase(IDBFS, mountpoint) { return adoptLevelDatabase(IDBFS, mountpoint, window.levelDatabase); }

  persistInBackground(FS, IDBFS, paths) { persistInBackground(FS, IDBFS, paths); }

  persistFiles(FS, IDBFS, paths) { return persistFiles(FS, IDBFS, paths); }

  refreshFiles(FS) { return refreshFiles(FS); }

  ended(message) {
    this.isEnded = true;
    this.check.end();
    this.controls.setPrompt(false);
    this.controls.stopRepeat();
    this.controls.setEnabled(false);
    this.showOverlay('The game has ended.' + (message ? ' ' + message : ''));
  }

  // --- The page's own side ---

  paint() {
    this.frameRequested = false;
    if (!this.dirty) return;
    this.dirty = false;
    this.screen.paint(Module.HEAPU8, this.framebuffer, this.dirtyTop, this.dirtyBottom);
    if (!this.isEnded) this.overlay.hidden = true;  // the "Loading" cover
    if (this.firstPaintMs === null) this.firstPaintMs = performance.now();
    if (this.firstLevelMs === null && this.waiting) this.firstLevelMs = performance.now();
  }

  // Whether the game has taken every key, waits, and the canvas shows its
  // screen as it is now.
  isSettled() { return this.keys.length === 0 && this.waiting && !this.dirty && !this.frameRequested; }

  // A key for the game; `pressed` tells whether it counts as a key press
  // (the Alt code typed with digits arrives on release, no press of its own).
  // While a solution is shown (`shown` for its keys), the player's key
  // stops it and goes no further.
  push(event, pressed = true, shown = false) {
    if (this.isEnded) return;
    if (!shown && this.check.showing) {
      this.check.stopShow();
      // Alt held to type a code is the key that stopped it: the code that
      // its release types goes nowhere either (the mode key would switch
      // the mode of the level just shown).
      this.dropAltCode = this.keyReader.alt.held;
      return;
    }
    if (event !== null) this.keys.push(event);
    if (pressed) ++this.presses;
    if (this.wake) this.wake();
  }

  // Types a key and a line at its prompt, as the player would: the key,
  // the line's characters and Enter.
  typeLine(key, line) {
    for (const ch of key + line) this.push(characterEvent(ch));
    this.push(kEnterEvent);
  }

  // Asks the game to run the work the page has for it at its next wait.
  requestWork() {
    if (this.isEnded) return;
    this.workRequested = true;
    if (this.wake) {
      this.workRequested = false;
      this.wake();
    }
  }

  // Whether a keyboard event belongs to the page rather than the game: the
  // name field's, any while a dialog is open, or one of a page control that
  // the keyboard reached (a pointer never gives them the focus).
  ownsKey(e) {
    if (this.controls.owns(e.target)) return true;
    // An open dialog is modal: the game behind it takes no key, wherever
    // the focus is (the page's body, once a control lost it).
    if (document.querySelector('dialog[open]') !== null) return true;
    return e.target instanceof Element && e.target.closest('.page-control') !== null;
  }

  onKeyDown(e) {
    if (this.isEnded || e.isComposing) return;
    if (this.ownsKey(e)) {
      if (e.key === 'Tab') this.keepFocusInDialog(e);
      // Escape on a control hands the keys back to the game.
      if (e.key === 'Escape' && e.target.closest('.page-control') !== null) {
        e.preventDefault();
        document.getElementById('screen').focus();
      }
      return;
    }
    const event = this.keyReader.keyDown(e);
    if (event === 'fullscreen') {
      e.preventDefault();
      this.toggleFullscreen();
      return;
    }
    if (event !== null) e.preventDefault();
    this.push(event === undefined ? null : event);
  }

  // Tab and Shift+Tab go round an open dialog's controls: past the last
  // (or the first) the browser's own round passes through the page behind
  // it once, which a modal dialog hides.
  keepFocusInDialog(e) {
    const dialog = document.querySelector('dialog[open]');
    if (dialog === null) return;
    const controls = [...dialog.querySelectorAll('button, input, select, a[href]')].filter(
        (control) => !control.disabled && control.getClientRects().length > 0);
    if (controls.length === 0) return;
    const [first, last] = [controls[0], controls[controls.length - 1]];
    const at = document.activeElement;
    if (!dialog.contains(at) || at === (e.shiftKey ? first : last)) {
      e.preventDefault();
      (e.shiftKey ? last : first).focus();
    }
  }

  onKeyUp(e) {
    if (e.key !== 'Alt') return;
    e.preventDefault();
    const event = this.keyReader.altUp();
    if (this.dropAltCode) {
      this.dropAltCode = false;
      return;
    }
    if (event !== null) this.push(event, false);
  }

  listen() {
    window.addEventListener('keydown', (e) => this.onKeyDown(e));
    window.addEventListener('keyup', (e) => this.onKeyUp(e));
    window.addEventListener('blur', () => this.keyReader.reset());
    window.addEventListener('resize', () => this.fit());
    document.addEventListener('fullscreenchange', () => this.fit());
    this.againButton.addEventListener('click', () => location.reload());
    // The page's controls take the focus only from the keyboard, so that
    // after a click the keys still go to the game.
    for (const control of document.querySelectorAll('.page-control')) {
      control.addEventListener('mousedown', (e) => e.preventDefault());
    }
    // The game resumes from timers and promises: what it throws lands here.
    window.addEventListener('error', (e) => this.failed(e.message));
    window.addEventListener('unhandledrejection', (e) => this.failed(String(e.reason)));
  }

  toggleFullscreen() {
    const box = document.getElementById('screen-box');
    if (document.fullscreenElement)
      document.exitFullscreen();
    else if (box.requestFullscreen)
      box.requestFullscreen().catch(() => {});
  }

  // Lays the screen and the controls out for the window (layout.js): the
  // arrangement that gives the screen the most room, the screen sized by
  // fitScreen's rule, and on a touch screen the buttons grown into the room
  // left beside it. Full screen shows the screen alone.
  fit() {
    const ratio = window.devicePixelRatio || 1;
    const view = { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight };
    if (document.fullscreenElement) {
      this.screen.resize(fitScreen(view.width, view.height, ratio), ratio);
      return;
    }
    const cells = kKeyCells + (this.recording !== null ? 2 : 0);  // "Save replay" is two wide
    const layout = layOut(view, ratio, matchMedia('(pointer: coarse)').matches, cells);
    this.game.dataset.arrangement = layout.name;
    this.game.style.setProperty('--arrow', layout.arrow + 'px');
    this.game.style.setProperty('--key', layout.key + 'px');
    this.game.style.setProperty('--columns', String(layout.columns));
    this.screen.resize(layout.screen, ratio);
    this.fitNotice();  // the notice's box is as wide as the keys
  }

  showOverlay(text) {
    this.overlayText.textContent = text;
    this.againButton.hidden = false;
    this.overlay.hidden = false;
  }

  failed(what) {
    this.isEnded = true;
    this.check.end();
    this.controls.stopRepeat();
    this.controls.setEnabled(false);
    this.showOverlay('The game stopped: ' + what);
  }

  // A line under the name field: a warning, or a quiet piece of news,
  // which never hides a warning (that the browser keeps no levels, say).
  notice(text, quiet = false) {
    const warning = this.noticeLine.textContent !== '' && !this.noticeLine.classList.contains('quiet');
    if (quiet && warning) return;
    this.noticeLine.textContent = text;
    this.noticeLine.classList.toggle('quiet', quiet);
    this.fitNotice();
  }

  // A notice longer than the three lines of its box is set smaller, down
  // to 10 px, and past that it scrolls from its start: its end, most often
  // what to do next ("press l and type ..."), is never cut off.
  fitNotice() {
    const line = this.noticeLine;
    line.style.fontSize = '';
    // An empty line fits, and has nothing to scroll: no layout is forced for
    // it (as at the start; setting scrollTop forces one too).
    if (line.textContent === '') return;
    line.scrollTop = 0;
    for (const size of [12, 11, 10]) {
      if (line.scrollHeight <= line.clientHeight) return;
      line.style.fontSize = `${size}px`;
    }
  }

  // Downloads the recording so far as a key script for pushwright-replay.
  saveReplay() { downloadBlob(new Blob(this.recording, { type: 'text/plain' }), replayFileName(new Date())); }
}

// The page's address may fix the level directory, the free space that the
// listing shows and the clock: ?dir=/path&free-bytes=N&clock=HH:MM:SS; and
// ?record records the session for "Save replay".
function argumentsOf(search) {
  const args = [];
  for (const [name, value] of new URLSearchParams(search)) {
    if (name === 'dir' || name === 'free-bytes' || name === 'clock') args.push('--' + name, value);
    if (name === 'record') args.push('--record', 'on');
  }
  return args;
}

// The program's code, compiled while the page's modules and pushwright.js
// are still being read (its download began with the page, index.html
// preloads it), rather than after them; a server that does not send it
// as application/wasm gets it compiled from its bytes.
async function compileProgram() {
  const file = 'pushwright.wasm';
  try {
    return await WebAssembly.compileStreaming(fetch(file, { credentials: 'same-origin' }));
  } catch (error) {
    const response = await fetch(file, { credentials: 'same-origin' });
    return WebAssembly.compile(await response.arrayBuffer());
  }
}
const program = compileProgram();

async function instantiateProgram(imports, receiveInstance) {
  try {
    const module = await program;
    receiveInstance(await WebAssembly.instantiate(module, imports), module);
  } catch (error) {
    Module.page.failed('the program could not be loaded: ' + error);
  }
}

window.Module = {
  page: new Page(),
  arguments: argumentsOf(location.search),
  instantiateWasm: (imports, receiveInstance) => {
    instantiateProgram(imports, receiveInstance);
    return {};  // its exports come with receiveInstance
  },
  print: (text) => console.log(text),
  printErr: (text) => {
    console.warn(text);
    if (text.startsWith('pushwright: ')) Module.page.notice(text.slice('pushwright: '.length));
  },
  onAbort: (what) => Module.page.failed(String(what)),
};

// The game reads `Module` as it starts, so it is loaded last.
const game = document.createElement('script');
game.src = 'pushwright.js';
document.body.append(game);
registerOffline((text) => Module.page.notice(text, true));
