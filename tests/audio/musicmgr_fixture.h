#pragma once
// A level's music for the manager's tests: a private media folder with the
// project bank and writer-made songs, a "misc.ini" per test, the sound
// device on the manual back-end and a current scene. Puts back the music
// globals, the effects' master gain and the mono switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GlutShell.h"
#include "audio/MidiPlayer.h"
#include "audio/Mixer.h"
#include "audio/MusicManager.h"
#include "audio/PacketsBox.h"
#include "audio/SoundDevice.h"
#include "audio/Voice.h"
#include "core/MiscIni.h"
#include "core/lang/Ref.h"
#include "scene/Scene.h"
#include "tests/platform/sound_fixture.h"
#include "tests/support/search_folders.h"
#include "tools/mkmidi/MidiWriter.h"
#include "tools/mksf2/SfWriter.h"

class MusicMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_folders.enter("zib2-music", "save/", "media/"));
    _env.set("ZIB2_SOUND", "manual");
    eAudio::shutdownSoundDevice();
    eAudio::initSoundDevice(0);
    std::filesystem::create_directories(media() + "music");
    ASSERT_TRUE(sf2::writeFile(media() + "music/levels.sf2", sf2::bytes(sf2::projectBank(100))));
    for (const char* name : {"empty", "a", "b", "c", "f"}) writeSong(name);
    _scene = new eScene;
  }
  void TearDown() override {
    manager->end(nullptr, nullptr);
    manager = nullptr;
    _scene = nullptr;
    theMiscIni.clear();
    eAudio::shutdownSoundDevice();
    noMusic = false;
    musicMuted = false;
    streamRestartRequested = false;
    sfxMasterVolume = 1;
    forceMonoOutput = 0;
    _folders.leave();
  }

  std::string media() const { return _folders.root() + "media/"; }
  // A one-note song on the sine lead that loops every two beats.
  void writeSong(const char* name) {
    midi::Song song;
    song.events = {midi::tempo(0, 500000), midi::noteOn(0, 0, 69, 100), midi::noteOff(480, 0, 69)};
    midi::finish(song, 960);
    ASSERT_TRUE(midi::writeFile(media() + "music/" + name + ".mid", midi::bytes(song)));
  }
  void level(const std::string& misc) {
    std::filesystem::create_directories(media() + "levels/L");
    std::ofstream(media() + "levels/L/misc.ini", std::ios::binary) << misc << "\n; the level's music\n";
    theMiscIni.load("L");
  }
  // begin, then the application's restart as a level load runs it.
  void load(const std::string& misc) {
    level(misc);
    manager->begin(nullptr, nullptr);
    manager->restart();
  }
  void step(float dt, int32_t times = 1) {
    _scene->_lastStep = dt;
    for (int32_t i = 0; i < times; ++i) manager->postUpdate();
  }
  eMidiPlayer* player(int32_t slot) const { return manager->_players[size_t(slot)].get(); }

  eRef<eMusicManager> manager{new eMusicManager};

 private:
  SearchFolders _folders;
  SoundEnv _env;
  eKeepCurrentScene _keepScene;
  eRef<eScene> _scene;
};
