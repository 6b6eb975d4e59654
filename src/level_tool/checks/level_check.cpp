/*
 * Checks a level and collects what is wrong with it as sentences, with an optional solve at the
 * end. CheckLevel handles a file: the findings about its bytes come first, and only data with
 * enough items is loaded and passed to CheckLevelData, which takes a level already in memory.
 * There BoardFindings runs the single checks in a fixed order, each appending to one shared list.
 * That order matters, since CheckReport::fileFindings marks the first part of the list by its
 * length alone.
 */
#include "level_tool/checks/level_check.h"

#include <algorithm>
#include <cmath>

#include "board/level_file.h"
#include "level_tool/core/describe.h"
#include "level_tool/core/level_analysis.h"
#include "platform/error.h"

namespace pw {
namespace {

constexpr size_t kClassicTargets = 19;
constexpr size_t kShownSquares = 10;

bool IsCellCode(float v) {
  return v == kEmpty || v == kWall || v == kBlock || v == kTargetMark || v == kSpareBlock;
}
// Wider than the block codes: values such as 2.5 or 7 count as well, and BlockName then shows the
// value itself.
bool IsPushable(float v) {
  return v > 0 && v != kWall;
}

// Findings about single squares, shown up to a limit and then counted.
class SquareList {
 public:
  explicit SquareList(std::vector<std::string>& out) : out_(out) {}
  // The count is added when the list goes out of scope, so the end of that scope decides where the
  // line stands among the findings, and `out` must outlive the list. With 13 squares, 10 are shown
  // and the line says 3 more.
  ~SquareList() {
    if (hidden_ > 0) out_.push_back("... and " + std::to_string(hidden_) + " more such squares");
  }
  void Add(std::string text) {
    if (shown_ < kShownSquares) {
      out_.push_back(std::move(text));
      ++shown_;
    } else {
      ++hidden_;
    }
  }

 private:
  std::vector<std::string>& out_;
  size_t shown_ = 0;
  size_t hidden_ = 0;
};

std::string BlockName(float v) {
  return v == kBlock        ? "the block"
         : v == kSpareBlock ? "the SpareBlock"
                            : "the pushable value " + ValueText(v);
}

// The start as written: the game writes the cursor's square, a whole
// square of the field.
void WrittenStartFindings(const LevelData& level, float writtenX, float writtenY,
                          std::vector<std::string>& out) {
  const std::string written = "(" + ValueText(writtenX) + ", " + ValueText(writtenY) + ")";
  const auto inField = [](float v) { return v >= 1 && v <= kFieldSize; };
  if (!inField(writtenX) || !inField(writtenY)) {
    out.push_back("the start position " + written + " lies outside the field; the game pulls it to (" +
                  ValueText(level.startX) + ", " + ValueText(level.startY) + ")");
  }
  // HasWholeStart sees the loaded start, not the written one, so a start outside the field that
  // was pulled to a whole square gets only the finding above.
  if (!HasWholeStart(level)) out.push_back("the start position " + written + " is not a whole square");
}

// What the start square holds: a level the game wrote may start anywhere
// (build mode's cursor goes over walls and blocks too).
void StartSquareFindings(const LevelData& level, std::vector<std::string>& out) {
  // A start between squares names no single square to look up; WrittenStartFindings has already
  // reported it.
  if (!HasWholeStart(level)) return;
  const float v = level.field.At(level.startX, level.startY);
  if (v != kEmpty) {
    out.push_back("the start " + SquareText(static_cast<int>(level.startX), static_cast<int>(level.startY)) +
                  " holds " + ContentText(v) + "; the cursor starts on a square that is not Empty");
  }
}

void ValueFindings(const LevelData& level, std::vector<std::string>& out) {
  SquareList list(out);
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      const float v = level.field.At(x, y);
      if (!IsCellCode(v)) list.Add(SquareText(x, y) + " holds " + ValueText(v) + ", not a cell code 0..4");
    }
  }
}

void TargetFindings(const LevelData& level, std::vector<std::string>& out) {
  const size_t targets = level.targets.size();
  if (targets > kClassicTargets) {
    out.push_back(std::to_string(targets) + " targets: more than the " + std::to_string(kClassicTargets) +
                  " a level may hold under the classic target limit");
  }
  size_t blocks = 0;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) blocks += level.field.At(x, y) == kBlock;
  }
  // Only kBlock counts here, so a SpareBlock does not make up for a missing block. A surplus is no
  // problem: 5 blocks for 4 targets pass, 3 do not.
  if (blocks < targets) {
    out.push_back(CountText(targets, "target", "targets") + " but only " +
                  CountText(blocks, "counting block", "counting blocks") +
                  " (code 2): the level cannot be solved");
  }
}

void EdgeFindings(const LevelData& level, std::vector<std::string>& out) {
  size_t notWall = 0;
  SquareList list(out);
  for (const TargetList::Entry& t : level.targets) {
    if (IsFieldEdge(static_cast<int>(t.x), static_cast<int>(t.y))) {
      list.Add("the target " + SquareText(static_cast<int>(t.x), static_cast<int>(t.y)) +
               " lies on the field edge; the game saves the edge as Wall");
    }
  }
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      if (!IsFieldEdge(x, y)) continue;
      const float v = level.field.At(x, y);
      notWall += v != kWall;
      // PushBlock refuses a square on the outer ring whatever lies behind it, so such a block
      // stays for good.
      if (IsPushable(v)) {
        list.Add(BlockName(v) + " at " + SquareText(x, y) +
                 " stands on the field edge, where it never moves");
      }
    }
  }
  if (notWall > 0) {
    out.push_back(CountText(notWall, "square", "squares") +
                  " of the field edge not Wall; the game's writer puts Wall there when the level is saved");
  }
}

