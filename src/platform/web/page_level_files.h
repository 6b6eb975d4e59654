#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"
#include "platform/web/level_import.h"
#include "platform/web/web_backend.h"

namespace pw {

// The page's level files (page/level_files.js): the player downloads a
// level of the directory (the page reads it itself) or opens a level file
// of the device, which this work writes into the directory with
// ImportLevel, on the game's call stack, and reports back to the page.
// An opened file is first read with the game's reader (`reader`): one it
// cannot load is refused as damaged, with how far the reader got, unless
// the player asked for it to be kept as it is. A file the page only asks
// about (a shared level, before the player is asked) is tried, not
// written. With each result the page
// learns whether the game is in build mode (`building`, which the program
// supplies: the platform knows no game), where a level loaded at once
// would replace a drawing that may not be saved.
class PageLevelFiles : public PageWork {
 public:
  // Tells the page where the levels are and how large an opened file may be.
  PageLevelFiles(FileSystem& files, const std::string& dir, LevelReader reader,
                 std::function<bool()> building);

  void Run() override;

 private:
  FileSystem& files_;
  LevelReader reader_;
  std::function<bool()> building_;
};

}  // namespace pw
