#pragma once

// The one family of errors for what the system refuses: every failure of
// the os layer is an Error, with the errno it met and one sentence made
// here, so that each program words a system failure the same way.

#include <stdexcept>
#include <string>

namespace pw::os {

// The text of an errno, as every program's messages give it.
std::string ErrnoText(int err);

// A failed operation on a file: the errno it met (0 when the file itself
// was refused, such as a FIFO where a regular file was wanted), the path as
// the caller named it, the reason (the errno's text, or why the file was
// refused) and the sentence "cannot DOING PATH: REASON".
class Error : public std::runtime_error {
 public:
  Error(int err, std::string path, const std::string& doing, std::string reason);
  int err() const { return err_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  int err_;
  std::string path_;
  std::string reason_;
};

// "cannot DOING WHAT: REASON" with the errno's text, or "cannot DOING WHAT"
// when `err` is 0 (a stream that failed without saying why).
std::string FailureText(const std::string& doing, const std::string& what, int err);

// Raises the Error of a failed system call that set `err`; `doing` is the
// verb of the message ("read", "write").
[[noreturn]] void Fail(int err, const std::string& doing, const std::string& path);

// Raises an Error with errno 0: the file is not one that may be used.
[[noreturn]] void Refuse(const std::string& doing, const std::string& path, const std::string& reason);

}  // namespace pw::os
