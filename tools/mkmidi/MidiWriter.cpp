/*
 * Builds Standard MIDI File bytes from events and plays the result back to check it. Each event
 * helper packs a status and its data bytes with an absolute tick; track turns those ticks into
 * variable-length deltas in list order, and bytes wraps the track in an MThd header and a single
 * MTrk chunk. parseScore reads the text score into a Song, sorts its events by tick with offs
 * first, and closes it with finish. checkSong loads the bytes with eMidiFile and renders them
 * through eMidiPlayer into an eMixer block, packet by packet, collecting counts and loudness.
 */
#include "tools/mkmidi/MidiWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "audio/MidiFile.h"
#include "audio/MidiPlayer.h"
#include "audio/SoundFont.h"
#include "core/error.h"

namespace midi {

namespace {

// The channel fills the low nibble and kind gives the high one, so status(0x90, 3) is 0x93;
// channel 17 is masked to 1.
uint8_t status(int32_t kind, int32_t channel) { return uint8_t(kind | (channel & 15)); }
// Data bytes keep only 7 bits, so no value can set the high bit that marks a status byte; 200
// becomes 72.
uint8_t data(int32_t v) { return uint8_t(v & 0x7F); }

// Big-endian, most significant byte first: 6 is written as 00 00 00 06.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int32_t shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// A Note On with velocity 0 also counts as an off. An empty event counts as neither.
bool isNoteOff(const Event& e) {
  const uint8_t kind = e.bytes.empty() ? 0 : e.bytes[0] & 0xF0;
  return kind == 0x80 || (kind == 0x90 && e.bytes.size() > 2 && e.bytes[2] == 0);
}

// A key as a number or a name: C4 is 60.
bool parseKey(const std::string& word, int32_t& key) {
  // A word that starts with a digit must be all digits and in 0..127. "60" gives 60, but "6x"
  // fails even though atoi read 6 from it.
  if (word.empty()) return false;
  if (std::isdigit(uint8_t(word[0]))) {
    key = std::atoi(word.c_str());
    return key >= 0 && key < 128 && word.find_first_not_of("0123456789") == std::string::npos;
  }
  // Semitones above C for each letter, indexed from A.
  static const int32_t steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = char(std::toupper(uint8_t(word[0])));
  if (letter < 'A' || letter > 'G') return false;
  size_t at = 1;
  int32_t k = steps[letter - 'A'];
  // Takes at most one accidental: "C#4" raises C by 1 and "Bb3" lowers B by 1.
  if (at < word.size() && (word[at] == '#' || word[at] == 'b')) k += word[at++] == '#' ? 1 : -1;
  // A name without an octave, such as "C#", is refused.
  if (at >= word.size()) return false;
  const std::string octave = word.substr(at);
  if (octave.find_first_not_of("-0123456789") != std::string::npos) return false;
  // Octave -1 starts at key 0, so C4 = (4+1)*12+0 = 60 and A4 = 5*12+9 = 69. "Cb-1" gives -1 and
  // fails the range check.
  key = (std::atoi(octave.c_str()) + 1) * 12 + k;
  return key >= 0 && key < 128;
}

}  // namespace

Event noteOn(uint32_t tick, int32_t channel, int32_t key, int32_t velocity) {
  return {tick, {status(0x90, channel), data(key), data(velocity)}};
}
Event noteOff(uint32_t tick, int32_t channel, int32_t key, int32_t velocity) {
  return {tick, {status(0x80, channel), data(key), data(velocity)}};
}
Event program(uint32_t tick, int32_t channel, int32_t number) { return {tick, {status(0xC0, channel), data(number)}}; }
Event control(uint32_t tick, int32_t channel, int32_t controller, int32_t value) {
  return {tick, {status(0xB0, channel), data(controller), data(value)}};
}
Event bend(uint32_t tick, int32_t channel, int32_t value) {
  // Low 7 bits first, then bits 7..13: the centre 8192 goes out as 00 40.
  return {tick, {status(0xE0, channel), data(value), data(value >> 7)}};
}
Event tempo(uint32_t tick, uint32_t microsecondsPerQuarter) {
  const uint32_t t = microsecondsPerQuarter;
  // Tempo meta FF 51 has length 3 and holds the 24-bit value high byte first: 500000 becomes 07 A1
  // 20.
  return {tick, {0xFF, 0x51, 3, uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t)}};
}
Event meta(uint32_t tick, uint8_t type, const std::string& text) {
  Event e{tick, {0xFF, type}};
  // The text's length goes out as a variable-length number, so a 200-byte text takes the two
  // length bytes 81 48.
  const std::vector<uint8_t> length = varLen(uint32_t(text.size()));
  e.bytes.insert(e.bytes.end(), length.begin(), length.end());
  e.bytes.insert(e.bytes.end(), text.begin(), text.end());
  return e;
}
Event endOfTrack(uint32_t tick) { return {tick, {0xFF, 0x2F, 0}}; }

