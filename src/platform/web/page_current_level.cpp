#include "platform/web/page_current_level.h"

#include <emscripten.h>

#include <utility>

#include "platform/web/browser_file_names.h"

// The page's side is `Module.page.check` (page/check.js). Newlines inside
// EM_JS bodies become spaces, so they hold no // comments.

// clang-format off
EM_JS(int, PageWantsCurrentLevel, (), { return Module.page.check.wantsLevel() ? 1 : 0; });
EM_JS(void, PageTakeCurrentLevel, (const uint8_t* file, int size, const char* name, int buildMode, int playsAsSaved, const char* covered), {
  Module.page.check.takeLevel(HEAPU8.slice(file, file + size), UTF8ToString(name), buildMode !== 0, playsAsSaved !== 0, UTF8ToString(covered));
});
// clang-format on

namespace pw {

PageCurrentLevel::PageCurrentLevel(std::function<CurrentLevel()> current) : current_(std::move(current)) {}

void PageCurrentLevel::Run() {
  if (!PageWantsCurrentLevel()) return;
  const CurrentLevel level = current_();
  // The name as the screen shows its bytes, as the level directory names
  // the file (browser_file_names.cpp).
  const std::string shown = BrowserFileName(level.name);
  PageTakeCurrentLevel(reinterpret_cast<const uint8_t*>(level.file.data()),
                       static_cast<int>(level.file.size()), shown.c_str(), level.buildMode ? 1 : 0,
                       level.playsAsSaved ? 1 : 0, level.covered.c_str());
}

}  // namespace pw
