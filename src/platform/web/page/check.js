// "Check": the level tool's check --solve on the level as it stands (in
// build mode the level being drawn, as a save would write it), and "Show
// solution", which types the solver's solution into the game at the pace
// of a replay's animation. The game hands the level over on its own call
// stack (src/platform/web/page_current_level.cpp); the tool runs in a Web
// Worker (level_tool.js), so the game goes on meanwhile.

import {kButtonEvents} from './keys.js';
import {LevelTool, toolJsonLines, toolText} from './level_tool.js';
import {levelFileName, shownName} from './names.js';

// The memory the solver may take in the page: the worker's memory grows
// to 4 GB at most, and the search's tables need room beside their limit.
export const kMaxMemoryMiB = 1024;
// A key of a shown solution: the time the replay's animation gives a key.
export const kShowKeyMs = 150;
// Where a check leaves its results for the page (--json-out): the
// solution found among them, so that Show solution needs no second search.
// No level is named so: the tool's level file ends in .brd.
const kResultsFile = 'check.json';

const kArrows = {
  u: 'up',
  d: 'down',
  l: 'left',
  r: 'right'
};

// The keys that play `letters` (the solver's r l d u, R L D U): the mode
// key first when the game is in build mode, then an arrow a letter.
export function solutionEvents(letters, buildMode) {
  const events = buildMode ? [kButtonEvents.mode] : [];
  for (const letter of letters) events.push(kButtonEvents[kArrows[letter.toLowerCase()]]);
  return events;
}

// The solution a check's results (kResultsFile) hold for its one level, or
// null.
function solutionOf(results) {
  if (!results) return null;
  const level = toolJsonLines(results).find((line) => line.level !== undefined);
  return typeof level?.solution === 'string' ? level.solution : null;
}

// Why a checked level's solution is not shown on the board in play.
export const kNotAsSaved = 'The board in play is not yet the level checked: a target drawn in build mode is a mark ' +
    'until the level is saved and loaded again, and a save drops what stands on a target and makes the edge ' +
    'Wall. Save it (s) and load it (l), then show its solution.';

// The blank sheet: the level every player has, which opens in build mode
// (Behaviour: Only empty opens in build mode). A drawing on it is shared
// under a name of its own, never over theirs.
const kBlankSheet = 'empty';

const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);
// Whether two levels the game handed over are one: the same name (the
// report names it), the same file, the same targets under its blocks, the
// same mode.
const sameLevel = (a, b) =>
    a.name === b.name && sameBytes(a.file, b.file) && a.covered === b.covered && a.buildMode === b.buildMode;

export class Check {
  // `page` hands work and keys to the game and shows notices.
  constructor(page) {
    this.page = page;
    this.tool = new LevelTool();
    this.waitingForLevel = null;  // resolves with the game's level
    // The last check: { file, name, buildMode, seconds, solvable, solution
    // (the letters it found, or null) }.
    this.checked = null;
    this.show = null;         // the timer of a solution being shown
    this.placedFocus = null;  // the control update() gave the focus
    this.dialog = document.getElementById('check');
    this.report = document.getElementById('check-report');
    this.status = document.getElementById('check-status');
    this.seconds = document.getElementById('check-seconds');
    this.cancelButton = document.getElementById('check-cancel');
    this.againButton = document.getElementById('check-again');
    this.showButton = document.getElementById('check-show');
    this.shareButton = document.getElementById('check-share');
    document.getElementById('check-button').addEventListener('click', () => this.open());
    this.againButton.addEventListener('click', () => this.run());
    this.cancelButton.addEventListener('click', () => this.tool.cancel());
    this.showButton.addEventListener('click', () => this.showSolution());
    this.shareButton.addEventListener('click', () => this.share());
    this.update();
  }

  // --- Called by the game ---

  wantsLevel() { return this.waitingForLevel !== null; }

  // `covered`: the squares of `file` that stand on a target no level file
  // holds (a block pushed home), as --covered-targets takes them, or '';
  // `playsAsSaved`: the board in play is `file` (with those targets) as a
  // load gives it.
  takeLevel(file, name, buildMode, playsAsSaved, covered) {
    const resolve = this.waitingForLevel;
    this.waitingForLevel = null;
    resolve({ file, name, buildMode, playsAsSaved, covered });
  }

  // --- The player's side ---

  // The level as it stands, from the game at its next wait.
  currentLevel() {
    return new Promise((resolve) => {
      this.waitingForLevel = resolve;
      this.page.requestWork();
    });
  }

