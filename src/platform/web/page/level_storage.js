// The level directory in the browser's storage (IndexedDB, through the
// game's IDBFS mount). Every page of the game open in this browser shares
// that storage, each with a copy of the directory in its memory; so a page
// writes through only the files it has written, and takes in what the
// others wrote before it reads or lists the directory. Writing its whole
// copy instead would remove a level another page saved since, or put back
// an older version of one.

// Writes the files at `paths` (absolute, in the mount of IDBFS) and the
// directories that hold them through to the storage, in one transaction;
// resolves to whether the storage took them. Nothing is ever removed there.
export function persistFiles(FS, IDBFS, paths) {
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

// Takes in the storage's version of the directory: what other pages saved
// appears, and anything of this page's copy that the storage lacks (left
// by a write that did not go through) goes. Resolves when done; a storage
// that fails leaves the copy as it was.
export function refreshFiles(FS) { return new Promise((resolve) => FS.syncfs(true, () => resolve())); }
