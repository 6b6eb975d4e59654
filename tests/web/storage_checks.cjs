'use strict';
// The level directory's storage at the start: the game starts without
// waiting for the copies of the shipped levels to be written through, and
// nothing of the player's is lost or counted as saved by it. A tab closed
// while that write is still running leaves the storage as it was (the
// next start writes the copies again, the player's level is kept, and a
// save that was waiting for the write is not there); a storage that
// refuses the write keeps the shipped levels playable, refuses the save
// that finds it out (error 57) and says that the levels last until the
// page closes.

const fs = require('fs');
const path = require('path');
const { playLines, typeLine } = require('./replay_cases.cjs');
const { awaitFirstLevel, expect, expectNoProblems, expectScreen, freshLevels, gameUrl, openPage, runReplay, settle } =
    require('./support.cjs');

// The keys of the level directory `dir` in the browser's storage, read
// with a transaction of its own: the storage orders it after every write
// the game had made by then.
function storedKeys(page, dir) {
  return page.evaluate(
      (name) => new Promise((resolve, reject) => {
        const request = indexedDB.open(name);
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const db = request.result;
          const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
          keys.onsuccess = () => {
            db.close();
            resolve(keys.result.map((key) => key.slice(name.length + 1)));
          };
          keys.onerror = () => reject(keys.error);
        };
      }),
      dir);
}

function removeStored(page, dir, file) {
  return page.evaluate(
      ([name, key]) => new Promise((resolve, reject) => {
        const request = indexedDB.open(name);
        request.onsuccess = () => {
          const db = request.result;
          const transaction = db.transaction('FILE_DATA', 'readwrite');
          transaction.objectStore('FILE_DATA').delete(key);
          transaction.oncomplete = () => {
            db.close();
            resolve();
          };
          transaction.onabort = () => reject(transaction.error);
        };
        request.onerror = () => reject(request.error);
      }),
      [dir, `${dir}/${file}`]);
}

const fileOf = (page, file) =>
    page.evaluate((at) => (Module.FS.analyzePath(at).exists ? Array.from(Module.FS.readFile(at)) : null), file);

// Keeps every transaction that writes a file (a request after another,
// from its first put on) running, and counts them: the tab can be closed
// in the middle of one. (The game's reads of the storage make read-write
// transactions too, which only get.)
function holdWrites() {
  window.heldWrites = 0;
  const held = new WeakSet();
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function(...args) {
    const request = put.apply(this, args);
    if (!held.has(this.transaction)) {
      held.add(this.transaction);
      ++window.heldWrites;
      const spin = () => {
        this.get('held').onsuccess = spin;
      };
      spin();
    }
    return request;
  };
}

async function checkClosedDuringWrite(browser, args, base) {
  const { dir } = freshLevels(args, 'closed-during-write');
  const shippedName = 'level2.brd';
  const shipped = fs.readFileSync(path.join(args.levels, shippedName));
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    // A player's level, and a directory that lacks a shipped level (one
    // an update brought, say): the next start has a copy to write.
    const first = await openPage(context);
    await first.goto(gameUrl(base, dir));
    await settle(first);
    await playLines(first, ['mode', 'space', 'key s', 'line kept']);
    const kept = await fileOf(first, `${dir}/kept.brd`);
    expect(kept !== null, 'the first page did not save its level');
    await removeStored(first, dir, shippedName);
    await first.close();

    const held = await openPage(context);
    await held.addInitScript(holdWrites);
    await held.goto(gameUrl(base, dir));
    await awaitFirstLevel(held);
    expect(await held.evaluate(() => window.heldWrites === 1), 'the start made no write to hold');
    // A save now waits for the start's write; it is not done when the tab
    // closes, so it must not be there afterwards.
    const state = { modes: 0 };
    for (const line of ['mode', 'space', 'key s', 'line waiting']) await typeLine(held, line, state);
    await held.waitForFunction(() => Module.page.keys.length === 0);
    await held.waitForTimeout(300);  // a save that did not wait would be back at the keys by now
    expect(await held.evaluate(() => !Module.page.waiting), 'the save went on before its write was stored');
    await held.close();

    const after = await openPage(context);
    await after.goto(gameUrl(base, dir));
    await settle(after);
    const stored = await storedKeys(after, dir);
    expect(stored.includes(shippedName), `the copy of ${shippedName} is not stored again: ${stored.join(' ')}`);
    expect(stored.includes('kept.brd'), `the player's level is lost: ${stored.join(' ')}`);
    expect(!stored.includes('waiting.brd'), 'a save that was never done is stored');
    expect(
        Buffer.from(await fileOf(after, `${dir}/kept.brd`)).equals(Buffer.from(kept)), 'the player\'s level changed');
    expect(
        Buffer.from(await fileOf(after, `${dir}/${shippedName}`)).equals(shipped),
        `${shippedName} is not the shipped level`);
    expectNoProblems(after, 'closed during the write');
  } finally {
    await context.close();
  }
}

async function checkRefusedWrite(browser, args, base) {
  const { work, dir } = freshLevels(args, 'refused-write');
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(() => {
    IDBObjectStore.prototype.put = () => {
      throw new DOMException('The storage is full', 'QuotaExceededError');
    };
  });
  const open = async () => {
    const page = await openPage(context);
    await page.goto(gameUrl(base, dir));
    await settle(page);
    return page;
  };
  try {
    // The shipped levels are still there to play: the storage, which
    // lacks them, is not read back over them.
    const load = ['key l', 'line level2'];
    runReplay(args.replay, load, dir, path.join(work, 'load'));
    const loading = await open();
    await playLines(loading, load);
    await expectScreen(loading, path.join(work, 'load', 'final.idx'), 'a shipped level loaded after a refused write');
    // A save that is the first to find out is refused, not reported saved.
    const saving = await open();
    await playLines(saving, ['mode', 'space', 'key s', 'line mine']);
    expect(await saving.evaluate(() => Module.page.keyPressWait), 'a save the storage refused was reported saved');
    for (const page of [loading, saving]) {
      const said = await page.textContent('#notice');
      expect(said.startsWith('the browser keeps no files'), `with the storage refusing, the page says "${said}"`);
      expectNoProblems(page, 'refused write');
    }
  } finally {
    await context.close();
  }
}

async function runStorageChecks(browser, args, base, report) {
  await report('storage: a tab closed during the start\'s write', () => checkClosedDuringWrite(browser, args, base));
  await report('storage: the start\'s write refused', () => checkRefusedWrite(browser, args, base));
}

module.exports = { runStorageChecks };
