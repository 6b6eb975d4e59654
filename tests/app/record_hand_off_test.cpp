/*
 * Checks how an open file descriptor for a recording is passed on through the environment variable
 * PUSHWRIGHT_RECORD_FD. The tests set the variable directly or through HandOverRecording, and
 * TakeHandedRecording turns it into a state, a descriptor and a problem text. Taking also removes
 * the variable, so each case has to set it anew.
 */
#include "app/record_hand_off.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/scripted_game.h"

namespace pw {
namespace {

using State = HandedRecording::State;

TEST(RecordingHandOff, TakesOnlyADescriptorOpenForWriting) {
  test::TempDir dir;
  const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Opened without O_CLOEXEC, so the flag found on it at the end must have been set by the taking.
  const int writable = ::open(dir.File("rec").c_str(), O_WRONLY | O_CREAT, 0600);
  // Numbers below 3 belong to the standard streams, and the case "1" expects those to be refused.
  ASSERT_GE(readOnly, 3);
  ASSERT_GE(writable, 3);
  const struct {
    std::string value;
    State expected;
  } cases[] = {
      {"", State::kUnusable},
      {"x", State::kUnusable},
      {"3x", State::kUnusable},
      {"1", State::kUnusable},
      {std::to_string(readOnly), State::kUnusable},
      {"999", State::kUnusable},
      {std::to_string(writable), State::kOpen},
  };
  for (const auto& c : cases) {
    ::setenv("PUSHWRIGHT_RECORD_FD", c.value.c_str(), 1);
    const HandedRecording handed = TakeHandedRecording();
    EXPECT_EQ(handed.state, c.expected) << c.value;
    // A problem text is present exactly when the descriptor was refused.
    EXPECT_EQ(handed.problem.empty(), c.expected == State::kOpen) << c.value;
    EXPECT_EQ(handed.fd, c.expected == State::kOpen ? writable : -1) << c.value;
    EXPECT_EQ(std::getenv("PUSHWRIGHT_RECORD_FD"), nullptr);
  }
  EXPECT_NE(::fcntl(writable, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(TakeHandedRecording().state, State::kNone) << "nothing handed over";
  ::close(readOnly);
  ::close(writable);
}

TEST(RecordingHandOff, TheGameTakesWhatTheCommandHandedOver) {
  test::TempDir dir;
  const int writable = ::open(dir.File("rec").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(writable, 3);
  HandOverRecording(writable);
  const HandedRecording handed = TakeHandedRecording();
  EXPECT_EQ(handed.state, State::kOpen);
  EXPECT_EQ(handed.fd, writable);
  ::close(writable);
}

}  // namespace
}  // namespace pw
