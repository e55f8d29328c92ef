#pragma once
// The demo movie's player over a private media folder with movies from the
// project's writer: the 640 x 480 test window with a draw context, the sound
// device on the manual back-end, a current scene for the ambient emitter,
// the scripted input with the default bindings and one pad, and a test
// clock that moves on by a fixed step at every reading and lets the test
// look in before each of the player's passes. Everything changed is put
// back: the movie closed, the clock, the effects' gain and the music flags.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/KeyBindings.h"
#include "app/Pad.h"
#include "app/WindowServices.h"
#include "audio/MusicManager.h"
#include "audio/SoundDevice.h"
#include "audio/Voice.h"
#include "core/lang/Ref.h"
#include "hud/AviPlayer.h"
#include "platform/inputFake.h"
#include "platform/timer.h"
#include "render/DrawContext.h"
#include "scene/Scene.h"
#include "tests/platform/sound_fixture.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "tools/mkavi/AviWriter.h"

// The test clock: milliseconds that move on by `step` at every reading
// but the first (the player's start and its first pass read the same
// time); `look` runs before each reading with the time it will give.
struct AviTestClock {
  uint32_t ms = 0;
  uint32_t step = 100;
  std::function<void(uint32_t)> look;
  int32_t readings = 0;

  static AviTestClock*& current() {
    static AviTestClock* clock = nullptr;
    return clock;
  }
  static int64_t read() {
    AviTestClock& c = *current();
    const uint32_t now = c.ms;
    ++c.readings;
    if (c.look) c.look(now);
    if (c.readings > 1) c.ms += c.step;
    return int64_t(now) * (kCounterFrequency / 1000);
  }
};

// Raw pad buttons of the default bindings: action 8 (menu) and 9 (start).
constexpr int kAviMenuButton = 6, kAviStartButton = 7;

class AviTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folders.enter("avi", "save/", "media/"));
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    context = new eDrawContext;
    env.set("ZIB2_SOUND", "manual");
    eAudio::shutdownSoundDevice();
    eAudio::initSoundDevice(0);
    eScene::setCurrent(scene.get());
    setDefaultKeyBindings();
    setWindowHandle(eWindowHandle(0x400001));
    fake.attach();
    initInputDevices();
    AviTestClock::current() = &clock;
    setClockSource(AviTestClock::read);
  }
  void TearDown() override {
    aviClose();
    setClockSource(nullptr);
    AviTestClock::current() = nullptr;
    holdPadButtons({});
    pollInputDevices();
    shutdownInputDevices();
    setWindowHandle(eWindowHandle::none);
    // The movie's sample stays registered after the movie, as in the game
    // until the level ends.
    eAudio::releaseAllSamples();
    eAudio::shutdownSoundDevice();
    sfxMasterVolume = 1;
    musicMuted = false;
    streamRestartRequested = false;
    context = nullptr;
    folders.leave();
  }

  std::string media() const { return folders.root() + "media/"; }
  // Writes the movie as media + name.
  void writeMovie(const std::string& name, const avi::Movie& movie) {
    const std::string path = media() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(avi::writeFile(path, avi::bytes(movie)));
  }
  // A small movie of n frames at 25 a second.
  static avi::Movie smallMovie(int32_t frames, avi::Picture picture = avi::Picture::shade) {
    avi::Movie movie;
    movie.width = 32;
    movie.height = 32;
    movie.frames = frames;
    movie.picture = picture;
    return movie;
  }
  // The pad's buttons held for the next poll, the rest up.
  void holdPadButtons(std::initializer_list<int> buttons) {
    for (uint8_t& b : fake.pads[0].state.rgbButtons) b = 0;
    for (int b : buttons) fake.pads[0].state.rgbButtons[b] = 0x80;
  }
  // The alpha of the last quad drawn: the current colour it leaves.
  static float lastQuadAlpha() {
    float colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    return colour[3];
  }

  SearchFolders folders;
  SoundEnv env;
  eRef<eDrawContext> context;
  eKeepCurrentScene keepScene;
  eRef<eScene> scene = new eScene;
  eFakeInput fake;
  AviTestClock clock;
};
