/*
 * Words and throws the errors of the os layer: Fail takes its reason from an errno, Refuse takes
 * one from the caller with errno 0.
 */
#include "os/error.h"

#include <cstring>
#include <utility>

#include "os/shown_text.h"

namespace pw::os {

std::string ErrnoText(int err) {
  return std::strerror(err);
}

// The base is built first, so the message uses path and reason before they are moved into the
// fields. ShownText shapes the message alone.
Error::Error(int err, std::string path, const std::string& doing, std::string reason)
    : std::runtime_error("cannot " + doing + " " + ShownText(path) + ": " + ShownText(reason)),
      err_(err),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

std::string FailureText(const std::string& doing, const std::string& what, int err) {
  const std::string text = "cannot " + doing + " " + what;
  return err == 0 ? text : text + ": " + ErrnoText(err);
}

void Fail(int err, const std::string& doing, const std::string& path) {
  throw Error(err, path, doing, ErrnoText(err));
}

void Refuse(const std::string& doing, const std::string& path, const std::string& reason) {
  throw Error(0, path, doing, reason);
}

}  // namespace pw::os
