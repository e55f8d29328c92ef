/*
 * Tests the music manager over a level. load writes misc.ini, begins and restarts the manager, and
 * step sets the scene's last step and runs postUpdate, which drives fades, tempo glides, slot
 * switches and mixing. Messages go through the static dispatcher, and the tests read the manager's
 * private state directly. Fatal paths run in child processes or under a fatal trap.
 */
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/MidiFile.h"
#include "audio/SoundStream.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "tests/audio/musicmgr_fixture.h"
#include "tests/support/death_output.h"
#include "tools/mkmidi/MidiWriter.h"

namespace {
// The songs' names per slot.
std::vector<std::string> musicMgrSongs(const eMusicManager& m) {
  std::vector<std::string> out;
  // Names are stored with backslashes, as the cases below expect.
  for (const auto& file : m._midiFiles) out.push_back(file->name().c_str());
  return out;
}

int32_t musicMgrSend(eMusicManager* m, const char* name, float arg) {
  eFloatMsg message(name, arg);
  // eFloatMsg carries the number for play, the tempo messages and setVolume; the result is the
  // dispatcher's answer.
  return eMusicManager::dispatcher(m, &message);
}

int32_t musicMgrSend(eMusicManager* m, const char* name) {
  eMsg message(name);
  return eMusicManager::dispatcher(m, &message);
}

// Captures the engine's log stream for one scope.
struct MusicMgrLog {
  // text is declared before old and members are built in declaration order, so text's buffer
  // exists when old's initializer installs it.
  MusicMgrLog() : old(std::clog.rdbuf(text.rdbuf())) {}
  // Putting the old buffer back before text is destroyed keeps clog from writing to a dead stream.
  ~MusicMgrLog() { std::clog.rdbuf(old); }
  std::ostringstream text;
  std::streambuf* old;
};
}  // namespace

