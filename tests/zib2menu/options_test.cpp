// The option controls edited in place: the counters' steps, range and
// auto-repeat, the switches and their effects, the music preview of the
// sound page, the screen-position page, and the counters' rows read back
// from the test window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/AudioServices.h"
#include "app/Vibrate.h"
#include "audio/EmitterKinds.h"
#include "audio/Voice.h"
#include "render/DrawContext.h"
#include "tests/zib2menu/options_fixture.h"
#include "tools/WavForms.h"
#include "zib2/menu/OptionControls.h"
#include "zib2/menu/ScreenCalibration.h"

namespace {

// The controls on the menu node's emitter, with the option values they
// change put back afterwards.
class OptionsControlTest : public MenuNodeTest {
 protected:
  // Loads the three caption keys the switches and the screen page use, builds the menu, and points
  // all four controls at the node's emitter so that played() records their move sounds.
  void SetUp() override {
    MenuNodeTest::SetUp();
    loadMenuLanguage({"vibrations_on", "vibrations_off", "ps2_calibrate_screen"});
    makeMenu();
    for (eMenuItemGroup* control : std::initializer_list<eMenuItemGroup*>{&sfx, &music, &vibration, &mode})
      control->setSoundEmitter(soundLog.get());
  }
  // Each global option goes back to the value captured when the fixture was built, so a test's
  // volumes, switches and offsets never reach the next test.
  void TearDown() override {
    setMasterSFXVolume(savedSfx);
    setMasterMusicVolume(savedMusic);
    vibrationEnabled = savedVibration;
    forceMonoOutput = savedMono;
    screenOffsetX = savedOffsets[0];
    screenOffsetY = savedOffsets[1];
    MenuNodeTest::TearDown();
  }
  // Console lines of what runs meanwhile.
  template <class F>
  std::string printedBy(F&& run) {
    // Capturing stdout lets a test compare the controls' console lines exactly, and keeps them out
    // of the test output.
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
  }

