// pushwright-game: the game in a desktop window, playing the level files of
// the current directory. Players start it through the pushwright command
// (play_main.cpp), which chooses that directory.

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "command_line/version.h"
#include "game/game.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/recorder.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// The recording the pushwright command asked for with --record, if any.
struct Recording {
  explicit Recording(int fd, pw::FileSystem& files)
      : sink(fd), recorder(sink, files, std::string("pushwright ") + pw::kProjectVersion) {}
  pw::DescriptorSink sink;
  pw::SessionRecorder recorder;
};

// Closes the recording; a recording that lost lines turns success into 1.
int Closed(std::unique_ptr<Recording>& recording, int status) {
  if (!recording) return status;
  std::string error;
  if (recording->sink.Close(error)) return status;
  std::cerr << "pushwright: the recording is not whole: " << error << "\n";
  return status == 0 ? 1 : status;
}

}  // namespace

int main() {
  std::string error;
  const int recordFd = pw::RecordingDescriptorFromEnvironment(error);
  if (recordFd == -2) {
    std::cerr << "pushwright: cannot record: " << error << "\n";
    return 1;
  }
  std::unique_ptr<pw::SdlBackend> backend = pw::SdlBackend::Open(error);
  if (!backend) {
    std::cerr << "pushwright: cannot open a window: " << error << "\n";
    return 1;
  }
  if (recordFd >= 0) {
    // Behaviour: Recording into a file
    // (a reader of the recording that goes away fails the recording's
    // writes, which is said at the end; it does not end the game)
    std::signal(SIGPIPE, SIG_IGN);
    if (!pw::StartRecordingFile(recordFd, error)) {
      std::cerr << "pushwright: cannot record: " << error << "\n";
      return 1;
    }
  }
  pw::PosixFileSystem disk(".");
  std::unique_ptr<Recording> recording =
      recordFd >= 0 ? std::make_unique<Recording>(recordFd, disk) : nullptr;
  pw::Platform platform(*backend, recording ? recording->recorder.files() : disk);
  if (recording) platform.SetObserver(&recording->recorder);
  pw::Game game(platform);
  try {
    pw::RunGame(game);
  } catch (const pw::ProgramEnd& end) {
    if (recording) recording->recorder.Finish();
    backend.reset();  // restores the desktop before anything is printed
    if (!end.message.empty()) std::cerr << end.message << "\n";
    return Closed(recording, end.status);
  } catch (const std::exception& problem) {
    // Nothing else is expected (the game handles its own errors); still
    // one line and a status rather than an abort.
    if (recording) recording->recorder.Stopped(problem.what());
    backend.reset();
    std::cerr << "pushwright: " << problem.what() << "\n";
    return Closed(recording, 1);
  }
}
