#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/level_data.h"

namespace pw {

// The common plain-text notation of block-pushing levels: '#' wall; ' ',
// '-' or '_' floor; '$' block; '.' target; '*' block on a target; '@' the
// player (the cursor's start); '+' the player on a target. A row may be
// run-length encoded: a count before a character, '|' between rows. A
// collection holds several levels, parted by lines that are no board rows:
// blank lines, titles and comments beginning with ';'.

// A refusal, with a message for the level designer.
class NotationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NotationOptions {
  // The character that stands for a SpareBlock, or '\0' for none: the
  // notation itself has no SpareBlock.
  char spare = '\0';
  // The field edge as drawn: a level may lie on it, and its file holds what
  // the drawing puts there, as the game reads it (the game's own writer
  // always writes the edge as Wall, so it never makes such a file).
  bool openEdge = false;
};

// One level of a collection, its rows expanded.
struct NotationLevel {
  std::string title;   // empty when the collection gives none
  std::string author;  // "Author: ..." after the level (or before the first)
  int firstLine = 0;   // line number of its first row, from 1
  // The last line that belongs to the level: its last row, or the last of
  // the "Key: value" lines (Title, Author, Solution, ...) right below it.
  int lastLine = 0;
  // Its "Solution: ..." section: the letters (l r u d steps, L R U D
  // pushes, run-length counts), without spaces and line ends, and the lines
  // it takes (0 when it has none).
  std::string solution;
  int solutionFirstLine = 0;
  int solutionLastLine = 0;
  std::vector<std::string> rows;
  // Why the level cannot fit the field (a row wider than it, more rows, a
  // run-length count past it), found before anything was expanded; its rows
  // are then left out. Empty for a level that may fit.
  std::string refusal;
};

// Splits a collection into its levels, holding at most the field's 20 x 20
// squares of each: a level that cannot fit is marked with its refusal as
// soon as that shows, and the rest of the collection is still read. Raises
// NotationError for a board row with an unknown character or a broken
// run-length count.
std::vector<NotationLevel> ParseCollection(std::string_view text, const NotationOptions& options = {});

// A level placed in the field, as the game's writer takes it: the board
// with Wall, Block, SpareBlock and TargetMark, and the start square.
struct PlacedLevel {
  Board board;
  float startX = 0;
  float startY = 0;
  bool openEdge = false;  // the file keeps the edge as drawn
  // The squares of blocks on targets ('*'): Block on the board, and a
  // target no level file can hold under it (the loader makes every
  // TargetMark a target over an Empty square).
  std::vector<std::pair<int, int>> covered;
};

// Centres a level in the 20 x 20 field; squares outside it stay Empty.
// Raises NotationError for a level refused while it was read, one with no
// player or several, one that does not fit inside the field's edge, or an
// unknown character.
PlacedLevel PlaceLevel(const NotationLevel& level, const NotationOptions& options = {});

// The level as drawn, blocks on targets included: what the game would play
// if its file could hold it.
LevelData PlacedLevelData(const PlacedLevel& level);

// The level file text of a placed level (the game's writer). A block on a
// target is written as a plain Block: its target is lost, so callers refuse
// such a level unless told to drop the targets.
std::string PlacedLevelFile(const PlacedLevel& level);

// "(9, 10), (10, 11)": the covered squares, for a message.
std::string CoveredSquaresText(const PlacedLevel& level);

// The collection text with each given solution written as the level's
// "Solution: ..." line right below the level and its "Key: value" lines,
// in place of a Solution section it had. Every other line stays byte for
// byte; the line end is the file's own (CR LF when its first line has one).
// `solutions` pairs an index into `levels` (as ParseCollection gave them
// for `text`) with the letters.
std::string WithSolutions(std::string_view text, const std::vector<NotationLevel>& levels,
                          const std::vector<std::pair<size_t, std::string>>& solutions);

// A loaded level in the notation: a ';' comment line with its name, then
// its rows, cut to the part of the field the level uses. Raises
// NotationError for a SpareBlock (unless options.spare names a character
// for it), any other value but Empty, Wall and Block, or a start square
// the notation cannot show.
// A title and an author given write "Title: ..." and "Author: ..." lines
// below the rows, which import reads back.
struct ExportInfo {
  std::string title;
  std::string author;
};
std::string ExportLevel(const LevelData& level, const std::string& name, const NotationOptions& options = {},
                        const ExportInfo& info = {});

}  // namespace pw