  // Default member initializers run when the fixture is constructed, before SetUp and the test
  // body, so these hold the options as they were before the test.
  const float savedSfx = getMasterSFXVolume();
  const float savedMusic = getMasterMusicVolume();
  const bool savedVibration = vibrationEnabled;
  const uint8_t savedMono = forceMonoOutput;
  const int32_t savedOffsets[2] = {screenOffsetX, screenOffsetY};
  eSoundVolumeCounter sfx;
  eMusicVolumeCounter music;
  eVibrationOnOff vibration;
  eSoundModeMenuItem mode;
};

// Volume counters run from 0 to 10. At the edge the step is refused with no sound; inside, it
// moves one and plays the move sound. For example, sfx at 9 stepped up reaches 10 and sets the
// master volume to 10 / 10 = 1, while a second step at 10 stays at 10.
TEST_F(OptionsControlTest, CountersStepWithinZeroAndTheirMaximum) {
  const struct Case {
    eMIGCounter* counter;
    int32_t start;
    bool up;
    int32_t value;
    bool sound;
  } cases[] = {
      {&sfx, 10, true, 10, false}, {&sfx, 9, true, 10, true},  {&sfx, 0, false, 0, false},
      {&sfx, 1, false, 0, true},   {&music, 10, true, 10, false}, {&music, 0, false, 0, false},
      {&music, 4, true, 5, true},  {&music, 4, false, 3, true},
  };
  for (const Case& c : cases) {
    // The trace labels each failure with its row, such as "sfx 9 inc".
    SCOPED_TRACE(testing::Message() << (c.counter == &sfx ? "sfx " : "music ") << c.start << (c.up ? " inc" : " dec"));
    c.counter->setValue(c.start);
    played().clear();
    const std::string printed = printedBy([&] { c.up ? c.counter->inc() : c.counter->dec(); });
    // The " inc " or " dec " line is printed even when the step is refused at an edge.
    EXPECT_EQ(printed, c.up ? " inc " : " dec ");
    EXPECT_EQ(c.counter->_value, c.value);
    EXPECT_EQ(played(), c.sound ? std::vector<eSample*>{moveSound()} : std::vector<eSample*>{});
    // Every step, taken or not, sets its master volume.
    EXPECT_EQ(c.counter == &sfx ? getMasterSFXVolume() : getMasterMusicVolume(), float(c.value) / 10);
  }
  // Cancel: both volumes as they were backed up.
  sfx.setValue(3);
  // After the backup, the values are moved to 4 and 5. Restoring must put back both the counters
  // and the master volumes: 3 and 6 give 0.3 and 0.6.
  sfx.backupValue();
  music.setValue(6);
  music.backupValue();
  printedBy([&] {
    sfx.inc();
    music.dec();
  });
  sfx.restoreBackupValue();
  music.restoreBackupValue();
  EXPECT_EQ(sfx._value, 3);
  EXPECT_EQ(music._value, 6);
  EXPECT_EQ(getMasterSFXVolume(), 0.3f);
  EXPECT_EQ(getMasterMusicVolume(), 0.6f);
}

// A maximum of 1000 keeps 200 steps clear of any edge. A step is recorded as its update number,
// negative when the value fell.
TEST_F(OptionsControlTest, AHeldStickStepsOnceThenAfter140ThenEvery20) {
  sfx._max = 1000;
  sfx.setValue(0);
  // The pad is reset only after the updates, and the counter keeps its own memory of the push
  // between calls. Each call therefore continues from the previous one, which is what several
  // expectations below depend on.
  const auto holdFor = [&](int32_t updates, float x, int32_t button) {
    std::vector<int32_t> steps;
    getPad(0)->leftX = x;
    if (button >= 0) getPad(0)->buttons[button] = 1;
    printedBy([&] {
      for (int32_t i = 1; i <= updates; ++i) {
        const int32_t before = sfx._value;
        sfx.updateInteractive();
        if (sfx._value != before) steps.push_back(i * (sfx._value > before ? 1 : -1));
      }
    });
    *getPad(0) = ePadDevice();
    return steps;
  };
  // Holding right steps at once, then 140 updates later at 141, then every 20 updates: 161 and
  // 181.
  EXPECT_EQ(holdFor(200, 1, -1), (std::vector<int32_t>{1, 141, 161, 181}));
  EXPECT_EQ(holdFor(1, 0, -1), std::vector<int32_t>{}) << "back to the centre";
  EXPECT_EQ(holdFor(30, 0.86f, -1), std::vector<int32_t>{1});
  EXPECT_EQ(holdFor(30, 0.85f, -1), std::vector<int32_t>{}) << "not beyond 0.85";
  // The push from the 0.86 call is still counting: 30 updates at 0.86, 30 at 0.85, then 81 more
  // make 141, the first repeat.
  EXPECT_EQ(holdFor(90, 1, -1), std::vector<int32_t>{81}) << "0.85 neither ends the push nor the count";
  holdFor(1, 0, -1);
  // Button 12 follows the same timing as the stick: an immediate step, then one at update 141 of
  // 145.
  EXPECT_EQ(holdFor(145, 0, 12), (std::vector<int32_t>{1, 141})) << "pad button 12 pushes right";
  // On the left side, -0.85 already counts as a push, while +0.85 on the right did not.
  EXPECT_EQ(holdFor(3, -0.85f, -1), std::vector<int32_t>{-1}) << "-0.85 pushes left";
  EXPECT_EQ(holdFor(3, 0, 11), std::vector<int32_t>{}) << "held on from the push before";
  EXPECT_EQ(holdFor(3, 0.5f, 11), std::vector<int32_t>{}) << "button 11 with the stick half right: inside";
  // Button 11 with the stick at -0.5 starts a left step at the first update, while the same button
  // with the stick at +0.5 gave none.
  EXPECT_EQ(holdFor(3, -0.5f, 11), std::vector<int32_t>{-1});
}

TEST_F(OptionsControlTest, SwitchesToggleTheirOptionAndRestoreIt) {
  mode.setValue(0);
  mode.backupValue();
  // Each toggle prints its step and the new forceMonoOutput value.
  EXPECT_EQ(printedBy([&] { mode.inc(); }), " inc  forceMonoOutput =1\n");
  EXPECT_EQ(forceMonoOutput, 1);
  EXPECT_EQ(printedBy([&] { mode.dec(); }), " dec  forceMonoOutput =0\n");
  EXPECT_EQ(forceMonoOutput, 0);
  printedBy([&] { mode.inc(); });
  // The restore returns the switch and the global to the backed-up 0 after the last inc set them
  // to 1.
  mode.restoreBackupValue();
  EXPECT_EQ(forceMonoOutput, 0);
  EXPECT_FALSE(mode._on);

  vibration.setValue(1);
  vibration.backupValue();
  printedBy([&] { vibration.dec(); });
  EXPECT_FALSE(vibrationEnabled);
  vibration.restoreBackupValue();
  EXPECT_TRUE(vibrationEnabled);
  // The four sounds are the three mode toggles and the one vibration toggle. The two restores add
  // none.
  EXPECT_EQ(played().size(), 4u) << "each toggle, and no restore, plays the move sound";

  // Pad button 0 toggles on a new press; one held as the cursor arrives does not.
  getPad(0)->buttons[0] = 1;
  // Button 0 is already down when the cursor arrives, so the first update leaves the switch on.
  // Only the release followed by a new press turns it off, and holding on after that toggles
  // nothing.
  const std::string cursor = printedBy([&] {
    vibration.select();
    vibration.updateInteractive();
    EXPECT_TRUE(vibration._on);
    getPad(0)->buttons[0] = 0;
    vibration.updateInteractive();
    getPad(0)->buttons[0] = 1;
    vibration.updateInteractive();
    EXPECT_FALSE(vibration._on);
    EXPECT_FALSE(vibrationEnabled);
    vibration.updateInteractive();
    EXPECT_FALSE(vibration._on) << "once per press";
    vibration.deselect();
  });
  EXPECT_EQ(cursor, "cursor on\n inc cursor off\n");
  EXPECT_FALSE(vibration._cursorOn);
}

// The counter row is drawn into the 640 × 480 overlay, and row 112 is read back. The caption
// starts at the item's x of 40, and the percent text starts at x 490.
TEST_F(OptionsControlTest, ACounterRowShowsCaptionAndPercent) {
  context->beginOrtho2D(0, 640, 480, 0);
  eFont* font = menu->_font;
  context->setMaterial(font, 0);
  eMenuItem item;
  item._x = 40;
  sfx._caption = u"VOL";
  sfx.setValue(7);
  const struct Case {
    bool cursor;
    int red, green;
  } cases[] = {{false, 178, 178}, {true, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    sfx._cursorOn = c.cursor;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float y = 100;
    sfx.drawItem(y, 0.5f, font, &item, 0.7f, 0.7f, 0.7f);
    // Drawing a counter row leaves the running y where it was.
    EXPECT_EQ(y, 100);
    const std::vector<OptionsRun> runs = optionsRuns(112);
    // The space in "70 %" splits the percent into two runs. The span from the start of the second
    // run to the end of the third equals the width of the whole text.
    ASSERT_EQ(runs.size(), 3u) << "the caption, then \"70\" and \"%\" apart";
    EXPECT_EQ(runs[0].x0, 40);
    EXPECT_EQ(runs[0].x1 + 1 - runs[0].x0, int(font->getTextWidth(u"VOL", 0.5f)));
    EXPECT_EQ(runs[1].x0, 490);
    EXPECT_EQ(runs[2].x1 + 1 - runs[1].x0, int(font->getTextWidth(u"70 %", 0.5f)));
    EXPECT_EQ(runs[0].red, c.red);
    EXPECT_EQ(int(glwin::pixel(runs[1].x0, 479 - 112) >> 8 & 0xFF), c.green);
  }
  context->endOrtho2D();
}

TEST_F(OptionsControlTest, TheScreenPageMovesItsOffsetsWithinTheirLimits) {
  eSCMenu screen;
  // Each iteration runs one update with the input and one with a neutral pad, so every iteration
  // counts as a new press of one step.
  const auto push = [&](int32_t times, float x, float y, int32_t button) {
    return printedBy([&] {
      for (int32_t i = 0; i < times; ++i) {
        getPad(0)->leftX = x;
        getPad(0)->leftY = y;
        if (button >= 0) getPad(0)->buttons[button] = 1;
        screen.update(1);
        *getPad(0) = ePadDevice();
        screen.update(1);
      }
    });
  };
  // One push right sets the screen offset to 2 pixels. The backup prints the page's own value, 1,
  // which is one step.
  EXPECT_EQ(push(1, 1, 0, -1), " eScreenCalibrateMIG::setScreenPos() (2, 0)\n");
  EXPECT_EQ(printedBy([&] { screen.backupValue(); }), "backupValue: (1, 0)\n");
  push(30, 1, 0, -1);
  // Starting from 1 step, 30 more pushes stop at 25 steps, which is 50 pixels.
  EXPECT_EQ(screenOffsetX, 50) << "25 steps at most, twice";
  push(2, 0, 1, -1);
  // Two pushes with leftY at 1 move the global offset to -4.
  EXPECT_EQ(screenOffsetY, -4) << "up is negative";
  push(30, 0, 0, 13);
  // The page's Y value of -20 corresponds to screenOffsetY 40: the two have opposite signs and
  // differ by a factor of 2, and 30 pushes down stop at 20 steps.
  EXPECT_EQ(screen._offsetY, -20.0f) << "button 13 is down";
  EXPECT_EQ(screenOffsetY, 40);
  push(60, 0, 0, 11);
  // Sixty pushes left go from +25 steps past zero to the -25 limit.
  EXPECT_EQ(screenOffsetX, -50) << "button 11 is left";
  // The restore prints the backed-up step value, then sets the position again, which brings Y back
  // to 0.
  EXPECT_EQ(printedBy([&] { screen.restoreBackupValue(); }),
            "restoreBackupValue (1, 0)\n eScreenCalibrateMIG::setScreenPos() (2, 0)\n");
  EXPECT_EQ(screenOffsetY, 0);

  // The request and a frame of four bars near the overlay's edges.
  darkenBackground();
  context->beginOrtho2D(0, 640, 480, 0);
  context->setMaterial(menu->_font, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  screen.draw(context.get(), menu->_font, 0, 0, menu.get());
  // Pixel rows are read from the bottom, so y is flipped as in optionsRuns.
  const auto lit = [](int x, int y) { return glwin::pixel(x, 479 - y) != 0; };
  // Each of these points is lit just inside a bar's outer edge. The points one pixel further out,
  // checked next, must be dark: the bars cover y 22 to 423 and x 30 to 613.
  for (auto [x, y] : {std::pair{320, 22}, std::pair{320, 423}, std::pair{30, 200}, std::pair{613, 420}})
    EXPECT_TRUE(lit(x, y)) << x << ", " << y;
  for (auto [x, y] : {std::pair{320, 21}, std::pair{320, 424}, std::pair{29, 200}, std::pair{614, 200}})
    EXPECT_FALSE(lit(x, y)) << x << ", " << y;
  EXPECT_TRUE(lit(320, 224)) << "the request, centred";
  context->endOrtho2D();
}

TEST_F(OptionsControlTest, EnteringAControlIsFatal) {
  eMenuItemGroup* page = nullptr;
  EXPECT_DEATH(sfx.enterItem(page, nullptr), "xx");
}

// The music counter and the sound page over the manual sound back-end.
class OptionsPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous ZIB2_SOUND value, or its absence, is recorded so TearDown can put the
    // environment back as it was.
    const char* old = getenv("ZIB2_SOUND");
    if (old) previousBackend = old;
    hadBackend = old != nullptr;
    ASSERT_TRUE(folders.enter("options"));
    // The manual back-end must be chosen before the sound device is started.
    setenv("ZIB2_SOUND", "manual", 1);
    eAudio::initSoundDevice(0);
    // setSoundEmitter is expected to load a preview sample, which the assertion below checks is
    // not null; this WAV is written into the test's search folder beforehand.
    writeLevelWav(folders.root() + "sound/mnu_music.wav", 8000, 4410, true);
    page.addItem(&sfxItem);
    page.addItem(&musicItem);
    // The page reaches its counters through each item's _group.
    sfxItem._group = &sfx;
    musicItem._group = &music;
  }
  void TearDown() override {
    setMasterMusicVolume(savedMusic);
    // The preview and the emitter references are dropped before the samples are released and the
    // device is shut down.
    music._preview = nullptr;
    emitter = nullptr;
    eAudio::releaseAllSamples();
    eAudio::shutdownSoundDevice();
    if (hadBackend)
      setenv("ZIB2_SOUND", previousBackend.c_str(), 1);
    else
      unsetenv("ZIB2_SOUND");
    folders.leave();
  }

  const float savedMusic = getMasterMusicVolume();
  std::string previousBackend;
  bool hadBackend = false;
  SearchFolders folders;
  eRef<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  eMenuSoundOptionsItemGroup page;
  eMenuItem sfxItem, musicItem;
  eSoundVolumeCounter sfx;
  eMusicVolumeCounter music;
};

TEST_F(OptionsPreviewTest, TheMusicSamplePlaysWhileTheSoundPageIsOpen) {
  testing::internal::CaptureStdout();
  music.setSoundEmitter(emitter.get());
  ASSERT_NE(music._previewSample, nullptr);
  music.setValue(7);
  page.enter();
  ASSERT_NE(music._preview, nullptr);
  // The local reference keeps the sound observable after the counter lets go of it.
  eRef<eSound> preview = music._preview;
  // The checks that the sound was added and started come only after one emitter update.
  emitter->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(emitter->soundCount(), 1);
  EXPECT_TRUE(preview->isStarted());
  // A counter value of 7 gives a preview volume of 0.7.
  EXPECT_EQ(preview->getVolume(), 0.7f);
  music.inc();
  // After inc, the master volume is 0.8 but the preview plays at 0.72.
  EXPECT_FLOAT_EQ(preview->getVolume(), 0.72f) << "the music's share of the preview";
  EXPECT_EQ(getMasterMusicVolume(), 0.8f);
  page.leave();
  EXPECT_EQ(music._preview, nullptr);
  EXPECT_FALSE(preview->isStarted());
  emitter->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(emitter->soundCount(), 0) << "killed: the emitter drops it";

  // A preview still playing when the level's emitter goes is stopped with the next one.
  page.enter();
  preview = music._preview;
  emitter->update(nullptr, 1, 0, nullptr, false);
  ASSERT_TRUE(preview->isStarted());
  // Replacing the emitter must stop a preview still playing on the old one and clear _preview.
  emitter = new eSndEmiterAmb;
  music.setSoundEmitter(emitter.get());
  EXPECT_EQ(music._preview, nullptr);
  EXPECT_FALSE(preview->isStarted());
  // The whole test's output is captured: enter, inc, leave, enter. Replacing the emitter prints no
  // leave.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " eMusicVolumeCounter::enter()  inc  eMusicVolumeCounter::leave()  eMusicVolumeCounter::enter() ");
}

}  // namespace
