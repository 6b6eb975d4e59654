#pragma once

#include <string>
#include <string_view>

namespace pw {

// The browser's file system names files in Unicode text (UTF-8 in and out)
// and turns bytes that are not UTF-8 into U+FFFD, so "caf\x82" (e-acute on
// the screen) and "caf\x8a" (e-grave) would share one file. There each
// byte of 128 or more is spelt as the character the screen shows for it
// (code page 437), which is also the name the player sees in a download;
// bytes below 128 stay as they are.

// The browser's name of a file the game names `name`.
std::string BrowserFileName(std::string_view name);

// The game's name of a file the browser names `browserName`: the inverse
// of BrowserFileName. Characters that no byte is spelt as (a file the page
// named some other way) keep their UTF-8 bytes.
std::string GameFileName(std::string_view browserName);

}  // namespace pw