  // Opens the dialog: a check runs unless the last one's report still
  // stands (the same level, mode and time limit), so that closing the
  // dialog to look at the board costs no second search before Show
  // solution; Check again runs it anew.
  async open() {
    // A solution being shown stops, as at any key of the player's: its
    // board would move on under the check.
    this.stopShow();
    if (!this.dialog.open) this.dialog.showModal();
    if (this.tool.running) return;
    const last = this.checked;
    if (last !== null) {
      this.update(true);
      const level = await this.currentLevel();
      this.update();
      if (level === null || this.tool.running) return;
      if (sameLevel(level, last) && this.seconds.value === last.seconds && this.checked === last) return;
    }
    this.run();
  }

  update(busy = this.tool.running) {
    this.cancelButton.disabled = !busy;
    this.againButton.disabled = busy || this.page.isEnded;
    this.seconds.disabled = busy;
    this.showButton.disabled = busy || this.page.isEnded || !this.checked?.solvable;
    this.shareButton.disabled = busy || this.page.isEnded || this.checked === null;
    // A control that becomes disabled loses the focus to the page's body,
    // and with it the keyboard's way through the dialog: the focus goes on
    // to what is next to do, Cancel while the tool runs, then Show
    // solution, or Check again; and follows it while the player leaves it
    // where the dialog put it.
    const active = document.activeElement;
    if (!this.dialog.open) return;
    if (!this.dialog.contains(active) || active.disabled || active === this.placedFocus) {
      const next = [this.cancelButton, this.showButton, this.againButton].find((button) => !button.disabled);
      if (next && next !== active) next.focus();
      this.placedFocus = next ?? null;
    }
  }

  // The command line of the tool for the level file `file` with the
  // targets under `covered`: a check also leaves its results in
  // kResultsFile, the report on standard output staying as the desktop
  // tool prints it.
  commandLine(command, file, covered) {
    return [
      command, ...(command === 'check' ? ['--solve', '--json-out', kResultsFile] : []),
      ...(covered ? ['--covered-targets', covered] : []), '--max-seconds', this.seconds.value, '--max-memory',
      String(kMaxMemoryMiB), '--', file
    ];
  }

  // Runs `command` on the level `level`; the tool's result, or null when
  // cancelled or the tool could not run (the status line says which).
  async runTool(command, level) {
    const file = level.name + '.brd';
    const args = this.commandLine(command, file, level.covered);
    const started = performance.now();
    this.update(true);
    try {
      const result = await this.tool.run(args, { [file]: level.file }, command === 'check' ? [kResultsFile] : []);
      if (result === null) this.status.textContent = 'Cancelled.';
      return result && {...result, args, ms: performance.now() - started };
    } catch (error) {
      this.status.textContent = `The level tool could not run: ${error.message}.`;
      return null;
    } finally {
      this.update();
    }
  }

  async run() {
    if (this.page.isEnded) return;
    this.checked = null;
    this.report.textContent = '';
    this.status.textContent = 'Reading the level…';
    this.update(true);
    const level = await this.currentLevel();
    if (level === null) {
      this.status.textContent = 'The game has ended.';
      this.update();
      return;
    }
    this.status.textContent = `Checking ${level.name}, for at most ${this.seconds.value} s…`;
    const result = await this.runTool('check', level);
    if (result === null) return;
    const text = toolText(result.out) + toolText(result.err);
    this.report.textContent = text;
    this.checked = {
      ...level,
      seconds: this.seconds.value,
      solvable: /: (ok, )?solvable in /m.test(text),
      solution: solutionOf(result.files[kResultsFile])
    };
    // The command that prints this report on the desktop: the results file
    // is the page's own.
    const command = result.args.filter((arg, i, all) => arg !== '--json-out' && all[i - 1] !== '--json-out');
    this.status.textContent = `pushwright-level ${command.join(' ')}: ${(result.ms / 1000).toFixed(2)} s.` +
        (this.checked.solvable && !level.playsAsSaved ? ' Save and load the level to show its solution.' : '');
    this.update();
  }

