/*
 * Runs a test body without root's rights and reports whether it held, failed or was skipped. For
 * root it forks a child that becomes "nobody" and sends its result back as text through a pipe;
 * the parent reads to the end, then collects the child. An empty text means success, and a marker
 * byte in front means skipped.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pw::test {
namespace {

// Starts what the child writes when it cannot drop its rights.
constexpr char kCannot = 1;

}  // namespace

// In the child, whatever the body changes in memory is lost to the caller; only its text returns.
// Other exceptions reach the caller when run in this process, but a std::exception in the child
// becomes a "raised: " failure.
UnprivilegedRun RunUnprivileged(const std::filesystem::path& dir, const std::function<std::string()>& body) {
  if (::geteuid() != 0) {
    try {
      return {false, body()};
    } catch (const CannotRunHere& cannot) {
      return {true, cannot.why};
    }
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return {true, "no user nobody to run as"};
  // Copied out because getpwnam's result may be overwritten by a later call.
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  if (::chown(dir.c_str(), uid, gid) != 0)
    return {true, std::string("cannot give the directory away: ") + std::strerror(errno)};
  int pipe[2];
  if (::pipe(pipe) != 0) return {true, "no pipe"};
  const pid_t child = ::fork();
  if (child < 0) return {true, "cannot fork"};
  if (child == 0) {
    ::close(pipe[0]);
    std::string failure;
    // The user is changed last: once root is given up, the groups could no longer be set.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
      failure = std::string(1, kCannot) + "cannot become nobody";
    } else {
      try {
        failure = body();
      } catch (const CannotRunHere& cannot) {
        failure = std::string(1, kCannot) + cannot.why;
      } catch (const std::exception& e) {
        failure = std::string("raised: ") + e.what();
      }
    }
    (void)!::write(pipe[1], failure.data(), failure.size());
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string failure;
  char buffer[512];
  // Reading comes before waiting, since a child with more text than the pipe holds would block
  // until someone reads. A result of 0 means the write end is closed.
  for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    failure.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!failure.empty() && failure[0] == kCannot) return {true, failure.substr(1)};
  // A child that crashed may have written nothing, which would otherwise pass for success.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {false, "the unprivileged child died"};
  return {false, failure};
}

}  // namespace pw::test
