// pushwright-game: the game in a desktop window, playing the level files of
// the current directory. Players start it through the pushwright command
// (play_main.cpp), which chooses that directory.

#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "game/game.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  std::string error;
  std::unique_ptr<pw::SdlBackend> backend = pw::SdlBackend::Open(error);
  if (!backend) {
    std::cerr << "pushwright: cannot open a window: " << error << "\n";
    return 1;
  }
  pw::PosixFileSystem files(".");
  pw::Platform platform(*backend, files);
  pw::Game game(platform);
  try {
    pw::RunGame(game);
  } catch (const pw::ProgramEnd& end) {
    backend.reset();  // restores the desktop before anything is printed
    if (!end.message.empty()) std::cerr << end.message << "\n";
    return end.status;
  } catch (const std::exception& problem) {
    // Nothing else is expected (the game handles its own errors); still
    // one line and a status rather than an abort.
    backend.reset();
    std::cerr << "pushwright: " << problem.what() << "\n";
    return 1;
  }
}
