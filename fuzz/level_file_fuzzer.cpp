// Any bytes as a level file, loaded through the game's own load, saved and
// loaded again: the second load must give the Board that the saved file
// describes, value for value as the number text writes it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/level_file.h"
#include "board/level_saving.h"
#include "fuzz_game.h"
#include "platform/number_text.h"

namespace {

using pw::fuzz::Require;

// A value as it comes back from its line in a saved file, parsed by the C
// library rather than by the game's reader.
float AfterRoundTrip(float value) { return std::strtof(pw::NumberText(value).c_str(), nullptr); }

struct Expected {
  pw::Board board;
  std::vector<pw::TargetList::Entry> targets;
  float startX = 0;
  float startY = 0;
};

// What a load of the file that SaveLevel writes from `marked` must give.
Expected ExpectedAfterSave(const pw::Board& marked, float cursorX, float cursorY) {
  Expected expected;
  expected.startX = std::clamp<float>(AfterRoundTrip(cursorX), 1, pw::kFieldSize);
  expected.startY = std::clamp<float>(AfterRoundTrip(cursorY), 1, pw::kFieldSize);
  for (int x = 1; x <= pw::kFieldSize; ++x) {
    for (int y = 1; y <= pw::kFieldSize; ++y) {
      const float value = AfterRoundTrip(pw::IsFieldEdge(x, y) ? pw::kWall : marked.At(x, y));
      if (value == pw::kTargetMark) {
        expected.targets.push_back({static_cast<float>(x), static_cast<float>(y)});
      } else {
        expected.board.At(x, y) = value;
      }
    }
  }
  return expected;
}

std::vector<pw::ScriptEvent> KeyPresses(int count) {
  std::string script;
  for (int i = 0; i < count; ++i) script += "modifier\n";
  return pw::ParseScript(script);
}

constexpr int kKeyPresses = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pw::fuzz::FuzzGame fuzz(KeyPresses(kKeyPresses));
  pw::Game& game = fuzz.game;
  fuzz.files.Put("fuzz.brd", std::string(reinterpret_cast<const char*>(data), size));
  fuzz.files.Put("empty.brd", pw::FormatLevelFile(10, 10, pw::Board{}));
  fuzz.platform.SelectGraphicsScreen();

  pw::LoadLevel(game, "fuzz");
  Require(game.levelLoaded, "a load completed");
  pw::fuzz::RequireBoardInvariants(game);
  if (game.loading.currentLevelName != "fuzz") {
    // Unusable file: one message, one key wait, then the fallback level.
    Require(fuzz.backend.remaining() == kKeyPresses - 1, "one key wait for a failed load");
    Require(game.loading.currentLevelName == "empty" && game.play.modeFlag == -1, "fell back to empty");
    return 0;
  }
  Require(fuzz.backend.remaining() == kKeyPresses, "no key wait for a good file");
  Require(game.play.cursorX >= 1 && game.play.cursorX <= 20 && game.play.cursorY >= 1 &&
              game.play.cursorY <= 20,
          "start position pulled into the field");

  pw::SaveLevel(fuzz.platform, game.loading, game.board, game.targets, game.play.cursorX, game.play.cursorY,
                "saved");
  const std::optional<std::string> saved = fuzz.files.Get("saved.brd");
  Require(saved.has_value(), "the save wrote its file");
  Require(*saved == pw::FormatLevelFile(game.play.cursorX, game.play.cursorY, game.board),
          "the file holds the marked Board");
  const Expected expected = ExpectedAfterSave(game.board, game.play.cursorX, game.play.cursorY);

  pw::LoadLevel(game, "saved");
  Require(game.loading.currentLevelName == "saved", "the saved file loads");
  pw::fuzz::RequireBoardInvariants(game);
  for (int x = 1; x <= pw::kFieldSize; ++x) {
    for (int y = 1; y <= pw::kFieldSize; ++y) {
      Require(game.board.At(x, y) == expected.board.At(x, y), "second load gives the saved Board");
    }
  }
  const std::vector<pw::TargetList::Entry> targets = game.targets.Targets();
  Require(targets.size() == expected.targets.size(), "second load gives the saved targets");
  for (size_t i = 0; i < targets.size(); ++i) {
    Require(targets[i].x == expected.targets[i].x && targets[i].y == expected.targets[i].y,
            "targets in column order");
  }
  Require(game.play.cursorX == expected.startX && game.play.cursorY == expected.startY,
          "second load starts where the save stood");
  return 0;
}
