#pragma once

#include <array>
#include <string_view>

#include "platform/backend.h"

// The one vocabulary of keys: every backend, the key scripts and the game
// spell a key with these names. The page keeps a copy of the two tables in
// JavaScript (src/platform/web/page/keys.js); tests/platform/keys_test.cpp
// checks that the copy agrees.

namespace pw {

// The key text of an ordinary key: its one character.
inline KeyText CharKey(int code) {
  return KeyText(1, static_cast<char>(code));
}
// The key text of an extended key: code 0, then its scan code.
inline KeyText ExtendedKey(int scan) {
  return KeyText{'\0', static_cast<char>(scan)};
}

// Character codes of the keys that type one without printing it.
inline constexpr int kEnterCode = 13;
inline constexpr int kBackspaceCode = 8;
inline constexpr int kEscapeCode = 27;
inline constexpr int kTabCode = 9;
// Behaviour: Mode key
// The key that switches between game and build mode types this code
// (Alt with 1, 5, 6 on the keypad, or the page's mode button).
inline constexpr int kModeCode = 156;

// Scan codes of the extended keys.
inline constexpr int kUpScan = 72;
inline constexpr int kDownScan = 80;
inline constexpr int kLeftScan = 75;
inline constexpr int kRightScan = 77;
inline constexpr int kHomeScan = 71;
inline constexpr int kEndScan = 79;
inline constexpr int kPageUpScan = 73;
inline constexpr int kPageDownScan = 81;
inline constexpr int kInsertScan = 82;
inline constexpr int kDeleteScan = 83;
inline constexpr int kF1Scan = 59;  // F1 to F10 are 59 to 68
inline constexpr int kFunctionKeys = 10;
// The scan code of function key `n`, 1 to 10.
constexpr int FunctionKeyScan(int n) {
  return kF1Scan + n - 1;
}

// A key by the name a browser gives it (KeyboardEvent.key) and its code.
struct NamedKey {
  std::string_view name;
  int code;
};

// The keys with a character code of their own. (The tables' sizes follow
// their rows.)
inline constexpr auto kCodeKeys = std::to_array<NamedKey>({
    {"Enter", kEnterCode},
    {"Backspace", kBackspaceCode},
    {"Escape", kEscapeCode},
    {"Tab", kTabCode},
});

// The extended keys and their scan codes.
inline constexpr auto kExtendedKeys = std::to_array<NamedKey>({
    {"ArrowUp", kUpScan},       {"ArrowDown", kDownScan},     {"ArrowLeft", kLeftScan},
    {"ArrowRight", kRightScan}, {"Home", kHomeScan},          {"End", kEndScan},
    {"PageUp", kPageUpScan},    {"PageDown", kPageDownScan},  {"Insert", kInsertScan},
    {"Delete", kDeleteScan},    {"F1", FunctionKeyScan(1)},   {"F2", FunctionKeyScan(2)},
    {"F3", FunctionKeyScan(3)}, {"F4", FunctionKeyScan(4)},   {"F5", FunctionKeyScan(5)},
    {"F6", FunctionKeyScan(6)}, {"F7", FunctionKeyScan(7)},   {"F8", FunctionKeyScan(8)},
    {"F9", FunctionKeyScan(9)}, {"F10", FunctionKeyScan(10)},
});

// Key texts the game and the key scripts name.
inline const KeyText kModeKey = CharKey(kModeCode);
inline const KeyText kEnterKey = CharKey(kEnterCode);
inline const KeyText kRightArrow = ExtendedKey(kRightScan);
inline const KeyText kLeftArrow = ExtendedKey(kLeftScan);
inline const KeyText kDownArrow = ExtendedKey(kDownScan);
inline const KeyText kUpArrow = ExtendedKey(kUpScan);

}  // namespace pw