  // Types the checked level's solution into the game, once the level is
  // still as it was checked: the one the check found, or when it left none,
  // the one a solve finds.
  async showSolution() {
    const level = await this.currentLevel();
    if (level === null) return;
    if (!sameLevel(level, this.checked)) {
      this.status.textContent = 'The level has changed since it was checked: check it again.';
      this.checked.solvable = false;
      this.update();
      return;
    }
    // The check solved the file a save writes; a board that differs from it
    // (build mode's new targets are marks, pushed as blocks, until a load)
    // would take the solution's keys to another end.
    if (!level.playsAsSaved) {
      this.status.textContent = kNotAsSaved;
      return;
    }
    // At a prompt the arrows would edit the line it reads; a message's
    // wait would take the first, the rest moving on another screen.
    if (!this.page.atKeyLoop) {
      this.status.textContent =
          'The game waits at a prompt or a message for a key: answer it first, then show the solution.';
      return;
    }
    let letters = this.checked.solution;
    if (letters === null) {
      this.status.textContent = `Solving ${level.name} for its moves…`;
      const result = await this.runTool('solve', level);
      if (result === null) return;
      letters = toolText(result.out).split('\n')[1] ?? '';
    }
    if (!/^[udlrUDLR]+$/.test(letters)) {
      this.status.textContent = 'The solver found no solution this time.';
      return;
    }
    this.dialog.close();
    // The keys are the game's again: the dialog would hand the focus back
    // to Check, where the next key would open it again.
    document.getElementById('screen').focus();
    this.play(solutionEvents(letters, level.buildMode), level.name);
  }

  // The page has loaded another level (one an address brought) behind an
  // open dialog: its report is of a level no longer in play.
  levelChanged() {
    if (this.checked === null || !this.dialog.open || this.tool.running) return;
    this.status.textContent = 'Another level has been loaded since this one was checked: check it again.';
    this.checked = null;
    this.update();
  }

  // Gives an address that carries the level checked, as the tool read it
  // (in build mode the drawing as a save would write it, saved or not),
  // under a name the player chooses: the level's own is offered, but for
  // the blank sheet's. The game tries the file under that name first (its
  // name rules, its reader), as the page that opens the address will.
  async share() {
    const level = this.checked;
    if (level === null) return;
    // A block pushed home stands on a target that no level file holds.
    if (level.covered) {
      this.status.textContent = 'A level in play with blocks pushed home on their targets is no level file: load ' +
          `it again (l and ${shownName(level.name)}) to share it as it starts, or share it from Files.`;
      return;
    }
    const typed = prompt(
        'Share the level under the name (whoever opens the address adds it to their levels so):',
        level.name === kBlankSheet ? '' : level.name);
    if (typed === null) return;
    if (typed === '' || typed === kBlankSheet) {
      this.status.textContent = typed === '' ? 'The level was not shared: it needs a name.' :
                                               `The level was not shared: ${kBlankSheet} is the blank sheet every ` +
              'player has; choose a name of its own.';
      return;
    }
    const stored = levelFileName(typed + '.brd');
    const refused = await this.page.levelFiles.tryLevel(stored, level.file);
    if (refused !== null) {
      this.status.textContent = `The level was not shared as ${shownName(typed)}: ${refused}.`;
      return;
    }
    this.status.replaceChildren(await this.page.levelFiles.shareLine(stored.slice(0, -4), level.file));
  }

  // Types `events` into the game, a key each kShowKeyMs once the game has
  // taken the one before; any key of the player's stops it.
  play(events, name) {
    this.stopShow();
    let next = 0;
    // Not quiet: the answer to the player's own button, which a standing
    // notice (a level just added, say) must not hide.
    this.page.notice(`Showing the solution of ${name}: any key stops it.`);
    const step = () => {
      if (next === events.length) {
        this.show = null;
        // "r" would load the sequence's level, not this one (Behaviour: Restart
        // reloads the sequence level), so the notice names the way back to it.
        this.page.notice(
            `The solution of ${name} has been played: space reports it; press l and type ${name} to play it again.`);
        return;
      }
      if (this.page.keys.length === 0) this.page.push(events[next++], true, true);
      this.show = setTimeout(step, kShowKeyMs);
    };
    step();
  }

  get showing() { return this.show !== null; }

  // The game has ended: nothing more to check or show. A check waiting
  // for the level gets none.
  end() {
    this.tool.cancel();
    document.getElementById('check-button').disabled = true;
    if (this.waitingForLevel !== null) {
      const resolve = this.waitingForLevel;
      this.waitingForLevel = null;
      resolve(null);
    }
    if (this.show !== null) clearTimeout(this.show);
    this.show = null;
    this.update();
  }

  stopShow() {
    if (this.show === null) return;
    clearTimeout(this.show);
    this.show = null;
    this.page.notice('The solution was stopped.');
  }
}
