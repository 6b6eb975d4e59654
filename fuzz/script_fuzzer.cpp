// Any bytes as a key script: the parser either refuses the script with a
// line number or gives events, and a script it accepts plays the game on a
// few small levels without breaking the Board's invariants.

#include <cstdint>
#include <string>

#include "fuzz_game.h"
#include "platform/error.h"

using pw::fuzz::Require;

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
  pw::fuzz::PutSmallLevels(fuzz.files);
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
