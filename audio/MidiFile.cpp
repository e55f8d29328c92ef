#include "audio/MidiFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/MidiPlayer.h"
#include "core/io/FS.h"
#include "core/platform/mem.h"

namespace {

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | p[2] << 8 | p[3]; }

// The slot the music manager fills with no song: read, and never played.
const char* const kEmptySong = "music\\empty.mid";

}  // namespace

const uint8_t* eMidiRiff::findChunk(const char id[4], uint32_t* size) const {
  uint32_t at = 0;
  while (_image && _size - at >= 8) {
    const uint8_t* chunk = _image + at;
    const uint32_t length = bigEndian32(chunk + 4);
    const uint32_t left = _size - at - 8;
    if (std::memcmp(chunk, id, 4) == 0) {
      *size = length < left ? length : left;
      return chunk + 8;
    }
    if (length >= left) break;
    at += 8 + length;
  }
  return nullptr;
}

int32_t eMidiFile::load(const char* path) {
  int32_t size = 0;
  uint8_t* image = eFS::loadFile(path, &size, false);
  const int32_t result = loadImage(image, uint32_t(size), path);
  memFree(image);
  return result;
}

bool eMidiFile::open(const uint8_t* image, uint32_t size) {
  _chunks.open(image, size);
  uint32_t length = 0;
  const uint8_t* header = _chunks.findChunk("MThd", &length);
  if (!header || length < 6) return false;
  for (int32_t i = 0; i < 3; ++i) _header[i] = uint16_t(header[2 * i] << 8 | header[2 * i + 1]);
  return true;
}

int32_t eMidiFile::refuse(int32_t result, const char* why) {
  _events.clear();
  _failure = _name + ": " + why;
  return result;
}

int32_t eMidiFile::loadImage(const uint8_t* image, uint32_t size, const char* name) {
  _name = name;
  _failure = "";
  _events.clear();
  std::memset(_header, 0, sizeof _header);
  rewind();
  _runningType = 0xCC;
  _runningChannel = 0;
  if (!open(image, size)) return refuse(kChunkMissing, "no MThd chunk");
  if (format() != 0) return refuse(kNotFormat0, "not a format-0 song");
  _trackBegin = _chunks.findChunk("MTrk", &_trackSize);
  if (!_trackBegin) return refuse(kChunkMissing, "no MTrk chunk");
  _cursor = _trackBegin;
  _trackTicks = 0;
  // Left over by the events that do not set them (pressure, meta).
  eMidiEvent scratch;
  while (readEvent(scratch))
    if (scratch.type != 255) _events.push_back(scratch);
  if (_name == kEmptySong) _events.clear();
  _cursor = _trackBegin = nullptr;
  _chunks.open(nullptr, 0);
  if (!releasesItsNotes()) return kNotesHeld;
  if (!fitsThePool()) return kPoolFull;
  return kSongLoaded;
}

// The player releases the first held note of the key for each note off and
// ignores an off with none held, so over many loops a key's held notes grow
// exactly when its ons outnumber its offs in one loop (events 0 to the
// second-to-last; channel 15 sounds nothing). A song that plays once holds
// no more notes than it has.
bool eMidiFile::releasesItsNotes() {
  const int32_t count = eventCount();
  if (count < 3 || _events[size_t(count - 2)].time == 0) return true;
  int32_t balance[16][128] = {};
  for (int32_t i = 0; i + 1 < count; ++i) {
    const eMidiEvent& e = _events[size_t(i)];
    if (e.channel == 15 || (e.type != 0x80 && e.type != 0x90)) continue;
    balance[e.channel][e.data1 & 127] += e.type == 0x90 && e.data2 > 0 ? 1 : -1;
  }
  for (int32_t channel = 0; channel < 16; ++channel)
    for (int32_t key = 0; key < 128; ++key) {
      if (balance[channel][key] <= 0) continue;
      char why[96];
      std::snprintf(why, sizeof why, "a note on channel %d key %d is not released within one loop", channel, key);
      refuse(kNotesHeld, why);
      return false;
    }
  return true;
}

