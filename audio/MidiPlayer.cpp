/*
 * Plays one parsed song through a sound bank: the mixer calls eMidiPlayer::render each packet,
 * which advances the song's clock, applies each due event to one of 16 eMidiChannels, then has
 * every channel render its notes. Notes are eChannel objects taken from a fixed pool by index
 * through _freeNotes and kept on their channel's list until they report finished, when the channel
 * hands them back with freeNote. A note on goes allocNote, then event(0x90), which starts its
 * voices; a note off reaches only the first held note of that key. makePool resets every pooled
 * note, so channel lists must be emptied before it runs, as restart does.
 */
#include "audio/MidiPlayer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "audio/MidiFile.h"
#include "audio/SoundFont.h"
#include "core/error.h"

void eChannel::init(const eSfPreset* preset, int32_t key, float volume, float pan, float bend, float playerVolume,
                    float pitchFactor) {
  _preset = preset;
  _key = key;
  _volume = volume;
  _pan = pan;
  _bend = bend;
  _playerVolume = playerVolume;
  _pitchFactor = pitchFactor;
  _timeMs = 0;
  _started = false;
  _finished = false;
  _voiceCount = 0;
  _droppedVoices = 0;
}

void eChannel::event(int32_t type, int32_t data1, int32_t data2) {
  switch (type) {
    case 7: _volume = float(data1) / 127; break;
    case 10: _pan = float(data1) / 127; break;
    case 128:
      // Set on an off too, so a note that never started still renders once and, with no voices and
      // the key up, finishes and is freed.
      _started = true;
      _held = false;  // the voices enter their release
      break;
    case 144:
      _held = true;
      _key = data1;
      _velocity = data2;
      startVoices();
      _started = true;
      break;
    // data1 holds the high 7 bits: 64,0 gives 8192 / 8192 - 1 = 0 (centre); 127,127 gives just
    // under 1, 0,0 gives -1.
    case 224: _bend = float(data2 + data1 * 128) / 8192 - 1; break;
    default: break;
  }
}

void eChannel::startVoices() {
  if (!_preset) {
    std::printf("Instrument not found in SoundFont !\n");
    return;
  }
  for (const eSfZone* presetZone : _preset->_zones) {
    if (!presetZone->matches(_key, _velocity) || !presetZone->instrument()) continue;
    for (const eSfZone* zone : presetZone->instrument()->_zones) {
      if (!zone->matches(_key, _velocity)) continue;
      // Zones past the fourth are only counted, for the player's one-time warning.
      if (_voiceCount == kMaxVoices)
        ++_droppedVoices;
      else
        _voices[_voiceCount++].start(_key, _velocity, zone, presetZone);
    }
  }
}

bool eChannel::render(eMixBlock& block) {
  if (_finished) return false;
  // An unstarted note renders nothing but stays alive.
  if (!_started) return true;
  block.noteTimeMs = _timeMs;
  int32_t silent = 0;
  for (int32_t v = 0; v < _voiceCount; ++v)
    silent += !_voices[v].render(block, _held, _volume, _pan, _playerVolume, _bend, _pitchFactor);
  // With no voices (no preset) the note finishes in the first render after its key goes up.
  if (silent == _voiceCount && !_held) {
    _finished = true;
    return false;
  }
  // The float sum is truncated each packet: 800 samples at 44100 Hz is 18.14 ms, so 0 becomes 18,
  // then 36.14 becomes 36, always 18 a packet.
  _timeMs = int32_t(float(block.count) / (float(block.rate) / 1000) + float(_timeMs));
  return true;
}

void eMidiChannel::render(eMixBlock& block) {
  for (eChannel* note : _notes) note->render(block);
  // i is not advanced after a swap, so the note moved into the gap is checked too.
  for (size_t i = 0; i < _notes.size();) {
    if (!_notes[i]->finished()) {
      ++i;
      continue;
    }
    _player->freeNote(_notes[i]);
    _notes[i] = _notes.back();
    _notes.pop_back();
  }
}

void eMidiChannel::addNote(eChannel* note, eMidiPlayer* player) {
  _notes.push_back(note);
  _player = player;
}

eChannel* eMidiChannel::findHeldNote(int32_t key) const {
  for (eChannel* note : _notes)
    if (note->key() == key && note->held()) return note;
  return nullptr;
}

void eMidiChannel::forEachNoteEvent(int32_t type, int32_t data1, int32_t data2) {
  for (eChannel* note : _notes) note->event(type, data1, data2);
}

eMidiPlayer::eMidiPlayer(eMixer* mixer, const eSoundFont* bank, eMidiFile* song)
    : _mixer(mixer), _midiFile(song), _soundFont(bank) {
  for (int32_t c = 0; c < kChannels; ++c) {
    // Arguments are program then bank: the drum channel takes program 0 of bank 128.
    _channels[c]._preset = bank->findPreset(0, c == kDrumChannel ? 128 : 0);
    _channels[c]._playerVolume = 0;
  }
  _midiFile->rewind();
  _mixer->addPlayer(this);
  _notes.reset(new eChannel[kNotes]);
  _freeNotes.reserve(kNotes);
  makePool();
}

eMidiPlayer::~eMidiPlayer() {
  for (eMidiChannel& channel : _channels) channel.releaseAll();
  _mixer->removePlayer(this);
}

