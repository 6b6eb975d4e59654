/*
 * Gathers the levels that a command's operands name. A path of "-" or one ending in .brd is taken
 * as a level file; otherwise the bytes decide between a level file and a collection in the
 * notation. A level file gives one entry with its source, a collection one entry for each number
 * picked. A ToolFileError on one operand is noted in the set and the others are still gathered.
 * LevelDataOf later turns an entry into level data.
 */
#include "level_tool/commands/level_set.h"

#include <charconv>

#include "command_line/command_line.h"
#include "level_tool/core/describe.h"
#include "os/files.h"
#include "os/shown_text.h"
#include "platform/error.h"

namespace pw {
namespace {

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

using Ranges = std::vector<std::pair<int, int>>;

// The ranges of a selection: "3-20", "1,4,7-9".
Ranges SelectedRanges(const std::string& selection) {
  const auto bad = [] { return UsageError("--level needs level numbers from 1: N, N-M, or a list N,M-K"); };
  const auto number = [&](std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use: "3x" fails on the end, an empty text
    // or a number too large on the error, and "0" on the value.
    if (error != std::errc() || end != text.data() + text.size() || value < 1) throw bad();
    return value;
  };
  Ranges ranges;
  std::string_view rest = selection;
  while (true) {
    const size_t comma = rest.find(',');
    // Without a comma the position is npos and substr takes all that is left. "1,4,7-9" gives
    // (1,1), (4,4), (7,9); a comma at the end leaves an empty item, which number refuses.
    const std::string_view item = rest.substr(0, comma);
    const size_t dash = item.find('-');
    const int first = number(item.substr(0, dash));
    const int last = dash == std::string_view::npos ? first : number(item.substr(dash + 1));
    if (last < first) throw bad();
    ranges.emplace_back(first, last);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return ranges;
}

// The level numbers the ranges pick of a collection, in the order given,
// each once; all when there are none.
std::vector<int> SelectedNumbers(const std::optional<Ranges>& ranges, int count, const std::string& path) {
  std::vector<int> numbers;
  if (!ranges) {
    for (int n = 1; n <= count; ++n) numbers.push_back(n);
    return numbers;
  }
  // One slot more than there are levels, so that numbers from 1 index it directly. The ranges 3-5
  // and 4-6 give 3, 4, 5, 6.
  std::vector<bool> taken(static_cast<size_t>(count) + 1, false);
  for (const auto& [first, last] : *ranges) {
    // Must come before the loop below, which would otherwise index past the end of taken.
    if (last > count) {
      throw UsageError(path + " holds only " + CountText(static_cast<size_t>(count), "level", "levels"));
    }
    for (int n = first; n <= last; ++n) {
      if (!taken[n]) numbers.push_back(n);
      taken[n] = true;
    }
  }
  return numbers;
}

}  // namespace

bool HoldsNotation(std::string_view bytes) {
  try {
    // Parsed only to see whether a level comes out; the result is dropped, and GatherLevels parses
    // again with the caller's options.
    return !ParseCollection(bytes).empty();
  } catch (const NotationError&) {
    return true;  // a board row with a character the notation lacks
  }
}

std::string ImportItFirst(const std::string& path) {
  return path + " holds levels in the notation, not a level file: import it first (pushwright-level import " +
         path + " --level N OUT.brd)";
}

LevelSet GatherLevels(const std::vector<std::string>& operands, const std::optional<std::string>& selection,
                      const NotationOptions& options, ToolIo& io,
                      const std::vector<std::pair<int, int>>& covered) {
  LevelSet set;
  std::optional<Ranges> ranges;
  // Done before a file is read, so a malformed selection raises at once. Whether the numbers exist
  // is known only for each collection.
  if (selection) ranges = SelectedRanges(*selection);
  for (const std::string& path : operands) {
    try {
      if (path == "-" || EndsWith(path, ".brd")) {
        ToolLevel level;
        level.label = os::ShownText(path);
        level.path = path;
        level.source = io.ReadLevelFile(path);
        level.source->covered = covered;
        level.title = level.source->name;
        set.levels.push_back(std::move(level));
        continue;
      }
      // Read under the collection's limit because the kind is not known until the bytes are in. A
      // level file found this way must then meet its own limit.
      std::string text = io.Read(path, kCollectionLimit);
      if (!HoldsNotation(text)) {
        // No board rows: a level file by another name.
        if (text.size() > kLevelFileLimit) {
          throw ToolFileError(os::TooLarge(path, kLevelFileLimit).what());
        }
        ToolLevel level;
        level.label = os::ShownText(path);
        level.path = path;
        level.source = LevelSource{path, LevelNameOf(path), std::move(text), covered};
        level.title = level.source->name;
        set.levels.push_back(std::move(level));
        continue;
      }
      if (!covered.empty()) {
        throw UsageError("--covered-targets is for level files: " + os::ShownText(path) +
                         " holds levels in the notation, which draws a block on a target as '*'");
      }
      Collection collection{path, std::move(text), {}};
      try {
        collection.levels = ParseCollection(collection.text, options);
      } catch (const NotationError& e) {
        throw ToolFileError(path + ": " + e.what());
      }
      const int count = static_cast<int>(collection.levels.size());
      for (const int n : SelectedNumbers(ranges, count, path)) {
        const NotationLevel& drawn = collection.levels[n - 1];
        ToolLevel level;
        level.label = os::ShownText(path) + ":" + std::to_string(n);
        level.path = path;
        level.number = n;
        level.title = drawn.title;
        level.author = drawn.author;
        level.solution = drawn.solution;
        // The index this collection gets when it is added after the loop, so no other may be added
        // in between.
        level.collection = set.collections.size();
        try {
          level.placed = PlaceLevel(drawn, options);
        } catch (const NotationError& e) {
          // A board that cannot be placed keeps its entry, with its number and the reason. The
          // reason is raised only when LevelDataOf is asked for the level.
          level.refusal = e.what();
        }
        set.levels.push_back(std::move(level));
      }
      set.collections.push_back(std::move(collection));
    } catch (const ToolFileError& e) {
      set.unreadable.push_back(e.what());
    }
  }
  return set;
}

LevelData LevelDataOf(const ToolLevel& level) {
  if (level.placed) return PlacedLevelData(*level.placed);
  // Neither a placed board nor a source means a drawn level that was refused, so the refusal is
  // set.
  if (!level.source) throw ToolFileError(level.label + ": " + level.refusal);
  // GatherLevels does not look inside a .brd file or "-", so notation under such a name is first
  // noticed here.
  if (HoldsNotation(level.source->bytes)) throw ToolFileError(ImportItFirst(level.path));
  try {
    return ReadLevel(*level.source);
  } catch (const PlatformError& e) {
    throw ToolFileError(level.path + ": the game cannot load it (error " + std::to_string(e.code()) + ")");
  }
}

}  // namespace pw
