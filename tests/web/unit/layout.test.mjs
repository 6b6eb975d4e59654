// How the screen and the controls share the window (page/layout.js). The
// page test checks the real page at the layout table's sizes; these check
// the rule itself, on any size.

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {fitScreen, groupSizes, kEdge, kGap, kKeyCells, kScreenHeight, kScreenWidth, kSmallestButton, layOut,} from '../../../src/platform/web/page/layout.js';

const near = (a, b) => Math.abs(a - b) < 0.01;

// fitScreen(width, height, ratio): the whole factor of device pixels when
// it gives at least 7/8 of the fractional size, else the fractional fit
// with whole device pixels across. Figures worked out by hand.
test('the screen takes a whole factor where it keeps 7/8 of the size', () => {
  const cases = [
    { area: [640, 480, 1], want: [640, 480, 1] },
    { area: [1904, 1064, 1], want: [1280, 960, 2] },               // 2 of 2.22: 90 %
    { area: [1000, 750, 1], want: [1000, 750, 0] },                // 1 of 1.56: too small
    { area: [8 * 640 / 7, 8 * 480 / 7, 1], want: [640, 480, 1] },  // exactly 7/8
    { area: [736, 552, 1], want: [736, 552, 0] },                  // just past it
    { area: [600, 400, 1], want: [533, 399, 0] },                  // smaller than the screen
    { area: [374, 600, 3], want: [374, 841 / 3, 0] },              // a phone's width, 3 device pixels each
    { area: [1336, 848, 1.25], want: [1024, 768, 2] },             // 2 of 2.21 device pixels
    { area: [700, 500, 2], want: [640, 480, 2] },
    { area: [0, 480, 1], want: [0, 0, 0] },
    { area: [-5, 480, 1], want: [0, 0, 0] },
    { area: [NaN, 480, 1], want: [0, 0, 0] },
  ];
  for (const { area, want } of cases) {
    const got = fitScreen(...area);
    assert.ok(
        near(got.width, want[0]) && near(got.height, want[1]) && got.factor === want[2],
        `fitScreen(${area.join(', ')}) is ${got.width} x ${got.height} factor ${got.factor}, not ${want.join(' ')}`);
  }
});

// The layout table of docs/web.md (the page test checks the same sizes on
// the real page, and that the page follows these figures).
test('the layout table', () => {
  const cases = [
    { view: [1920, 1080], ratio: 1, touch: false, want: { name: 'beside', width: 1280, arrow: 48 } },
    { view: [1280, 800], ratio: 1, touch: false, want: { name: 'beside', width: 1045, arrow: 48 } },
    { view: [390, 844], ratio: 3, touch: true, want: { name: 'below', width: 374, arrow: 80 } },
    { view: [844, 390], ratio: 3, touch: true, want: { name: 'sides', width: 1496 / 3 } },
    { view: [667, 331], ratio: 2, touch: true, want: { name: 'sides', width: 369 } },
    { view: [320, 480], ratio: 2, touch: false, want: { name: 'below', width: 304, columns: 2 } },
  ];
  for (const { view, ratio, touch, want } of cases) {
    const got = layOut({ width: view[0], height: view[1] }, ratio, touch);
    const label = `${view.join('x')}`;
    assert.equal(got.name, want.name, label);
    assert.ok(near(got.screen.width, want.width), `${label}: the screen is ${got.screen.width} wide`);
    if (want.arrow) assert.equal(got.arrow, want.arrow, label);
    if (want.columns) assert.equal(got.columns, want.columns, label);
  }
});

// Over a sweep of windows: the screen keeps its aspect and stays inside
// the window, a whole factor is whole, buttons are never below a thumb's
// width, only a touch screen grows them, and growing them never costs the
// screen a pixel; the same with a recording's "Save replay".
test('every window gets a layout that keeps the rules', () => {
  // (from 300 across: below that even the narrowest controls are wider than the window)
  for (let width = 300; width <= 2600; width += 53) {
    for (let height = 180; height <= 1500; height += 47) {
      for (const ratio of [1, 1.25, 2, 3]) {
        const view = { width, height };
        const label = `${width}x${height} at ${ratio}`;
        const mouse = layOut(view, ratio, false);
        const touch = layOut(view, ratio, true);
        const recording = layOut(view, ratio, false, kKeyCells + 2);
        for (const got of [mouse, touch, recording]) {
          const { screen } = got;
          assert.ok(screen.width <= width - 2 * kEdge + 0.01 && screen.height <= height - 2 * kEdge + 0.01, label);
          assert.ok(
              Math.abs(screen.width * kScreenHeight - screen.height * kScreenWidth) <= kScreenWidth / ratio, label);
          if (screen.factor > 0) assert.ok(near(screen.width * ratio, kScreenWidth * screen.factor), label);
          assert.ok(got.arrow >= kSmallestButton && got.key >= kSmallestButton, label);
          assert.ok([2, 3, 4].includes(got.columns), label);
          if (got.name !== 'below' || got === recording) continue;
          // below: the cross and the keys side by side under the screen fit across
          const groups = groupSizes(got.arrow, got.key, got.columns);
          assert.ok(
              groups.pad.width + kGap + groups.keys.width <= width - 2 * kEdge + 0.01, `${label}: below, too wide`);
        }
        assert.ok(mouse.arrow === kSmallestButton && mouse.key === kSmallestButton, `${label}: a mouse's buttons grew`);
        if (touch.name === mouse.name && touch.columns === mouse.columns) {
          assert.ok(touch.screen.width + 0.01 >= mouse.screen.width, `${label}: the touch buttons cost the screen`);
        }
      }
    }
  }
});
