/*
 * Turns a level's text rows into a board placed in the field, and a loaded level back into text.
 * On import, PlaceLevel measures the drawn rows, centres them and refuses what the field edge
 * would spoil; the result then goes to the level file writer, or through it and the reader to
 * become playable data. Export refuses what the characters cannot express, draws the part of the
 * field in use, and then runs its own text through the import path. Text is returned only if that
 * gives the same level file as the level itself.
 */
#include <algorithm>
#include <deque>

#include "board/level_file.h"
#include "level_tool/core/describe.h"
#include "level_tool/core/level_analysis.h"
#include "level_tool/core/level_input.h"
#include "level_tool/notation/notation.h"
#include "platform/number_text.h"

namespace pw {
namespace {

bool IsFloor(char ch) {
  return ch == ' ' || ch == '-' || ch == '_';
}
bool IsPlayer(char ch) {
  return ch == '@' || ch == '+';
}

// The rows as a rectangle of characters, short rows filled with floor.
struct CharGrid {
  // Keeps a reference to the caller's rows, so the vector must outlive the grid. The width is that
  // of the longest row.
  explicit CharGrid(const std::vector<std::string>& rows) : rows_(rows) {
    for (const std::string& row : rows_) width_ = std::max(width_, static_cast<int>(row.size()));
  }
  // Anything outside the rows reads as floor, so callers may scan the full rectangle even where a
  // row was drawn short.
  char At(int column, int row) const {
    if (row < 0 || row >= height() || column < 0 || column >= static_cast<int>(rows_[row].size())) return ' ';
    return rows_[row][column];
  }
  int width() const { return width_; }
  int height() const { return static_cast<int>(rows_.size()); }

 private:
  const std::vector<std::string>& rows_;
  int width_ = 0;
};

// Both corners are inclusive, hence the + 1 in the sizes; the default box is empty, with width and
// height 0.
struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// The squares the player walks to, through anything but walls.
std::vector<std::vector<bool>> Inside(const CharGrid& grid, int column, int row) {
  std::vector<std::vector<bool>> inside(grid.height(), std::vector<bool>(grid.width(), false));
  std::deque<std::pair<int, int>> work{{column, row}};
  // The start must lie in the grid, since it is marked without a check. Measure ensures this by
  // throwing when there is no player.
  inside[row][column] = true;
  while (!work.empty()) {
    const auto [c, r] = work.front();
    work.pop_front();
    for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nc = c + dc;
      const int nr = r + dr;
      if (nr < 0 || nr >= grid.height() || nc < 0 || nc >= grid.width()) continue;
      // Blocks do not stop the walk, because they may be pushed away later. A level with a gap in
      // its wall spreads as far as the grid's rectangle and no further.
      if (inside[nr][nc] || grid.At(nc, nr) == '#') continue;
      // Marking on entry to the queue, not on leaving it, keeps a square from being queued twice.
      inside[nr][nc] = true;
      work.push_back({nc, nr});
    }
  }
  return inside;
}

// '*' gives only the Block and '+' only the TargetMark: PlaceLevel records the covered target and
// the start square separately. '@' has no code of its own and falls through to Empty like floor.
float CodeOf(char ch, const NotationOptions& options) {
  switch (ch) {
    case '#': return kWall;
    case '$':
    case '*': return kBlock;
    case '.':
    case '+': return kTargetMark;
    default: return options.spare != '\0' && ch == options.spare ? kSpareBlock : kEmpty;
  }
}

}  // namespace

namespace {

// The box around every square that is not floor, and the player's square;
// refuses a level with no player or several, or one larger than the field.
struct Measured {
  Box box;
  int playerColumn = 0;
  int playerRow = 0;
};

Measured Measure(const CharGrid& grid) {
  // The box starts inside out, so the first piece found sets all four sides.
  Measured m{{grid.width(), grid.height(), -1, -1}};
  int players = 0;
  for (int r = 0; r < grid.height(); ++r) {
    for (int c = 0; c < grid.width(); ++c) {
      const char ch = grid.At(c, r);
      if (IsFloor(ch)) continue;
      m.box = {std::min(m.box.left, c), std::min(m.box.top, r), std::max(m.box.right, c),
               std::max(m.box.bottom, r)};
      if (IsPlayer(ch)) m.playerColumn = c, m.playerRow = r, ++players;
    }
  }
  // This comes before the size check because a grid of nothing but floor leaves the box inside
  // out, with sizes that mean nothing.
  if (players == 0) throw NotationError("the level has no player ('@' or '+')");
  if (players > 1)
    throw NotationError("the level has " + std::to_string(players) + " players; it needs exactly one");
  if (m.box.width() > kFieldSize || m.box.height() > kFieldSize) {
    throw NotationError("the level is " + std::to_string(m.box.width()) + " x " +
                        std::to_string(m.box.height()) + " squares; the field holds at most " +
                        std::to_string(kFieldSize) + " x " + std::to_string(kFieldSize));
  }
  return m;
}

}  // namespace

