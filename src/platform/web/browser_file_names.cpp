/*
 * Converts file names character by character between code page 437 bytes and UTF-8. Both
 * directions copy bytes below 128 unchanged and look the others up in the code page. Going back to
 * the game's bytes, whatever does not decode to a byte of 128 or more is copied as it stands.
 */
#include "platform/web/browser_file_names.h"

#include <optional>

#include "platform/cp437.h"

namespace pw {
namespace {

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    // Code page 437's characters all lie in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// The character of a well-formed two- or three-byte UTF-8 sequence at
// `at`, with its length; nothing for anything else.
std::optional<std::pair<char32_t, size_t>> DecodeUtf8(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const auto follows = [&](size_t i) { return at + i < text.size() && (byte(i) & 0xC0) == 0x80; };
  if ((byte(0) & 0xE0) == 0xC0 && follows(1)) {
    const char32_t ch = (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
    // Refuses overlong forms: C1 81 would decode to 0x41, which UTF-8 spells as one byte.
    if (ch >= 0x80) return std::pair{ch, size_t{2}};
  } else if ((byte(0) & 0xF0) == 0xE0 && follows(1) && follows(2)) {
    const char32_t ch = (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 | (byte(2) & 0x3F);
    if (ch >= 0x800) return std::pair{ch, size_t{3}};
  }
  return std::nullopt;
}

}  // namespace

std::string BrowserFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
  return out;
}

std::string GameFileName(std::string_view browserName) {
  std::string out;
  out.reserve(browserName.size());
  for (size_t at = 0; at < browserName.size();) {
    if (static_cast<unsigned char>(browserName[at]) >= 0x80) {
      if (const auto decoded = DecodeUtf8(browserName, at)) {
        const std::optional<unsigned char> byte = UnicodeToCp437(decoded->first);
        // BrowserFileName spells only bytes of 128 or more as other characters, so a match below
        // 128 cannot come from it and stays UTF-8.
        if (byte && *byte >= 0x80) {
          out += static_cast<char>(*byte);
          at += decoded->second;
          continue;
        }
      }
    }
    // Moves on one byte only; the continuation bytes of an unmatched character fail to decode in
    // turn and are copied too.
    out += browserName[at++];
  }
  return out;
}

}  // namespace pw
