// The window's handling of keyboard events, on SDL's dummy video driver:
// events are pushed into SDL's queue as the X server would send them, and
// the backend's polls take them.

#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/framebuffer.h"
#include "platform/keys.h"
#include "platform/sdl/x11_window.h"
#include "support/scripted_game.h"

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
  // A key pressed and let go, as the X server sends it.
  void Press(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    PushKey(SDL_KEYDOWN, key, mod, false);
    PushKey(SDL_KEYUP, key, mod, false);
  }
  void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  // Takes every queued event into `keys_`.
  void Poll() { backend_->Poll(screen_, keys_); }
  // The keys taken since the last call.
  std::vector<KeyText> Taken() {
    Poll();
    std::vector<KeyText> taken(keys_.begin(), keys_.end());
    keys_.clear();
    return taken;
  }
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

// The window's key for each key of the one vocabulary (platform/keys.h), by
// the vocabulary's name. A key added to the header fails here until the
// window maps it and this table says how.
const std::map<std::string_view, SDL_Keycode, std::less<>> kWindowKeys = {
    {"Enter", SDLK_RETURN},   {"Backspace", SDLK_BACKSPACE},
    {"Escape", SDLK_ESCAPE},  {"Tab", SDLK_TAB},
    {"ArrowUp", SDLK_UP},     {"ArrowDown", SDLK_DOWN},
    {"ArrowLeft", SDLK_LEFT}, {"ArrowRight", SDLK_RIGHT},
    {"Home", SDLK_HOME},      {"End", SDLK_END},
    {"PageUp", SDLK_PAGEUP},  {"PageDown", SDLK_PAGEDOWN},
    {"Insert", SDLK_INSERT},  {"Delete", SDLK_DELETE},
    {"F1", SDLK_F1},          {"F2", SDLK_F2},
    {"F3", SDLK_F3},          {"F4", SDLK_F4},
    {"F5", SDLK_F5},          {"F6", SDLK_F6},
    {"F7", SDLK_F7},          {"F8", SDLK_F8},
    {"F9", SDLK_F9},          {"F10", SDLK_F10},
};

TEST_F(SdlBackendTest, EveryKeyOfTheVocabularyTypesItsKeyText) {
  std::vector<std::pair<NamedKey, KeyText>> vocabulary;
  for (const NamedKey& key : kCodeKeys) vocabulary.emplace_back(key, CharKey(key.code));
  for (const NamedKey& key : kExtendedKeys) vocabulary.emplace_back(key, ExtendedKey(key.code));
  for (const auto& [named, expected] : vocabulary) {
    const auto window = kWindowKeys.find(named.name);
    if (window == kWindowKeys.end()) {
      ADD_FAILURE() << "no window key for " << named.name;
      continue;
    }
    Press(window->second);
    EXPECT_EQ(Taken(), std::vector<KeyText>{expected}) << named.name;
  }
}

TEST_F(SdlBackendTest, OtherWindowKeysTypeTheVocabularysKeyTexts) {
  const struct {
    const char* what;
    SDL_Keycode key;
    Uint16 mod;
    std::vector<KeyText> expected;
  } cases[] = {
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, {kEnterKey}},
      {"keypad 8 without NumLock", SDLK_KP_8, KMOD_NONE, {kUpArrow}},
      {"keypad 2 without NumLock", SDLK_KP_2, KMOD_NONE, {kDownArrow}},
      {"keypad 4 without NumLock", SDLK_KP_4, KMOD_NONE, {kLeftArrow}},
      {"keypad 6 without NumLock", SDLK_KP_6, KMOD_NONE, {kRightArrow}},
      {"keypad 7 without NumLock", SDLK_KP_7, KMOD_NONE, {ExtendedKey(kHomeScan)}},
      {"keypad 1 without NumLock", SDLK_KP_1, KMOD_NONE, {ExtendedKey(kEndScan)}},
      {"keypad 9 without NumLock", SDLK_KP_9, KMOD_NONE, {ExtendedKey(kPageUpScan)}},
      {"keypad 3 without NumLock", SDLK_KP_3, KMOD_NONE, {ExtendedKey(kPageDownScan)}},
      {"keypad 0 without NumLock", SDLK_KP_0, KMOD_NONE, {ExtendedKey(kInsertScan)}},
      {"keypad . without NumLock", SDLK_KP_PERIOD, KMOD_NONE, {ExtendedKey(kDeleteScan)}},
      // With NumLock the keypad types its digit as text, which comes as
      // its own event; the key itself types nothing.
      {"keypad 8 with NumLock", SDLK_KP_8, KMOD_NUM, {}},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, {CharKey(1)}},
      {"Ctrl+Z", SDLK_z, KMOD_RCTRL, {CharKey(26)}},
      {"a letter types through its text", SDLK_a, KMOD_NONE, {}},
      {"F11 is no key of the game", SDLK_F11, KMOD_NONE, {}},
  };
  for (const auto& c : cases) {
    Press(c.key, c.mod);
    EXPECT_EQ(Taken(), c.expected) << c.what;
  }
}

