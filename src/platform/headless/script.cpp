#include "platform/headless/script.h"

#include <charconv>
#include <map>

#include "platform/keys.h"
#include "platform/text_lines.h"

namespace pw {
namespace {

constexpr long long kMaxTick = 10LL * 365 * 24 * 3600;

const std::map<std::string_view, KeyText>& NamedKeys() {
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

bool ParseNumber(std::string_view text, long long low, long long high, long long& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

ScriptEvent ParseLine(std::string_view keyword, std::string_view argument, bool hasArgument, int number) {
  ScriptEvent event;
  event.line = number;
  const auto fail = [&](const std::string& why) -> ScriptEvent { throw ScriptError(number, why); };
  const auto noArgument = [&] {
    if (hasArgument) fail("'" + std::string(keyword) + "' takes no argument");
  };
  if (const auto named = NamedKeys().find(keyword); named != NamedKeys().end()) {
    noArgument();
    event.keys = {named->second};
  } else if (keyword == "key") {
    if (argument.size() != 1) return fail("'key' needs exactly one character");
    event.keys = {CharKey(static_cast<unsigned char>(argument[0]))};
  } else if (keyword == "code" || keyword == "ext") {
    long long code = 0;
    if (!ParseNumber(argument, 0, 255, code))
      return fail("'" + std::string(keyword) + "' needs a number 0..255");
    event.keys = {keyword == "code" ? CharKey(static_cast<int>(code)) : ExtendedKey(static_cast<int>(code))};
  } else if (keyword == "type" || keyword == "line") {
    if (keyword == "type" && argument.empty()) return fail("'type' needs a text");
    for (const char ch : argument) event.keys.push_back(KeyText(1, ch));
    if (keyword == "line") event.keys.push_back(kEnterKey);
  } else if (keyword == "modifier") {
    noArgument();
    event.kind = ScriptEvent::Kind::kModifier;
  } else if (keyword == "tick") {
    event.kind = ScriptEvent::Kind::kTick;
    event.seconds = 1;
    if (hasArgument && !ParseNumber(argument, 1, kMaxTick, event.seconds)) {
      return fail("'tick' needs a whole number of seconds from 1");
    }
  } else if (keyword == "snap") {
    noArgument();
    event.kind = ScriptEvent::Kind::kSnap;
  } else {
    return fail("unknown keyword '" + std::string(keyword) + "'");
  }
  return event;
}

}  // namespace

std::vector<ScriptEvent> ParseScript(std::string_view text) {
  std::vector<ScriptEvent> events;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::string_view line = TakeLine(text);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    const size_t space = line.find(' ');
    const std::string_view keyword = line.substr(0, space);
    const bool hasArgument = space != std::string_view::npos;
    const std::string_view argument = hasArgument ? line.substr(space + 1) : std::string_view{};
    events.push_back(ParseLine(keyword, argument, hasArgument, number));
  }
  return events;
}

}  // namespace pw
