// pushwright-web: the game in a browser page, playing the level files of a
// directory that the browser keeps. The page hands its address's query
// (?dir=/path&free-bytes=N&clock=HH:MM:SS) over as the options below, so a
// run can be made to match pushwright-replay's; ?record records the
// session for the page's "Save replay".

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "board/level_data.h"
#include "board/level_file.h"
#include "command_line/version.h"
#include "game/game.h"
#include "game/session.h"
#include "os/shown_text.h"
#include "platform/web/page_current_level.h"
#include "platform/web/page_level_files.h"
#include "platform/web/page_recording.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_file_system.h"

namespace {

struct Options {
  std::string dir = "/levels";
  std::optional<int64_t> freeBytes;
  std::optional<pw::TimeOfDay> clock;
  bool record = false;
};

std::optional<pw::TimeOfDay> ParseClockText(const std::string& text) {
  pw::TimeOfDay time;
  char end = 0;
  if (text.size() != 8 ||
      std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &time.hours, &time.minutes, &time.seconds, &end) != 3) {
    return std::nullopt;
  }
  if (time.hours > 23 || time.minutes > 59 || time.seconds > 59 || time.hours < 0) return std::nullopt;
  return time;
}

// Unknown options and bad values are reported on the console and left out.
Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--dir" && !value.empty()) {
      options.dir = value.front() == '/' ? value : "/" + value;
    } else if (name == "--free-bytes" && !value.empty() &&
               value.find_first_not_of("0123456789") == std::string::npos) {
      options.freeBytes = std::strtoll(value.c_str(), nullptr, 10);
    } else if (name == "--clock" && ParseClockText(value)) {
      options.clock = ParseClockText(value);
    } else if (name == "--record") {
      options.record = true;
    } else {
      std::cerr << "pushwright: ignoring " << pw::os::ShownText(name) << " " << pw::os::ShownText(value)
                << "\n";
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  pw::WebFileSystem files(options.dir, options.freeBytes);
  files.Mount();  // says so when the browser keeps no files
  pw::WebBackend backend(options.clock);
  // An opened level file is read as a load would read it.
  const pw::LevelReader reader{[](std::string_view bytes) {
                                 pw::MemoryInputFile file(bytes);
                                 return pw::CountLevelItems(file);
                               },
                               pw::kLevelFileItems};
  std::optional<pw::PageRecordingSink> sink;
  if (options.record) sink.emplace();
  pw::Session session(backend, files, sink ? &*sink : nullptr,
                      std::string("pushwright ") + pw::kProjectVersion);
  pw::PageLevelFiles levelFiles(files, options.dir, reader,
                                [&session] { return session.game().play.modeFlag != 0; });
  backend.AddPageWork(levelFiles);
  // The page's level tool checks and solves the level in play: in build
  // mode as a save would write it now, in game mode as it stands. Its file
  // is read from `files`, which the recording never sees.
  pw::PageCurrentLevel currentLevel([&session, &files] {
    const pw::Game& game = session.game();
    const pw::LevelInPlay level = pw::LevelInPlayOf(game, files);
    std::string covered;
    for (const pw::TargetList::Entry& t : level.covered) {
      covered += (covered.empty() ? "" : ":") + std::to_string(static_cast<int>(t.x)) + "," +
                 std::to_string(static_cast<int>(t.y));
    }
    return pw::CurrentLevel{level.file, covered, game.openedLevel, game.play.modeFlag != 0,
                            level.playsAsFile};
  });
  backend.AddPageWork(currentLevel);
  const pw::SessionEnd end = session.Run();
  backend.ShowEnded(session.platform().screen().pixels(), end.message);
  return end.status;
}
