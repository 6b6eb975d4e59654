#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace pw::test {

// A player who types at random, seeded: the keys are weighted towards the
// arrows, space and the mode key, with "n", "r", saves and loads, other
// keys and idle polls that let the clock tick. "e" is never typed. At a
// prompt it types a name from a pool: names the saves use, the levels'
// names, missing ones, and names the file rules refuse.
class SoakBackend : public Backend {
 public:
  explicit SoakBackend(uint64_t seed) : random_(seed) {}

  void Poll(Framebuffer& screen, KeyQueue& keys) override;
  void WaitForKey(Framebuffer& screen, KeyQueue& keys) override;
  void WaitForKeyPress(Framebuffer& /*screen*/, KeyQueue& /*keys*/) override { ++keyPressWaits_; }
  TimeOfDay Now() override;
  void PaceDrawing(Framebuffer& /*screen*/, int done, int total) override {
    if (done == total) ++reveals_;
  }

  // Names of the pools, for the test to check saved files and loads.
  static const std::vector<std::string>& SaveNames();

  long long keysTyped() const { return keysTyped_; }
  long long reveals() const { return reveals_; }
  long long keyPressWaits() const { return keyPressWaits_; }
  // The last line typed at a prompt, and whether it was for a save.
  const std::string& lastLine() const { return lastLine_; }

 private:
  KeyText NextKey();
  std::string NextLine(bool forSave);
  int Roll(int sides) { return std::uniform_int_distribution<int>(0, sides - 1)(random_); }

  std::mt19937_64 random_;
  long long clockSeconds_ = 12 * 3600;
  long long keysTyped_ = 0;
  long long reveals_ = 0;
  long long keyPressWaits_ = 0;
  bool savePrompt_ = false;  // the last command typed was "s"
  std::string lastLine_;
};

}  // namespace pw::test
