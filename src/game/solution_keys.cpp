/*
 * Turns solution letters into cursor keys, and such keys into the lines of a key script. The
 * parser walks the text once and holds a count until the next letter spends it; the script then
 * gets one keyword per key. The two letter tables, the keyword table and SolutionKey::Arrow share
 * the order right, left, down, up, so a change to one must be made in all.
 */
#include "game/solution_keys.h"

#include <cctype>

#include "board/level_sequence.h"
#include "os/shown_text.h"

namespace pw {
namespace {

constexpr int kLongestRun = 20;

}  // namespace

bool ParseSolutionKeys(std::string_view text, std::vector<SolutionKey>& keys, std::string& error) {
  static constexpr std::string_view kSteps = "rldu";
  static constexpr std::string_view kPushes = "RLDU";
  keys.clear();
  int count = 0;
  bool counting = false;
  size_t column = 0;
  for (const char ch : text) {
    ++column;
    const std::string at = "character " + std::to_string(column) + ": ";
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      if (counting) {
        error = at + "a run-length count stands without a letter after it";
        return false;
      }
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      count = count * 10 + (ch - '0');
      counting = true;
      // Checked after each digit, so the count is at most 20 before the next one is added: 20 * 10
      // + 9 = 209 is the largest it gets, and a long row of digits cannot overflow it.
      if (count > kLongestRun) {
        error = at + "a run-length count above " + std::to_string(kLongestRun);
        return false;
      }
      continue;
    }
    const size_t step = kSteps.find(ch);
    const size_t push = kPushes.find(ch);
    if (step == std::string_view::npos && push == std::string_view::npos) {
      error = at + os::ByteText(static_cast<unsigned char>(ch)) +
              " is not a solution letter (l r u d steps, L R U D pushes)";
      return false;
    }
    // A zero is judged only at the letter, so "03r" reads as three steps right while "0r" fails.
    if (counting && count == 0) {
      error = at + "a run-length count of 0";
      return false;
    }
    const SolutionKey key{static_cast<SolutionKey::Arrow>(step != std::string_view::npos ? step : push),
                          push != std::string_view::npos};
    keys.insert(keys.end(), counting ? count : 1, key);
    count = 0;
    counting = false;
  }
  if (counting) {
    error = "a run-length count stands without a letter after it";
    return false;
  }
  return true;
}

// Looks at the alphabet alone: "12" passes here, yet ParseSolutionKeys refuses it because no
// letter follows the count.
bool IsSolutionLetters(std::string_view operand) {
  return !operand.empty() && operand.find_first_not_of("lrudLRUD0123456789 ") == std::string_view::npos;
}

std::string SolutionKeyLines(const std::string& levelName, const std::vector<SolutionKey>& keys) {
  static constexpr const char* kKeywords[] = {"right", "left", "down", "up"};
  std::string script;
  if (levelName != LevelSequence::kEntries[0]) {
    script += "key l\nline " + levelName + "\n";
    if (levelName == kFallbackLevel) script += "mode\n";
  }
  for (const SolutionKey& key : keys) script += std::string(kKeywords[key.arrow]) + "\n";
  script += "space\n";
  return script;
}

}  // namespace pw
