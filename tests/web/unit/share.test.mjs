// Levels shared as links (page/share.js): what a fragment carries comes
// back whole, and whatever else a fragment brings is refused with a reason.

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {fromBase64Url, isShareFragment, kLongestFragment, readShareFragment, shareFragment, toBase64Url} from '../../../src/platform/web/page/share.js';

const kLargest = 64 * 1024;

// A level as the game writes it: 422 numbers, CR LF line ends.
const level = new TextEncoder().encode(
    '10            10 \r\n' +
    '1 \r\n'.repeat(420));

async function deflated(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

test('base64url round trips every length and refuses what is not its text', () => {
  for (let length = 0; length < 70; ++length) {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 89 + length * 7) & 255);
    const text = toBase64Url(bytes);
    assert.match(text, /^[A-Za-z0-9_-]*$/);
    assert.deepEqual(fromBase64Url(text), bytes, `${length} bytes`);
    assert.equal(text, Buffer.from(bytes).toString('base64url'), `${length} bytes, as node writes it`);
  }
  const refused = [
    ['padding', 'QQ=='],
    ['the other alphabet', 'a+b/'],
    ['a space', 'QU E'],
    ['one character past a group', 'QUJDR'],
    ['bits past the last byte', 'QR'],
    ['a character beyond ASCII', 'QU\u00e9'],
  ];
  for (const [what, text] of refused) assert.equal(fromBase64Url(text), null, what);
});

test('a shared level comes back as it was shared, in a few hundred characters', async () => {
  for (const name of ['level1', 'my level', 'caf\u00e9', 'a&b=c#d%']) {
    const fragment = await shareFragment(name, level);
    assert.ok(fragment.length < 400, `${fragment.length} characters`);
    const got = await readShareFragment(fragment, kLargest);
    assert.equal(got.name, name);
    assert.deepEqual(got.bytes, level);
  }
});

test('a fragment that names a level or carries its data is a shared level, its fields in any order', async () => {
  const data = toBase64Url(await deflated(level));
  for (const fragment of [`#level=a&brd=${data}`, `#brd=${data}&level=a`, `#brd=${data}`, '#level=a', '#x=1&level=a'])
    assert.ok(isShareFragment(fragment), fragment);
  for (const fragment of ['', '#', '#levels', '#mylevel=a', '#x=1', '#LEVEL=a&BRD=b'])
    assert.ok(!isShareFragment(fragment), fragment);
  const swapped = await readShareFragment(`#brd=${data}&level=a`, kLargest);
  assert.equal(swapped.name, 'a');
  assert.deepEqual(swapped.bytes, level);
});

test('a damaged or hostile fragment is refused with its reason', async () => {
  const data = toBase64Url(await deflated(level));
  const bomb = toBase64Url(await deflated(new Uint8Array(kLargest + 1)));
  const cases = [
    [
      'too long',
      '#level=a&brd=' +
          'A'.repeat(kLongestFragment),
      'it is too long for a level'
    ],
    ['no name', `#level=&brd=${data}`, 'it names no level'],
    ['a name that is no text', `#level=%E9&brd=${data}`, 'its level name is not text'],
    ['two names', `#level=a&level=b&brd=${data}`, 'it holds the level\'s name twice'],
    ['two data fields', `#level=a&brd=${data}&brd=${data}`, 'it holds the level data twice'],
    ['data without a name', `#brd=${data}`, 'it names no level'],
    ['no data', '#level=a', 'its level data is damaged'],
    ['data that is no base64url', '#level=a&brd=a+b/', 'its level data is damaged'],
    [
      'data that does not inflate', '#level=a&brd=' + toBase64Url(new Uint8Array([255, 1, 2, 3])),
      'its level data is damaged'
    ],
    ['data cut short', `#level=a&brd=${data.slice(0, data.length - 6)}`, 'its level data is damaged'],
    ['data that inflates past the largest level', `#level=a&brd=${bomb}`, 'its level is larger than 64 KB'],
    ['an empty level', '#level=a&brd=' + toBase64Url(await deflated(new Uint8Array(0))), 'its level is empty'],
  ];
  for (const [what, fragment, problem] of cases) {
    assert.deepEqual(await readShareFragment(fragment, kLargest), { problem }, what);
  }
});
