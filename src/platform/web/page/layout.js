// How the screen and the controls share the window. Pure functions of
// sizes in CSS pixels, so the page test can try them on any screen;
// page.css draws the controls with exactly the sizes assumed here.

export const kScreenWidth = 640;
export const kScreenHeight = 480;
// A whole number of device pixels per screen pixel keeps every pixel the
// same size. It is taken when it gives at least this share of the size a
// fractional fit would give: crisp pixels are worth a slightly smaller
// screen, a third of the room is not.
export const kWholeShare = 7 / 8;  // Behaviour: Page screen size
// Space around the page's edge and between the screen and the controls.
export const kEdge = 8;
export const kGap = 12;
// The side of a button: at least a thumb's width; larger where the window
// has room to spare beside the screen.
export const kSmallestButton = 48;
const kLargestArrow = 80;
const kLargestKey = 72;
const kStep = 4;
// The command buttons: Space is two cells wide, then Mode, n, s, l, r, e,
// Files and Check, in three columns; in two where the name line is not
// under the keys (below, sides), so that the arrows may grow or the screen
// widen. A recording session adds "Save replay", two cells wide, and may
// take a fourth column beside the screen instead of a fifth row.
export const kKeyCells = 10;
const columnsFor = (name, cells) => name === 'below' || name === 'sides' ? [3, 2] : cells > kKeyCells ? [3, 4] : [3];
// The notice under the name field: three lines of its text.
export const kNoticeHeight = 56;

// The screen's size in an area of `width` x `height` CSS pixels on a display
// of `ratio` device pixels per CSS pixel: { width, height } in CSS pixels
// and `factor`, the whole number of device pixels per screen pixel, or 0
// for a fractional fit (aspect kept, whole device pixels across).
export function fitScreen(width, height, ratio) {
  const scale = Math.min(width / kScreenWidth, height / kScreenHeight) * ratio;  // device pixels
  if (!(scale > 0)) return { width: 0, height: 0, factor: 0 };
  const whole = Math.floor(scale + 1e-9);
  if (whole >= 1 && whole >= kWholeShare * scale - 1e-9) {
    return { width: (whole * kScreenWidth) / ratio, height: (whole * kScreenHeight) / ratio, factor: whole };
  }
  const deviceWidth = Math.max(1, Math.floor(scale * kScreenWidth + 1e-9));
  const deviceHeight = Math.max(1, Math.floor((deviceWidth * kScreenHeight) / kScreenWidth));
  return { width: deviceWidth / ratio, height: deviceHeight / ratio, factor: 0 };
}

// Sizes of the control groups for buttons of `arrow` and `key` pixels, the
// keys in `columns` columns; the gap inside a group is an eighth of its
// button.
export function groupSizes(arrow, key, columns, cells = kKeyCells) {
  const rows = Math.ceil(cells / columns);
  const keysWidth = columns * key + ((columns - 1) * key) / 8;
  return {
    pad: { width: 3.25 * arrow, height: 3.25 * arrow },
    keys: { width: keysWidth, height: rows * key + ((rows - 1) * key) / 8 },
    // the name field with its Enter button, and the notice under it (as
    // wide as the keys, or under the cross as wide as it)
    line: { width: keysWidth, height: key + key / 8 + kNoticeHeight },
    inner: key / 8,
  };
}

// The arrangements of the screen (S), the cross of arrows (P), the command
// keys (K) and the line of the name field and the notice (L):
//   below:   S, then L as wide, then P and K side by side (a tall window)
//   beside:  S on the left; K, L and P in a column on its right
//   around:  P on the left, S in the middle, K and L on the right (a phone
//            held sideways: a thumb on each side)
//   sides:   P and L under it on the left, S in the middle, K on the right
//            (the same phone with the browser's bars: too low for K and L
//            in one column)
// The screen's area in each, or null when the controls do not fit.
function screenArea(name, view, groups) {
  const { pad, keys, line, inner } = groups;
  const width = view.width - 2 * kEdge;
  const height = view.height - 2 * kEdge;
  if (name === 'below') {
    if (pad.width + kGap + keys.width > width) return null;
    return { width, height: height - 2 * kGap - line.height - Math.max(pad.height, keys.height) };
  }
  if (name === 'sides') {
    if (pad.height + inner + line.height > height || keys.height > height) return null;
    return { width: width - 2 * kGap - pad.width - keys.width, height };
  }
  const column = keys.height + inner + line.height;
  if (name === 'beside') {
    if (column + inner + pad.height > height) return null;
    return { width: width - kGap - Math.max(pad.width, keys.width), height };
  }
  // around: the keys end at the middle and the line starts there (two
  // rows of one height in page.css), so the taller of them counts twice.
  const halves = 2 * Math.max(keys.height, line.height) + inner;
  if (pad.height > height || halves > height) return null;
  return { width: width - 2 * kGap - pad.width - keys.width, height };
}

function place(name, view, ratio, arrow, key, columns, cells) {
  const area = screenArea(name, view, groupSizes(arrow, key, columns, cells));
  if (area === null || area.width <= 0 || area.height <= 0) return null;
  return { name, screen: fitScreen(area.width, area.height, ratio), arrow, key, columns };
}

// The layout for a window of `view` ({ width, height } CSS pixels): the
// arrangement that gives the screen the most room, with the smallest
// buttons; then the largest buttons that leave that screen as it is, the
// arrows first (the buttons pressed most): { name, screen, arrow, key,
// columns }. `touch` prefers a thumb on each side where the screen is as
// large either way, and only a touch screen's buttons grow (a mouse needs
// no larger ones). When nothing fits (a tiny window), or only with a
// screen less than half as wide as the window alone would show it, the
// screen goes above the controls and the page scrolls. `cells` counts the
// command buttons' cells.
export function layOut(view, ratio, touch, cells = kKeyCells) {
  const order = touch ? ['below', 'around', 'sides', 'beside'] : ['below', 'beside', 'around', 'sides'];
  const alone = fitScreen(view.width - 2 * kEdge, view.height - 2 * kEdge, ratio);
  let best = null;
  for (const name of order) {
    for (const columns of columnsFor(name, cells)) {
      const found = place(name, view, ratio, kSmallestButton, kSmallestButton, columns, cells);
      if (found === null || found.screen.width < alone.width / 2) continue;
      if (best === null || found.screen.width > best.screen.width + 0.01) best = found;
    }
  }
  if (best === null) {
    // The controls under the screen, as narrow as they go where the window
    // is narrow: the page scrolls down, never across.
    const { pad, keys } = groupSizes(kSmallestButton, kSmallestButton, 3, cells);
    const columns = pad.width + kGap + keys.width > view.width - 2 * kEdge ? 2 : 3;
    return { name: 'below', screen: alone, arrow: kSmallestButton, key: kSmallestButton, columns };
  }
  let grown = best;
  if (!touch) return grown;
  const score = (l) => l.arrow * 1000 + l.key * 10 + l.columns;
  for (let arrow = kSmallestButton; arrow <= kLargestArrow; arrow += kStep) {
    for (let key = kSmallestButton; key <= kLargestKey; key += kStep) {
      for (const columns of columnsFor(best.name, cells)) {
        const found = place(best.name, view, ratio, arrow, key, columns, cells);
        if (found === null || found.screen.width + 0.01 < best.screen.width) continue;
        if (score(found) > score(grown)) grown = found;
      }
    }
  }
  return grown;
}
