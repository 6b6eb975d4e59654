#pragma once

#include <exception>
#include <string>

namespace pw {

// Error codes that failing platform operations hand to the program's error
// handler. No operation returns an error to its caller: it raises one.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,   // text position outside the grid
  kFileNotFound = 53,         // missing file; a listing with no match
  kDeviceIoError = 57,        // a read or write the device refuses
  kDiskFull = 61,             // no space left for a write
  kInputPastEnd = 62,         // an item read with no data left
  kBadFileName = 64,          // a name the file rules refuse
  kPermissionDenied = 70,     // no permission to read or write
  kPathFileAccessError = 75,  // any other failure to open a file
  kPathNotFound = 76,         // a directory of the path does not exist
};

// The one exception type of the platform: a failed operation and its code.
class PlatformError : public std::exception {
 public:
  explicit PlatformError(int code) : code_(code), what_("platform error " + std::to_string(code)) {}
  int code() const { return code_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int code_;
  std::string what_;
};

[[noreturn]] inline void Raise(int code) {
  throw PlatformError(code);
}

// Thrown to end the program: unwinds the game (closing any open file) to the
// program's main, which restores the display and exits with `status`.
// `message`, when not empty, is the one line main writes to stderr.
struct ProgramEnd {
  int status = 0;
  std::string message;
};

}  // namespace pw