// The song played as the player plays it, packet by packet at tempo factor 1,
// for two passes over its events (a loop and the notes hanging over into the
// next). Every note on of a packet takes a place before the packet's notes
// are rendered and freed, and a note is freed in the render after the one
// where its voices fell silent. A note released in the packet it started
// falls silent there; one released later sounds on until its note time (18 ms
// a packet from the release) is past the release tail.
bool eMidiFile::fitsThePool() {
  const int32_t count = eventCount();
  if (count < 3) return true;
  constexpr double kPacketMs = double(eMixer::kPacketSamples) * 1000 / 44100;  // the music's output rate
  const double tailMs = std::clamp(double(_releaseTail) * 1000, 0.0, 1e9);
  const int64_t tailPackets = int64_t(tailMs / 18) + 2;
  constexpr int64_t kLastPacket = int64_t(1) << 60;  // far past any song's end
  struct Held {
    uint8_t channel, key;
    int64_t since;
  };
  std::vector<Held> held;
  std::vector<int64_t> releasedUntil;  // the packet whose render frees each
  double ticksPerMs = 1;
  int64_t packet = 0;
  bool fits = true;
  rewind();
  const int64_t twoPasses = 2 * int64_t(count - 1);
  for (int64_t delivered = 0; fits && delivered < twoPasses && _nextEvent + 1 < count && packet < kLastPacket;) {
    const double step = kPacketMs * ticksPerMs;
    if (!(step > 0) || !std::isfinite(step)) break;  // the song stands still
    // Packets with nothing due pass in one step.
    const double idle = std::floor((double(_events[size_t(_nextEvent)].time) - _time) / step) - 1;
    if (idle >= 1 && idle < 1e15) {
      packet += int64_t(idle);
      advance(idle * step);
    }
    const double before = _time;
    advance(step);
    if (_time == before) break;
    ++packet;
    std::erase_if(releasedUntil, [&](int64_t until) { return until < packet; });
    while (const eMidiEvent* e = nextDueEvent()) {
      ++delivered;
      if (e->type == eMidiEvent::kTempo) {
        const double was = ticksPerMs;
        ticksPerMs = double(division()) / (double(e->tempo) / 1000);
        retime(e->time, ticksPerMs / was);
      }
      if (e->channel == eMidiPlayer::kSilentChannel || (e->type != 0x80 && e->type != 0x90)) continue;
      if (e->type == 0x90 && e->data2 > 0) {
        if (int32_t(held.size() + releasedUntil.size()) == eMidiPlayer::kNotes) {
          char why[128];
          std::snprintf(why, sizeof why, "more than %d notes sound at once at tick %u, held or in their release",
                        eMidiPlayer::kNotes, unsigned(e->time));
          fits = false;
          refuse(kPoolFull, why);
          break;
        }
        held.push_back({e->channel, e->data1, packet});
        continue;
      }
      const auto note = std::find_if(held.begin(), held.end(),
                                     [&](const Held& h) { return h.channel == e->channel && h.key == e->data1; });
      if (note == held.end()) continue;
      releasedUntil.push_back(packet + (note->since == packet ? 1 : tailPackets));
      held.erase(note);
    }
  }
  rewind();
  return fits;
}

bool eMidiFile::readByte(uint8_t& b) {
  if (uint32_t(_cursor - _trackBegin) >= _trackSize) return false;
  b = *_cursor++;
  return true;
}

bool eMidiFile::readNumber(uint32_t& n) {
  n = 0;
  for (int32_t i = 0; i < 4; ++i) {
    uint8_t b;
    if (!readByte(b)) return false;
    n = n << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;  // a fifth byte: no such number
}

bool eMidiFile::skip(uint32_t n) {
  if (n > _trackSize - uint32_t(_cursor - _trackBegin)) return false;
  _cursor += n;
  return true;
}

bool eMidiFile::readEvent(eMidiEvent& e) {
  if (uint32_t(_cursor - _trackBegin) >= _trackSize) return false;
  uint32_t delta;
  if (!readNumber(delta)) return false;
  _trackTicks += delta;
  e.time = _trackTicks;
  if (uint32_t(_cursor - _trackBegin) >= _trackSize) return false;
  if (*_cursor & 0x80) {
    const uint8_t status = *_cursor++;
    if (status == 0xF0 || status == 0xF7) {
      e.channel = 0;
      e.type = eMidiEvent::kOther;
      _runningType = 0;
      uint32_t length;
      return readNumber(length) && skip(length);
    }
    if (status == 0xFF) {
      e.channel = 0;
      e.type = eMidiEvent::kOther;
      _runningType = 0;
      uint8_t metaType;
      uint32_t length;
      if (!readByte(metaType) || !readNumber(length)) return false;
      if (metaType == 0x51) {
        // The tempo's three bytes are read whatever the length says.
        const uint8_t* data = _cursor;
        if (!skip(3)) return false;
        _cursor = data;
        e.type = eMidiEvent::kTempo;
        e.tempo = uint32_t(data[0]) << 16 | data[1] << 8 | data[2];
      }
      return skip(length);
    }
    _runningChannel = status & 0x0F;
    _runningType = status & 0xF0;
  }
  e.channel = _runningChannel;
  uint8_t a, b;
  switch (_runningType) {
    case 0x80:
    case 0x90:
      if (!readByte(a) || !readByte(b)) return false;
      e.type = _runningType;
      e.data1 = a;
      e.data2 = b;
      return true;
    case 0xA0:
      e.type = 0xA0;
      return skip(2);
    case 0xB0:
      if (!readByte(a) || !readByte(b)) return false;
      if (a == 17) std::printf("Initial attanuation change /n");
      e.type = a == 7 || a == 10 ? a : 255;
      e.data1 = b;
      return true;
    case 0xC0:
      e.type = 0xC0;
      return readByte(e.data1);
    case 0xD0:
      e.type = 0xD0;
      return skip(1);
    case 0xE0:
      if (!readByte(a) || !readByte(b)) return false;
      e.type = 0xE0;
      e.data1 = b;  // the high 7 bits
      e.data2 = a;
      return true;
    default:
      // A data byte after meta or system exclusive (no running status there),
      // before any status, or after a system status: nothing is consumed.
      e.type = eMidiEvent::kOther;
      return true;
  }
}

void eMidiFile::advance(double ticks) {
  const double time = _time + ticks;
  if (std::isfinite(time)) _time = time;
}

void eMidiFile::retime(uint32_t at, double factor) {
  const double time = double(at) + (_time - double(at)) * factor;
  if (_time > double(at) && std::isfinite(time)) _time = time;
}

const eMidiEvent* eMidiFile::nextDueEvent() {
  const int32_t count = eventCount();
  if (count < 3 || _nextEvent + 1 >= count) return nullptr;
  const eMidiEvent& e = _events[size_t(_nextEvent)];
  if (_time < double(e.time)) return nullptr;
  if (_nextEvent + 2 == count) {
    if (e.time == 0) {
      _nextEvent = count - 1;  // played once: the last event is never due
    } else {
      _time = std::fmod(_time, double(e.time));
      _nextEvent = 0;
    }
    return &e;
  }
  ++_nextEvent;
  return &e;
}
