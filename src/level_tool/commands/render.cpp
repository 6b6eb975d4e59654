#include "level_tool/commands/render.h"

#include "game/session.h"
#include "platform/error.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/memory_file_system.h"
#include "platform/keys.h"
#include "platform/script_format.h"

namespace pw {

namespace {

// The name the level is loaded under: its own, or "level" when the file
// rules refuse that. Reading first raises for a file the game cannot load,
// before the game's error handler would wait for a key no one presses.
std::string LoadName(const LevelSource& source) {
  ReadLevel(source);
  try {
    CheckFileName(source.name + ".brd");
  } catch (const PlatformError&) {
    return "level";
  }
  return source.name;
}

// The game on the headless platform with the level loaded; the load names
// the level (without a name it would ask for one).
class LoadedGame {
 public:
  LoadedGame(const LevelSource& source, std::vector<ScriptEvent> keys)
      : backend_(std::move(keys), TimeOfDay{12, 0, 0, 0}), session_(backend_, files_) {
    const std::string name = LoadName(source);
    files_.Put(name + ".brd", source.bytes);
    platform().SelectGraphicsScreen();
    LoadLevel(game(), name);
  }
  Platform& platform() { return session_.platform(); }
  Game& game() { return session_.game(); }
  Session& session() { return session_; }

 private:
  MemoryFileSystem files_;
  HeadlessBackend backend_;
  Session session_;
};

ScriptEvent KeyEvent(const KeyText& key) {
  ScriptEvent event;
  event.keys = {key};
  return event;
}

}  // namespace

Framebuffer RenderLevel(const LevelSource& source) {
  LoadedGame loaded(source, {});
  return loaded.platform().screen().pixels();
}

std::string AnimateSolution(const LevelSource& source, const std::vector<Arrow>& arrows, AnimationPace pace) {
  std::vector<ScriptEvent> keys;
  for (const Arrow& arrow : arrows)
    keys.push_back(KeyEvent(ScriptKeyNames().at(ArrowKeyword(arrow.direction))));
  keys.push_back(KeyEvent(CharKey(' ')));
  LoadedGame loaded(source, std::move(keys));
  Animator animator(pace);
  loaded.platform().SetObserver(&animator);
  if (loaded.game().play.modeFlag != 0) Dispatch(loaded.game(), kModeKey);
  const SessionEnd end = loaded.session().Run(RunKeyLoop);
  if (end.failure) std::rethrow_exception(end.failure);
  return animator.Finish(loaded.platform().screen().pixels());
}

}  // namespace pw