PlacedLevel PlaceLevel(const NotationLevel& level, const NotationOptions& options) {
  // A refused level has had its rows cleared, so without this it would be reported as having no
  // player.
  if (!level.refusal.empty()) throw NotationError(level.refusal);
  const CharGrid grid(level.rows);
  const Measured m = Measure(grid);
  // Maps drawn columns to field squares counted from 1; an odd square left over goes to the right,
  // or below for rows. With a field of 20, a box 7 wide from column 2 gives x0 = 1 + 6 - 2 = 5, so
  // columns 2 to 8 land on 7 to 13.
  const int x0 = 1 + (kFieldSize - m.box.width()) / 2 - m.box.left;
  const int y0 = 1 + (kFieldSize - m.box.height()) / 2 - m.box.top;
  const auto inside = Inside(grid, m.playerColumn, m.playerRow);
  PlacedLevel placed;
  placed.openEdge = options.openEdge;
  for (int r = m.box.top; r <= m.box.bottom; ++r) {
    for (int c = m.box.left; c <= m.box.right; ++c) {
      const char ch = grid.At(c, r);
      const int x = x0 + c;
      const int y = y0 + r;
      // With a closed edge the writer puts Wall on every edge square. A drawn wall loses nothing
      // by that, nor does floor the player cannot reach, but a piece or reachable floor would
      // change the level.
      if (!options.openEdge && IsFieldEdge(x, y) && ch != '#' && (!IsFloor(ch) || inside[r][c])) {
        throw NotationError("the level does not fit inside the field: its square at row " +
                            std::to_string(r + 1) + ", column " + std::to_string(c + 1) +
                            " would lie on the field edge " + SquareText(x, y) +
                            ", which a level file always holds as Wall");
      }
      placed.board.At(x, y) = CodeOf(ch, options);
      if (IsPlayer(ch)) placed.startX = static_cast<float>(x), placed.startY = static_cast<float>(y);
      if (ch == '*') placed.covered.emplace_back(x, y);
    }
  }
  return placed;
}

LevelData PlacedLevelData(const PlacedLevel& placed) {
  // What the game's reader makes of the file import writes, and the
  // targets under the blocks, where the loader would have added them: it
  // reads the field column by column, each from the top.
  LevelData level = ReadLevel(LevelSource{"", "", PlacedLevelFile(placed), {}});
  if (placed.covered.empty()) return level;
  std::vector<TargetList::Entry> targets;
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      const TargetList::Entry here{static_cast<float>(x), static_cast<float>(y)};
      const bool covered =
          std::find(placed.covered.begin(), placed.covered.end(), std::pair(x, y)) != placed.covered.end();
      // The reader finds no target on a covered square, as the file holds a plain Block there.
      // Rebuilding the whole list in scan order puts those targets among the others: covered (5,
      // 3) goes between (5, 2) and (6, 1).
      if (covered || std::find(level.targets.begin(), level.targets.end(), here) != level.targets.end()) {
        targets.push_back(here);
      }
    }
  }
  level.targets = std::move(targets);
  return level;
}

std::string CoveredSquaresText(const PlacedLevel& level) {
  std::string text;
  for (const auto& [x, y] : level.covered) text += (text.empty() ? "" : ", ") + SquareText(x, y);
  return text;
}

std::string PlacedLevelFile(const PlacedLevel& level) {
  return FormatLevelFile(level.startX, level.startY, level.board,
                         level.openEdge ? Edge::kAsOnBoard : Edge::kAsWall);
}

namespace {

// The level file the game's writer makes of a loaded level; with an open
// edge, the file that holds the edge as the level has it.
std::string WrittenFile(const LevelData& level, const NotationOptions& options) {
  Board board = level.field;
  // A loaded level keeps its targets apart from the field, so they go back on as marks. A block
  // standing on a target gives way to the mark here, while importing '*' keeps the Block, so
  // ImportsBack finds the two texts different.
  for (const TargetList::Entry& t : level.targets) board.At(t.x, t.y) = kTargetMark;
  return FormatLevelFile(level.startX, level.startY, board,
                         options.openEdge ? Edge::kAsOnBoard : Edge::kAsWall);
}

char CharacterOf(const LevelData& level, const std::vector<bool>& target, int x, int y,
                 const NotationOptions& o) {
  const float v = level.field.At(x, y);
  const bool isTarget = target[CellIndex(x, y)];
  const bool isStart = x == level.startX && y == level.startY;
  // Tested before the field's value, since the start square is Empty and would otherwise be drawn
  // as plain floor or target.
  if (isStart) return isTarget ? '+' : '@';
  if (v == kEmpty) return isTarget ? '.' : ' ';
  if (v == kWall) return '#';
  if (v == kBlock) return isTarget ? '*' : '$';
  return o.spare;  // a SpareBlock; CheckExportable refused every other value
}

void CheckExportable(const LevelData& level, const NotationOptions& options) {
  // Must come first: the checks below index the field with the start and cast it to whole numbers.
  if (!HasWholeStart(level)) throw NotationError("the start position is not a whole square of the field");
  if (level.field.At(level.startX, level.startY) != kEmpty) {
    throw NotationError("the start " +
                        SquareText(static_cast<int>(level.startX), static_cast<int>(level.startY)) +
                        " holds " + ContentText(level.field.At(level.startX, level.startY)) +
                        ", and the notation's player stands on floor only");
  }
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) {
      const float v = level.field.At(x, y);
      if (v == kEmpty || v == kWall || v == kBlock || (v == kSpareBlock && options.spare != '\0')) continue;
      if (v == kSpareBlock) {
        throw NotationError(
            SquareText(x, y) +
            " holds a SpareBlock, which the notation cannot express (--spare C writes it as C)");
      }
      throw NotationError(SquareText(x, y) + " holds " + ContentText(v) +
                          ", which the notation cannot express");
    }
  }
}

