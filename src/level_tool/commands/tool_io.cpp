#include "level_tool/commands/tool_io.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <optional>

#include "os/error.h"
#include "os/files.h"
#include "os/replacement.h"

namespace pw {

std::string ToolIo::Read(const std::string& path, size_t limit) {
  if (path != "-") {
    try {
      os::ReadFile file = os::ReadBounded(path, limit);
      inputs_.push_back(file.status);
      return std::move(file.bytes);
    } catch (const os::Error& e) {
      throw ToolFileError(e.what());
    }
  }
  // Standard input is a stream (a pipe, a terminal, even a device): read
  // with the same bound, never all of it first. The program's own is read
  // from its descriptor, which tells a closed one or a directory from an
  // empty input.
  if (&in_ == &std::cin) {
    try {
      return os::ReadStream(os::kStandardInput, "standard input", limit);
    } catch (const os::Error& e) {
      throw ToolFileError(e.what());
    }
  }
  std::string bytes;
  char piece[65536];
  while (in_.read(piece, sizeof piece) || in_.gcount() > 0) {
    const auto got = static_cast<size_t>(in_.gcount());
    if (bytes.size() + got > limit) {
      throw ToolFileError(os::TooLarge("standard input", limit).what());
    }
    bytes.append(piece, got);
  }
  if (in_.bad()) throw ToolFileError(os::FailureText("read", "standard input", 0));
  return bytes;
}

LevelSource ToolIo::ReadLevelFile(const std::string& path) {
  LevelSource source;
  source.path = path;
  source.name = LevelNameOf(path);
  source.bytes = Read(path, kLevelFileLimit);
  return source;
}

bool ToolIo::IsAnInput(const std::string& path) const {
  std::optional<os::FileStatus> output;
  try {
    output = os::StatusOf(path);
  } catch (const os::Error&) {
    return false;  // the write says why it cannot be made
  }
  return output && std::any_of(inputs_.begin(), inputs_.end(),
                               [&](const os::FileStatus& input) { return os::SameFile(input, *output); });
}

void ToolIo::Write(const std::string& path, std::string_view bytes, InputUse use) {
  if (path == "-") {
    // Flushed here, so that a failure is reported before the command says
    // it is done, with the reason while errno still holds it.
    errno = 0;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      const int reason = errno;
      throw ToolFileError(os::FailureText("write", "standard output", reason));
    }
    return;
  }
  // A completed name ("render level1.brd level1.<Tab>") would replace the
  // input with the output.
  try {
    if (use == kKeepsInputs && IsAnInput(path)) os::Refuse("write", path, "it is the input file");
    os::ReplaceFile(path, bytes);
  } catch (const os::Error& e) {
    throw ToolFileError(e.what());
  }
}

}  // namespace pw
