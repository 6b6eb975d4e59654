// The names of the files the page takes from the device and gives to it.
// Pure functions, so that the unit tests try them without a browser; the
// rules a level's name must keep are the game's (the name rules of "s"),
// applied when the game writes the file.

// The name an opened file is kept under: its accents composed, as a
// player types them (a Mac names files with the accent apart), and its
// ending as the game writes it (the picker offers .BRD files too).
export function levelFileName(name) {
  const composed = name.normalize('NFC');
  return /\.brd$/i.test(composed) ? composed.slice(0, -4) + '.brd' : composed;
}

// The name level `number` of the collection file `name` (of `count`
// levels) is kept under: the file's name without its ending, and the
// level's number after a dash unless it is the collection's only level,
// so that the player types "castle-2" to play the second of castle.txt.
// The game's name rules take no leading or second dot: a dot left in the
// name becomes a dash, "microban-v2-3" for microban.v2.txt.
export function collectionLevelName(name, number, count) {
  const composed = name.normalize('NFC');
  const dot = composed.lastIndexOf('.');
  const stem = (dot > 0 ? composed.slice(0, dot) : composed).replaceAll('.', '-');
  return (count === 1 ? stem : `${stem}-${number}`) + '.brd';
}

// The name a saved recording is downloaded under: the local date and time
// of `when`, pushwright-YYYY-MM-DD-HHMMSS.txt.
export function replayFileName(when) {
  const two = (n) => String(n).padStart(2, '0');
  return `pushwright-${when.getFullYear()}-${two(when.getMonth() + 1)}-${two(when.getDate())}-` +
      `${two(when.getHours())}${two(when.getMinutes())}${two(when.getSeconds())}.txt`;
}

// A name as a line of the page shows it: a control character or a line
// separator (which would start a line of its own in a question, or reach
// the notice line raw) as <U+XXXX>, every other character as it is.
export const shownName = (name) => name.replace(
    /[\u0000-\u001f\u007f-\u009f\u2028\u2029]/g,
    (ch) => `<U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}>`);

// Names in a question, each as shownName shows it: up to `shown` + 1 of
// them all, more as the first `shown` and how many more, so that a
// question about a collection of thousands of levels stays a line.
export function someNames(names, shown = 3) {
  const all = names.map(shownName);
  if (all.length <= shown + 1) return all.join(', ');
  return `${all.slice(0, shown).join(', ')} and ${all.length - shown} more (${all.length} in all)`;
}
