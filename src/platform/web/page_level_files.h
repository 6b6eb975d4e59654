#pragma once

#include <string>

#include "platform/file_system.h"
#include "platform/web/web_backend.h"

namespace pw {

// The page's level files (page/level_files.js): the player downloads a
// level of the directory (the page reads it itself) or opens a level file
// of the device, which this work writes into the directory with
// ImportLevel, on the game's call stack, and reports back to the page.
class PageLevelFiles : public PageWork {
 public:
  // Tells the page where the levels are and how large an opened file may be.
  PageLevelFiles(FileSystem& files, const std::string& dir);

  void Run() override;

 private:
  FileSystem& files_;
};

}  // namespace pw