std::vector<uint8_t> varLen(uint32_t n) {
  // Starts from the low 7 bits and prepends each higher group with the continuation bit set: 0 is
  // the single byte 00, 128 is 81 00.
  std::vector<uint8_t> out{uint8_t(n & 0x7F)};
  while (n >>= 7) out.insert(out.begin(), uint8_t(0x80 | (n & 0x7F)));
  return out;
}

std::vector<uint8_t> chunk(const char id[4], const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(id, id + 4);
  put32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> track(const Song& song) {
  std::vector<uint8_t> out;
  uint32_t last = 0;
  for (const Event& e : song.events) {
    // Each delta is measured from the event listed before it, so ticks must already be in order
    // for the deltas to match them; parseScore sorts before this is reached.
    const std::vector<uint8_t> delta = varLen(e.tick - last);
    out.insert(out.end(), delta.begin(), delta.end());
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    last = e.tick;
  }
  return out;
}

std::vector<uint8_t> bytes(const Song& song) {
  // Six header bytes: format, track count and division, each a 16-bit big-endian value.
  const std::vector<uint8_t> header{uint8_t(song.format >> 8), uint8_t(song.format),        uint8_t(song.tracks >> 8),
                                    uint8_t(song.tracks),      uint8_t(song.division >> 8), uint8_t(song.division)};
  std::vector<uint8_t> out = chunk("MThd", header);
  // One MTrk chunk is written whatever song.tracks holds.
  const std::vector<uint8_t> trk = chunk("MTrk", track(song));
  out.insert(out.end(), trk.begin(), trk.end());
  return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  // False when the file could not be opened or the write failed.
  return bool(file);
}

void finish(Song& song, uint32_t tick) {
  // The marker (meta type 6) and End of Track share the tick, so the song's last two events both
  // sit at the loop's end.
  song.events.push_back(meta(tick, 0x06, "loop"));
  song.events.push_back(endOfTrack(tick));
}

bool parseScore(const std::string& text, Song& song, std::string* error) {
  // Events are gathered in a local list and only moved into song once the whole text parses and
  // the end check passes.
  song = Song();
  std::istringstream lines(text);
  std::string line;
  uint32_t cursor = 0;
  // -1 means no "end" command was seen.
  int32_t end = -1;
  std::vector<Event> events;
  for (int32_t number = 1; std::getline(lines, line); ++number) {
    // A comment starts with '#' at the line's start or after a space (C#4 is a key).
    for (size_t i = 0; i < line.size(); ++i)
      if (line[i] == '#' && (i == 0 || std::isspace(uint8_t(line[i - 1])))) {
        // "note 0 C#4" keeps its '#' because a letter precedes it, while "volume 0 110 # loud" is
        // cut at the space-led '#'.
        line.resize(i);
        break;
      }
    std::istringstream words(line);
    std::string command;
    // Blank and comment-only lines are skipped, but they still count toward the line numbers in
    // errors.
    if (!(words >> command)) continue;
    auto fail = [&](const char* why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    // Reads one integer into a 64-bit value and fails when it is missing, not a number, or outside
    // low..high, so oversized input is refused instead of wrapping.
    auto ranged = [&](int64_t& v, int64_t low, int64_t high) { return bool(words >> v) && v >= low && v <= high; };
    int64_t a = 0, b = 0, c = 0;
    if (command == "division") {
      if (!ranged(a, 1, 0x7FFF)) return fail("division takes 1..32767 ticks a quarter note");
      song.division = uint16_t(a);
    } else if (command == "tempo") {
      // The limit is the 24 bits the tempo meta event can hold.
      if (!ranged(a, 1, 0xFFFFFF)) return fail("tempo takes 1..16777215 microseconds a quarter note");
      events.push_back(tempo(cursor, uint32_t(a)));
    } else if (command == "program" || command == "volume" || command == "pan") {
      if (!ranged(a, 0, 15) || !ranged(b, 0, 127)) return fail("expected a channel 0..15 and a value 0..127");
      // Volume is controller 7 and pan is controller 10.
      events.push_back(command == "program" ? program(cursor, int32_t(a), int32_t(b))
                                            : control(cursor, int32_t(a), command == "volume" ? 7 : 10, int32_t(b)));
    } else if (command == "bend") {
      if (!ranged(a, 0, 15) || !ranged(b, 0, 16383)) return fail("expected a channel 0..15 and a bend 0..16383");
      events.push_back(bend(cursor, int32_t(a), int32_t(b)));
    } else if (command == "note") {
      std::string keyWord;
      int32_t key = 0;
      // Velocity starts at 1 because a Note On with velocity 0 would be read as an off.
      if (!ranged(a, 0, 15) || !(words >> keyWord) || !parseKey(keyWord, key) || !ranged(b, 1, 127) ||
          !ranged(c, 1, 0x0FFFFFFF))
        return fail("expected: note CHANNEL KEY VELOCITY LENGTH (velocity 1..127, length at least 1)");
      events.push_back(noteOn(cursor, int32_t(a), key, int32_t(b)));
      // Notes do not move the cursor, so notes written one after another sound together as a
      // chord. The off lands at cursor+LENGTH: a note at 0 with length 900 is released at 900,
      // before "rest 960" moves on.
      events.push_back(noteOff(cursor + uint32_t(c), int32_t(a), key));
    } else if (command == "rest" || command == "at") {
      if (!ranged(a, 0, 0x0FFFFFFF)) return fail("expected a number of ticks");
      // "rest" moves the cursor forward, while "at" sets it outright; "at 0" lets a later part
      // start again from the beginning.
      cursor = command == "rest" ? cursor + uint32_t(a) : uint32_t(a);
    } else if (command == "end") {
      if (!ranged(a, 0, 0x0FFFFFFF)) return fail("expected the loop's end in ticks");
      // When "end" appears more than once, the last one wins.
      end = int32_t(a);
    } else {
      return fail(("unknown command " + command).c_str());
    }
    std::string extra;
    // Any word left after the command's arguments fails the line.
    if (words >> extra) return fail("more words than the command takes");
  }
  // The stable sort keeps text order within a tick, except that offs go first, so a key that ends
  // and restarts on the same tick is released before its new on.
  std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
    if (x.tick != y.tick) return x.tick < y.tick;
    return isNoteOff(x) && !isNoteOff(y);
  });
  const uint32_t last = events.empty() ? 0 : events.back().tick;
  // An end earlier than the last event is refused: "end 100" with a note released at 900 fails
  // here.
  if (end >= 0 && uint32_t(end) < last) {
    *error = "end " + std::to_string(end) + " comes before the last event at " + std::to_string(last);
    return false;
  }
  song.events = std::move(events);
  // Without an "end" command, the loop closes at the last event's tick, or at 0 when there are no
  // events.
  finish(song, end >= 0 ? uint32_t(end) : last);
  return true;
}