// The part of the field the level uses: its non-Empty squares inside the
// edge, targets and start, and every square next to one the cursor walks to.
Box UsedPart(const LevelData& level, const std::vector<bool>& target) {
  // Starts inside out, so the first square taken sets every side.
  Box box{kFieldSize + 1, kFieldSize + 1, 0, 0};
  const auto take = [&](int x, int y) {
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
  };
  // Edge squares are left out here, or an edge of Wall would always stretch the box to the whole
  // field. They come in only through the walk below.
  for (int x = 2; x < kFieldSize; ++x) {
    for (int y = 2; y < kFieldSize; ++y) {
      if (level.field.At(x, y) != kEmpty || target[CellIndex(x, y)]) take(x, y);
    }
  }
  Board walls;  // the cursor's walk ignoring blocks: the level's enclosure
  for (int x = 1; x <= kFieldSize; ++x) {
    for (int y = 1; y <= kFieldSize; ++y) walls.At(x, y) = level.field.At(x, y) == kWall ? kWall : kEmpty;
  }
  const Position start{static_cast<int>(level.startX), static_cast<int>(level.startY)};
  for (const Position p : WalkableFrom(walls, start)) {
    // All eight neighbours are taken, so the corners of the enclosing wall are included too. The
    // clamp matters for a walk that reaches the edge: from x = 1, dx = -1 gives 0, which becomes
    // 1.
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        take(std::clamp(p.x + dx, 1, kFieldSize), std::clamp(p.y + dy, 1, kFieldSize));
      }
    }
  }
  return box;
}

std::string Rows(const LevelData& level, const std::vector<bool>& target, const Box& box,
                 const NotationOptions& o) {
  std::string text;
  for (int y = box.top; y <= box.bottom; ++y) {
    std::string row;
    for (int x = box.left; x <= box.right; ++x) row += CharacterOf(level, target, x, y, o);
    // Dropped spaces read back as floor. In a row of only spaces the search gives npos, and npos +
    // 1 wraps to 0, so the row becomes a blank line. Such a line between rows with walls splits
    // the level in two, which ImportsBack rejects.
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + "\n";
  }
  return text;
}

// The text must read as exactly one level whose file equals `written` character for character, so
// a shift by one square counts as failure. A NotationError here means only that this drawing will
// not do, and the caller tries the next box.
bool ImportsBack(const std::string& text, const std::string& written, const NotationOptions& options) {
  try {
    const std::vector<NotationLevel> levels = ParseCollection(text, options);
    return levels.size() == 1 && PlacedLevelFile(PlaceLevel(levels[0], options)) == written;
  } catch (const NotationError&) {
    return false;
  }
}

}  // namespace

std::string ExportLevel(const LevelData& level, const std::string& name, const NotationOptions& options,
                        const ExportInfo& info) {
  // Has to precede the drawing, because CharacterOf writes the spare character for any value it
  // does not recognise.
  CheckExportable(level, options);
  std::vector<bool> target(kCellCount, false);
  for (const TargetList::Entry& t : level.targets)
    target[CellIndex(static_cast<int>(t.x), static_cast<int>(t.y))] = true;
  const std::string header = "; " + name + "\n";
  const std::string written = WrittenFile(level, options);
  // The used part imports back to the same place unless the level leans on
  // the field edge; the whole field always does.
  for (const Box& box : {UsedPart(level, target), Box{1, 1, kFieldSize, kFieldSize}}) {
    const std::string text = header + Rows(level, target, box, options);
    if (!ImportsBack(text, written, options)) continue;
    // These lines go below the rows because ParseCollection gives a Title or Author line to the
    // level above it once there is one.
    std::string keys;
    if (!info.title.empty()) keys += "Title: " + info.title + "\n";
    if (!info.author.empty()) keys += "Author: " + info.author + "\n";
    return text + keys;
  }
  throw NotationError("the level cannot be written so that it imports back to the same board");
}

}  // namespace pw
