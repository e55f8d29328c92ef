#pragma once
// Format-0 Standard MIDI Files written by the project (tools/mkmidi, library
// midiwriter): the game's songs (mkmidi, from a small text score), the tests'
// fixtures and the fuzz seeds. A song (midi::Song) is a list of events with
// absolute ticks; bytes() writes them with delta times in the given order, so a
// test may also write what no well-made file holds. The text score (parseScore:
// division, tempo, program, volume, pan, bend, note, rest, at, end; keys by
// number or name) and the game's song (projectScore); finish closes a loop with
// a marker and End of Track. checkSong plays a song against a bank as the
// player does for two loops and 5 s more under an eFatalTrap: the most notes at
// once, the most voices a note, the player's fatal text, and held notes that
// grow from one loop to the next. mkmidi OUT.mid [SCORE] (checked against the
// game's bank), mkmidi --check SONG BANK, mkmidi --seeds DIR.
#include <cstdint>
#include <string>
#include <vector>

class eSoundFont;

namespace midi {

// One event: its tick and the bytes after the delta time (a status and its
// data; meta events FF, type, length, data).
struct Event {
  uint32_t tick;
  std::vector<uint8_t> bytes;
};

Event noteOn(uint32_t tick, int32_t channel, int32_t key, int32_t velocity);
Event noteOff(uint32_t tick, int32_t channel, int32_t key, int32_t velocity = 64);
Event program(uint32_t tick, int32_t channel, int32_t number);
Event control(uint32_t tick, int32_t channel, int32_t controller, int32_t value);
// The 14-bit value, 8192 the centre, as its low then high 7 bits.
Event bend(uint32_t tick, int32_t channel, int32_t value);
Event tempo(uint32_t tick, uint32_t microsecondsPerQuarter);
Event meta(uint32_t tick, uint8_t type, const std::string& data);
Event endOfTrack(uint32_t tick);

struct Song {
  uint16_t format = 0;
  uint16_t tracks = 1;
  uint16_t division = 480;
  std::vector<Event> events;
};

// The variable-length form of a number (7 bits a byte, most significant first).
std::vector<uint8_t> varLen(uint32_t n);
// An id, its 32-bit big-endian length and the data.
std::vector<uint8_t> chunk(const char id[4], const std::vector<uint8_t>& data);
// The track's data: each event's delta time from the one before, then its bytes.
std::vector<uint8_t> track(const Song& song);
// "MThd" (format, tracks, division), then "MTrk".
std::vector<uint8_t> bytes(const Song& song);
// Writes the bytes to the path; false when it cannot.
bool writeFile(const std::string& path, const std::vector<uint8_t>& data);

// Appends the loop's end: a "loop" marker and End of Track at the tick, so
// the song's length (the time of its second-to-last event) is the tick.
void finish(Song& song, uint32_t tick);

// The text score, one command a line ('#' starts a comment); times in ticks
// at a cursor that starts at 0; keys as numbers or names (C4 is 60, A4 69,
// sharps with '#', flats with 'b'):
//   division N | tempo MICROSECONDS | program CH N | volume CH V | pan CH V
//   bend CH VALUE | note CH KEY VELOCITY LENGTH | rest TICKS | at TICK | end TICK
// A note's off comes LENGTH ticks after its on; events of one tick go out
// offs first. "end" sets the loop's end (default: the last event's tick).
// False with the line number and reason in *error.
bool parseScore(const std::string& text, Song& song, std::string* error);

// The game's song: a tune on the project bank's sine lead over a bass and a
// drum pattern, 120 beats a minute, eight bars that loop.
const char* projectScore();

// A song played against a bank as the player plays it, packet by packet,
// for two loops and 5 s more (a song that does not loop: once and 5 s
// more), so notes that hang over the loop count: the most notes sounding at
// once, the most voices any note started and the player's fatal text when
// one was hit. A song the reader refuses (one whose notes are not all
// released within a loop, or one that would sound more notes than the pool
// holds with the bank's release tails, among them) is not played: its
// reason is kept.
struct SongCheck {
  bool loaded = false;
  std::string refused;
  int32_t mostNotes = 0;
  int32_t mostVoices = 0;
  double seconds = 0;  // of music played
  // The loudness of the mixed output (both sides) until the song's end or
  // its second loop, the tail after it left out.
  double rms = 0;
  std::string fatal;
  bool ok() const { return loaded && fatal.empty(); }
};
SongCheck checkSong(const std::vector<uint8_t>& file, const eSoundFont& bank);

}  // namespace midi