TEST_F(MusicMgrTest, SlotsComeFromMiscIniAndSlotZeroStartsAtLevelBegin) {
  const std::string e = "music\\empty.mid";
  struct Case {
    const char* misc;
    std::vector<std::string> songs;
  };
  // An empty misc.ini still gives five slots, each the empty song.
  const Case cases[] = {
      {"", {e, e, e, e, e}},
      {"midi1 = \"a\" midi2 = \"b\" midi2Vol = 0.5 midi3 = \"c\" midi3Restartable = 1 midi3GCVol = 2",
       {"music\\a.mid", "music\\b.mid", "music\\c.mid", e, e}},
      // A gap takes the empty song; a sixth slot only when its key is given.
      {"midi2 = \"b\" midi6 = \"f\"", {e, "music\\b.mid", e, e, e, "music\\f.mid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.misc);
    load(c.misc);
    EXPECT_EQ(musicMgrSongs(*manager), c.songs);
    ASSERT_TRUE(manager->_soundFont && manager->_soundFont->isLoaded());
    EXPECT_EQ(manager->_mixer->players().size(), c.songs.size());
    EXPECT_EQ(manager->_currentSlot, 0);
    EXPECT_EQ(manager->_requiredSlot, eMusicManager::kNoSwitch);
    EXPECT_FALSE(player(0)->stopped());
    for (size_t i = 1; i < c.songs.size(); ++i) EXPECT_TRUE(player(int32_t(i))->stopped());
    // begin registers the manager in the current scene and as the shell's focus listener; end
    // undoes both and drops players and mixer.
    EXPECT_EQ(manager->registeredIn(), eScene::getCurrent());
    EXPECT_EQ(glutShell.focusListener, manager.get());
    testing::internal::CaptureStdout();
    // No output means every key of the case was read.
    theMiscIni.warnUnreferenced();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    manager->end(nullptr, nullptr);
    EXPECT_TRUE(manager->_players.empty());
    EXPECT_FALSE(manager->_mixer);
    EXPECT_EQ(glutShell.focusListener, nullptr);
  }
  // Unset volumes default to 1 and restartable to false.
  load("midi2 = \"b\" midi2Vol = 0.5 midi3Restartable = 1");
  EXPECT_FLOAT_EQ(manager->_slotVolume[1], 0.5f);
  EXPECT_FLOAT_EQ(manager->_slotVolume[0], 1.0f);
  EXPECT_TRUE(manager->_slotRestartable[2]);
  EXPECT_FALSE(manager->_slotRestartable[1]);
}

TEST_F(MusicMgrTest, SecondBeginWarnsAndRebuildsNothing) {
  load("midi1 = \"a\"");
  const eMidiPlayer* first = player(0);
  MusicMgrLog log;
  manager->begin(nullptr, nullptr);
  // The warning goes to clog, not stdout.
  EXPECT_NE(log.text.str().find("WARNING: eMusicManger begin\tcalled more\tthan once !!! "), std::string::npos);
  EXPECT_EQ(player(0), first);
  EXPECT_EQ(manager->_players.size(), 5u);
}

// Each message is the whole reason: no stale errno adds a "because" line.
TEST_F(MusicMgrTest, FatalErrors) {
  // Death tests match stderr, so stdout is joined to it. Five slots exist (0..4), so slot 4 plays
  // and slot 5 ends the process with code 1.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        load("midi1 = \"a\" midi2 = \"b\" midi3 = \"c\"");
        manager->playSlot(4);
        std::fprintf(stderr, "slot 4 plays\n");
        errno = ENOENT;
        manager->playSlot(5);
      },
      testing::ExitedWithCode(1), "slot 4 plays\n.*musicManager.*Wrong midi\tnumber !!!\n$");
  {
    std::ofstream(media() + "music/broken.sf2", std::ios::binary) << "RIFF....sfbk";
    EXPECT_EXIT(
        {
          dup2(2, 1);
          errno = ENOENT;
          load("soundFont = \"broken\"");
        },
        testing::ExitedWithCode(1), escaped("Cannot load\tsound font broken: a chunk is missing or runs past the file \n\n") + "$");
  }
  midi::Song held;
  held.events = {midi::noteOn(0, 0, 60, 100)};
  midi::finish(held, 480);
  ASSERT_TRUE(midi::writeFile(media() + "music/held.mid", midi::bytes(held)));
  // 120 notes held from packet 1 to 6 (1000 ticks a packet), one more in
  // packet 9: it fits a bank of the shortest release, not the game's (0.5 s).
  midi::Song crowd;
  crowd.division = 441;
  // At 8000 microseconds and 441 ticks a quarter, a second is 55125 ticks, and an 800-frame packet
  // at 44100 Hz is 800 / 44100 * 55125 = 1000 ticks.
  crowd.events = {midi::tempo(0, 8000)};
  for (int32_t n = 0; n < 120; ++n) crowd.events.push_back(midi::noteOn(500, n % 8, n, 100));
  for (int32_t n = 0; n < 120; ++n) crowd.events.push_back(midi::noteOff(5500, n % 8, n));
  // With the game bank's 0.5 s release (about 27562 ticks), the 120 notes released at 5500 still
  // sound at 8500, so this note is the 121st.
  crowd.events.push_back(midi::noteOn(8500, 8, 60, 100));
  crowd.events.push_back(midi::noteOff(8600, 8, 60));
  midi::finish(crowd, 200000);
  ASSERT_TRUE(midi::writeFile(media() + "music/crowd.mid", midi::bytes(crowd)));
  eMidiFile shortest;
  const std::vector<uint8_t> crowdBytes = midi::bytes(crowd);
  // Loading the image alone, without a bank, accepts the same bytes.
  ASSERT_EQ(eMidiFile::kSongLoaded, shortest.loadImage(crowdBytes.data(), uint32_t(crowdBytes.size()), "crowd"));
  std::ofstream(media() + "music/bad.mid", std::ios::binary) << "MThd";
  const struct {
    const char* song;
    const char* message;
  } songs[] = {
      {"bad", "Cannot\tload midi ! music\\bad.mid: no MThd chunk\n"},
      {"held", "Cannot\tload midi ! music\\held.mid: a note on channel 0 key 60 is not released within one loop\n"},
      {"crowd",
       "Cannot\tload midi ! music\\crowd.mid: more than 120 notes sound at once at tick 8500, held or in their "
       "release\n"},
  };
  // Each bad song is slot 1's, so the load itself ends the process before any play.
  for (const auto& row : songs) {
    EXPECT_EXIT(
        {
          dup2(2, 1);
          errno = ENOENT;
          load("midi2 = \"" + std::string(row.song) + "\"");
        },
        testing::ExitedWithCode(1), escaped(row.message) + "$")
        << row.song;
  }
  // The number is checked before it becomes an int.
  load("midi1 = \"a\"");
  // Values past int32's range, NaN and infinity are refused with the same message as slots 5 and
  // -1.
  for (float number : {3e9f, -3e9f, NAN, INFINITY, 5.0f, -1.0f}) {
    // The trap turns the fatal call into an eTrappedFatal exception within this scope, so the
    // process survives.
    const eFatalTrap trap;
    try {
      musicMgrSend(manager.get(), "play", number);
      ADD_FAILURE() << number;
    } catch (const eTrappedFatal& fatal) {
      EXPECT_EQ("Wrong midi\tnumber !!!", fatal.message) << number;
    }
  }
}

