// The level directory in the browser's storage (IndexedDB, through the
// game's IDBFS mount). Every page of the game open in this browser shares
// that storage, each with a copy of the directory in its memory; so a page
// writes through only the files it has written, and takes in what the
// others wrote before it reads or lists the directory. Writing its whole
// copy instead would remove a level another page saved since, or put back
// an older version of one.
//
// The start does not wait for the storage more than it must: the page
// opens the directory's database before anything else (index.html), and
// the copies of the shipped levels are written through while the game
// plays (persistInBackground). Every later read or save of the directory
// waits for that write (here, the only way to the storage after the
// mount), and none of them counts as done before the write is known to
// have gone through: when it failed, the storage is out of use for this
// page (a save is refused, the game then keeps the levels in memory and
// says so) rather than read back without the shipped levels.

// Whether the browser has IndexedDB at all (it may be disabled, or missing
// in a web view): without it the level directory is not mounted on the
// storage but stays in memory, as when the storage refuses (IDBFS would
// stop the game at its first use instead).
export function storageExists() { return typeof indexedDB !== 'undefined' && indexedDB !== null; }

// Hands the database that index.html opened, `opened` ({ name, opening },
// `opening` resolving to the database or null), over to the game's IDBFS
// for the mount at `mountpoint`, when it is the one IDBFS would open
// itself (the same name, version and store); else closes it and lets
// IDBFS open its own.
export async function adoptLevelDatabase(IDBFS, mountpoint, opened) {
  const db = opened ? await opened.opening : null;
  if (db === null) return;
  if (mountpoint === opened.name && db.version === IDBFS.DB_VERSION &&
      db.objectStoreNames.contains(IDBFS.DB_STORE_NAME) && !IDBFS.dbs[mountpoint]) {
    IDBFS.dbs[mountpoint] = db;
  } else {
    db.close();
  }
}

// Writes the files at `paths` (absolute, in the mount of IDBFS) and the
// directories that hold them through to the storage, in one transaction;
// resolves to whether the storage took them. Nothing is ever removed there.
function writeThrough(FS, IDBFS, paths) {
  return new Promise((resolve) => {
    const entries = new Set();
    let mountpoint = null;
    for (const name of paths) {
      let found;
      try {
        found = FS.lookupPath(name);  // the path as the storage names it: "a//b" is "a/b"
      } catch (error) {
        resolve(false);
        return;
      }
      if (found.node.mount.type !== IDBFS) continue;  // a save outside the directory: memory only
      mountpoint = found.node.mount.mountpoint;
      for (let at = found.path; at.startsWith(mountpoint + '/'); at = at.slice(0, at.lastIndexOf('/'))) {
        entries.add(at);
      }
    }
    if (mountpoint === null) {
      resolve(true);
      return;
    }
    IDBFS.getDB(mountpoint, (error, db) => {
      if (error) {
        resolve(false);
        return;
      }
      let failed = false;
      const fail = () => {
        failed = true;
      };
      let transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        resolve(false);
        return;
      }
      const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      transaction.oncomplete = () => resolve(!failed);
      transaction.onabort = () => resolve(false);  // the storage full, say
      for (const path of [...entries].sort()) {
        IDBFS.loadLocalEntry(path, (loadError, entry) => {
          if (loadError) return fail();
          IDBFS.storeRemoteEntry(store, path, entry, (storeError) => storeError && fail());
        });
      }
    });
  });
}

// The write the start left running: resolves to whether the storage took
// it. Until it has, the copy in memory is as fresh as the storage (`fresh`,
// ended by the game's first wait for the player), and nothing is read back.
let background = Promise.resolve(true);
let fresh = false;

// Writes `paths` through (writeThrough) once the game has run on to its
// first picture (a task later: setting up the requests copies every file,
// which the picture need not wait for), without waiting for it.
export function persistInBackground(FS, IDBFS, paths) {
  background = new Promise((resolve) => setTimeout(resolve, 0)).then(() => writeThrough(FS, IDBFS, paths));
  fresh = true;
}

// The game waits for the player: from now on another page may have saved.
export function endFresh() { fresh = false; }

// Whether this page's copy is the storage's as it was read at the start,
// with nothing since that another page could have changed.
export function isFresh() { return fresh; }

// Writes `paths` through (writeThrough) once the start's write has gone
// through; resolves to 1 when the storage took them, 0 when it refused
// them, -1 when the start's write failed (the storage is out of use).
export async function persistFiles(FS, IDBFS, paths) {
  if (!(await background)) return -1;
  return (await writeThrough(FS, IDBFS, paths)) ? 1 : 0;
}

// Takes in the storage's version of the directory: what other pages saved
// appears, and anything of this page's copy that the storage lacks (left
// by a write that did not go through) goes. Resolves to false, reading
// nothing, when the start's write failed (the storage lacks the shipped
// levels: reading it back would remove them); a storage that fails
// otherwise leaves the copy as it was.
export async function refreshFiles(FS) {
  if (fresh) return true;  // without waiting for the start's write
  if (!(await background)) return false;
  await new Promise((resolve) => FS.syncfs(true, () => resolve()));
  return true;
}
