/*
 * Compares a drawn screen with a stored PNG, or rewrites that PNG when the environment asks for
 * it. The comparison counts differing palette indices, so two indices with equal colours would
 * still differ.
 */
#include "support/golden_picture.h"

#include <cstdlib>

#include "platform/headless/dump.h"
#include "support/png_image.h"

namespace pw::test {

namespace fs = std::filesystem;

// Being set is enough: a value of 0 or an empty one also turns updating on.
bool UpdatingGoldens() {
  return std::getenv("PUSHWRIGHT_UPDATE_GOLDEN") != nullptr;
}

int PixelDifferences(const Framebuffer& a, const Framebuffer& b) {
  int differences = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) differences += a.Get(x, y) != b.Get(x, y);
  }
  return differences;
}

// Updating comes before the existence check, so a new golden can be created this way. A golden
// that ReadIndexedPng rejects raises its exception instead of giving an assertion failure.
testing::AssertionResult MatchesGolden(const Framebuffer& actual, const fs::path& golden,
                                       const fs::path& actualCopy) {
  if (UpdatingGoldens()) {
    fs::create_directories(golden.parent_path());
    WritePng(actual, golden.string());
    return testing::AssertionSuccess();
  }
  if (!fs::exists(golden)) return testing::AssertionFailure() << "no golden picture " << golden;
  const int differences = PixelDifferences(actual, ReadIndexedPng(golden.string()));
  if (differences == 0) return testing::AssertionSuccess();
  fs::create_directories(actualCopy.parent_path());
  WritePng(actual, actualCopy.string());
  return testing::AssertionFailure() << differences << " pixels differ from " << golden << "; see "
                                     << actualCopy;
}

}  // namespace pw::test
