#pragma once

#include <string>

namespace pw {

// Texts the tool's messages share.

// "(x, y)".
std::string SquareText(int x, int y);
// A number as the game prints it, without the space a positive one gets.
std::string ValueText(float value);
// "a Wall", "a Block", "a SpareBlock", or "the value V".
std::string ContentText(float value);
// "1 push" or "N pushes" for a count and a singular noun with "es"/"s".
std::string CountText(size_t count, const std::string& one, const std::string& many);

}  // namespace pw
