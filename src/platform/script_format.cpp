/*
 * Converts keys, file names, bytes and clock texts to and from the plain text used in key scripts.
 * Escaping and Base64 come as pairs, each decoder giving back what its encoder was given. Text
 * that a decoder or the clock parser cannot accept yields nullopt instead of an exception, so
 * callers must test the result. ClockStep builds on ClockSeconds and turns such a failure into a
 * step of one second. The functions keep no state between calls apart from a constant table of key
 * names.
 */
#include "platform/script_format.h"

#include <array>
#include <cstdio>

#include "platform/keys.h"

namespace pw {
namespace {

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr long kDaySeconds = 24 * 3600;

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The inverse of kBase64Digits. The padding sign gives -1 like any foreign character, so
// DecodeBase64 has to recognise padding before it asks here.
int Base64Value(char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
  if (ch >= '0' && ch <= '9') return ch - '0' + 52;
  if (ch == '+') return 62;
  if (ch == '/') return 63;
  return -1;
}

}  // namespace

const std::map<std::string_view, KeyText>& ScriptKeyNames() {
  // Built on the first call and shared afterwards. The string_view keys stay valid because they
  // point at string literals.
  static const std::map<std::string_view, KeyText> keys = {
      {"up", kUpArrow},
      {"down", kDownArrow},
      {"left", kLeftArrow},
      {"right", kRightArrow},
      {"space", CharKey(' ')},
      {"enter", kEnterKey},
      {"backspace", CharKey(kBackspaceCode)},
      {"escape", CharKey(kEscapeCode)},
      {"mode", kModeKey},
  };
  return keys;
}

std::string KeyLine(const KeyText& key) {
  // Names are tried first, as some named keys would also match a later form. A space, for one,
  // would come out as "code 32", since the printable range below begins after it.
  for (const auto& [name, text] : ScriptKeyNames()) {
    if (text == key) return std::string(name);
  }
  // The cast keeps bytes above 127 from being written as negative numbers.
  if (key.size() == 2 && key[0] == '\0') return "ext " + std::to_string(static_cast<unsigned char>(key[1]));
  // An empty key has no first byte to read and is written as "code 0".
  const int code = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  if (code > ' ' && code < 127) return std::string("key ") + static_cast<char>(code);
  return "code " + std::to_string(code);
}

std::string EscapeArgument(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    // Only a space at an end is escaped: "a b " becomes "a b\x20", with the inner space kept.
    const bool edgeSpace = ch == ' ' && (i == 0 || i + 1 == text.size());
    // The backslash must be escaped too, so that in the output a backslash can only begin an
    // escape. Bytes from 128 up pass unchanged.
    if (ch < 32 || ch == 127 || ch == '\\' || edgeSpace) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", ch);
      out += escaped;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

std::optional<std::string> UnescapeArgument(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Three more characters must follow the backslash, so a text ending in "\x4" is refused.
    if (i + 3 >= text.size() || text[i + 1] != 'x') return std::nullopt;
    const int high = HexValue(text[i + 2]);
    const int low = HexValue(text[i + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    // Either letter case is accepted: \x5c and \x5C both give 5 * 16 + 12 = 92, the backslash. The
    // result is appended without being scanned again.
    out += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return out;
}

// Three bytes make a 24-bit value that is cut into four digits of 6 bits. In a short last group
// the absent bytes count as zero and their digits become "=": the single byte "A" (65) gives 16,
// 16 and two signs, "QQ==".
std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (left > 1) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (left > 2) value |= static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64Digits[value >> 18 & 63];
    out += kBase64Digits[value >> 12 & 63];
    out += left > 1 ? kBase64Digits[value >> 6 & 63] : '=';
    out += left > 2 ? kBase64Digits[value & 63] : '=';
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts only at the end of the last group, and a third-place "=" only when the fourth
    // is one too. Elsewhere the sign reaches Base64Value and the text is refused.
    const int pads = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    unsigned value = 0;
    for (size_t j = 0; j < 4; ++j) {
      // Padding adds zero bits, so the real digits still land at the top of the 24-bit value:
      // "QQ==" gives 65 in the highest byte, and the two lower bytes are not written.
      const int digit = j >= 4 - static_cast<size_t>(pads) ? 0 : Base64Value(text[i + j]);
      if (digit < 0) return std::nullopt;
      value = value << 6 | static_cast<unsigned>(digit);
    }
    out += static_cast<char>(value >> 16 & 255);
    if (pads < 2) out += static_cast<char>(value >> 8 & 255);
    if (pads < 1) out += static_cast<char>(value & 255);
  }
  return out;
}

std::optional<long> ClockSeconds(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  std::array<long, 3> parts{};
  for (size_t part = 0; part < 3; ++part) {
    const char high = text[part * 3];
    const char low = text[part * 3 + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return std::nullopt;
    parts[part] = (high - '0') * 10 + (low - '0');
  }
  const long seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
  // Minutes and seconds need their own limits: 23:59:60 adds up to exactly 86400 and would pass
  // the total alone. The total limits the hours, letting 24:00:00 through but not 24:00:01.
  if (parts[1] > 59 || parts[2] > 59 || seconds > kDaySeconds) return std::nullopt;
  return seconds;
}

// The result is at least 1 in every case. From 23:59:58 to 00:00:03 the difference is -86395, more
// than half a day back, so a day is added and the step is 5. From 24:00:00 to 00:00:00 that sum is
// 0, and 1 is returned instead.
long ClockStep(std::string_view from, std::string_view to) {
  const std::optional<long> start = ClockSeconds(from);
  const std::optional<long> end = ClockSeconds(to);
  if (!start || !end) return 1;
  const long step = *end - *start;
  if (step > 0) return step;
  // Midnight passed while the game did not look: the day wrapped. A small
  // step back is the clock being set, not a day gone by.
  if (-step > kDaySeconds / 2) return step + kDaySeconds > 0 ? step + kDaySeconds : 1;
  // Equal texts and steps back of up to twelve hours end here.
  return 1;
}

}  // namespace pw