void eMidiPlayer::makePool() {
  _freeNotes.clear();
  for (int32_t i = 0; i < kNotes; ++i) {
    // A fresh eChannel clears the key, held flag and voices of any note left from before.
    _notes[i] = eChannel();
    _freeNotes.push_back(i);
  }
}

void eMidiPlayer::render(eMixBlock& block) {
  if (_stopped) return;
  const double ms = double(block.count) * 1000 / double(block.rate);
  // Ticks = ms × ticks per ms × tempo factor: with division 480 and tempo 500000 µs, 480 / 500 =
  // 0.96 ticks per ms, about 17.4 ticks a packet at factor 1.
  _midiFile->advance(ms * _ticksPerMs * _tempo);
  while (const eMidiEvent* e = _midiFile->nextDueEvent()) handleEvent(*e);
  for (eMidiChannel& channel : _channels) channel.render(block);
}

void eMidiPlayer::setVolume(float v) {
  for (eMidiChannel& channel : _channels) {
    channel._playerVolume = v;
    for (eChannel* note : channel._notes) note->_playerVolume = v;
  }
}

void eMidiPlayer::resume() {
  _stopped = false;
  std::printf("eMidiPlayer resume %p\n", static_cast<void*>(this));
}

void eMidiPlayer::restart() {
  _midiFile->rewind();
  std::printf("eMidiPlayer RESTART %p\n", static_cast<void*>(this));
  // Lists are emptied before makePool so no channel keeps a pointer to a note being reset.
  for (eMidiChannel& channel : _channels) channel.releaseAll();
  makePool();
}

void eMidiPlayer::handleEvent(const eMidiEvent& e) {
  if (e.channel == kSilentChannel) return;
  // The mask keeps any channel byte inside the 16 channels.
  eMidiChannel& channel = _channels[e.channel & 15];
  switch (e.type) {
    case 0xC0:
      // The drum channel ignores program changes and keeps its bank-128 preset.
      if (e.channel != kDrumChannel) channel._preset = _soundFont->findPreset(e.data1, 0);
      return;
    case 0x90:
      if (e.data2 > 0) {
        eChannel* note = allocNote(channel._preset, e.data1, channel._volume, channel._pan, channel._bend,
                                   channel._playerVolume, channel._pitchFactor);
        note->event(0x90, e.data1, e.data2);
        if (note->droppedVoices()) warnDroppedVoices(*note);
        channel.addNote(note, this);
        return;
      }
      // A note on with velocity 0 is handled as a note off.
      [[fallthrough]];
    case 0x80:
      if (eChannel* note = channel.findHeldNote(e.data1)) note->event(0x80, e.data1, e.data2);
      return;
    case eMidiEvent::kVolume:
      channel.forEachNoteEvent(7, e.data1, 0);
      // Volume reaches sounding notes and later ones; pan at 742 is only stored, so only later
      // notes take it.
      channel._volume = float(e.data1) / 127;
      return;
    case eMidiEvent::kPan: channel._pan = float(e.data1) / 127; return;
    case 0xE0:
      channel.forEachNoteEvent(0xE0, e.data1, e.data2);
      channel._bend = float(e.data1 * 128 + e.data2) / 8192 - 1;
      return;
    case eMidiEvent::kTempo: {
      const double before = _ticksPerMs;
      _ticksPerMs = double(_midiFile->division()) / (double(e.tempo) / 1000);
      // The clock's ticks past the event's time are rescaled by the new rate over the old, as in
      // the song reader's own check.
      _midiFile->retime(e.time, _ticksPerMs / before);
      return;
    }
    default: return;
  }
}

eChannel* eMidiPlayer::allocNote(const eSfPreset* preset, int32_t key, float volume, float pan, float bend,
                                 float playerVolume, float pitchFactor) {
  errno = 0;  // the message is the whole reason
  if (_freeNotes.empty())
    E_FATAL("Cannot allocate new channel in player! Song %s, bank %s", _midiFile->name().c_str(),
            _soundFont->name().c_str());
  // The index freed last is taken first.
  const int32_t index = _freeNotes.back();
  _freeNotes.pop_back();
  eChannel* note = &_notes[index];
  note->init(preset, key, volume, pan, bend, playerVolume, pitchFactor);
  // Stored so freeNote can return this slot to the free list.
  note->_poolIndex = index;
  return note;
}

// Once a preset: the list stays as short as the bank's layered presets.
void eMidiPlayer::warnDroppedVoices(const eChannel& note) {
  if (std::find(_warnedPresets.begin(), _warnedPresets.end(), note._preset) != _warnedPresets.end()) return;
  _warnedPresets.push_back(note._preset);
  std::printf(
      "Warning: Too many channelsCtrl alloacted in channel: preset %s meets %d zones on key %d, the first %d play. "
      "Song %s, bank %s\n",
      note._preset->_name.c_str(), eChannel::kMaxVoices + note.droppedVoices(), note.key(), eChannel::kMaxVoices,
      _midiFile->name().c_str(), _soundFont->name().c_str());
}

void eMidiPlayer::freeNote(eChannel* note) {
  _freeNotes.push_back(note->_poolIndex);
  note->_voiceCount = 0;
}
