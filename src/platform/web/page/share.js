// A level shared as a link: the address of the page with the level's name
// and its .brd bytes, compressed (deflate) and in base64url, in the
// fragment: #level=NAME&brd=DATA. The fragment never reaches a server.
// What a link brings is hostile until checked: its text, its data and what
// the data inflates to are bounded, and anything that does not decode is
// refused whole with one line saying why. The game then takes the level
// with the rules of a save (its name rules, its reader), as an opened file.

// The longest fragment taken: a level is a few hundred characters.
export const kLongestFragment = 16 * 1024;

const kAlphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

export function toBase64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8) | (bytes[i + 2] ?? 0);
    const chars = Math.min(4, Math.ceil(((bytes.length - i) * 8) / 6));
    for (let c = 0; c < chars; ++c) text += kAlphabet[(n >> (18 - 6 * c)) & 63];
  }
  return text;
}

// The bytes of base64url text (no padding); null when it is not such text.
export function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const bytes = new Uint8Array(Math.floor((text.length * 6) / 8));
  let bits = 0;
  let value = 0;
  let out = 0;
  for (const ch of text) {
    value = ((value << 6) | kAlphabet.indexOf(ch)) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes[out++] = (value >> bits) & 255;
    }
  }
  // The bits past the last byte must be zero: one text per set of bytes.
  if ((value & ((1 << bits) - 1)) !== 0) return null;
  return bytes;
}

async function drain(stream, largest) {
  const reader = stream.getReader();
  const pieces = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > largest) {
      reader.cancel().catch(() => {});
      return null;
    }
    pieces.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}

// The fragment that carries the level `name` (its name, no .brd) with
// the file's `bytes`.
export async function shareFragment(name, bytes) {
  const packed = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  const data = await drain(packed, Infinity);
  return `#level=${encodeURIComponent(name)}&brd=${toBase64Url(data)}`;
}

// Whether an address's fragment is a shared level at all: it names a
// level or carries level data, its fields in any order (a hand or another
// program may swap them), so that one without a name is refused, not
// passed over in silence.
export const isShareFragment = (hash) => /^#(?:[^&]*&)*(?:level|brd)=/.test(hash);

// The fields a fragment may hold, as a refusal names them.
const kFieldNames = {
  level: 'the level\'s name',
  brd: 'the level data'
};

// The level a fragment carries: { name, bytes }, the bytes at most
// `largest`; or { problem }, why it is refused.
export async function readShareFragment(hash, largest) {
  if (hash.length > kLongestFragment) return { problem: 'it is too long for a level' };
  const fields = new Map();
  for (const field of hash.slice(1).split('&')) {
    const equals = field.indexOf('=');
    const key = equals < 0 ? field : field.slice(0, equals);
    if (fields.has(key)) return { problem: `it holds ${kFieldNames[key] ?? 'a field'} twice` };
    fields.set(key, equals < 0 ? '' : field.slice(equals + 1));
  }
  let name;
  try {
    name = decodeURIComponent(fields.get('level') ?? '');
  } catch (error) {
    return { problem: 'its level name is not text' };
  }
  if (name === '') return { problem: 'it names no level' };
  const data = fromBase64Url(fields.get('brd') ?? '');
  if (data === null || data.length === 0) return { problem: 'its level data is damaged' };
  let bytes;
  try {
    bytes = await drain(new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw')), largest);
  } catch (error) {
    return { problem: 'its level data is damaged' };
  }
  if (bytes === null) return { problem: `its level is larger than ${largest / 1024} KB` };
  if (bytes.length === 0) return { problem: 'its level is empty' };
  return { name, bytes };
}
