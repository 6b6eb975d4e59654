/*
 * Starts a recording on the page when the sink is constructed, then passes it each append's bytes.
 */
#include "platform/web/page_recording.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, PageStartRecording, (), { Module.page.startRecording(); });
// The slice is a copy, so it outlives the caller's view.
EM_JS(void, PageRecord, (const char* bytes, int count),
      { Module.page.record(HEAPU8.slice(bytes, bytes + count)); });
// clang-format on

namespace pw {

PageRecordingSink::PageRecordingSink() {
  PageStartRecording();
}

void PageRecordingSink::Append(std::string_view lines) {
  PageRecord(lines.data(), static_cast<int>(lines.size()));
}

}  // namespace pw