// Slots 0 and 1 hold songs that are not restartable, slot 2 one that is.
TEST_F(MusicMgrTest, PlayStopAndPlayLastDriveTheCountdown) {
  load("midi1 = \"a\" midi2 = \"b\" midi3 = \"c\" midi3Restartable = 1");
  step(1, 15);  // slot 0 fades in over 15 units
  EXPECT_FLOAT_EQ(manager->_fadeLevel, 1);
  EXPECT_FLOAT_EQ(player(0)->volume(), 1);

  // The playing slot changes nothing.
  EXPECT_EQ(musicMgrSend(manager.get(), "play", 0), 1);
  EXPECT_EQ(manager->_requiredSlot, eMusicManager::kNoSwitch);

  // Leaving a non-restartable slot sets fade time 80; the level falls by 2 / fadeTime a unit, so
  // 10 units take it from 1 to 0.75 and 40 reach 0.
  musicMgrSend(manager.get(), "play", 1);
  EXPECT_EQ(manager->_requiredSlot, 1);
  EXPECT_FLOAT_EQ(manager->_fadeTime, 80);
  step(1, 10);
  EXPECT_FLOAT_EQ(manager->_fadeLevel, 0.75f);
  EXPECT_FLOAT_EQ(player(0)->volume(), 0);  // silent through the countdown
  // The pending slot changes nothing; another one restarts the countdown with its time.
  musicMgrSend(manager.get(), "play", 1);
  EXPECT_FLOAT_EQ(manager->_fadeLevel, 0.75f);
  // A new target resets the level to 1 with its own time: 20 drops 0.1 a unit, so the switch lands
  // after 10 units.
  musicMgrSend(manager.get(), "play", 2);
  EXPECT_EQ(manager->_requiredSlot, 2);
  EXPECT_FLOAT_EQ(manager->_fadeLevel, 1);
  EXPECT_FLOAT_EQ(manager->_fadeTime, 20);
  step(1, 10);  // 10 units of silence, then slot 2 takes over
  EXPECT_EQ(manager->_currentSlot, 2);
  EXPECT_EQ(manager->_previousSlot, 0);
  EXPECT_TRUE(player(0)->stopped());
  EXPECT_FALSE(player(2)->stopped());
  // The switching update is the fade-in's first unit.
  EXPECT_NEAR(player(2)->volume(), 1.0f / 15, 1e-5);
  // Fade-in adds 1/15 a unit: the first unit plus 13 give 14/15.
  step(1, 13);
  EXPECT_NEAR(player(2)->volume(), 14.0f / 15, 1e-5);
  step(1);
  EXPECT_FLOAT_EQ(player(2)->volume(), 1);

  // stop then play: the play is the pending switch, counting from 1.
  musicMgrSend(manager.get(), "stop");
  step(1, 3);
  EXPECT_FLOAT_EQ(player(2)->volume(), 0);
  musicMgrSend(manager.get(), "play", 1);
  EXPECT_EQ(manager->_requiredSlot, 1);
  EXPECT_FLOAT_EQ(manager->_fadeLevel, 1);
  EXPECT_FLOAT_EQ(manager->_fadeTime, 80);
  // Not restartable: 40 units of silence (the level reaches 0 there and the
  // switch comes as it passes below), then a fade-in over 15.
  step(1, 39);
  EXPECT_EQ(manager->_currentSlot, 2);
  // After 39 units the level is 1 - 39 / 40 = 0.025; unit 40 takes it to 0, unit 41 switches and
  // is the fade-in's first unit, 1/15 = 2/30.
  EXPECT_NEAR(manager->_fadeLevel, 0.025f, 1e-5);
  step(1, 2);
  EXPECT_EQ(manager->_currentSlot, 1);
  EXPECT_NEAR(manager->_fadeLevel, 2.0f / 30, 1e-5);
  step(1, 14);
  EXPECT_FLOAT_EQ(player(1)->volume(), 1);

  // playLast goes back to slot 2 (restartable: fade time 30).
  musicMgrSend(manager.get(), "playLast");
  EXPECT_EQ(manager->_requiredSlot, 2);
  // At 30 the level drops 1/15 a unit, so after 14 units slot 1 still plays and by the 16th slot 2
  // does.
  EXPECT_FLOAT_EQ(manager->_fadeTime, 30);
  step(1, 14);
  EXPECT_EQ(manager->_currentSlot, 1);
  step(1, 2);
  EXPECT_EQ(manager->_currentSlot, 2);

  // stop runs the countdown, then nothing plays.
  musicMgrSend(manager.get(), "stop");
  // Stop with no target ends with slot -1 and the player stopped.
  step(1, 16);
  EXPECT_EQ(manager->_currentSlot, -1);
  EXPECT_TRUE(player(2)->stopped());
  // With nothing playing, play starts at once (not restartable: fade time 120).
  musicMgrSend(manager.get(), "play", 0);
  EXPECT_EQ(manager->_currentSlot, 0);
  EXPECT_FLOAT_EQ(manager->_fadeTime, 120);
  EXPECT_FALSE(player(0)->stopped());

  // forceStop stops the playing slot at once; the next update settles with nothing playing.
  EXPECT_EQ(musicMgrSend(manager.get(), "forceStop"), 1);
  EXPECT_TRUE(player(0)->stopped());
  EXPECT_EQ(manager->_currentSlot, -1);
  // kStop stays pending until the next update clears it.
  EXPECT_EQ(manager->_requiredSlot, eMusicManager::kStop);
  step(1);
  EXPECT_EQ(manager->_currentSlot, -1);
  EXPECT_EQ(manager->_requiredSlot, eMusicManager::kNoSwitch);
}

