#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/framebuffer.h"

namespace pw::test {

// True when PUSHWRIGHT_UPDATE_GOLDEN is set: the golden tests rewrite their
// pictures from what the game draws now instead of comparing.
bool UpdatingGoldens();

// The pixels in which two screens differ.
int PixelDifferences(const Framebuffer& a, const Framebuffer& b);

// `actual` against the golden picture `golden` (an indexed PNG that was
// looked at once). On a difference the actual picture is written to
// `actualCopy` for review, and the failure names it. When updating, the
// golden is rewritten from `actual` and the result is a success.
testing::AssertionResult MatchesGolden(const Framebuffer& actual, const std::filesystem::path& golden,
                                       const std::filesystem::path& actualCopy);

}  // namespace pw::test