const char* projectScore() {
  // At division 480 a 4/4 bar is 1920 ticks, so "end 15360" is eight bars. Each part restarts its
  // cursor with "at".
  return R"(# The game's song: 8 bars of 4/4 at 120 beats a minute, then it loops.
division 480
tempo 500000
program 0 0     # sine lead
program 1 2     # square bass
volume 0 110
volume 1 90
pan 0 50
pan 1 70
volume 9 100
# Bass: one half note a beat pair, A2 A2 F2 G2 twice.
at 0
note 1 A2 100 900
rest 960
note 1 A2 100 900
rest 960
note 1 F2 100 900
rest 960
note 1 G2 100 900
rest 960
note 1 A2 100 900
rest 960
note 1 A2 100 900
rest 960
note 1 F2 100 900
rest 960
note 1 E2 100 900
rest 960
note 1 A2 100 900
rest 960
note 1 A2 100 900
rest 960
note 1 F2 100 900
rest 960
note 1 G2 100 900
rest 960
note 1 A2 100 900
rest 960
note 1 C3 100 900
rest 960
note 1 E2 100 900
rest 960
note 1 A2 100 900
# Drums: kick on beats 1 and 3, snare on 2 and 4, a hat every eighth.
at 0
note 9 36 110 240
note 9 42 70 120
rest 240
note 9 42 60 120
rest 240
note 9 38 100 240
note 9 42 70 120
rest 240
note 9 42 60 120
rest 240
note 9 36 110 240
note 9 42 70 120
rest 240
note 9 42 60 120
rest 240
note 9 38 100 240
note 9 42 70 120
rest 240
note 9 42 60 120
rest 240
at 3840
note 9 36 110 240
note 9 42 70 120
rest 480
note 9 38 100 240
rest 480
note 9 36 110 240
note 9 42 70 120
rest 480
note 9 38 100 240
note 9 42 70 120
rest 480
note 9 36 110 240
rest 480
note 9 38 100 240
rest 480
note 9 36 110 240
rest 480
note 9 38 100 240
note 9 38 90 240
# Lead: a tune of quarter and eighth notes from bar 3.
at 7680
note 0 A4 100 440
rest 480
note 0 C5 100 440
rest 480
note 0 E5 100 440
rest 480
note 0 D5 100 200
rest 240
note 0 C5 100 200
rest 240
note 0 B4 100 900
rest 960
note 0 G4 100 440
rest 480
note 0 A4 100 440
rest 480
note 0 B4 100 440
rest 480
note 0 C5 100 440
rest 480
note 0 D5 100 440
rest 480
note 0 E5 100 900
rest 960
note 0 C5 100 440
rest 480
note 0 A4 100 900
end 15360
)";
}

