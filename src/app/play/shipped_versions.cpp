/*
 * Reads and writes lists of level digests and computes the digests themselves. Parsing is all or
 * nothing: one bad line rejects the whole text, while comments and blank lines are dropped.
 * Formatting builds its text from the same single-line function, so a map with valid names parses
 * back unchanged.
 */
#include "app/play/shipped_versions.h"

#include <algorithm>
#include <cstdio>

namespace pw {
namespace {

constexpr size_t kDigestDigits = 16;

std::optional<uint64_t> ParseDigest(std::string_view hex) {
  if (hex.size() != kDigestDigits) return std::nullopt;
  uint64_t value = 0;
  for (const char c : hex) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !(c >= 'a' && c <= 'f')) return std::nullopt;
    // Sixteen digits of four bits fill the 64 bits exactly, so no shift loses a digit.
    value = value << 4 | static_cast<uint64_t>(digit ? c - '0' : c - 'a' + 10);
  }
  return value;
}

// A shipped level's file name: no directory, not hidden, no control
// character, and no space first (one separates it from the digest).
bool IsLevelName(std::string_view name) {
  if (name.size() <= 4 || name.size() > 255 || name[0] == '.' || name[0] == ' ' || !name.ends_with(".brd"))
    return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Unsigned, or bytes from 0x80 up (UTF-8 names) could be negative and count as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || byte < 0x20 || byte == 0x7f;
  });
}

}  // namespace

uint64_t LevelDigest(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) {
    // Without the cast a signed char from 0x80 up would also flip the high bits and change the
    // digest.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

std::optional<LevelVersions> ParseLevelVersions(std::string_view text) {
  if (!text.empty() && !text.ends_with('\n')) return std::nullopt;  // cut short
  LevelVersions versions;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The check for a final newline keeps `end` from being npos, where end + 1 would wrap to 0 and
    // the loop never advance.
    text.remove_prefix(end + 1);
    if (line.empty() || line[0] == '#') continue;
    if (line.size() <= kDigestDigits + 1 || line[kDigestDigits] != ' ') return std::nullopt;
    const std::optional<uint64_t> digest = ParseDigest(line.substr(0, kDigestDigits));
    const std::string_view name = line.substr(kDigestDigits + 1);
    if (!digest || !IsLevelName(name)) return std::nullopt;
    // A repeated line adds nothing, since the digests form a set.
    versions[std::string(name)].insert(*digest);
  }
  return versions;
}

std::string VersionLine(uint64_t digest, const std::string& name) {
  char hex[kDigestDigits + 1];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  return std::string(hex) + " " + name + "\n";
}

std::string FormatLevelVersions(const LevelVersions& versions) {
  std::string text;
  for (const auto& [name, digests] : versions) {
    for (const uint64_t digest : digests) text += VersionLine(digest, name);
  }
  return text;
}

}  // namespace pw
