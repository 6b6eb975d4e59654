#include "platform/web/page_level_files.h"

#include <emscripten.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/error.h"
#include "platform/web/level_import.h"

// The page's side is `Module.page.levelFiles` (page/level_files.js).
// Newlines inside EM_JS bodies become spaces, so they hold no // comments.

// clang-format off
EM_JS(void, PageSetLevelFiles, (const char* dir, int largest, int levelItems), {
  Module.page.levelFiles.setDirectory(UTF8ToString(dir), largest, levelItems);
});
EM_JS(int, PageNextImportSize, (), {
  const job = Module.page.levelFiles.nextImport();
  return job ? job.bytes.length : -1;
});
EM_JS(int, PageNextImportNameLength, (), { return Module.page.levelFiles.nextImport().name.length; });
EM_JS(int, PageNextImportKeptAsItIs, (), { return Module.page.levelFiles.nextImport().asItIs ? 1 : 0; });
EM_JS(int, PageNextImportTriedOnly, (), { return Module.page.levelFiles.nextImport().tryOnly ? 1 : 0; });
EM_JS(void, PageCopyNextImport, (char32_t* name, uint8_t* bytes), {
  const job = Module.page.levelFiles.nextImport();
  for (let i = 0; i < job.name.length; ++i) HEAPU32[(name >> 2) + i] = job.name[i];
  HEAPU8.set(job.bytes, bytes);
});
EM_JS(void, PageImportDone, (int result, int items, int building), {
  Module.page.levelFiles.importDone(result, items, building !== 0);
});
// clang-format on

namespace pw {

PageLevelFiles::PageLevelFiles(FileSystem& files, const std::string& dir, LevelReader reader,
                               std::function<bool()> building)
    : files_(files), reader_(std::move(reader)), building_(std::move(building)) {
  PageSetLevelFiles(dir.c_str(), static_cast<int>(kLargestImportedLevel), reader_.levelItems);
}

void PageLevelFiles::Run() {
  for (int size = PageNextImportSize(); size >= 0; size = PageNextImportSize()) {
    std::vector<char32_t> characters(static_cast<size_t>(PageNextImportNameLength()));
    std::string bytes(static_cast<size_t>(size), '\0');
    PageCopyNextImport(characters.data(), reinterpret_cast<uint8_t*>(bytes.data()));
    // The name becomes bytes as it would when typed at the prompt, so that
    // "l" and the same name load the level.
    std::string name;
    bool typable = true;
    for (const char32_t ch : characters) {
      const std::optional<unsigned char> byte = UnicodeToCp437(ch);
      typable = typable && byte.has_value();
      if (byte) name += static_cast<char>(*byte);
    }
    // A character that no key types makes a name the game cannot load.
    const LevelReader* reader = PageNextImportKeptAsItIs() ? nullptr : &reader_;
    const bool write = PageNextImportTriedOnly() == 0;
    const int result = typable ? ImportLevel(files_, name, bytes, reader, write) : kBadFileName;
    PageImportDone(result, result == kDamagedLevel ? reader_.countItems(bytes) : 0, building_() ? 1 : 0);
  }
}

}  // namespace pw
