// Any bytes as a key script: the parser either refuses the script with a
// line number or gives events, and a script it accepts plays the game on a
// few small levels without breaking the Board's invariants.

#include <cstdint>
#include <string>

#include "board/level_file.h"
#include "fuzz_game.h"
#include "platform/error.h"

namespace {

using pw::fuzz::Require;

// Small levels and "empty": level1 with a push onto a target, level2 with
// no target (solved at once), level3 with a target on every inner square,
// level4 cut short and level5 missing (both fall back to "empty").
void PutLevels(pw::MemoryFileSystem& files) {
  pw::Board one;
  one.At(10, 11) = pw::kBlock;
  one.At(10, 12) = pw::kTargetMark;
  files.Put("level1.brd", pw::FormatLevelFile(10, 10, one));
  files.Put("level2.brd", pw::FormatLevelFile(5, 5, pw::Board{}));
  pw::Board targets;
  for (int x = 2; x < pw::kFieldSize; ++x) {
    for (int y = 2; y < pw::kFieldSize; ++y) targets.At(x, y) = pw::kTargetMark;
  }
  files.Put("level3.brd", pw::FormatLevelFile(3, 3, targets));
  files.Put("level4.brd", "1 1\r\n");  // too short: falls back to "empty"
  files.Put("empty.brd", pw::FormatLevelFile(10, 10, pw::Board{}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<pw::ScriptEvent> script;
  try {
    script = pw::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const pw::ScriptError& error) {
    Require(error.line() >= 1, "a refused script names a line");
    return 0;
  }
  for (const pw::ScriptEvent& event : script) {
    Require(event.line >= 1, "events carry their line");
    for (const pw::KeyText& key : event.keys) {
      Require(key.size() == 1 || (key.size() == 2 && key[0] == '\0'), "key texts are one or two characters");
    }
  }
  pw::fuzz::FuzzGame fuzz(std::move(script));
  PutLevels(fuzz.files);
  try {
    pw::RunGame(fuzz.game);
  } catch (const pw::ScriptExhausted&) {
  } catch (const pw::ProgramEnd& end) {
    Require(end.status == 0, "the game ends with status 0");
  }
  pw::fuzz::RequireBoardInvariants(fuzz.game);
  const pw::PlayState& play = fuzz.game.play;
  Require(play.cursorX >= 1 && play.cursorX <= 20 && play.cursorY >= 1 && play.cursorY <= 20,
          "the cursor lies in the field");
  return 0;
}
