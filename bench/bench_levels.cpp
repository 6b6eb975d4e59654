/*
 * Picks the directory and the level list that the benchmarks run on. The choice is made on first
 * use and kept in function-local statics: if a scan of the source tree's levels finds at least one
 * .brd file, that directory is used, otherwise a temporary one is created and filled.
 * BenchLevels() asks BenchLevelDir(), which asks UsingShippedLevels(), so callers may start with
 * whichever they like.
 */
#include "bench_levels.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "support/level_picture.h"

namespace pw::bench {
namespace {

namespace fs = std::filesystem;

// The field drawn row by row (see support/level_picture.h).
const test::LevelPicture kOneTarget{{
    "####################", "#                  #", "#                  #", "#                  #",
    "#     ########     #", "#     #      #     #", "#     #      #     #", "#     # @ $ .#     #",
    "#     #      #     #", "#     #      #     #", "#     ########     #", "#                  #",
    "#                  #", "#                  #", "#                  #", "#                  #",
    "#                  #", "#                  #", "#                  #", "####################",
}};

const test::LevelPicture kCrowded{{
    "####################", "#                  #", "# .$  .$  .$  .$   #", "#                  #",
    "# .$  .$  .$  .$   #", "#      ######      #", "# .$   #    #  .$  #", "#      # @  #      #",
    "# .$   #    #  .$  #", "#      ##  ##      #", "#                  #", "# .$  .$  .$  .$   #",
    "#        .$        #", "#   x  .$   x  .$  #", "#                  #", "#   #  #  #  #  #  #",
    "#                  #", "#  x   x    x   x  #", "#                  #", "####################",
}};

// The throwaway level directory, removed when the process ends.
class FixtureDir {
 public:
  FixtureDir() {
    std::string pattern = (fs::temp_directory_path() / "pushwright-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real directory name only once this
    // call has succeeded.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    test::WriteLevel(path_, "level1", kOneTarget);
    test::WriteLevel(path_, "level2", kCrowded);
    test::WriteLevel(path_, "empty", {});
  }
  ~FixtureDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

fs::path ShippedDir() {
  return fs::path(PUSHWRIGHT_SOURCE_DIR) / "levels";
}

std::vector<BenchLevel> LevelsIn(const fs::path& dir) {
  std::vector<BenchLevel> levels;
  std::error_code error;
  // A directory that cannot be opened sets error and gives an empty range, so a missing levels/
  // yields no levels and leads to the fixtures.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    if (entry.path().extension() == ".brd") levels.push_back({entry.path().stem().string(), dir});
  }
  // Directory iteration order is unspecified. Names compare character by character, so "level10"
  // sorts before "level2".
  std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return levels;
}

}  // namespace

bool UsingShippedLevels() {
  static const bool shipped = !LevelsIn(ShippedDir()).empty();
  return shipped;
}

const fs::path& BenchLevelDir() {
  if (UsingShippedLevels()) {
    static const fs::path shipped = ShippedDir();
    return shipped;
  }
  // Constructed when control first gets here, so a run on shipped levels creates no temporary
  // directory.
  static const FixtureDir fixtures;
  return fixtures.path();
}

const std::vector<BenchLevel>& BenchLevels() {
  static const std::vector<BenchLevel> levels = LevelsIn(BenchLevelDir());
  return levels;
}

}  // namespace pw::bench
