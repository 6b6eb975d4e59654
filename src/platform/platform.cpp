#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/error.h"
#include "platform/keys.h"

namespace pw {

void Platform::EndProgram() {
  throw ProgramEnd{0, {}};
}

void Platform::ReadingKeyboard() {
  if (observer_ != nullptr) observer_->KeyboardRead(screen_.pixels());
}

void Platform::ReadClock() {
  clockText_ = FormatTimeText(backend_.Now());
  if (observer_ != nullptr) observer_->ClockRead(clockText_);
}

KeyText Platform::TakeKey() {
  KeyText key = std::move(keys_.front());
  keys_.pop_front();
  if (observer_ != nullptr) observer_->KeyTaken(key);
  return key;
}

KeyText Platform::PollKey() {
  ReadingKeyboard();
  backend_.Poll(screen_.pixels(), keys_);
  ReadClock();
  if (keys_.empty()) {
    if (observer_ != nullptr) observer_->NothingPolled();
    return {};
  }
  return TakeKey();
}

KeyText Platform::NextKeyWaiting() {
  ReadingKeyboard();
  while (keys_.empty()) {
    backend_.WaitForKey(screen_.pixels(), keys_);
    ReadClock();
  }
  return TakeKey();
}

void Platform::WaitForKeyPress() {
  ReadingKeyboard();
  backend_.WaitForKeyPress(screen_.pixels(), keys_);
  ReadClock();
  if (observer_ != nullptr) observer_->KeyPressWaitEnded();
}

std::string Platform::TimeText() {
  // One reading per keyboard read: the key loop compares the text and keeps
  // it in two looks, which must agree, and a recording must see each change
  // of the text at the read after which the game met it.
  if (clockText_.empty()) ReadClock();
  return clockText_;
}

void Platform::PaceDrawing(int done, int total) {
  backend_.PaceDrawing(screen_.pixels(), done, total);
  if (observer_ != nullptr) observer_->Drawing(screen_.pixels(), done, total);
}

std::string FormatTimeText(const TimeOfDay& time) {
  long total = time.hours * 3600L + time.minutes * 60L + time.seconds;
  if (time.hundredths >= 50) ++total;
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

int MillisecondsToClockTextChange(int64_t nanosecond) {
  constexpr int64_t kSecond = 1000000000;
  constexpr int64_t kHalf = kSecond / 2;
  const int64_t into = ((nanosecond % kSecond) + kSecond) % kSecond;
  const int64_t left = into < kHalf ? kHalf - into : kSecond + kHalf - into;
  // A millisecond past the change, so that the poll after the wait sees it.
  return static_cast<int>(std::min<int64_t>(1000, left / 1000000 + 1));
}

std::string Platform::ReadLine(std::string_view prompt, bool askMark) {
  // Where each echoed character stands, with the scroll count at the time,
  // so that Backspace finds its cell after the window scrolled.
  struct Cell {
    int64_t scrolls;
    int row;
    int column;
  };
  for (;;) {
    screen_.PrintText(prompt, false);
    if (askMark) screen_.PrintText("? ", false);
    std::string typed;
    std::vector<Cell> cells;
    for (;;) {
      const KeyText key = NextKeyWaiting();
      // Behaviour: Line input keys
      if (key.size() != 1) continue;  // extended keys do not edit the line
      const auto ch = static_cast<unsigned char>(key[0]);
      if (ch == kEnterCode) break;
      if (ch == kBackspaceCode) {
        if (typed.empty()) continue;
        const Cell cell = cells.back();
        typed.pop_back();
        cells.pop_back();
        const int row = cell.row - static_cast<int>(screen_.scrolls() - cell.scrolls);
        if (row >= 1) screen_.BlankCell(row, cell.column);
        screen_.MoveTextCursor(std::max(row, 1), cell.column);
        continue;
      }
      if (ch < 32 || ch == 127) continue;
      screen_.PutCharacter(ch);
      typed.push_back(static_cast<char>(ch));
      cells.push_back({screen_.scrolls(), screen_.row(), screen_.column() - 1});
    }
    screen_.EndLine();
    bool extra = false;
    std::string item = LineItem(typed, &extra);
    if (!extra) return item;
    // Behaviour: Redo from start
    screen_.EndLine();
    screen_.PrintText("Redo from start", true);
  }
}

std::string LineItem(std::string_view line, bool* extra) {
  const size_t start = std::min(line.find_first_not_of(' '), line.size());
  std::string_view item;
  std::string_view rest;
  if (start < line.size() && line[start] == '"') {
    const size_t close = line.find('"', start + 1);
    item =
        line.substr(start + 1, close == std::string_view::npos ? std::string_view::npos : close - start - 1);
    rest = close == std::string_view::npos ? std::string_view{} : line.substr(close + 1);
  } else {
    const size_t comma = line.find(',', start);
    item = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const size_t last = item.find_last_not_of(' ');
    item = item.substr(0, last == std::string_view::npos ? 0 : last + 1);
    rest = comma == std::string_view::npos ? std::string_view{} : line.substr(comma);
  }
  *extra = rest.find_first_not_of(' ') != std::string_view::npos;
  return std::string(item);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Greedy glob with backtracking to the last star.
  size_t n = 0;
  size_t p = 0;
  size_t starP = std::string_view::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Behaviour: Listing order and width
std::string ListingEntry(const DirectoryEntry& entry) {
  constexpr size_t kEntryWidth = 18;
  const std::string& name = entry.name;
  const std::string marker = entry.isDirectory ? "<DIR> " : "      ";
  const size_t dot = name.find_last_of('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.size() <= 8 && ext.size() <= 3) {
    std::string text = base + std::string(8 - base.size(), ' ');
    text += dot == std::string::npos ? std::string(4, ' ') : "." + ext + std::string(3 - ext.size(), ' ');
    return text + marker;
  }
  std::string text = name + marker;
  const size_t width = (text.size() + kEntryWidth - 1) / kEntryWidth * kEntryWidth;
  return text + std::string(width - text.size(), ' ');
}

std::vector<DirectoryEntry> Platform::Matches(const std::string& path, std::string_view pattern) {
  std::vector<DirectoryEntry> matches;
  try {
    for (DirectoryEntry& entry : files_.ListDirectory()) {
      if (MatchesPattern(entry.name, pattern)) matches.push_back(std::move(entry));
    }
  } catch (const PlatformError& error) {
    if (observer_ != nullptr) observer_->ListingFailed(path, error.code());
    throw;
  }
  // Behaviour: Listing order and width
  std::sort(matches.begin(), matches.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  // Only the matches are told: a recording holds what the screen shows,
  // not the other names of the player's directory.
  if (observer_ != nullptr) observer_->Listed(path, matches);
  return matches;
}

void Platform::ListFiles(std::string_view pattern) {
  const std::string path = files_.DirectoryPath();
  screen_.PrintText(path, true);
  const std::vector<DirectoryEntry> matches = Matches(path, pattern);
  if (matches.empty()) Raise(kFileNotFound);
  for (size_t i = 0; i < matches.size(); ++i) {
    screen_.PrintText(ListingEntry(matches[i]), false);
    if (i + 1 < matches.size()) {
      const size_t nextWidth = ListingEntry(matches[i + 1]).size();
      if (static_cast<int>(nextWidth) > kTextColumns + 1 - screen_.column()) screen_.EndLine();
    }
  }
  screen_.EndLine();
  const int64_t free = files_.FreeBytes();
  if (observer_ != nullptr) observer_->FreeSpaceListed(free);
  screen_.PrintInteger(free, false);
  screen_.PrintText("Bytes free", true);
}

}  // namespace pw
