#pragma once
// The yes/no box in a scene with an overlay, the solid font as the default
// font and a one-language table (the question "SURE", the answers "YES" and
// "NO"), over the scripted input and the manual sound back-end with the two
// menu sounds in a private media folder. The scene's ambient emitter notes
// what it is asked to play; the owner notes the events it hears, with the
// tick. Each tick polls the keyboard, then writes pad 0 as the poll would
// leave it. Globals changed here (input, sound, language, latches, current
// scene) are put back afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "anim/Animate.h"
#include "app/KeyBindings.h"
#include "app/Pad.h"
#include "app/PadGadget.h"
#include "app/WindowServices.h"
#include "audio/EmitterKinds.h"
#include "audio/SoundDevice.h"
#include "core/Lang.h"
#include "hud/AskYesNo.h"
#include "hud/Ortho2D.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "platform/inputFake.h"
#include "render/Environment.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tests/hud/font_fixture.h"
#include "tests/hud/textwriter_fixture.h"
#include "tests/support/search_folders.h"
#include "tools/WavForms.h"

// The scene's ambient emitter: notes each play with its volume, pitch and pan.
class AskYesNoSoundLog : public eSndEmiterAmb {
 public:
  struct Play {
    eSample* sample;
    float volume, pitch, pan;
  };
  eSound* play(eSample* sample, float volume, float pitch, float pan) override {
    played.push_back({sample, volume, pitch, pan});
    return nullptr;
  }
  std::vector<Play> played;
};

// Notes the events it hears and the tick they came in.
class AskYesNoOwner : public Actor {
 public:
  using Actor::Actor;
  int32_t handleMessage(eMsg* message) override {
    heard.emplace_back(message->getName().c_str(), tick);
    return Actor::handleMessage(message);
  }
  std::vector<std::pair<std::string, int32_t>> heard;
  int32_t tick = 0;
};

// What is held during one tick.
struct AskYesNoInput {
  bool accept = false, cancel = false, enter = false;
  bool upKey = false, downKey = false, upButton = false, downButton = false;
  float stick = 0;
};

class AskYesNoTest : public DefaultSolidFontTest {
 protected:
  enum : uint32_t { kEnterKey = 0x1C, kUpKey = 0xC8, kDownKey = 0xD0 };

  void SetUp() override {
    DefaultSolidFontTest::SetUp();
    savedLang = theLang;
    const std::string file = englishLanguageFile({
        {"are_you_sure", "SURE"},
        {"menu_yes", "YES"},
        {"menu_no", "NO"},
        {"LONGQ", std::string(56, 'Q')},
    });
    theLang.loadMemory("lang.ini", file.data(), int32_t(file.size()));

    ASSERT_TRUE(folders.enter("askyesno"));
    const char* old = getenv("ZIB2_SOUND");
    hadBackend = old != nullptr;
    if (old) oldBackend = old;
    setenv("ZIB2_SOUND", "manual", 1);
    writeLevelWav(folders.root() + "sound/mnu_move.wav", 1000, 220, false);
    writeLevelWav(folders.root() + "sound/mnu_entr.wav", 2000, 220, false);
    eAudio::initSoundDevice(0);

    setDefaultKeyBindings();
    setWindowHandle(eWindowHandle(0x400001));
    fake.attach();
    initInputDevices();

    overlay->setName(eString("OrthoNode"));
    overlay->attachTo(scene, -1);
    soundLog->setName(eString("&SceneAmbSndEmtr"));
    soundLog->attachTo(scene, 0);
    owner->_scriptName = eString("question.def");
    box->setName(eString("ask"));
    player._lastStep = 1;
  }
  void TearDown() override {
    if (box->_owner) box->end(owner, nullptr);
    box = nullptr;
    for (uint32_t key : {kEnterKey, kUpKey, kDownKey}) fake.press(key, false);
    pollInputDevices();
    *getPad(0) = ePadDevice();
    shutdownInputDevices();
    setWindowHandle(eWindowHandle::none);
    clearReleaseLatches(kPadFaceButtons);
    soundLog->played.clear();
    eAudio::releaseAllSamples();
    eAudio::shutdownSoundDevice();
    if (hadBackend)
      setenv("ZIB2_SOUND", oldBackend.c_str(), 1);
    else
      unsetenv("ZIB2_SOUND");
    folders.leave();
    theLang = savedLang;
    DefaultSolidFontTest::TearDown();
  }

  void beginBox() {
    box->begin(owner, nullptr);
    box->applyProperties(nullptr);
  }
  int32_t tell(const char* name) {
    eMsg m{eString(name)};
    return box->handleMessage(&m);
  }
  // One tick of the box with that input held.
  void tick(const AskYesNoInput& in = {}) {
    fake.press(kEnterKey, in.enter);
    fake.press(kUpKey, in.upKey);
    fake.press(kDownKey, in.downKey);
    pollInputDevices();
    ePadDevice* pad = getPad(0);
    *pad = ePadDevice();
    pad->leftY = in.stick;
    pad->buttons[0] = in.accept;
    pad->buttons[3] = in.cancel;
    pad->buttons[10] = in.upButton;
    pad->buttons[13] = in.downButton;
    ++owner->tick;
    box->update(player);
  }
  // Shows the question and ticks until it is fully open (16 ticks: the
  // scale follows the tick before).
  void open() {
    tell("showQuestion");
    owner->tick = 0;
    for (int32_t i = 0; i < 16; ++i) tick();
  }
  static eSample* sound(const char* name) { return eAudio::getSample(name); }
  std::vector<eSample*> played() const {
    std::vector<eSample*> samples;
    for (const AskYesNoSoundLog::Play& p : soundLog->played) samples.push_back(p.sample);
    return samples;
  }
  // The colour of the first glyph of a text as drawn.
  ePoint4 colourOf(int32_t i) const {
    eTextField* text = box->_texts[i];
    return text->colors(text->current())[0];
  }

  eLang savedLang;
  SearchFolders folders;
  std::string oldBackend;
  bool hadBackend = false;
  eFakeInput fake;
  eKeepCurrentScene keepScene;
  eRef<eScene> scene = new eScene;
  eRef<eOrtho2D> overlay = new eOrtho2D;
  eRef<AskYesNoSoundLog> soundLog = new AskYesNoSoundLog;
  eRef<AskYesNoOwner> owner = new AskYesNoOwner(eString("door"), scene);
  eRef<eAskYesNo> box = new eAskYesNo;
  eAnimate player;
};
