#pragma once
// The music mixer of a level (eMixer): one per level, made by the music manager
// while the sound device is on. It renders its players into packets of 800
// samples on the main thread, keeps the packet ring ahead of the stream, and
// owns the stream, whose thread takes the packets out (fillHalf). Its players
// (eMixerPlayer, joined with eMixer::addPlayer: the MIDI player, audio's
// eMidiPlayer, and the tests' own players) add one packet of music each into
// the mixer's 32-bit accumulators (eMixerPlayer::render(eMixBlock&), an
// eMixBlock of 800 samples), saturated to 16 bits into the ring. start (first
// call only) makes and plays the stream, allows refills and only then publishes
// the ring (an atomic pointer; fillHalf does nothing before); stopStream waits
// while the stream's refilling is set before it clears the ring; restartStream;
// removePlayer moves the last into the gap.
//
// Costs: one packet is 800 stereo samples, about 18 ms; a mix renders one
// packet a call in the steady state (nine after a stall) and converts the
// 32-bit accumulators with one saturating store per sample. The streaming
// thread only copies: 2 x 6400 samples out of the ring, 2 x 12800 bytes into
// the buffers, every 145 ms.
#include <atomic>
#include <cstdint>
#include <vector>

class ePacketsBox;
class eSoundStream;

// What a player gets for one packet: it adds its samples into the
// accumulators, which the mixer then saturates to 16 bits.
struct eMixBlock {
  int32_t* left;
  int32_t* right;
  int32_t count;        // samples: 800
  int32_t rate;         // 44100
  int32_t noteTimeMs;   // set by each note before it renders its voices
};

// A source of music samples (the MIDI player).
class eMixerPlayer {
 public:
  virtual ~eMixerPlayer() = default;
  virtual void render(eMixBlock& block) = 0;
};

class eMixer {
 public:
  static constexpr int32_t kPacketSamples = 800;
  static constexpr int32_t kOutputSamples = 6400;  // eight packets, one half of a stream buffer
  static constexpr int32_t kRingPackets = 30;
  static constexpr int32_t kStreamBytes = 25600;  // each of the stream's two buffers

  eMixer();
  // Ends the streaming thread, then frees the stream and the ring.
  ~eMixer();
  eMixer(const eMixer&) = delete;
  eMixer& operator=(const eMixer&) = delete;

  // The first call makes and plays the stream, allows refills and then makes
  // the ring; later calls change nothing. The flag is not used.
  void start(int32_t rate, int32_t flag);
  void setVolume(float gain);
  // Renders the packets the ring asks for; nothing before start.
  void mix();
  // Silences the ring and both buffers and stops the stream, once a refill
  // in progress has ended.
  void stopStream();
  // Silences both buffers, plays the stream and allows refills again.
  void restartStream();
  void addPlayer(eMixerPlayer* player);
  // Moves the last player into the place of the first entry equal to it.
  void removePlayer(eMixerPlayer* player);

  // Streaming thread: writes the next output packet into the half of both
  // buffers the play cursor is not in (offset 12800 up to a cursor of 12800,
  // else 0); nothing before the ring exists.
  void fillHalf();

  eSoundStream* stream() const { return _stream; }
  // Started and not stopped: the stream's thread refills.
  bool playing() const;
  ePacketsBox* packets() const { return _packets.load(std::memory_order_acquire); }
  const std::vector<eMixerPlayer*>& players() const { return _players; }
  int32_t rate() const { return _rate; }

 private:
  eSoundStream* _stream = nullptr;
  int32_t _accLeft[kPacketSamples];
  int32_t _accRight[kPacketSamples];
  std::vector<eMixerPlayer*> _players;  // the music manager's, in the order they were added
  int32_t _rate = 0;
  // Published after the stream already runs: the thread may look before.
  std::atomic<ePacketsBox*> _packets{nullptr};
};
