/*
 * Tests eMidiFile's reading of format-0 MIDI images and its playback position. Songs are built
 * with the midi:: helpers and their bytes are loaded from memory through loadImage. The reader
 * tests cover refused headers, the held-note check for looping songs, the note-pool check, the
 * event table built from the track, damaged tracks, the name that gives an empty table, and
 * loading through the file layer. The position tests show how advance, nextDueEvent (collected by
 * midiDue), the loop wrap and rewind move through the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/audio/midi_fixture.h"
#include "tests/support/search_folders.h"

namespace {

int32_t midiLoadBytes(eMidiFile& file, const std::vector<uint8_t>& image) {
  // Every image is loaded under the same name, and every failure text begins with it.
  return file.loadImage(image.data(), uint32_t(image.size()), "music/test.mid");
}

// A song of the given events closed by End of Track at the last one's tick.
midi::Song midiSongOf(std::vector<midi::Event> events, uint16_t division = 480) {
  using namespace midi;
  Song s;
  s.division = division;
  s.events = std::move(events);
  // End of Track goes at the last event's tick, or at 0 when there are no events, so it adds no
  // length to the song.
  s.events.push_back(endOfTrack(s.events.empty() ? 0 : s.events.back().tick));
  return s;
}

}  // namespace

TEST(MidiReader, RefusesOtherFormatsAndMissingChunks) {
  using namespace midi;
  Song format1 = midiSongOf({noteOn(0, 0, 60, 100)});
  format1.format = 1;
  // A complete six-byte MThd with no MTrk following it.
  const std::vector<uint8_t> header = chunk("MThd", {0, 0, 0, 1, 1, 0xE0});
  std::vector<uint8_t> trackOnly = chunk("MTrk", track(midiSongOf({noteOn(0, 0, 60, 100)})));
  // An MThd of five bytes counts as missing even though a valid MTrk follows.
  std::vector<uint8_t> shortHeader = chunk("MThd", {0, 0, 0, 1, 1});
  shortHeader.insert(shortHeader.end(), trackOnly.begin(), trackOnly.end());
  std::vector<uint8_t> afterJunk = chunk("junk", {1, 2, 3});  // unknown chunks are walked over
  const std::vector<uint8_t> good = bytes(midiSongOf({noteOn(0, 0, 60, 100)}));
  afterJunk.insert(afterJunk.end(), good.begin(), good.end());
  const struct {
    const char* label;
    std::vector<uint8_t> image;
    int32_t result;
  } rows[] = {
      {"format 1", bytes(format1), eMidiFile::kNotFormat0},
      {"no MTrk", header, eMidiFile::kChunkMissing},
      {"no MThd", trackOnly, eMidiFile::kChunkMissing},
      {"MThd of 5 bytes", shortHeader, eMidiFile::kChunkMissing},
      {"nothing", {}, eMidiFile::kChunkMissing},
      {"a chunk header cut short", {'M', 'T', 'h', 'd', 0, 0, 0}, eMidiFile::kChunkMissing},
      {"after an unknown chunk", afterJunk, eMidiFile::kSongLoaded},
  };
  for (const auto& row : rows) {
    eMidiFile file;
    EXPECT_EQ(row.result, midiLoadBytes(file, row.image)) << row.label;
    // A refused image leaves the table empty, and its failure text starts with the name and ": ".
    if (row.result != eMidiFile::kSongLoaded) {
      EXPECT_EQ(0, file.eventCount()) << row.label;
      EXPECT_EQ(0u, file.failure().find("music/test.mid: ")) << row.label;
    }
  }
  eMidiFile file;
  // The two division bytes 01 E0 are read big-endian as 480.
  midiLoad(file, midiSongOf({noteOn(0, 0, 60, 100)}, 0x01E0));
  EXPECT_EQ(480, file.division()) << "division bytes 01 E0";
  EXPECT_STREQ("music/test.mid", file.name().c_str());
}

// Every loop would hold more notes until the player's pool is gone.
TEST(MidiReader, RefusesALoopingSongWhoseNoteOnsAKeyReleasesFewerTimes) {
  using namespace midi;
  const struct {
    const char* label;
    std::vector<Event> events;
    uint32_t loopEnd;
    const char* failure;
  } rows[] = {
      {"never released", {noteOn(0, 0, 60, 100)}, 480,
       "music/test.mid: a note on channel 0 key 60 is not released within one loop"},
      {"two ons, one off", {noteOn(0, 2, 62, 100), noteOn(10, 2, 62, 100), noteOff(20, 2, 62)}, 480,
       "music/test.mid: a note on channel 2 key 62 is not released within one loop"},
      {"released over the loop", {noteOff(0, 0, 60), noteOn(400, 0, 60, 100)}, 480, ""},
      {"velocity 0 releases", {noteOn(0, 3, 60, 100), noteOn(100, 3, 60, 0)}, 480, ""},
      {"silent channel 15", {noteOn(0, 15, 60, 100)}, 480, ""},
      {"plays once", {noteOn(0, 0, 60, 100)}, 0, ""},
  };
  for (const auto& row : rows) {
    Song s;
    s.events = row.events;
    finish(s, row.loopEnd);
    eMidiFile file;
    // An empty expected failure means the song must load.
    const bool refused = *row.failure != 0;
    EXPECT_EQ(refused ? eMidiFile::kNotesHeld : eMidiFile::kSongLoaded, midiLoadBytes(file, bytes(s))) << row.label;
    EXPECT_STREQ(row.failure, file.failure().c_str()) << row.label;
    if (refused) {
      EXPECT_EQ(0, file.eventCount()) << row.label;
    }
  }
}

// The player's pool of 120 notes holds the held notes and the released ones
// still in their release tail; a song that would need more is refused.
TEST(MidiReader, RefusesASongWhoseNotesWouldFillThePlayersPool) {
  using namespace midi;
  // 300 notes released at once, at 1 microsecond a quarter note: the whole
  // song comes due in the first packet, before any note is rendered.
  Song released;
  // Note n starts at tick 2n, so the 121st note (n = 120) arrives at tick 240 while the earlier
  // 120 still hold the pool, even though each was released.
  released.events.push_back(tempo(0, 1));
  for (uint32_t n = 0; n < 300; ++n) {
    released.events.push_back(noteOn(2 * n, int32_t(n % 8), int32_t(n % 128), 100));
    released.events.push_back(noteOff(2 * n + 1, int32_t(n % 8), int32_t(n % 128)));
  }
  released.events.push_back(endOfTrack(599));
  // At 441 ticks a quarter and 8 ms a quarter, a packet of 800 samples at
  // 44100 a second is 1000 ticks: tick t comes due in packet t / 1000 + 1.
  auto inPackets = [](std::vector<Event> events) {
    Song s;
    s.division = 441;
    // The tempo 8000 µs a quarter with 441 ticks a quarter gives 800 / 44100 s × 441 / 0.008 s =
    // 1000 ticks per packet.
    s.events = {tempo(0, 8000)};
    s.events.insert(s.events.end(), events.begin(), events.end());
    finish(s, 200000);
    return s;
  };
  // 120 notes started and released in the first packet fall silent there and
  // are freed in the second, a tail or not; then one more note.
  auto crowdThenOneMore = [&](uint32_t at) {
    std::vector<Event> events;
    for (int32_t n = 0; n < 120; ++n) events.push_back(noteOn(500, n % 8, n, 100));
    for (int32_t n = 0; n < 120; ++n) events.push_back(noteOff(500, n % 8, n));
    events.push_back(noteOn(at, 8, 60, 100));
    events.push_back(noteOff(at + 100, 8, 60));
    return inPackets(events);
  };
  // 120 notes held from the first packet to the sixth, then one more note: a
  // note released after its first packet sounds until its note time (18 ms a
  // packet) passes the tail, and is freed in the packet after.
  auto heldThenOneMore = [&](uint32_t at) {
    std::vector<Event> events;
    for (int32_t n = 0; n < 120; ++n) events.push_back(noteOn(500, n % 8, n, 100));
    // The release at tick 5500 falls in the sixth packet.
    for (int32_t n = 0; n < 120; ++n) events.push_back(noteOff(5500, n % 8, n));
    events.push_back(noteOn(at, 8, 60, 100));
    events.push_back(noteOff(at + 100, 8, 60));
    return inPackets(events);
  };
  const struct {
    const char* label;
    Song song;
    float tail;
    const char* failure;
  } rows[] = {
      {"300 released at once", released, 0,
       "music/test.mid: more than 120 notes sound at once at tick 240, held or in their release"},
      {"released in their packet, next in packet 2", crowdThenOneMore(1500), 1,
       "music/test.mid: more than 120 notes sound at once at tick 1500, held or in their release"},
      {"released in their packet, next in packet 3", crowdThenOneMore(2500), 1, ""},
      // Silent in the seventh packet with the shortest tail (1 ms), freed in
      // the eighth; silent in the 62nd with a tail of 1 s, freed in the 63rd.
      {"shortest tail, next in packet 8", heldThenOneMore(7500), 0,
       "music/test.mid: more than 120 notes sound at once at tick 7500, held or in their release"},
      {"shortest tail, next in packet 9", heldThenOneMore(8500), 0, ""},
      {"1 s tail, next in packet 63", heldThenOneMore(62500), 1,
       "music/test.mid: more than 120 notes sound at once at tick 62500, held or in their release"},
      {"1 s tail, next in packet 64", heldThenOneMore(63500), 1, ""},
  };
  for (const auto& row : rows) {
    eMidiFile file;
    // The release tail, in seconds, decides how many packets a released note keeps its place in
    // the pool.
    file.setReleaseTail(row.tail);
    const bool refused = *row.failure != 0;
    EXPECT_EQ(refused ? eMidiFile::kPoolFull : eMidiFile::kSongLoaded, midiLoadBytes(file, bytes(row.song)))
        << row.label;
    EXPECT_STREQ(row.failure, file.failure().c_str()) << row.label;
    // A refused song leaves no events; an accepted one keeps every event, including the tempo and
    // End of Track.
    EXPECT_EQ(refused ? 0 : int32_t(row.song.events.size()), file.eventCount()) << row.label;
    EXPECT_EQ(0, file.nextEvent()) << row.label;
    EXPECT_EQ(0, file.time()) << row.label << ": the check leaves the song at its start";
  }
  // One tempo, 300 ons, 300 offs and End of Track make 602.
  EXPECT_EQ(602, int32_t(released.events.size()));
}

TEST(MidiReader, TableHoldsNotesControlsProgramsBendsAndTempoAndDropsOtherControllers) {
  using namespace midi;
  Song s = midiSongOf({
      tempo(0, 0x07A120),                       // 0
      program(0, 3, 17),                        // 1
      control(5, 3, 7, 99),                     // 2
      control(5, 3, 10, 12),                    // 3
      control(6, 3, 64, 127),                   // dropped
      control(6, 3, 17, 1),                     // dropped, with its message
      bend(7, 3, 0x2000),                       // 4: bytes 00 40
      noteOn(100, 3, 60, 101),                  // 5
      {110, {62, 90}},                          // 6: running status
      {120, {0xA0 | 2, 60, 33}},                // 7: data left over from event 6
      {130, {0xD5, 44}},                        // 8
      noteOff(200, 3, 60, 7),                   // 9
      {210, {0xF0, 2, 1, 0xF7}},                // 10
      meta(210, 1, "text"),                     // 11
      {300, {0x91, 61, 0}},                     // 12: note on at velocity 0 stays a note on
      {0x0FFFFFFF + 300u, {0xE0, 0x7F, 0x7F}},  // 13: the largest delta time
      noteOff(0x0FFFFFFF + 300u, 3, 62),        // 14: the song releases its notes
  });
  eMidiFile file;
  testing::internal::CaptureStdout();
  midiLoad(file, s);
  // Controller 17 is dropped but prints this line.
  EXPECT_EQ("Initial attanuation change /n", testing::internal::GetCapturedStdout());
  const struct {
    uint32_t time;
    uint8_t channel, type, data1, data2;
  } want[] = {{0, 0, 81, 0, 0},
              {0, 3, 0xC0, 17, 0},
              {5, 3, 7, 99, 0},
              {5, 3, 10, 12, 0},
              {7, 3, 0xE0, 0x40, 0},
              {100, 3, 0x90, 60, 101},
              {110, 3, 0x90, 62, 90},
              {120, 2, 0xA0, 62, 90},
              {130, 5, 0xD0, 62, 90},
              {200, 3, 0x80, 60, 7},
              {210, 0, 0, 60, 7},
              {210, 0, 0, 60, 7},
              {300, 1, 0x90, 61, 0},
              {0x0FFFFFFF + 300u, 0, 0xE0, 0x7F, 0x7F},
              {0x0FFFFFFF + 300u, 3, 0x80, 62, 64},
              {0x0FFFFFFF + 300u, 0, 0, 62, 64}};
  ASSERT_EQ(int32_t(std::size(want)), file.eventCount());
  for (size_t i = 0; i < std::size(want); ++i) {
    const eMidiEvent& e = file.events()[i];
    EXPECT_EQ(want[i].time, e.time) << i;
    EXPECT_EQ(want[i].channel, e.channel) << i;
    EXPECT_EQ(want[i].type, e.type) << i;
    EXPECT_EQ(want[i].data1, e.data1) << i;
    EXPECT_EQ(want[i].data2, e.data2) << i;
  }
  // The tempo bytes 07 A1 20 give 500000 µs a quarter.
  EXPECT_EQ(500000u, file.events()[0].tempo);
}

TEST(MidiReader, DataBytesWithoutRunningStatusMakeTypeZeroEventsThatConsumeNothing) {
  using namespace midi;
  // After a meta event the data byte 64 is read as the next delta time.
  Song s = midiSongOf({noteOn(0, 0, 60, 0), meta(0, 1, "x"), {10, {64, 100}}});
  eMidiFile file;
  midiLoad(file, s);
  // Trace: after delta 10, byte 64 has no status and becomes event 2 at 10; it is then read as a
  // delta, giving 74. Byte 100 becomes event 3, then is read as a delta, giving 174. End of
  // Track's own delta byte 0 becomes event 4, and End of Track itself is event 5.
  ASSERT_EQ(6, file.eventCount());
  EXPECT_EQ(0, file.events()[2].type);
  EXPECT_EQ(10u, file.events()[2].time) << "nothing consumed after the delta";
  EXPECT_EQ(0, file.events()[3].type);
  EXPECT_EQ(74u, file.events()[3].time) << "64 became a delta time, 100 the next";
  EXPECT_EQ(174u, file.events()[4].time);
  EXPECT_EQ(0, file.events()[4].type);
  // A track that opens with a data byte has no status to repeat either.
  std::vector<uint8_t> image = chunk("MThd", {0, 0, 0, 1, 0, 96});
  // Delta 0, then data byte 60 with no status, then End of Track after delta 60.
  const std::vector<uint8_t> t = chunk("MTrk", {0, 60, 0xFF, 0x2F, 0});
  image.insert(image.end(), t.begin(), t.end());
  eMidiFile first;
  ASSERT_EQ(eMidiFile::kSongLoaded, midiLoadBytes(first, image));
  ASSERT_EQ(2, first.eventCount());
  EXPECT_EQ(0, first.events()[0].type);
  EXPECT_EQ(60u, first.events()[1].time);
}

TEST(MidiReader, DamagedTracksEndTheTableWhereTheyStopMaking) {
  using namespace midi;
  const std::vector<uint8_t> head = chunk("MThd", {0, 0, 0, 1, 0, 96});
  const std::vector<uint8_t> note{0, 0x90, 60, 100};
  auto withTrack = [&](std::vector<uint8_t> body, int64_t lengthChange = 0) {
    std::vector<uint8_t> t = chunk("MTrk", body);
    const uint32_t length = uint32_t(int64_t(body.size()) + lengthChange);
    // Overwrites the chunk's big-endian length in bytes 4 to 7 with the body size plus
    // lengthChange.
    t[4] = uint8_t(length >> 24), t[5] = uint8_t(length >> 16), t[6] = uint8_t(length >> 8), t[7] = uint8_t(length);
    std::vector<uint8_t> image = head;
    image.insert(image.end(), t.begin(), t.end());
    return image;
  };
  auto after = [&](std::vector<uint8_t> rest) {
    std::vector<uint8_t> body = note;
    body.insert(body.end(), rest.begin(), rest.end());
    return body;
  };
  const struct {
    const char* label;
    std::vector<uint8_t> image;
    int32_t events;
  } rows[] = {
      {"a sysex longer than the track", withTrack(after({0, 0xF0, 0x20, 1, 2})), 1},
      {"a meta length of five bytes", withTrack(after({0, 0xFF, 1, 0x81, 0x81, 0x81, 0x81, 0x01, 'x'})), 1},
      {"a four-byte meta length beyond the track", withTrack(after({0, 0xFF, 1, 0xFF, 0xFF, 0xFF, 0x7F})), 1},
      {"a delta time of five bytes", withTrack(after({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 0})), 1},
      {"a delta time cut by the end", withTrack(after({0x81})), 1},
      {"a note cut after its key", withTrack(after({0, 0x90, 62})), 1},
      {"a program cut after its status", withTrack(after({0, 0xC0})), 1},
      {"a tempo whose bytes run past the track", withTrack(after({0, 0xFF, 0x51, 0, 7})), 1},
      {"a status after the last delta", withTrack(after({5})), 1},
      {"a track length past the file", withTrack(after({0, 0x80, 60, 0}), 300), 2},
      {"a track length shorter than its events", withTrack(after({0, 0x80, 60, 0}), -2), 1},
  };
  for (const auto& row : rows) {
    eMidiFile file;
    ASSERT_EQ(eMidiFile::kSongLoaded, midiLoadBytes(file, row.image)) << row.label;
    EXPECT_EQ(row.events, file.eventCount()) << row.label;
    // The leading note before the damage is always kept.
    EXPECT_EQ(0x90, file.events()[0].type) << row.label;
  }
}

TEST(MidiReader, TheEmptySongKeepsAnEmptyTable) {
  using namespace midi;
  Song s = midiSongOf({noteOn(0, 0, 60, 100), noteOff(10, 0, 60), program(20, 0, 1)});
  eMidiFile file;
  // The backslash spelling is the name that yields an empty table; the same path with a slash
  // loads all four events.
  midiLoad(file, s, "music\\empty.mid");
  EXPECT_EQ(0, file.eventCount());
  file.advance(1000);
  EXPECT_EQ(nullptr, file.nextDueEvent());
  midiLoad(file, s, "music/empty.mid");
  // Note on, note off, program and End of Track.
  EXPECT_EQ(4, file.eventCount()) << "only the manager's name for no song";
}

TEST(MidiReader, LoadsThroughTheFileLayerAndAgainAfterwards) {
  using namespace midi;
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("midi", "", "media/"));
  std::filesystem::create_directories(folders.root() + "media/music");
  Song s = midiSongOf({program(0, 0, 2), noteOn(0, 0, 60, 100), noteOff(480, 0, 60)});
  ASSERT_TRUE(writeFile(folders.root() + "media/music/song.mid", bytes(s)));
  eMidiFile file;
  EXPECT_EQ(eMidiFile::kSongLoaded, file.load("music/song.mid"));
  EXPECT_EQ(4, file.eventCount());
  EXPECT_EQ(eMidiFile::kSongLoaded, file.load("music/song.mid"));
  // Loading again replaces the table instead of adding to it.
  EXPECT_EQ(4, file.eventCount()) << "a second load starts afresh";
  folders.leave();
}

TEST(MidiPosition, SongsOfFewerThanThreeEventsNeverPlay) {
  using namespace midi;
  eMidiFile file;
  // A note and End of Track alone are never delivered, however far the time moves.
  midiLoad(file, Song{0, 1, 480, {noteOn(0, 0, 60, 100), endOfTrack(480)}});
  file.advance(100000);
  EXPECT_EQ(nullptr, file.nextDueEvent());
}

TEST(MidiPosition, ThreeEventsPlayTheFirstTwoEveryLoopAndTheWrapKeepsTheRemainder) {
  using namespace midi;
  eMidiFile file;
  midiLoad(file, Song{0, 1, 480, {noteOn(0, 0, 60, 100), noteOff(960, 0, 60), endOfTrack(960)}});
  EXPECT_EQ(std::vector<int32_t>{0}, midiDue(file)) << "at time 0";
  file.advance(959.5f);
  EXPECT_TRUE(midiDue(file).empty());
  EXPECT_EQ(1, file.nextEvent());
  // At 1000.5 event 1 at 960 comes due, then the time wraps by the loop length 960 to 40.5 and
  // event 0 comes due again. End of Track is never delivered.
  file.advance(41);  // 1000.5
  EXPECT_EQ((std::vector<int32_t>{1, 0}), midiDue(file)) << "the wrap restarts from the first event";
  EXPECT_FLOAT_EQ(40.5f, file.time());
  EXPECT_EQ(1, file.nextEvent());
  for (int32_t loop = 0; loop < 3; ++loop) {
    file.advance(960);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), midiDue(file)) << loop;
    EXPECT_FLOAT_EQ(40.5f, file.time()) << loop;
  }
  // 40.5 + 9700 = 9740.5, and removing ten loops of 960 leaves 140.5.
  file.advance(10 * 960 + 100);  // many loops in one step wrap once, to the remainder
  EXPECT_EQ((std::vector<int32_t>{1, 0}), midiDue(file));
  EXPECT_FLOAT_EQ(140.5f, file.time());
  file.rewind();
  EXPECT_EQ(0.0f, file.time());
  EXPECT_EQ(std::vector<int32_t>{0}, midiDue(file));
}

TEST(MidiPosition, ALoopOfLengthZeroPlaysOnceThenNothing) {
  using namespace midi;
  for (const Song& s :
       {Song{0, 1, 480, {meta(0, 1, "a"), meta(0, 1, "b"), endOfTrack(0)}},
        Song{0, 1, 480, {noteOn(0, 0, 60, 100), noteOff(0, 0, 60), meta(0, 6, "loop"), endOfTrack(0)}}}) {
    eMidiFile file;
    midiLoad(file, s);
    const int32_t count = file.eventCount();
    std::vector<int32_t> once;
    // Every event but the last, End of Track, is delivered once.
    for (int32_t i = 0; i + 1 < count; ++i) once.push_back(i);
    EXPECT_EQ(once, midiDue(file)) << "the delivery loop ends after one pass";
    for (int32_t step = 0; step < 5; ++step) {
      file.advance(1000);
      EXPECT_TRUE(midiDue(file).empty()) << step;
    }
    file.rewind();
    EXPECT_EQ(once, midiDue(file)) << "rewind plays it again";
  }
}

TEST(MidiPosition, AStepThatWouldMakeTheTimeNonFiniteIsNotTaken) {
  using namespace midi;
  eMidiFile file;
  midiLoad(file, Song{0, 1, 480, {noteOn(0, 0, 60, 100), noteOff(960, 0, 60), endOfTrack(960)}});
  file.advance(100);
  // Steps of infinity and NaN are not taken.
  file.advance(INFINITY);
  file.advance(NAN);
  file.advance(1e308);
  // A second 1e308 step would overflow, so it is skipped.
  file.advance(1e308);
  EXPECT_DOUBLE_EQ(1e308 + 100, file.time());
  // In double, 1e308 + 100 rounds to 1e308, so this step brings the time back to 0 and event 0 is
  // due again.
  file.advance(-1e308);
  EXPECT_EQ((std::vector<int32_t>{0}), midiDue(file));
}
