/*
 * Turns a seeded stream of rolls into the keys, prompt answers and clock times a game asks its
 * backend for. Poll feeds one command key into an empty queue; a prompt is then answered by
 * WaitForKey with a whole line, chosen by the savePrompt_ that NextKey left. Time moves only on
 * idle polls, so no real clock enters a session.
 */
#include "soak_backend.h"

#include "platform/keys.h"

namespace pw::test {
namespace {

const std::vector<std::string> kLoadOnlyNames = {"level1", "level2", "level3",  "level4", "level5",
                                                 "empty",  "open",   "nothere", "gone/x"};
// Refused by the name rules (64), a missing directory (76), an empty line
// (the prompt asks again), two items (Redo from start).
const std::vector<std::string> kRefusedNames = {"bad:name", ".hidden", "two.dots", "nodir/x",
                                                "star*",    "",        "a,b",      "semi;colon"};

}  // namespace

const std::vector<std::string>& SoakBackend::SaveNames() {
  static const std::vector<std::string> names = {"mine", "s2", "copy", "edited", "x"};
  return names;
}

KeyText SoakBackend::NextKey() {
  const int roll = Roll(100);
  static constexpr int kArrows[] = {kUpScan, kDownScan, kLeftScan, kRightScan};
  // The roll is reused: 0 to 39 holds each remainder of 4 ten times, so the four arrows are
  // equally likely.
  if (roll < 40) return ExtendedKey(kArrows[roll % 4]);
  if (roll < 55) return CharKey(' ');
  if (roll < 65) return kModeKey;
  if (roll < 69) return CharKey('n');
  if (roll < 72) return CharKey('r');
  if (roll < 76) {
    savePrompt_ = true;
    return CharKey('s');
  }
  if (roll < 80) {
    savePrompt_ = false;
    return CharKey('l');
  }
  // Keys that are no command: letters of the wrong case, digits, function
  // keys, any other code.
  static const std::string kOthers = "ENSLRxq7 ";
  if (roll < 90) return CharKey(kOthers[Roll(static_cast<int>(kOthers.size()))]);
  if (roll < 94) return ExtendedKey(FunctionKeyScan(1 + Roll(10)));
  int code = Roll(256);
  // An "e" would end the game before the session's keys are typed.
  if (code == 'e') code = 'f';
  return CharKey(code);
}

std::string SoakBackend::NextLine(bool forSave) {
  const int roll = Roll(10);
  if (roll < 3) return kRefusedNames[Roll(static_cast<int>(kRefusedNames.size()))];
  // For a load, rolls 3 to 5 try a name a save may have written, 6 to 9 a level or missing name.
  if (forSave || roll < 6) return SaveNames()[Roll(static_cast<int>(SaveNames().size()))];
  return kLoadOnlyNames[Roll(static_cast<int>(kLoadOnlyNames.size()))];
}

void SoakBackend::Poll(Framebuffer& /*screen*/, KeyQueue& keys) {
  if (!keys.empty()) return;
  if (Roll(100) < 6) {
    clockSeconds_ += 1 + Roll(3);  // an idle poll: the clock moves on
    return;
  }
  keys.push_back(NextKey());
  ++keysTyped_;
}

void SoakBackend::WaitForKey(Framebuffer& /*screen*/, KeyQueue& keys) {
  // When an empty line makes the prompt ask again, savePrompt_ still holds and lastLine_ ends as
  // the final answer.
  lastLine_ = NextLine(savePrompt_);
  for (const char ch : lastLine_) keys.push_back(KeyText(1, ch));
  keys.push_back(kEnterKey);
  keysTyped_ += static_cast<long long>(lastLine_.size()) + 1;
}

TimeOfDay SoakBackend::Now() {
  // Wraps at midnight; 45296 seconds gives 12:34:56.
  const long long inDay = clockSeconds_ % (24 * 3600);
  return {static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60), 0};
}

}  // namespace pw::test