TEST_F(SdlBackendTest, AltAndDigitsTypeTheirCodeWhenAltIsLetGo) {
  const struct {
    const char* what;
    std::vector<SDL_Keycode> digits;
    KeyText expected;
  } cases[] = {
      {"Alt and 1, 5, 6 on the keypad", {SDLK_KP_1, SDLK_KP_5, SDLK_KP_6}, kModeKey},
      {"Alt and 1, 5, 6 on the top row", {SDLK_1, SDLK_5, SDLK_6}, kModeKey},
      {"a code above 255 is taken mod 256", {SDLK_3, SDLK_0, SDLK_0}, CharKey(300 % 256)},
      {"Alt and 6, 5", {SDLK_KP_6, SDLK_KP_5}, CharKey('A')},
  };
  for (const auto& c : cases) {
    PushKey(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT, false);
    for (const SDL_Keycode digit : c.digits) Press(digit, KMOD_LALT);
    EXPECT_TRUE(Taken().empty()) << c.what << ": typed before Alt was let go";
    PushKey(SDL_KEYUP, SDLK_LALT, KMOD_NONE, false);
    EXPECT_EQ(Taken(), std::vector<KeyText>{c.expected}) << c.what;
  }
}

TEST_F(SdlBackendTest, TextTypesItsCharactersInTheScreensCodePage) {
  const struct {
    const char* utf8;
    std::vector<KeyText> expected;
  } cases[] = {
      {"a", {CharKey('a')}},
      {"A1", {CharKey('A'), CharKey('1')}},
      {"\xc3\xa9", {CharKey(130)}},  // e acute
      {"\xe2\x82\xac", {}},          // the euro sign has no place in the code page
  };
  for (const auto& c : cases) {
    PushText(c.utf8);
    EXPECT_EQ(Taken(), c.expected) << c.utf8;
  }
}

// Each way the backend reads the keyboard or draws, for the endings that
// come from outside.
struct BackendCall {
  const char* name;
  std::function<void(SdlBackend&, Framebuffer&, KeyQueue&)> call;
};
const BackendCall kCalls[] = {
    {"poll", [](SdlBackend& b, Framebuffer& s, KeyQueue& k) { b.Poll(s, k); }},
    {"line input", [](SdlBackend& b, Framebuffer& s, KeyQueue& k) { b.WaitForKey(s, k); }},
    {"key wait", [](SdlBackend& b, Framebuffer& s, KeyQueue& k) { b.WaitForKeyPress(s, k); }},
};

TEST_F(SdlBackendTest, ARequestTheDisplayRefusedEndsTheGameWithOneLine) {
  for (const BackendCall& c : kCalls) {
    OnRefusedRequest(nullptr, 3);
    OnRefusedRequest(nullptr, 9);  // the first says what happened
    try {
      c.call(*backend_, screen_, keys_);
      ADD_FAILURE() << c.name << " went on";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 1) << c.name;
      EXPECT_EQ(end.message,
                "pushwright: the display refused the window a request (error 3); the window is gone")
          << c.name;
    }
    TearDown();
    SetUp();  // a new window starts with no failure
    Poll();
  }
}

TEST_F(SdlBackendTest, HangUpQuitAndTerminationEndTheGameAsClosingTheWindowDoes) {
  // As a game started with every signal at its default (a test run in the
  // background of a script, or under nohup, was started ignoring some).
  TearDown();
  for (const int signal : {SIGHUP, SIGQUIT, SIGTERM, SIGINT}) std::signal(signal, SIG_DFL);
  SetUp();
  for (const int signal : {SIGHUP, SIGQUIT, SIGTERM, SIGINT}) {
    for (const BackendCall& c : kCalls) {
      ASSERT_EQ(std::raise(signal), 0);
      try {
        c.call(*backend_, screen_, keys_);
        ADD_FAILURE() << c.name << " went on after signal " << signal;
      } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0) << c.name << ", signal " << signal;
        EXPECT_EQ(end.message, "") << c.name << ", signal " << signal;
      }
    }
  }
}

TEST_F(SdlBackendTest, ASignalStartedIgnoredStaysIgnored) {
  TearDown();
  for (const int signal : {SIGHUP, SIGQUIT}) std::signal(signal, SIG_IGN);
  SetUp();
  for (const int signal : {SIGHUP, SIGQUIT}) {
    struct sigaction now {};
    ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN) << "signal " << signal;
    ASSERT_EQ(std::raise(signal), 0);
    PushText("a");
    EXPECT_EQ(Taken(), std::vector<KeyText>{"a"}) << "signal " << signal << " ended the game";
  }
  TearDown();
  for (const int signal : {SIGHUP, SIGQUIT}) std::signal(signal, SIG_DFL);
  SetUp();
}

TEST(DisplayLost, SaysTheLastWordsThenOneLineAndEndsWithStatus1) {
  test::TempDir dir;
  const std::string said = (dir.path() / "said").string();
  EXPECT_EXIT(
      {
        SetDisplayLastWords([&](const std::string& why) { test::WriteBytes(said, why); });
        OnLostConnection();
      },
      testing::ExitedWithCode(1), "^pushwright: the connection to the display was lost\n$");
  EXPECT_EQ(test::ReadBytes(said), "the connection to the display was lost");
}

}  // namespace
}  // namespace pw
