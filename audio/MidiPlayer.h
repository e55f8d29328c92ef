#pragma once
// The MIDI player (eMidiPlayer): one song through the level's bank into the
// mixer, which calls it (render) once a packet of 800 samples; as an
// eMixerPlayer it joins the mixer in its constructor and leaves it in its
// destructor. It keeps the song's clock and hands the due events to 16 MIDI
// channels (eMidiChannels: program 0 of bank 0; channel 9, the drum kit,
// program 0 of bank 128, which program changes pass by; channel 15 silent,
// ignoring every event). Each note plays from a fixed pool of 120 (eChannel
// notes with four eChannelCtrl voices each, the last freed taken first): a note
// on starts one voice for every matching instrument zone of every matching
// preset zone, at most four; a note meeting more plays its first four and the
// rest are dropped with one "Warning: Too many channelsCtrl alloacted in
// channel" line a preset, naming the song and bank (common General MIDI banks
// layer five or six). Without a preset a note prints "Instrument not found in
// SoundFont !" and stays silent until its off. There is no voice stealing: a
// 121st note is fatal ("Cannot allocate new channel in player! Song %s, bank
// %s"; the project's songs and banks are checked by tools/mkmidi and
// tools/mksf2; the song reader refuses songs that hold more notes every loop).
// A note off releases the first held note of the key; CC7 and bends reach
// sounding notes, CC10 only later ones. A note is freed once all its voices
// have ended and its key is up (the last of the channel's list moves into its
// place).
//
// render: nothing while stopped; the song advances by the packet's 18.14 ms x
// ticks per ms (1.0 until the first tempo event, then division / (tempo /
// 1000)) x the tempo factor, every due event is applied at the start of the
// packet it falls in, then the channels render every sounding note's voices; a
// note's time advances by 18 whole ms a packet. A tempo change rescales the
// ticks the clock has already run past it, so the song keeps the time of its
// tempo map although events are applied at the start of their packet. setVolume
// (0 after construction), setTempo, stop/resume (notes and clock kept), restart
// (rewinds, frees every note; presets, volumes, pans, bends and the tick rate
// stay).
//
// Costs: notes and voices are made once (120 x 4) and reused; a note on
// allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/Mixer.h"
#include "audio/SynthVoice.h"

class eMidiFile;
class eSoundFont;
class eSfPreset;
class eMidiPlayer;
struct eMidiEvent;

// A pooled note (the program's messages call it a channel).
class eChannel {
 public:
  static constexpr int32_t kMaxVoices = 4;

  void init(const eSfPreset* preset, int32_t key, float volume, float pan, float bend, float playerVolume,
            float pitchFactor);
  // Note on (144) starts the voices, note off (128) releases them; 7 sets
  // the volume, 10 the pan, 224 the bend. Other types change nothing.
  void event(int32_t type, int32_t data1, int32_t data2);
  // The zones the last note on met beyond the four it plays.
  int32_t droppedVoices() const { return _droppedVoices; }
  // False once finished: every voice has ended and the key is up.
  bool render(eMixBlock& block);

  int32_t key() const { return _key; }
  bool held() const { return _held; }
  bool finished() const { return _finished; }
  int32_t voiceCount() const { return _voiceCount; }
  int32_t timeMs() const { return _timeMs; }
  float volume() const { return _volume; }
  float pan() const { return _pan; }
  float bend() const { return _bend; }
  float playerVolume() const { return _playerVolume; }

 private:
  friend class eMidiPlayer;
  void startVoices();

  const eSfPreset* _preset = nullptr;
  eChannelCtrl _voices[kMaxVoices];
  int32_t _voiceCount = 0;
  int32_t _droppedVoices = 0;
  int32_t _key = 0;
  int32_t _velocity = 0;
  int32_t _timeMs = 0;  // whole ms since the note on: 18 a packet of 18.14 ms
  bool _held = false;
  bool _started = false;
  bool _finished = false;
  float _volume = 1, _pan = 0.5f, _bend = 0, _playerVolume = 1, _pitchFactor = 1;
  int32_t _poolIndex = 0;
};

