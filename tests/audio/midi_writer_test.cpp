/*
 * Checks the MIDI writer's byte forms, the text score parser and the song checker against a sound
 * bank. Scores are parsed into a Song, then either written to bytes or loaded back through
 * eMidiFile, so the tests compare the event table the reader builds rather than the parser's own
 * output. checkSong takes the written bytes and a loaded bank and reports note and voice counts,
 * play time, and why a song is fatal or refused.
 */
#include <gtest/gtest.h>

#include "tests/audio/midi_fixture.h"

namespace {

// The table of a score's song, as the reader sees it.
std::vector<eMidiEvent> midiTableOf(const char* score) {
  using namespace midi;
  Song song;
  std::string error;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot stand in a
  // function that returns a value; a parse failure is reported and the load still runs on whatever
  // the song holds.
  EXPECT_TRUE(parseScore(score, song, &error)) << error;
  eMidiFile file;
  midiLoad(file, song);
  return file.events();
}

}  // namespace

TEST(MidiWriter, NumbersAndChunksHaveTheirFileForms) {
  using namespace midi;
  const struct {
    uint32_t n;
    std::vector<uint8_t> bytes;
  } rows[] = {{0, {0}},
              {0x7F, {0x7F}},
              {0x80, {0x81, 0x00}},
              {0x3FFF, {0xFF, 0x7F}},
              {0x4000, {0x81, 0x80, 0x00}},
              {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
  // Variable-length numbers carry seven bits a byte, high group first, with the top bit set on
  // every byte but the last: 0x80 becomes 0x81 0x00 and 0x4000 becomes 0x81 0x80 0x00.
  for (const auto& row : rows) EXPECT_EQ(row.bytes, varLen(row.n)) << row.n;
  // A chunk is its four-letter tag, a four-byte big-endian length and the payload.
  EXPECT_EQ((std::vector<uint8_t>{'M', 'T', 'r', 'k', 0, 0, 0, 2, 7, 8}), chunk("MTrk", {7, 8}));
  Song s{0, 1, 0x1E0, {noteOn(0, 1, 60, 100), noteOff(200, 1, 60, 0)}};
  // The header payload is 0 0, 0 1 and 0x01 0xE0 (division 480); the track's nine bytes are delta
  // 0, 0x91 60 100, then delta 200 written as 0x81 0x48 (1 * 128 + 72) and 0x81 60 0.
  EXPECT_EQ((std::vector<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6,    0,  0,   0,    1,    1,    0xE0, 'M', 'T',
                                  'r', 'k', 0,   0,   0, 9, 0, 0x91, 60, 100, 0x81, 0x48, 0x81, 60,   0}),
            bytes(s));
}

TEST(MidiScore, KeysTimesAndOrderOfTheTextForm) {
  using namespace midi;
  const std::vector<eMidiEvent> t = midiTableOf(R"(# keys by name and number
division 96
tempo 600000
program 2 5
volume 2 90   # a comment after a command
pan 2 10
bend 2 16383
note 2 C4 100 96
note 2 C#4 90 48
rest 48
note 2 Bb3 80 48     # starts where C#4 ends: the off goes first
at 200
note 2 127 1 10
)");
  // The reader's types drop the channel: program on channel 2 is 0xC0, volume and pan appear as
  // controller numbers 7 and 10, and bend 16383 splits into two seven-bit halves 127, 127. Notes
  // do not move the time, only rest and at do, so C4 and C#4 both start at 0 and Bb3 at 48. Offs
  // carry velocity 64.
  const struct {
    uint32_t time;
    uint8_t type, data1, data2;
  } want[] = {{0, 81, 0, 0},      {0, 0xC0, 5, 0},     {0, 7, 90, 0},        {0, 10, 10, 0},     {0, 0xE0, 127, 127},
              {0, 0x90, 60, 100}, {0, 0x90, 61, 90},   {48, 0x80, 61, 64},   {48, 0x90, 58, 80}, {96, 0x80, 60, 64},
              {96, 0x80, 58, 64}, {200, 0x90, 127, 1}, {210, 0x80, 127, 64}, {210, 0, 127, 64},  {210, 0, 127, 64}};
  ASSERT_EQ(std::size(want), t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(want[i].time, t[i].time) << i;
    EXPECT_EQ(want[i].type, t[i].type) << i;
    EXPECT_EQ(want[i].data1, t[i].data1) << i;
    EXPECT_EQ(want[i].data2, t[i].data2) << i;
  }
  // The tempo event keeps the score's microseconds a quarter note.
  EXPECT_EQ(600000u, t[0].tempo);
  // end sets where the loop ends; A4 is key 69.
  const std::vector<eMidiEvent> ended = midiTableOf("note 0 A4 100 10\nend 500\n");
  ASSERT_EQ(4u, ended.size());
  EXPECT_EQ(69, ended[0].data1);
  EXPECT_EQ(500u, ended[2].time) << "the loop ends where the score says";
}

TEST(MidiScore, ErrorsNameTheLine) {
  using namespace midi;
  const struct {
    const char* score;
    const char* error;
  } rows[] = {
      {"note 0 A4 100 10\nnote 16 A4 100 10\n",
       "line 2: expected: note CHANNEL KEY VELOCITY LENGTH (velocity 1..127, length at least 1)"},
      {"note 0 H4 100 10\n", "line 1: expected: note CHANNEL KEY VELOCITY LENGTH (velocity 1..127, length at least 1)"},
      {"note 0 G#9 100 10\n",
       "line 1: expected: note CHANNEL KEY VELOCITY LENGTH (velocity 1..127, length at least 1)"},
      {"note 0 A4 0 10\n", "line 1: expected: note CHANNEL KEY VELOCITY LENGTH (velocity 1..127, length at least 1)"},
      {"\n\nvolume 0 128\n", "line 3: expected a channel 0..15 and a value 0..127"},
      {"tempo 0\n", "line 1: tempo takes 1..16777215 microseconds a quarter note"},
      {"division 0\n", "line 1: division takes 1..32767 ticks a quarter note"},
      {"bend 1 16384\n", "line 1: expected a channel 0..15 and a bend 0..16383"},
      {"rest -1\n", "line 1: expected a number of ticks"},
      {"play 0\n", "line 1: unknown command play"},
      {"program 0 1 2\n", "line 1: more words than the command takes"},
      {"note 0 A4 100 480\nend 479\n", "end 479 comes before the last event at 480"},
  };
  for (const auto& row : rows) {
    Song song;
    std::string error;
    EXPECT_FALSE(parseScore(row.score, song, &error)) << row.score;
    EXPECT_EQ(row.error, error) << row.score;
  }
}

TEST(MidiSongCheck, TheGamesSongFitsTheGamesBankAndOverfullSongsAreFound) {
  using namespace midi;
  eSoundFont bank;
  bankLoad(bank, sf2::projectBank(100));
  Song song;
  std::string error;
  ASSERT_TRUE(parseScore(projectScore(), song, &error)) << error;
  // checkSong reads the written bytes, so the check covers writer and reader together.
  const SongCheck game = checkSong(bytes(song), bank);
  EXPECT_TRUE(game.ok()) << game.fatal;
  EXPECT_EQ(3, game.mostNotes);
  EXPECT_EQ(1, game.mostVoices);
  EXPECT_NEAR(2 * 16 + 5, game.seconds, 0.1) << "two loops of 16 s and the tail";

  Song organ;
  // Program 3 plays two voices a note in this bank, so mostVoices counts layers, not keys.
  organ.events = {program(0, 0, 3), noteOn(0, 0, 60, 100), noteOff(480, 0, 60)};
  finish(organ, 960);
  const SongCheck layered = checkSong(bytes(organ), bank);
  EXPECT_TRUE(layered.ok());
  EXPECT_EQ(2, layered.mostVoices);

  // 120 notes at once fit; a 121st would end the game: the reader refuses it.
  for (int32_t count : {120, 121}) {
    Song crowd;
    // Key n % 120 on channel n % 8: the 121st note repeats channel 0 key 0 and still counts as one
    // more sounding note.
    for (int32_t n = 0; n < count; ++n) crowd.events.push_back(noteOn(0, n % 8, n % 120, 100));
    for (int32_t n = 0; n < count; ++n) crowd.events.push_back(noteOff(100, n % 8, n % 120));
    finish(crowd, 1000);
    const SongCheck c = checkSong(bytes(crowd), bank);
    EXPECT_EQ(count == 120, c.ok()) << count;
    // An overfull song is refused, not fatal: fatal stays empty while refused names the tick.
    EXPECT_EQ("", c.fatal) << count;
    EXPECT_EQ(count == 120 ? ""
                           : "music/check.mid: more than 120 notes sound at once at tick 0, held or in their release",
              c.refused)
        << count;
    if (count == 120) {
      EXPECT_EQ(120, c.mostNotes);
    }
  }

  // A note that never ends would add one held note every loop: the reader refuses it.
  Song hanging;
  hanging.events = {noteOn(0, 0, 60, 100)};
  finish(hanging, 480);
  const SongCheck h = checkSong(bytes(hanging), bank);
  EXPECT_FALSE(h.ok());
  EXPECT_EQ("music/check.mid: a note on channel 0 key 60 is not released within one loop", h.refused);

  Song bad = organ;
  bad.format = 1;
  // A format-1 header is not loaded at all.
  EXPECT_FALSE(checkSong(bytes(bad), bank).loaded);
}
