// Any bytes as a level file, loaded through the game's own load, saved and
// loaded again: the second load must give the Board that the saved file
// describes, value for value as the number text writes it.

#include <cstdint>
#include <string>

#include "board/level_file.h"
#include "fuzz_game.h"
#include "support/round_trip.h"

namespace {

using pw::fuzz::Require;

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
  if (game.openedLevel != "fuzz") {
    // Unusable file: one message, one key wait, then the fallback level.
    Require(fuzz.backend.remaining() == kKeyPresses - 1, "one key wait for a failed load");
    Require(game.openedLevel == "empty" && game.play.modeFlag == -1, "fell back to empty");
    return 0;
  }
  Require(fuzz.backend.remaining() == kKeyPresses, "no key wait for a good file");
  Require(
      game.play.cursorX >= 1 && game.play.cursorX <= 20 && game.play.cursorY >= 1 && game.play.cursorY <= 20,
      "start position pulled into the field");

  pw::SaveLevel(game, "saved");
  const std::optional<std::string> saved = fuzz.files.Get("saved.brd");
  Require(saved.has_value(), "the save wrote its file");
  Require(*saved == pw::FormatLevelFile(game.play.cursorX, game.play.cursorY, game.board),
          "the file holds the marked Board");
  const pw::LevelData expected = pw::test::ExpectedReadBack(game.board, game.play.cursorX, game.play.cursorY);

  pw::LoadLevel(game, "saved");
  Require(game.openedLevel == "saved", "the saved file loads");
  pw::fuzz::RequireBoardInvariants(game);
  pw::LevelData loaded{game.play.cursorX, game.play.cursorY, game.board, game.targets.Targets()};
  Require(pw::test::SameLevel(loaded, expected), "second load gives the saved Board, targets and start");
  return 0;
}