SongCheck checkSong(const std::vector<uint8_t>& file, const eSoundFont& bank) {
  SongCheck check;
  eMidiFile song;
  // The release tail comes from the bank and is set before loadImage, so the reader judges the
  // song with the bank's releases.
  song.setReleaseTail(bank.longestRelease());
  // Any result other than kSongLoaded keeps the reader's reason, and the song is not played.
  if (song.loadImage(file.data(), uint32_t(file.size()), "music/check.mid") != eMidiFile::kSongLoaded) {
    check.refused = song.failure().c_str();
    return check;
  }
  check.loaded = true;
  constexpr int32_t kPacket = eMixer::kPacketSamples;
  // Half an hour of music at most: a song at a standstill never loops.
  constexpr int32_t kMostPackets = 30 * 60 * 44100 / kPacket;
  constexpr int32_t kTailPackets = 5 * 44100 / kPacket;
  std::vector<int32_t> left(kPacket), right(kPacket);
  eMixer mixer;
  // The trap is set up before play; a fatal error thrown as eTrappedFatal is caught below, and its
  // message is kept.
  const eFatalTrap trap;
  try {
    eMidiPlayer player(&mixer, &bank, &song);
    player.setVolume(1);
    int32_t loops = 0, tail = -1;
    double before = 0, squares = 0, samples = 0;
    for (int32_t p = 0; p < kMostPackets && tail != 0; ++p) {
      // Both buffers are cleared before each render, so each packet starts from silence.
      std::fill(left.begin(), left.end(), 0);
      std::fill(right.begin(), right.end(), 0);
      eMixBlock block{left.data(), right.data(), kPacket, 44100, 0};
      player.render(block);
      check.seconds += double(kPacket) / 44100;
      // Only packets before the tail starts feed the RMS sums.
      if (tail < 0) {
        for (int32_t i = 0; i < kPacket; ++i) squares += double(left[i]) * left[i] + double(right[i]) * right[i];
        samples += 2 * kPacket;
      }
      // Notes in use are the pool size minus the free notes.
      check.mostNotes = std::max(check.mostNotes, eMidiPlayer::kNotes - player.freeNoteCount());
      for (int32_t c = 0; c < eMidiPlayer::kChannels; ++c)
        for (const eChannel* note : player.channel(c).notes())
          check.mostVoices = std::max(check.mostVoices, note->voiceCount());
      // The song's time falling back marks a loop; at most two loops are counted.
      if (song.time() < before && loops < 2) ++loops;
      before = song.time();
      if (tail > 0) {
        --tail;
      } else if (tail < 0 && (loops == 2 || song.eventCount() < 3 || song.nextEvent() + 1 >= song.eventCount())) {
        tail = kTailPackets;
      }
    }
    // RMS over both sides is sqrt(sum of squares / sample count), or 0 when nothing was counted.
    check.rms = samples > 0 ? std::sqrt(squares / samples) : 0;
  } catch (const eTrappedFatal& fatal) {
    check.fatal = fatal.message;
  }
  return check;
}

}  // namespace midi
