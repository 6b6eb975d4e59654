#pragma once

#include <string_view>

namespace pw {

// Takes the next line of a text, without its LF or CR LF, and moves the
// text on past it. The last line needs no line end.
inline std::string_view TakeLine(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace pw