void MovementFindings(const LevelData& level, std::vector<std::string>& out) {
  const LevelAnalysis a = AnalyseLevel(level);
  // A counting block on a target (a collection's '*', never a level file's)
  // has done its work: it may stay for good, and its target needs no visit.
  std::vector<bool> covered(kCellCount, false);
  for (const int t : a.targets) {
    const Position p = CellPosition(t);
    covered[t] = level.field.At(p.x, p.y) == kBlock;
  }
  {
    // Each list has its own scope so that its "more such squares" line follows its own entries,
    // before the next list begins.
    SquareList list(out);
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (a.role[cell] != SquareRole::kObject || !a.frozen[cell] || covered[cell]) continue;
      const Position p = CellPosition(cell);
      list.Add(BlockName(level.field.At(p.x, p.y)) + " at " + SquareText(p.x, p.y) + " can never move");
    }
  }
  {
    SquareList list(out);
    for (const int t : a.targets) {
      const Position p = CellPosition(t);
      if (!a.reachable[t] && !covered[t])
        list.Add("the cursor can never reach the target " + SquareText(p.x, p.y));
    }
  }
  size_t liveBlocks = 0;
  size_t blocks = 0;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const Position p = CellPosition(cell);
    if (a.role[cell] != SquareRole::kObject || level.field.At(p.x, p.y) != kBlock) continue;
    ++blocks;
    liveBlocks += a.live[cell];
  }
  // TargetFindings reports a plain shortage of blocks, so this one speaks only when there are
  // enough by number. Three blocks for three targets with two of them live give "only 2"; two
  // blocks for three targets add nothing here.
  if (blocks >= a.targets.size() && liveBlocks < a.targets.size()) {
    out.push_back("only " + CountText(liveBlocks, "counting block", "counting blocks") +
                  " can ever be pushed onto a target; the level needs " + std::to_string(a.targets.size()));
  }
}

}  // namespace

std::vector<std::string> WritingFindings(const LevelData& level, float writtenStartX, float writtenStartY) {
  std::vector<std::string> out;
  ValueFindings(level, out);
  WrittenStartFindings(level, writtenStartX, writtenStartY, out);
  return out;
}

std::vector<std::string> BoardFindings(const LevelData& level, float writtenStartX, float writtenStartY) {
  // These must stay first: CheckLevel counts the WritingFindings to tell where the findings about
  // the file end.
  std::vector<std::string> out = WritingFindings(level, writtenStartX, writtenStartY);
  StartSquareFindings(level, out);
  TargetFindings(level, out);
  EdgeFindings(level, out);
  // The analysis follows the cursor from its start square, so it needs a whole one.
  if (HasWholeStart(level)) MovementFindings(level, out);
  return out;
}

CheckReport CheckLevel(const LevelSource& source, bool solve, const SolveLimits& limits) {
  CheckReport report;
  report.findings = FormatFindings(source.bytes);
  const int items = CountItems(source);
  // Too few items end the check before ReadLevel is called. All findings so far are about the
  // file, and the report's `solve` stays unset even when a solve was asked for.
  if (items < kLevelFileItems) {
    report.findings.push_back("the data ends after " + std::to_string(items) + " of the " +
                              std::to_string(kLevelFileItems) +
                              " items; the game reports error 62 and cannot load it");
    report.fileFindings = report.findings.size();
    return report;
  }
  // The written start is fetched on its own because the loaded level holds the start after it was
  // pulled into the field.
  const WrittenStart start = WrittenStartOf(source);
  const LevelData level = ReadLevel(source);
  // The board's findings begin with those about its writing.
  report.fileFindings = report.findings.size() + WritingFindings(level, start.x, start.y).size();
  // With 2 format findings and 1 writing finding, fileFindings is 3: the board's list, appended
  // next, opens with that same writing finding at index 2.
  CheckReport board = CheckLevelData(level, start.x, start.y, solve, limits);
  for (std::string& finding : board.findings) report.findings.push_back(std::move(finding));
  report.notes = std::move(board.notes);
  report.solve = std::move(board.solve);
  return report;
}

CheckReport CheckLevelData(const LevelData& level, float writtenStartX, float writtenStartY, bool solve,
                           const SolveLimits& limits) {
  CheckReport report;
  if (level.targets.empty()) {
    report.notes.push_back("no targets: the first space key in game mode reports the level solved");
  }
  for (std::string& finding : BoardFindings(level, writtenStartX, writtenStartY))
    report.findings.push_back(std::move(finding));
  if (!solve) return report;
  SolveOptions options;
  options.limits = limits;
  report.solve = SolveLevel(level, options);
  const SolveResult& result = *report.solve;
  const std::string searched = " (" + std::to_string(result.states) + " positions searched)";
  // A solved level adds no finding, while each other outcome listed here adds one, so that an
  // unsolved level never looks fine. The result itself stays in the report either way, for callers
  // that want more than the sentence.
  switch (result.outcome) {
    case SolveOutcome::kSolved: break;
    case SolveOutcome::kUnsolvable:
      report.findings.push_back("unsolvable: " + result.reason + searched);
      break;
    case SolveOutcome::kTimeLimit:
      report.findings.push_back("not proved solvable: the search reached its time limit" + searched);
      break;
    case SolveOutcome::kMemoryLimit:
      report.findings.push_back("not proved solvable: the search reached its memory limit" + searched);
      break;
    case SolveOutcome::kUnsupported:
      report.findings.push_back("cannot be solved by the tool: " + result.reason);
      break;
  }
  return report;
}

}  // namespace pw