TEST_F(MusicMgrTest, TempoGlidesUpAndFallsAtOnce) {
  load("midi1 = \"a\"");
  // incTempo glides by 0.0025 a unit: 1.0025 after one, 1.5 after 200, then holds.
  musicMgrSend(manager.get(), "incTempo", 0.5f);
  step(1);
  EXPECT_FLOAT_EQ(player(0)->tempo(), 1.0025f);
  step(1, 199);
  EXPECT_NEAR(player(0)->tempo(), 1.5f, 1e-4);
  step(1, 10);
  EXPECT_FLOAT_EQ(player(0)->tempo(), 1.5f);
  // decTempo and setTempo apply at the next update with no glide.
  musicMgrSend(manager.get(), "decTempo", 0.5f);
  step(1);
  EXPECT_FLOAT_EQ(player(0)->tempo(), 1.0f);
  musicMgrSend(manager.get(), "setTempo", 0.5f);
  step(1);
  EXPECT_FLOAT_EQ(player(0)->tempo(), 0.5f);
}

TEST_F(MusicMgrTest, LongStepsMixTwice) {
  load("");
  step(1);  // the ring's first fill
  const ePacketsBox* ring = manager->_mixer->packets();
  const int32_t filled = ring->filled();
  // A step of 0.75 mixes once and 0.76 twice, so the number of mixes follows the step's length.
  step(0.75f);
  EXPECT_EQ(ring->filled(), filled + 1);
  step(0.76f);
  EXPECT_EQ(ring->filled(), filled + 3);
}

TEST_F(MusicMgrTest, MuteHoldsTheMusicAndTurnOnFadesItBackIn) {
  load("midi1 = \"a\"");
  // 60 units leave the fade-in at 1.
  step(1, 60);
  EXPECT_FLOAT_EQ(manager->_fadeIn, 1);
  EXPECT_TRUE(manager->_mixer->playing());
  manager->mute();
  step(1, 100);
  EXPECT_FALSE(manager->_mixer->playing());
  EXPECT_FLOAT_EQ(manager->_fadeIn, 0);
  // turnOn only requests a stream restart; the next update carries it out and starts the fade-in
  // at 0.02 a unit, so 50 units reach 1.
  manager->turnOn();
  EXPECT_TRUE(streamRestartRequested);
  step(1);
  EXPECT_FALSE(streamRestartRequested);
  EXPECT_TRUE(manager->_mixer->playing());
  EXPECT_FLOAT_EQ(manager->_fadeIn, 0.02f);
  step(1, 24);
  EXPECT_NEAR(manager->_fadeIn, 0.5f, 1e-5);
  step(1, 24);
  EXPECT_NEAR(manager->_fadeIn, 0.98f, 1e-5);
  step(1, 2);
  EXPECT_FLOAT_EQ(manager->_fadeIn, 1);
  // Focus lost mutes, regained turns on.
  manager->focusLost();
  EXPECT_TRUE(musicMuted);
  manager->focusRegained();
  EXPECT_FALSE(musicMuted);
}

