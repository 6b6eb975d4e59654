// The controls for a pointer or a thumb: the cross of arrows, the command
// buttons and the name field, which types its text and Enter at a prompt.

import {characterEvent, kButtonEvents, kEnterEvent} from './keys.js';

// A held arrow repeats, as a held key does.
const kRepeatDelayMs = 400;
const kRepeatEveryMs = 110;

export class Controls {
  // `push(event)` hands a key event to the game.
  constructor(push) {
    this.push = push;
    this.nameField = document.getElementById('name');
    this.sendButton = document.getElementById('send');
    this.repeat = null;
    for (const button of document.querySelectorAll('#pad button')) this.listenArrow(button);
    for (const button of document.querySelectorAll('#keys button[data-key]')) {
      // The game's keys come from its keyboard: a button never takes the focus.
      button.addEventListener('mousedown', (e) => e.preventDefault());
      button.addEventListener('click', () => this.push(kButtonEvents[button.dataset.key]));
    }
    document.getElementById('prompt').addEventListener('submit', (e) => {
      e.preventDefault();
      if (!this.nameField.disabled) this.sendName();
    });
  }

  // An arrow acts when it is touched, and again while it is held.
  listenArrow(button) {
    const event = kButtonEvents[button.dataset.key];
    button.addEventListener('pointerdown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      this.stopRepeat();
      this.push(event);
      const again = () => {
        this.push(event);
        this.repeat = setTimeout(again, kRepeatEveryMs);
      };
      this.repeat = setTimeout(again, kRepeatDelayMs);
    });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) {
      button.addEventListener(end, () => this.stopRepeat());
    }
    button.addEventListener('contextmenu', (e) => e.preventDefault());  // a long touch
  }

  stopRepeat() {
    if (this.repeat !== null) clearTimeout(this.repeat);
    this.repeat = null;
  }

  // The game waits in its line input: the name field may be used.
  // Whether the game waits at a prompt (the name field takes its line).
  get prompting() { return !this.nameField.disabled; }

  setPrompt(on) {
    if (this.nameField.disabled === !on) return;
    this.nameField.disabled = !on;
    this.sendButton.disabled = !on;
  }

  sendName() {
    for (const ch of this.nameField.value) this.push(characterEvent(ch));
    this.push(kEnterEvent);
    this.nameField.value = '';
  }

  // The game's keys on the buttons work, or (once the game has ended) are
  // shown to do nothing.
  setEnabled(on) {
    for (const button of document.querySelectorAll('.controls button[data-key]')) button.disabled = !on;
  }

  // Whether a keyboard event belongs to the name field rather than the game.
  owns(target) { return target === this.nameField; }
}
