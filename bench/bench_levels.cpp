#include "bench_levels.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string_view>

#include "board/board.h"
#include "board/level_file.h"

namespace pw::bench {
namespace {

namespace fs = std::filesystem;

// Rows of the field from row 1: '#' Wall, '$' Block, '.' target, 'x'
// SpareBlock, '@' the start; anything else Empty.
using Picture = std::span<const std::string_view>;

constexpr std::string_view kOneTarget[] = {
    "####################", "#                  #", "#                  #", "#                  #",
    "#     ########     #", "#     #      #     #", "#     #      #     #", "#     # @ $ .#     #",
    "#     #      #     #", "#     #      #     #", "#     ########     #", "#                  #",
    "#                  #", "#                  #", "#                  #", "#                  #",
    "#                  #", "#                  #", "#                  #", "####################",
};

constexpr std::string_view kCrowded[] = {
    "####################", "#                  #", "# .$  .$  .$  .$   #", "#                  #",
    "# .$  .$  .$  .$   #", "#      ######      #", "# .$   #    #  .$  #", "#      # @  #      #",
    "# .$   #    #  .$  #", "#      ##  ##      #", "#                  #", "# .$  .$  .$  .$   #",
    "#        .$        #", "#   x  .$   x  .$  #", "#                  #", "#   #  #  #  #  #  #",
    "#                  #", "#  x   x    x   x  #", "#                  #", "####################",
};

std::string LevelText(const Picture& picture) {
  Board board;
  float startX = 10;
  float startY = 10;
  for (size_t row = 0; row < picture.size(); ++row) {
    for (size_t column = 0; column < picture[row].size(); ++column) {
      const int x = static_cast<int>(column) + 1;
      const int y = static_cast<int>(row) + 1;
      switch (picture[row][column]) {
        case '#': board.At(x, y) = kWall; break;
        case '$': board.At(x, y) = kBlock; break;
        case '.': board.At(x, y) = kTargetMark; break;
        case 'x': board.At(x, y) = kSpareBlock; break;
        case '@': startX = static_cast<float>(x), startY = static_cast<float>(y); break;
        default: break;
      }
    }
  }
  return FormatLevelFile(startX, startY, board);
}

// The throwaway level directory, removed when the process ends.
class FixtureDir {
 public:
  FixtureDir() {
    std::string pattern = (fs::temp_directory_path() / "pushwright-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    Write("level1", kOneTarget);
    Write("level2", kCrowded);
    Write("empty", {});
  }
  ~FixtureDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  void Write(const std::string& name, const Picture& picture) {
    std::ofstream out(path_ / (name + ".brd"), std::ios::binary);
    out << LevelText(picture);
    if (!out) throw std::runtime_error("cannot write a fixture level");
  }
  fs::path path_;
};

fs::path ShippedDir() {
  return fs::path(PUSHWRIGHT_SOURCE_DIR) / "levels";
}

std::vector<BenchLevel> LevelsIn(const fs::path& dir) {
  std::vector<BenchLevel> levels;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    if (entry.path().extension() == ".brd") levels.push_back({entry.path().stem().string(), dir});
  }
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
  static const FixtureDir fixtures;
  return fixtures.path();
}

const std::vector<BenchLevel>& BenchLevels() {
  static const std::vector<BenchLevel> levels = LevelsIn(BenchLevelDir());
  return levels;
}

}  // namespace pw::bench