TEST_F(MusicMgrTest, NoMusicReadsTheKeysAndKeepsTheEffectsGain) {
  eRef<eString2> option(new eString2(eString("-nomusic")));
  eRefMsg message("parseOption", option.get());
  // parseOption is handled by the static dispatcher with no manager object.
  eMusicManager::dispatcher(nullptr, &message);
  ASSERT_TRUE(noMusic);
  // A gap (slot 2's volume without its song) and a sixth slot: every key is read.
  level("midi1 = \"a\" midi1Vol = 2 midi2Vol = 0.5 midi3 = \"c\" midi6 = \"f\" midi6Restartable = 1 midi6GCVol = 1");
  // With noMusic, begin builds no mixer but still reads every slot key, as the empty warning
  // output shows.
  manager->begin(nullptr, nullptr);
  EXPECT_FALSE(manager->_mixer);
  testing::internal::CaptureStdout();
  theMiscIni.warnUnreferenced();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Under noMusic the effects gain is kept by the manager but not applied to sfxMasterVolume;
  // after -music the same call applies it.
  manager->setMasterSFXVolume(0.3f);
  EXPECT_FLOAT_EQ(sfxMasterVolume, 1);
  EXPECT_FLOAT_EQ(manager->getMasterSFXVolume(), 0.3f);
  eRef<eString2> on(new eString2(eString("-music")));
  eRefMsg back("parseOption", on.get());
  eMusicManager::dispatcher(nullptr, &back);
  EXPECT_FALSE(noMusic);
  manager->setMasterSFXVolume(0.3f);
  EXPECT_FLOAT_EQ(sfxMasterVolume, 0.3f);
  manager->setStereo(false);
  EXPECT_EQ(forceMonoOutput, 1);
  EXPECT_FALSE(manager->isStereo());
}

TEST_F(MusicMgrTest, RestartReturnsToTheCommittedState) {
  load("midi1 = \"a\" midi2 = \"b\"");
  step(1, 20);
  musicMgrSend(manager.get(), "play", 1);
  musicMgrSend(manager.get(), "incTempo", 0.5f);
  step(1, 50);
  ASSERT_EQ(manager->_currentSlot, 1);
  // commit records the slot, previous slot, tempo target and current tempo: 50 units at 0.0025
  // after incTempo give 1.125.
  manager->commit();
  step(1, 10);
  musicMgrSend(manager.get(), "play", 0);
  musicMgrSend(manager.get(), "setVolume", 0.5f);
  step(1, 5);
  // restart returns to that committed state, drops the pending switch and the later volume change,
  // and starts from silence with a stream restart requested.
  manager->restart();
  EXPECT_EQ(manager->_currentSlot, 1);
  EXPECT_EQ(manager->_previousSlot, 0);
  EXPECT_EQ(manager->_requiredSlot, eMusicManager::kNoSwitch);
  EXPECT_FLOAT_EQ(manager->_tempoTarget, 1.5f);
  EXPECT_NEAR(manager->_tempo, 1.125f, 1e-5);
  EXPECT_FLOAT_EQ(manager->_fadeTarget, 1);
  EXPECT_FLOAT_EQ(manager->_fadeTime, 30);
  EXPECT_FLOAT_EQ(manager->_fadeLevel, 0);
  EXPECT_FLOAT_EQ(manager->_fadeIn, 0);
  EXPECT_TRUE(streamRestartRequested);
  EXPECT_TRUE(player(0)->stopped());
  EXPECT_FALSE(player(1)->stopped());
}

TEST_F(MusicMgrTest, MasterMusicVolumeSetsTheStreamGain) {
  load("midi1 = \"a\"");
  step(1, 51);
  ASSERT_FLOAT_EQ(manager->_fadeIn, 1);
  const auto gains = [&] {
    int32_t left = 0, right = 0;
    EXPECT_EQ(DS_OK, manager->_mixer->stream()->left()->getVolume(&left));
    EXPECT_EQ(DS_OK, manager->_mixer->stream()->right()->getVolume(&right));
    return std::vector<int32_t>{left, right};
  };
  // The gain is read back from both stream buffers; master volume 0.5 changes both at once.
  EXPECT_EQ(gains(), (std::vector<int32_t>{-31, -31}));
  manager->setMasterMusicVolume(0.5f);
  EXPECT_EQ(gains(), (std::vector<int32_t>{-637, -637}));
  // After a mute the whole music fades back in to the master volume.
  manager->mute();
  manager->turnOn();
  // After turnOn the fade-in takes 50 units, so the gain is not yet at its target after 25 but is
  // after 51.
  step(1, 25);
  EXPECT_NE(gains()[0], -637);
  step(1, 26);
  EXPECT_EQ(gains(), (std::vector<int32_t>{-637, -637}));
}
