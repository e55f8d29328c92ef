#pragma once
// Songs for the reader's and the player's tests, from the project's writer,
// read from memory; and a player on a writer-made bank, rendered packet by
// packet through the mixer's players (no stream, no thread).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/MidiFile.h"
#include "audio/MidiPlayer.h"
#include "tests/audio/soundfont_fixture.h"
#include "tools/mkmidi/MidiWriter.h"

// Loads the song's bytes; the test fails when the song is refused.
inline void midiLoad(eMidiFile& file, const midi::Song& song, const char* name = "music/test.mid") {
  const std::vector<uint8_t> image = midi::bytes(song);
  ASSERT_EQ(eMidiFile::kSongLoaded, file.loadImage(image.data(), uint32_t(image.size()), name));
}

// Every due event's table position, in delivery order.
inline std::vector<int32_t> midiDue(eMidiFile& file) {
  std::vector<int32_t> out;
  while (const eMidiEvent* e = file.nextDueEvent()) out.push_back(int32_t(e - file.events().data()));
  return out;
}

// A player at volume 1 on a song and a bank (the game's bank by default:
// program 0 sine, 1 saw, 2 square, 3 sine and square, bank 128 the drums;
// tones of 100 samples a cycle at 44000 Hz, 440 Hz at key 69).
struct MidiRig {
  eSoundFont bank;
  eMidiFile song;
  eMixer mixer;
  std::unique_ptr<eMidiPlayer> player;
  SynthPacket packet;
  int32_t packets = 0;  // rendered so far

  void start(const midi::Song& s, const sf2::Bank& b = sf2::projectBank(100)) {
    bankLoad(bank, b);
    midiLoad(song, s);
    player = std::make_unique<eMidiPlayer>(&mixer, &bank, &song);
    player->setVolume(1);
  }
  // One packet into fresh accumulators, as the mixer renders its players.
  void next() {
    std::fill(packet.left.begin(), packet.left.end(), 0);
    std::fill(packet.right.begin(), packet.right.end(), 0);
    eMixBlock block = packet.block(0);
    for (eMixerPlayer* p : mixer.players()) p->render(block);
    ++packets;
  }
  bool loud() const {
    return std::any_of(packet.left.begin(), packet.left.end(), [](int32_t v) { return v != 0; });
  }
  const std::vector<eChannel*>& notes(int32_t channel) const { return player->channel(channel).notes(); }
  int32_t notesInUse() const { return eMidiPlayer::kNotes - player->freeNoteCount(); }
  // The player's handling of one event, outside the song.
  void send(uint8_t channel, uint8_t type, uint8_t data1, uint8_t data2 = 0) {
    eMidiEvent e;
    e.channel = channel;
    e.type = type;
    e.data1 = data1;
    e.data2 = data2;
    player->handleEvent(e);
  }
};

// A song that plays nothing for a long while: the tests drive the player by events.
inline midi::Song midiQuietSong() {
  midi::Song s;
  s.events = {midi::meta(0, 1, "quiet")};
  midi::finish(s, 1000000);
  return s;
}
