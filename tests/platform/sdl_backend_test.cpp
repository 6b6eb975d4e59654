// The window's handling of keyboard events, on SDL's dummy video driver:
// events are pushed into SDL's queue as the X server would send them, and
// the backend's polls take them.

#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/framebuffer.h"

namespace pw {
namespace {

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable wins over the backend's own choice of drivers.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    backend_ = SdlBackend::Open(error);
    ASSERT_NE(backend_, nullptr) << error;
  }
  void TearDown() override {
    backend_.reset();
    unsetenv("SDL_VIDEODRIVER");
  }

  void PushKey(Uint32 type, SDL_Keycode key, Uint16 mod, bool repeat) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  // Takes every queued event into `keys_`.
  void Poll() { backend_->Poll(screen_, keys_); }
  bool FullScreen() const { return (SDL_GetWindowFlags(backend_->window()) & SDL_WINDOW_FULLSCREEN) != 0; }

  std::unique_ptr<SdlBackend> backend_;
  Framebuffer screen_;
  KeyQueue keys_;
};

TEST_F(SdlBackendTest, HeldAltEnterSwitchesFullScreenOnceAndTypesNothing) {
  ASSERT_FALSE(FullScreen());
  PushKey(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT, false);
  PushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, false);
  Poll();
  EXPECT_TRUE(FullScreen());
  // The key held: the X server repeats it (25 a second) until it is let go.
  for (int i = 0; i < 5; ++i) PushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, true);
  PushKey(SDL_KEYUP, SDLK_RETURN, KMOD_LALT, false);
  Poll();
  EXPECT_TRUE(FullScreen()) << "a repeat of a held Alt+Enter switched back";
  PushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, false);
  PushKey(SDL_KEYUP, SDLK_RETURN, KMOD_LALT, false);
  PushKey(SDL_KEYUP, SDLK_LALT, KMOD_NONE, false);
  Poll();
  EXPECT_FALSE(FullScreen()) << "a second press did not switch back";
  EXPECT_TRUE(keys_.empty()) << "Alt+Enter reached the game as a key";
}

}  // namespace
}  // namespace pw
