#include "level_tool/commands/render.h"

#include "game/game.h"
#include "platform/error.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/memory_file_system.h"

namespace pw {

Framebuffer RenderLevel(const LevelSource& source) {
  // Reading first raises for a file the game cannot load, before the game's
  // error handler would wait for a key that no one presses.
  ReadLevel(source);
  // The load names the level; without a name it would ask for one, and a
  // name the file rules refuse could not be opened at all.
  std::string name = source.name;
  try {
    CheckFileName(name + ".brd");
  } catch (const PlatformError&) {
    name = "level";
  }
  MemoryFileSystem files;
  files.Put(name + ".brd", source.bytes);
  HeadlessBackend backend({}, TimeOfDay{12, 0, 0, 0});
  Platform platform(backend, files);
  Game game(platform);
  platform.SelectGraphicsScreen();
  LoadLevel(game, name);
  return platform.screen().pixels();
}

}  // namespace pw
