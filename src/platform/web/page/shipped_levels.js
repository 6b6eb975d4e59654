// The shipped levels in the player's level directory. At every start the
// game (web_file_system.cpp, as it mounts the directory) copies in each
// shipped level the directory lacks, and brings up to date each one
// the player has left as it was shipped, so that a new build's levels
// reach players who have played before. A level the player saved, under a
// shipped name too, is never touched.
//
// What was shipped is remembered in a hidden file of the directory,
// `.shipped`: one line per level, its name and a hash of the bytes
// shipped. No listing shows it, and the game cannot write a name that
// starts with a dot.

const kRecord = '.shipped';

// FNV-1a, 32 bits: enough to tell the player's level from the shipped one.
function hashOf(bytes) {
  let hash = 0x811c9dc5;
  for (const byte of bytes) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  return hash.toString(16).padStart(8, '0');
}

function readRecord(FS, dir) {
  const record = new Map();
  try {
    for (const line of FS.readFile(`${dir}/${kRecord}`, { encoding: 'utf8' }).split('\n')) {
      const [hash, name] = [line.slice(0, 8), line.slice(9)];
      if (/^[0-9a-f]{8}$/.test(hash) && name) record.set(name, hash);
    }
  } catch (error) {
    // no record yet: the first start, or a directory from before records
  }
  return record;
}

async function fetchLevel(name) {
  try {
    const response = await fetch('levels/' + encodeURIComponent(name));
    return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
  } catch (error) {
    return null;
  }
}

// The shipped levels' names, from the page's list; none when it is
// unreachable.
async function shippedNames() {
  try {
    const list = await fetch('levels/index.txt');
    if (list.ok) return (await list.text()).split('\n').filter((name) => name.endsWith('.brd'));
  } catch (error) {
    // offline with no copy of the page's files: nothing to copy
  }
  console.warn('pushwright: no list of shipped levels');
  return [];
}

// The shipped levels, { names, levels } (null for one that could not be
// fetched). The page asks for them as it starts, while the program is
// still on its way, so that the game does not wait for two more round
// trips once it has mounted the directory.
export async function fetchShippedLevels() {
  const names = await shippedNames();
  return { names, levels: await Promise.all(names.map(fetchLevel)) };
}

// What copying and updating the shipped levels in `dir` of the game's file
// system `FS` writes: { path, bytes } for each level, then the record
// ({ path, bytes, record: true }) when it changed. The game writes them, with its own
// replacement of a file (web_file_system.cpp), and the record only when
// every level was written. `shipped` is what fetchShippedLevels gave.
export async function planShippedLevels(FS, dir, shipped) {
  const record = readRecord(FS, dir);
  const { names, levels } = await shipped;
  const writes = [];
  let changed = false;
  names.forEach((name, i) => {
    const shipped = levels[i];
    if (shipped === null) return;
    const path = `${dir}/${name}`;
    const present = FS.analyzePath(path).exists ? FS.readFile(path) : null;
    const now = present === null ? null : hashOf(present);
    const fresh = hashOf(shipped);
    // Behaviour: Shipped levels follow updates
    if (present === null || (now !== fresh && record.get(name) === now)) {
      writes.push({ path, bytes: shipped });
    } else if (now !== fresh) {
      return;  // the player's level: never the record's
    }
    if (record.get(name) !== fresh) changed = true;
    record.set(name, fresh);
  });
  if (changed || writes.length > 0) {
    const text = [...record].map(([name, hash]) => `${hash} ${name}\n`).join('');
    writes.push({ path: `${dir}/${kRecord}`, bytes: new TextEncoder().encode(text), record: true });
  }
  return writes;
}
