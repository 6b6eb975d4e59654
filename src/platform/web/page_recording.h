#pragma once

#include <string_view>

#include "platform/recorder.h"

namespace pw {

// The recording of a session on the page (the address's ?record): each
// append goes to the page at once (page.js keeps the bytes), so that
// "Save replay" downloads the session so far even after the game ended or
// failed.
class PageRecordingSink : public RecordingSink {
 public:
  PageRecordingSink();
  void Append(std::string_view lines) override;
};

}  // namespace pw
