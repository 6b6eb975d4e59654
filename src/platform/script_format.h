#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"

// The spelling of key scripts (docs/replay.md) shared by the recorder,
// which writes them, and the replay runner, which reads them.

namespace pw {

// The keys a script names by a word of their own ("up", "enter", ...).
const std::map<std::string_view, KeyText>& ScriptKeyNames();

// The one script line that types `key`: a named key, "key C" for a
// printable character, "ext N" for another extended key, else "code N".
std::string KeyLine(const KeyText& key);

// A file name or path as a script argument: bytes below 32, 127, the
// backslash and a space at either end become \xHH, so that the argument is
// one line and no editor trims it.
std::string EscapeArgument(std::string_view text);
// The argument back; nullopt when a backslash starts no \xHH.
std::optional<std::string> UnescapeArgument(std::string_view text);

// Base64 (RFC 4648, with padding).
std::string EncodeBase64(std::string_view bytes);
// nullopt when `text` is not base64 of whole bytes.
std::optional<std::string> DecodeBase64(std::string_view text);

// The seconds a "hh:mm:ss" text stands for (hours up to 24); nullopt when
// the text is not one.
std::optional<long> ClockSeconds(std::string_view text);
// The tick, in seconds, that moves the clock text `from` to `to`: the
// difference, across midnight when `to` is early and `from` late in the
// day; 1 when the clock was set back or the text changed at midnight.
long ClockStep(std::string_view from, std::string_view to);

}  // namespace pw