class eMidiChannel {
 public:
  eMidiChannel() { _notes.reserve(120); }
  // Forgets its notes (they are the player's).
  void releaseAll() { _notes.clear(); }
  // Renders the notes, then frees the finished ones (the last note moves
  // into the gap).
  void render(eMixBlock& block);
  void addNote(eChannel* note, eMidiPlayer* player);
  // The first held note of the list with the key; none otherwise.
  eChannel* findHeldNote(int32_t key) const;
  void forEachNoteEvent(int32_t type, int32_t data1, int32_t data2);

  const std::vector<eChannel*>& notes() const { return _notes; }
  const eSfPreset* preset() const { return _preset; }
  float volume() const { return _volume; }
  float pan() const { return _pan; }
  float bend() const { return _bend; }

 private:
  friend class eMidiPlayer;
  std::vector<eChannel*> _notes;
  const eSfPreset* _preset = nullptr;
  float _volume = 1;
  float _pan = 0.5f;
  float _bend = 0;
  float _playerVolume = 1;
  float _pitchFactor = 1;
  eMidiPlayer* _player = nullptr;
};

class eMidiPlayer : public eMixerPlayer {
 public:
  static constexpr int32_t kNotes = 120;
  static constexpr int32_t kChannels = 16;
  static constexpr int32_t kDrumChannel = 9;
  static constexpr int32_t kSilentChannel = 15;

  // Channels on the bank's program 0 (channel 9: program 0 of bank 128) at
  // player volume 0; rewinds the song and joins the mixer. The three are
  // the caller's and outlive the player.
  eMidiPlayer(eMixer* mixer, const eSoundFont* bank, eMidiFile* song);
  // Leaves the mixer.
  ~eMidiPlayer() override;
  eMidiPlayer(const eMidiPlayer&) = delete;
  eMidiPlayer& operator=(const eMidiPlayer&) = delete;

  // Nothing while stopped; else advances the song by the packet's length,
  // applies the due events, and renders the channels 0 to 15.
  void render(eMixBlock& block) override;
  void setVolume(float v);
  // Tempo factor: 2 plays the song twice as fast at the same pitch.
  void setTempo(float t) { _tempo = t; }
  // A stopped player keeps its notes and its clock.
  void stop() { _stopped = true; }
  void resume();
  // Rewinds the song and frees every note; the channels keep their presets,
  // volumes, pans and bends, the player its tick rate.
  void restart();
  void handleEvent(const eMidiEvent& e);

  // Fatal when all 120 are sounding, naming the song and the bank.
  eChannel* allocNote(const eSfPreset* preset, int32_t key, float volume, float pan, float bend, float playerVolume,
                      float pitchFactor);
  void freeNote(eChannel* note);

  const eMidiChannel& channel(int32_t i) const { return _channels[i]; }
  int32_t freeNoteCount() const { return int32_t(_freeNotes.size()); }
  double ticksPerMs() const { return _ticksPerMs; }
  bool stopped() const { return _stopped; }
  float volume() const { return _channels[0]._playerVolume; }
  float tempo() const { return _tempo; }

 private:
  void makePool();
  void warnDroppedVoices(const eChannel& note);

  std::unique_ptr<eChannel[]> _notes;
  std::vector<int32_t> _freeNotes;  // the last pushed is taken first
  eMidiChannel _channels[kChannels];
  eMixer* _mixer;
  eMidiFile* _midiFile;
  const eSoundFont* _soundFont;
  double _ticksPerMs = 1;  // until the song's first tempo event
  std::vector<const eSfPreset*> _warnedPresets;  // presets whose notes met more than four zones
  bool _stopped = false;
  float _tempo = 1;
};
