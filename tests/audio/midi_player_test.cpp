/*
 * Tests the MIDI player through MidiRig, in two ways: events sent straight to handleEvent on a
 * quiet song, or writer-built songs rendered packet by packet. Both check how channels choose
 * presets, how notes are allocated, released and freed, and how controllers reach notes. Further
 * tests cover the song clock under tempo events and tempo factors, stop and resume, restart, the
 * fatal note limit, the zone-cap warning, and a tempo of zero. Timing assertions rest on
 * 800-sample packets at 44100 Hz, about 18.14 ms each. The tones are 100 samples a cycle, so 440
 * Hz gives 8 cycles a packet.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/audio/midi_fixture.h"
#include "tests/support/death_output.h"

namespace {

// Sign changes of the left channel within a packet.
int32_t midiCrossings(const std::vector<int32_t>& out) {
  // Zero counts as non-negative, so only a move across the negative boundary is counted. For
  // example, {3, -1, 0, -2} gives 3.
  int32_t n = 0;
  for (size_t k = 1; k < out.size(); ++k) n += (out[k - 1] < 0) != (out[k] < 0);
  return n;
}

// Renders until the first packet with sound; its number (1-based), or 0 after `most`.
int32_t midiFirstLoudPacket(MidiRig& rig, int32_t most) {
  // Packets are numbered from 1 so that the return value 0 can mean that none of the `most`
  // packets was loud.
  for (int32_t p = 1; p <= most; ++p) {
    rig.next();
    if (rig.loud()) return p;
  }
  return 0;
}

// A bank whose preset 0 meets `zones` instrument zones for every note.
sf2::Bank midiBankOfZones(int32_t zones) {
  sf2::Bank b;
  b.samples.push_back({"tone", sf2::wave(sf2::kSine, 100, 8, 20000), 700, 800, 44000, 69, 0});
  sf2::Instrument layered{"layered", {}};
  // Every zone uses sample 0 with sample mode 1, a continuous loop in SoundFont 2, and none sets a
  // key range. So any key meets all `zones` zones.
  for (int32_t z = 0; z < zones; ++z)
    layered.zones.push_back({{sf2::gen(sf2::kSampleId, 0), sf2::gen(sf2::kSampleModes, 1)}});
  b.instruments.push_back(layered);
  // Program 0, bank 0, with one preset zone pointing at instrument 0, the layered one.
  b.presets.push_back({"layered", 0, 0, {{{sf2::gen(sf2::kInstrument, 0)}}}});
  return b;
}

}  // namespace

TEST(MidiPlayer, ChannelsStartOnProgramZeroTheDrumKitOnNineAndProgramChangesPassNineBy) {
  using namespace midi;
  MidiRig rig;
  rig.start(midiQuietSong());
  // Constructing the player registers it with the mixer.
  EXPECT_EQ(1u, rig.mixer.players().size());
  const eSfPreset* piano = rig.bank.findPreset(0, 0);
  const eSfPreset* drums = rig.bank.findPreset(0, 128);
  ASSERT_TRUE(piano && drums && piano != drums);
  for (int32_t c = 0; c < eMidiPlayer::kChannels; ++c)
    EXPECT_EQ(c == 9 ? drums : piano, rig.player->channel(c).preset()) << c;
  // 0xC0 is a program change. The channel travels separately from the type, and the new program
  // goes in data1.
  rig.send(9, 0xC0, 2);
  EXPECT_EQ(drums, rig.player->channel(9).preset());
  rig.send(15, 0xC0, 2);
  EXPECT_EQ(piano, rig.player->channel(15).preset()) << "channel 15 ignores everything";
  rig.send(3, 0xC0, 2);
  EXPECT_EQ(rig.bank.findPreset(2, 0), rig.player->channel(3).preset());
  // Program 50 is not in the bank, so the channel's preset becomes null instead of keeping the old
  // one.
  rig.send(3, 0xC0, 50);
  EXPECT_EQ(nullptr, rig.player->channel(3).preset()) << "no such program";

  // A note without a preset sounds nothing until its note off ends it.
  testing::internal::CaptureStdout();
  // A note on still takes a note slot with a null preset. It prints a warning and gets no voices.
  rig.send(3, 0x90, 60, 100);
  EXPECT_EQ("Instrument not found in SoundFont !\n", testing::internal::GetCapturedStdout());
  ASSERT_EQ(1u, rig.notes(3).size());
  EXPECT_EQ(0, rig.notes(3)[0]->voiceCount());
  rig.next();
  EXPECT_FALSE(rig.loud());
  EXPECT_EQ(1, rig.notesInUse()) << "held, though silent";
  rig.send(3, 0x80, 60);
  rig.next();
  EXPECT_EQ(0, rig.notesInUse());
  // Destroying the player removes it from the mixer's list.
  rig.player.reset();
  EXPECT_TRUE(rig.mixer.players().empty()) << "the player leaves the mixer";
}

TEST(MidiPlayer, ChannelFifteenTakesNoNoteAndDrumsPlayTheKit) {
  using namespace midi;
  MidiRig rig;
  rig.start(midiQuietSong());
  // Channel 15 allocates nothing, so the free-note count is untouched.
  rig.send(15, 0x90, 60, 100);
  EXPECT_EQ(0, rig.notesInUse());
  EXPECT_TRUE(rig.notes(15).empty());
  rig.send(9, 0x90, 36, 100);
  ASSERT_EQ(1u, rig.notes(9).size());
  EXPECT_EQ(1, rig.notes(9)[0]->voiceCount()) << "key 36 meets one drum zone";
  rig.send(0, 0x90, 60, 100);
  // Program 3 is the sine-and-square preset. Only notes started after the change use it, and the
  // first note keeps its single voice.
  rig.send(0, 0xC0, 3);
  rig.send(0, 0x90, 64, 100);
  ASSERT_EQ(2u, rig.notes(0).size());
  EXPECT_EQ(1, rig.notes(0)[0]->voiceCount());
  EXPECT_EQ(2, rig.notes(0)[1]->voiceCount()) << "the layered preset: a voice for each of two zones";
  EXPECT_EQ(3, rig.notesInUse());
}

TEST(MidiPlayer, NoteOffsReleaseTheEarliestHeldNoteOfTheKeyAndFreedNotesLeaveByTheLastMovingIn) {
  using namespace midi;
  MidiRig rig;
  rig.start(midiQuietSong());
  rig.send(0, 0x90, 60, 100);
  // A second note on the same key starts a separate note; it does not retrigger the first.
  rig.send(0, 0x90, 60, 90);
  rig.send(0, 0x90, 64, 80);
  ASSERT_EQ(3u, rig.notes(0).size());
  eChannel* first = rig.notes(0)[0];
  eChannel* second = rig.notes(0)[1];
  eChannel* third = rig.notes(0)[2];
  EXPECT_NE(first, second) << "two notes of one key";
  rig.send(0, 0x80, 60);
  EXPECT_FALSE(first->held());
  EXPECT_TRUE(second->held());
  // With no held note on key 61, the note off changes nothing.
  rig.send(0, 0x80, 61);  // no such note: ignored
  // Two packets give the released first note time to end and be freed.
  rig.next();
  rig.next();
  // The first note, released before it sounded, ended at once: freed, the last note took its place.
  EXPECT_EQ((std::vector<eChannel*>{third, second}), rig.notes(0));
  EXPECT_EQ(2, rig.notesInUse());
  rig.send(0, 0x90, 60, 0);  // a note on at velocity 0 is a note off
  EXPECT_FALSE(second->held());
  EXPECT_TRUE(third->held());
  // A sounding voice fades in the packet after the off, ends in the next
  // (still answering true) and is freed in the third.
  rig.next();
  rig.next();
  EXPECT_EQ(2u, rig.notes(0).size());
  rig.next();
  EXPECT_EQ(std::vector<eChannel*>{third}, rig.notes(0));
  // findHeldNote looks only at held notes of the key: key 60's notes are released, so it finds
  // none.
  EXPECT_EQ(third, rig.player->channel(0).findHeldNote(64));
  EXPECT_EQ(nullptr, rig.player->channel(0).findHeldNote(60));
}

TEST(MidiPlayer, VolumeAndBendReachSoundingNotesAndPanOnlyLaterOnes) {
  using namespace midi;
  MidiRig rig;
  rig.start(midiQuietSong());
  rig.send(0, 0x90, 69, 127);
  eChannel* early = rig.notes(0)[0];
  rig.next();
  const int32_t loudBefore = *std::max_element(rig.packet.left.begin(), rig.packet.left.end());
  // Controller 7 is volume and controller 10 is pan, each scaled as value/127. 0xE0 is pitch bend:
  // data1 is the low 7 bits and data2 the high, so 0x7F,0x7F is 16383. That becomes 16383/8192 -
  // 1, about 0.99988.
  rig.send(0, 7, 64);
  rig.send(0, 10, 0);
  rig.send(0, 0xE0, 0x7F, 0x7F);
  EXPECT_FLOAT_EQ(64.0f / 127, early->volume());
  // The early note keeps its start-time pan of 0.5, while the channel now holds 0.
  EXPECT_FLOAT_EQ(0.5f, early->pan()) << "pan reaches only later notes";
  EXPECT_FLOAT_EQ(16383.0f / 8192 - 1, early->bend());
  EXPECT_FLOAT_EQ(64.0f / 127, rig.player->channel(0).volume());
  EXPECT_FLOAT_EQ(0, rig.player->channel(0).pan());
  EXPECT_FLOAT_EQ(16383.0f / 8192 - 1, rig.player->channel(0).bend());
  rig.next();
  EXPECT_LT(*std::max_element(rig.packet.left.begin(), rig.packet.left.end()), loudBefore / 2)
      << "volume 64 is about -12 dB";
  // MSB 0x40 with LSB 0 is 8192, which gives 8192/8192 - 1 = 0.
  rig.send(0, 0xE0, 0x40, 0x00);  // the centre
  EXPECT_FLOAT_EQ(0, early->bend());
  rig.send(0, 0x90, 72, 127);
  eChannel* late = rig.notes(0)[1];
  EXPECT_FLOAT_EQ(0, late->pan());
  EXPECT_FLOAT_EQ(64.0f / 127, late->volume());
  // Once the centred early note has ended, nothing reaches the right.
  rig.send(0, 0x80, 69);
  // Three packets: the fade, the end, and the freeing, as in the note-off test.
  for (int32_t p = 0; p < 3; ++p) rig.next();
  ASSERT_EQ(std::vector<eChannel*>{late}, rig.notes(0));
  rig.next();
  EXPECT_TRUE(rig.loud());
  // 800 samples a packet, all zero on the right.
  EXPECT_EQ(std::vector<int32_t>(800, 0), rig.packet.right) << "the late note is panned fully left";
}

TEST(MidiPlayer, ANewPlayerIsSilentUntilItsVolumeIsSetAndTheVolumeReachesSoundingNotes) {
  using namespace midi;
  MidiRig rig;
  rig.start(midiQuietSong());
  // At player volume 0 a held note renders silence but still counts as in use.
  rig.player->setVolume(0);
  rig.send(0, 0x90, 69, 100);
  rig.next();
  EXPECT_FALSE(rig.loud());
  rig.player->setVolume(1);
  // setVolume also updates notes that are already sounding.
  EXPECT_FLOAT_EQ(1, rig.notes(0)[0]->playerVolume());
  rig.next();
  EXPECT_TRUE(rig.loud());
  eMidiFile song;
  midiLoad(song, midiQuietSong());
  // A second player on the same mixer registers too. Its volume is never set, so its notes start
  // at player volume 0.
  eMidiPlayer fresh(&rig.mixer, &rig.bank, &song);
  EXPECT_EQ(2u, rig.mixer.players().size());
  fresh.handleEvent(eMidiEvent{0, 0, 0x90, 69, 100, 0});
  EXPECT_FLOAT_EQ(0, fresh.channel(0).notes()[0]->playerVolume()) << "player volume 0 until set";
}

TEST(MidiPlayer, EventsApplyAtTheStartOfThePacketTheyFallInAtTheSongsTickRate) {
  using namespace midi;
  // Without tempo events a tick is a millisecond: tick 1000 falls in packet
  // 56 (55 x 18.14 = 997.7, 56 x 18.14 = 1015.9). A tempo of 500000 us at 480
  // ticks a quarter note is 0.96 ticks a millisecond: tick 960 also in 56.
  // A tempo factor of 2 halves the times: packet 28 (27 x 36.28 = 979.6).
  const struct {
    const char* label;
    std::vector<Event> before;
    uint32_t tick;
    float factor;
    int32_t packet;
    float ticksPerMs;
  } rows[] = {
      {"no tempo", {}, 1000, 1, 56, 1},
      {"tempo 500000", {tempo(0, 500000)}, 960, 1, 56, 0.96f},
      {"tempo factor 2", {}, 1000, 2, 28, 1},
  };
  // One crossing count per row, compared after the loop.
  int32_t crossings[std::size(rows)];
  for (size_t r = 0; r < std::size(rows); ++r) {
    Song s;
    s.events = rows[r].before;
    s.events.push_back(noteOn(rows[r].tick, 0, 69, 100));
    // The note lasts 5000 ticks, so it still sounds through the packet after its onset.
    s.events.push_back(noteOff(rows[r].tick + 5000, 0, 69));
    finish(s, 20000);
    MidiRig rig;
    rig.start(s);
    // The tempo factor speeds the clock without changing ticksPerMs: the factor-2 row still
    // expects 1.
    rig.player->setTempo(rows[r].factor);
    EXPECT_EQ(rows[r].packet, midiFirstLoudPacket(rig, 100)) << rows[r].label;
    EXPECT_FLOAT_EQ(rows[r].ticksPerMs, rig.player->ticksPerMs()) << rows[r].label;
    // The packet after the first loud one lies wholly inside the note, so its crossings measure
    // pitch.
    rig.next();
    crossings[r] = midiCrossings(rig.packet.left);
  }
  EXPECT_EQ(crossings[0], crossings[2]) << "the tempo factor keeps the pitch";
  // 800 samples at 100 samples a cycle is 8 cycles, or about 16 sign changes.
  EXPECT_NEAR(16, crossings[0], 1) << "440 Hz: 8 cycles a packet";
}

// Twenty minutes of packet steps through 40 tempo changes that fall inside
// packets: the loop ends when the tempo map says, within 0.1 ms.
TEST(MidiPlayer, TheClockKeepsTheTempoMapsTimeOverTwentyMinutes) {
  using namespace midi;
  Song s;
  const uint32_t tempos[] = {500000, 400000, 612345, 437500};
  double expectedMs = 0;
  uint32_t tick = 0;
  for (int32_t i = 0; i < 40; ++i) {
    const uint32_t t = tempos[i % 4];
    s.events.push_back(tempo(tick, t));
    // Segment lengths grow by 97 ticks each, so the tempo changes land at different offsets inside
    // packets.
    const uint32_t ticks = 28657 + 97 * uint32_t(i);
    // A segment's ms are ticks × microseconds per quarter / 480 / 1000. For example, the first is
    // 28657 × 500000 / 480 / 1000 ≈ 29851.0 ms.
    expectedMs += double(ticks) * t / 480 / 1000;
    tick += ticks;
  }
  finish(s, tick);
  // A sanity check that the map really spans about twenty minutes.
  ASSERT_NEAR(20 * 60000, expectedMs, 60000);
  MidiRig rig;
  rig.start(s);
  const double packetMs = 800.0 * 1000 / 44100;
  // 80000 packets of about 18.14 ms is roughly 24 minutes, enough to reach the loop.
  for (int32_t p = 1; p < 80000; ++p) {
    const double before = rig.song.time();
    rig.next();
    // The song time goes backwards only when the song wraps to its start.
    if (rig.song.time() >= before) continue;
    // Wrapped: the ticks beyond the loop's end run at the first tempo again.
    const double loopEndMs = p * packetMs - rig.song.time() / rig.player->ticksPerMs();
    EXPECT_NEAR(expectedMs, loopEndMs, 0.1);
    // 480/500 = 0.96: the first tempo is back in force after the wrap.
    EXPECT_DOUBLE_EQ(480.0 / 500, rig.player->ticksPerMs());
    return;
  }
  FAIL() << "the song never looped";
}

TEST(MidiPlayer, AStoppedPlayerKeepsItsNotesAndClockAndGoesOnAfterResume) {
  using namespace midi;
  Song s;
  s.events = {noteOn(0, 0, 69, 100), noteOff(10000, 0, 69)};
  finish(s, 20000);
  MidiRig rig;
  rig.start(s);
  for (int32_t p = 0; p < 3; ++p) rig.next();
  ASSERT_EQ(1u, rig.notes(0).size());
  eChannel* note = rig.notes(0)[0];
  // Each packet adds 18 whole ms, and the fraction of 18.14 is dropped: 3 × 18 = 54.
  EXPECT_EQ(54, note->timeMs()) << "18 whole ms a packet";
  const double clock = rig.song.time();
  rig.player->stop();
  for (int32_t p = 0; p < 5; ++p) {
    rig.next();
    EXPECT_FALSE(rig.loud()) << p;
  }
  // While stopped, neither the song clock nor the note's age moves.
  EXPECT_EQ(clock, rig.song.time());
  EXPECT_EQ(54, note->timeMs());
  EXPECT_EQ(std::vector<eChannel*>{note}, rig.notes(0));
  testing::internal::CaptureStdout();
  rig.player->resume();
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(0u, said.find("eMidiPlayer resume ")) << said;
  rig.next();
  EXPECT_TRUE(rig.loud());
  // One more packet after resuming: 54 + 18 = 72.
  EXPECT_EQ(72, note->timeMs());
  EXPECT_GT(rig.song.time(), clock);
}

TEST(MidiPlayer, RestartRewindsAndFreesTheNotesButKeepsTheChannelsAndTheTickRate) {
  using namespace midi;
  Song s;
  // At tempo 250000 the song runs at 1.92 ticks a millisecond. One packet, about 34.8 ticks, never
  // reaches the program change at tick 2000, so channel 2 keeps program 1.
  s.events = {tempo(0, 250000), program(0, 2, 1),      control(0, 2, 7, 50),  control(0, 2, 10, 30),
              bend(0, 2, 0),    noteOn(0, 2, 60, 100), noteOn(0, 3, 62, 100), program(2000, 2, 2),
              noteOff(3000, 2, 60), noteOff(3000, 3, 62)};
  finish(s, 20000);
  MidiRig rig;
  rig.start(s);
  rig.next();
  ASSERT_EQ(2, rig.notesInUse());
  testing::internal::CaptureStdout();
  rig.player->restart();
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(0u, said.find("eMidiPlayer RESTART ")) << said;
  EXPECT_EQ(0, rig.notesInUse());
  EXPECT_TRUE(rig.notes(2).empty() && rig.notes(3).empty());
  EXPECT_EQ(0.0f, rig.song.time());
  // The song's event cursor is back at its first event.
  EXPECT_EQ(0, rig.song.nextEvent());
  const eMidiChannel& channel = rig.player->channel(2);
  EXPECT_EQ(rig.bank.findPreset(1, 0), channel.preset());
  EXPECT_FLOAT_EQ(50.0f / 127, channel.volume());
  EXPECT_FLOAT_EQ(30.0f / 127, channel.pan());
  // A bend of value 0 is 0/8192 - 1 = -1, and restart keeps it.
  EXPECT_FLOAT_EQ(-1, channel.bend());
  EXPECT_FLOAT_EQ(480.0f / 250, rig.player->ticksPerMs());
  rig.next();
  EXPECT_EQ(2, rig.notesInUse()) << "the song plays again from its start";
}

TEST(MidiPlayer, TheHundredAndTwentyFirstNoteIsFatalNamingTheSongAndTheBank) {
  using namespace midi;
  MidiRig rig;
  rig.start(midiQuietSong(), midiBankOfZones(4));
  // Keys 0 upward are spread over channels 0 to 7, avoiding channels 9 and 15, so every note on
  // takes a fresh slot until all kNotes are used.
  for (int32_t n = 0; n < eMidiPlayer::kNotes; ++n) rig.send(uint8_t(n % 8), 0x90, uint8_t(n), 100);
  EXPECT_EQ(0, rig.player->freeNoteCount());
  EXPECT_EQ(4, rig.notes(0)[0]->voiceCount()) << "four zones sound";
  EXPECT_DEATH(
      {
        prepareToDie();
        rig.send(0, 0x90, 127, 100);
      },
      escaped("Cannot allocate new channel in player! Song music/test.mid, bank music/test.sf2"));
}

// Common General MIDI banks layer five or six zones on a note: the first
// four play, and the preset is warned about once.
TEST(MidiPlayer, ANoteMeetingSixZonesPlaysTheFirstFourAndThePresetIsWarnedOnce) {
  using namespace midi;
  Song chord;
  chord.events = {noteOn(0, 0, 60, 100), noteOn(0, 0, 64, 100), noteOn(0, 0, 67, 100),
                  noteOff(240, 0, 60),   noteOff(240, 0, 64),   noteOff(240, 0, 67)};
  // Without tempo events a tick is a millisecond, so the song loops every 480 ms.
  finish(chord, 480);
  MidiRig rig;
  rig.start(chord, midiBankOfZones(6));
  testing::internal::CaptureStdout();
  rig.next();
  ASSERT_EQ(3u, rig.notes(0).size());
  for (const eChannel* note : rig.notes(0)) {
    EXPECT_EQ(4, note->voiceCount()) << note->key();
    // Six zones met, four kept: 6 - 4 = 2 dropped.
    EXPECT_EQ(2, note->droppedVoices()) << note->key();
  }
  EXPECT_TRUE(rig.loud());
  // 60 packets of about 18.14 ms is about 1088 ms, more than two loops of 480 ms.
  for (int32_t p = 0; p < 60; ++p) rig.next();  // two loops of 0.48 s: the chord again
  // The capture covers every pass of the chord, yet the warning appears only once.
  EXPECT_EQ(
      "Warning: Too many channelsCtrl alloacted in channel: preset layered meets 6 zones on key 60, the first 4 "
      "play. Song music/test.mid, bank music/test.sf2\n",
      testing::internal::GetCapturedStdout());
  EXPECT_GE(rig.notesInUse(), 3) << "the chord sounds again";
}

TEST(MidiPlayer, ATempoOfZeroStandsTheSongStillInsteadOfHangingIt) {
  using namespace midi;
  Song s;
  s.events = {tempo(0, 0), noteOn(100, 0, 69, 100), noteOff(200, 0, 69)};
  finish(s, 480);
  MidiRig rig;
  rig.start(s);
  // The note at tick 100 is never reached in 20 packets, because the clock stands still after the
  // zero tempo.
  EXPECT_EQ(0, midiFirstLoudPacket(rig, 20));
  EXPECT_TRUE(std::isinf(rig.player->ticksPerMs()));
  EXPECT_FLOAT_EQ(800.0f * 1000 / 44100, rig.song.time()) << "only the packet before the tempo event counted";
}
