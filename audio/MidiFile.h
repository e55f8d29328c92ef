#pragma once
// A level's song (eMidiFile): a format-0 Standard MIDI File read once into a
// flat table of timed events (eMidiEvent: time, channel, type, data 1 and 2,
// tempo), then played as a looping position. The MIDI player advances its time
// and takes the events that have come due.
//
// Reading: load through the file layer, or loadImage from memory (the fuzz
// target's entry); results 0 loaded, 1 not format 0, 2 no "MThd" of 6 bytes or
// no "MTrk", 4 a looping song whose note ons on a key outnumber its note offs
// within one loop (refused: every loop would hold more notes until the player's
// pool is gone), 5 a song that would sound more notes at once than the player's
// pool of 120 holds, held notes and released ones in their release tail (the
// bank's longest, setReleaseTail) counted over two loops played as the player
// plays them at the song's own tempo; 3, no data, cannot come back; failure
// names the file and the reason. eMidiRiff walks the chunks from the start; a chunk's length is cut at
// the image's end. The reader trusts nothing in the file: a number takes at
// most 4 bytes, every read is checked against the track's length and the image,
// and an event that does not fit (a track that ends inside an event) ends the
// table there. One pass over the track fills the table: note off and on, key
// and channel pressure (their data left over from the event before), CC7 and
// CC10 as types 7 and 10, other controllers dropped (17 prints "Initial
// attanuation change /n"), programs, pitch bend (the second data byte, the high
// 7 bits, in data 1), Set Tempo as 81, everything else type 0; a data byte with
// no status to repeat (after meta or sysex, before any status, after a system
// status) makes a type-0 event that consumes nothing. "music\empty.mid" keeps
// an empty table.
//
// Play position, with the clock kept in double precision (single precision lost
// a quarter of a second in nine minutes of packet steps): rewind, advance (a
// step that would make the time non-finite — a tempo of 0 — is not taken),
// retime (a tempo change rescales the ticks already run past it), nextDueEvent.
// The song's length is the time of its second-to-last event (the last, normally
// End of Track, never plays): fewer than 3 events never play; the
// second-to-last event wraps the time with fmod by its time and restarts from
// the first; when that time is 0 the song plays once and then nothing until
// rewind.
#include <cstdint>
#include <vector>

#include "core/lang/String.h"

// The chunk walk of a MIDI image: ids with 32-bit big-endian lengths.
class eMidiRiff {
 public:
  // Keeps the image (the caller's); there is no header to check.
  void open(const uint8_t* image, uint32_t size) {
    _image = image;
    _size = size;
  }
  // The data of the first chunk with the id, walking from the start; none at
  // the end of the image. *size takes its length, cut at the image's end.
  const uint8_t* findChunk(const char id[4], uint32_t* size) const;

 private:
  const uint8_t* _image = nullptr;
  uint32_t _size = 0;
};

struct eMidiEvent {
  // Table types other than the channel statuses.
  enum : uint8_t { kOther = 0, kVolume = 7, kPan = 10, kTempo = 81 };

  uint32_t time = 0;  // ticks from the track's start
  uint8_t channel = 0;
  uint8_t type = 0;  // 0x80, 0x90, 0xA0, 0xC0, 0xD0, 0xE0, kVolume, kPan, kTempo or kOther
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint32_t tempo = 0;  // microseconds per quarter note (kTempo only)
};

class eMidiFile {
 public:
  enum Result {
    kSongLoaded = 0,
    kNotFormat0 = 1,
    kChunkMissing = 2,  // no "MThd" (or one shorter than 6 bytes) or no "MTrk"
    // 3 (no data) never comes back: the file layer stops on a missing or empty file.
    kNotesHeld = 4,  // a note on a key is not released within one loop
    kPoolFull = 5,   // more notes than the player's pool would sound at once
  };

  // How long a released note keeps its place in the player's pool: the
  // longest release of the bank the song plays through (0, the shortest,
  // until set). Read by the next load.
  void setReleaseTail(float seconds) { _releaseTail = seconds; }

  // Reads the song at path through the file layer into the table.
  int32_t load(const char* path);
  // The same from an image in memory (not kept); name names it.
  int32_t loadImage(const uint8_t* image, uint32_t size, const char* name);

  const eString& name() const { return _name; }
  // Why the last load refused the song, naming it; empty after a success.
  const eString& failure() const { return _failure; }
  uint16_t format() const { return _header[0]; }
  // Ticks per quarter note.
  uint16_t division() const { return _header[2]; }
  const std::vector<eMidiEvent>& events() const { return _events; }
  int32_t eventCount() const { return int32_t(_events.size()); }

  // The play position.
  void rewind() {
    _nextEvent = 0;
    _time = 0;
  }
  // A step that would leave the time non-finite (a tempo of 0 gives an
  // infinite rate) is not taken: the song stands still instead.
  void advance(double ticks);
  // A tempo change at tick `at` applied after the clock passed it: the ticks
  // beyond it are rescaled by the new rate over the old one.
  void retime(uint32_t at, double factor);
  // The next event whose time has come, in table order; none when nothing
  // is due. Reaching the second-to-last event wraps the time by its time and
  // starts again from the first; when that time is 0 the song has played
  // once and nothing comes due again until rewind.
  const eMidiEvent* nextDueEvent();
  double time() const { return _time; }
  int32_t nextEvent() const { return _nextEvent; }

 private:
  bool open(const uint8_t* image, uint32_t size);
  int32_t refuse(int32_t result, const char* why);
  // Checks that every key's note ons are released within one loop.
  bool releasesItsNotes();
  // Checks that the player's pool holds the song's notes at their worst.
  bool fitsThePool();
  // False at the track's end or where an event runs past it.
  bool readEvent(eMidiEvent& e);
  bool readByte(uint8_t& b);
  bool readNumber(uint32_t& n);
  bool skip(uint32_t n);

  uint16_t _header[3] = {};
  eMidiRiff _chunks;
  const uint8_t* _cursor = nullptr;
  const uint8_t* _trackBegin = nullptr;
  uint8_t _runningType = 0xCC;
  uint8_t _runningChannel = 0;
  uint32_t _trackTicks = 0;
  uint32_t _trackSize = 0;
  std::vector<eMidiEvent> _events;
  int32_t _nextEvent = 0;
  eString _name;
  eString _failure;
  double _time = 0;
  float _releaseTail = 0;
};
