#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/level_data.h"
#include "level_tool/commands/tool_io.h"
#include "level_tool/core/level_input.h"
#include "level_tool/notation/notation.h"

namespace pw {

// One level a command works on: a level file, or a level of a collection in
// the notation.
struct ToolLevel {
  std::string label;  // what results name it by: "levels/level3.brd", "pack.txt:3"
  std::string path;   // its file
  int number = 0;     // its number in the collection, from 1; 0 for a level file
  std::string title;  // the collection's title for it (as read: escape it to show it)
  std::string author;
  std::optional<LevelSource> source;  // a level file: its bytes
  std::optional<PlacedLevel> placed;  // a collection's level that fits the field
  std::string refusal;                // a collection's level that does not: why
  std::string solution;               // the Solution section it carries
  size_t collection = 0;              // a collection's level: its index in LevelSet::collections
};

struct Collection {
  std::string path;
  std::string text;
  std::vector<NotationLevel> levels;
};

struct LevelSet {
  std::vector<ToolLevel> levels;
  std::vector<Collection> collections;
  // Files that could not be read or parsed, one line each (status 2).
  std::vector<std::string> unreadable;
};

// Whether a file's bytes hold levels in the notation: board rows, which a
// level file never has.
bool HoldsNotation(std::string_view bytes);

// The levels of the operands: "-" and a FILE.brd are level files, any other
// file holding board rows is a collection, of which `selection` ("3-20",
// "1,4,7-9"; all when absent) picks the levels; each level file gets the
// `covered` squares (--covered-targets). Raises UsageError for a selection
// that is malformed or lies past the end of a collection, and for covered
// squares given with a collection (which draws a block on a target as '*').
LevelSet GatherLevels(const std::vector<std::string>& operands, const std::optional<std::string>& selection,
                      const NotationOptions& options, ToolIo& io,
                      const std::vector<std::pair<int, int>>& covered = {});

// The level as the game plays it: loaded from its file, or placed from the
// collection with its blocks on targets. Raises ToolFileError for a level
// file the game cannot load and for a collection's level that does not fit.
LevelData LevelDataOf(const ToolLevel& level);

// What a designer is told when a file holds the notation where a level file
// is needed.
std::string ImportItFirst(const std::string& path);

}  // namespace pw
