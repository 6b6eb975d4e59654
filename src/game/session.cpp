#include "game/session.h"

#include "platform/error.h"

namespace pw {

namespace {

std::unique_ptr<SessionRecorder> RecorderFor(RecordingSink* recording, FileSystem& files,
                                             std::string_view program) {
  return recording != nullptr ? std::make_unique<SessionRecorder>(*recording, files, program) : nullptr;
}

}  // namespace

Session::Session(Backend& backend, FileSystem& files, RecordingSink* recording, std::string_view program)
    : recorder_(RecorderFor(recording, files, program)),
      platform_(backend, recorder_ ? recorder_->files() : files),
      game_(platform_) {
  platform_.SetObserver(recorder_.get());
}

SessionEnd Session::Run(const std::function<void(Game&)>& play) {
  SessionEnd end;
  try {
    play(game_);
  } catch (const ProgramEnd& ended) {
    // An ending with a failure (the display refused the window, no level
    // to start with) is named in the recording's last line.
    const std::string program = "pushwright: ";
    if (ended.status == 0 || ended.message.empty()) {
      if (recorder_) recorder_->Finish();
    } else {
      RecordStopped(ended.message.rfind(program, 0) == 0 ? ended.message.substr(program.size())
                                                         : ended.message);
    }
    end.status = ended.status;
    end.message = ended.message;
  } catch (const ScriptExhausted&) {
    end.keysRanOut = true;
  } catch (const std::exception& problem) {
    // Nothing else is expected (the game handles its own errors); still
    // one line and a status rather than an abort.
    if (recorder_) recorder_->Stopped(problem.what());
    end.status = 1;
    end.message = std::string("pushwright: ") + problem.what();
    end.failure = std::current_exception();
  }
  return end;
}

void Session::RecordStopped(const std::string& why) {
  if (recorder_) recorder_->Stopped(why);
}

}  // namespace pw
