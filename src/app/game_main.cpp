// pushwright-game: the game in a desktop window, playing the level files of
// the current directory. Players start it through the pushwright command
// (play_main.cpp), which chooses that directory.

#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/record_hand_off.h"
#include "command_line/version.h"
#include "game/session.h"
#include "os/shown_text.h"
#include "platform/file_system.h"
#include "platform/recorder.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Closes the recording; a recording that lost lines turns success into 1.
int Closed(std::optional<pw::DescriptorSink>& sink, int status) {
  if (!sink) return status;
  const std::optional<pw::os::Error> failure = sink->Close();
  if (!failure) return status;
  std::cerr << "pushwright: the recording is not whole: " << failure->reason() << "\n";
  return status == 0 ? 1 : status;
}

}  // namespace

int main() {
  const pw::HandedRecording handed = pw::TakeHandedRecording();
  if (handed.state == pw::HandedRecording::State::kUnusable) {
    std::cerr << "pushwright: cannot record: " << handed.problem << "\n";
    return 1;
  }
  const bool recorded = handed.state == pw::HandedRecording::State::kOpen;
  std::string error;
  std::unique_ptr<pw::SdlBackend> backend = pw::SdlBackend::Open(error);
  if (!backend) {
    std::cerr << "pushwright: cannot open a window: " << pw::os::ShownText(error) << "\n";
    return 1;
  }
  if (recorded) {
    // Behaviour: Recording into a file
    // (a reader of the recording that goes away fails the recording's
    // writes, which is said at the end; it does not end the game)
    std::signal(SIGPIPE, SIG_IGN);
    try {
      pw::StartRecordingFile(handed.fd);
    } catch (const pw::os::Error& e) {
      std::cerr << "pushwright: cannot record: " << e.reason() << "\n";
      return 1;
    }
  }
  pw::PosixFileSystem disk(".");
  if (recorded) disk.KeepSavesOff(handed.fd);
  std::optional<pw::DescriptorSink> sink;
  if (recorded) sink.emplace(handed.fd);
  pw::Session session(*backend, disk, sink ? &*sink : nullptr,
                      std::string("pushwright ") + pw::kProjectVersion);
  // Behaviour: Endings from outside
  // A display lost ends the process at once: the recording's last line is
  // written, and the file closed, before it does.
  backend->OnDisplayLost([&session, &sink](const std::string& why) {
    session.RecordStopped(why);
    if (sink) sink->Close();
  });
  const pw::SessionEnd end = session.Run();
  backend.reset();  // restores the desktop before anything is printed
  if (!end.message.empty()) std::cerr << pw::os::ShownText(end.message, pw::os::kLongestMessage) << "\n";
  return Closed(sink, end.status);
}
