/*
 * Renders music on the calling thread and hands it to the stream in fixed packets. mix asks the
 * ring how many packets it wants, zeroes the 32-bit accumulators, lets every player add into them,
 * then saturates each sample into the ring's write slot and commits it. fillHalf takes one output
 * of eight packets from the ring and writes it into the half of the stream's buffers the play
 * cursor is not in. start publishes the ring last with a release store, and fillHalf's acquire
 * load returns early while it is still null. stopStream turns refills off and waits out a running
 * refill before it clears the ring.
 */
#include "audio/Mixer.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "audio/PacketsBox.h"
#include "audio/SoundStream.h"

namespace {

// Zero bytes, a whole stream buffer long, used to blank both buffers on stop and restart.
const uint8_t silence[eMixer::kStreamBytes] = {};

// Players add into 32-bit sums, so two loud players can exceed 16 bits: 20000 + 20000 = 40000
// stores 32767, and -40000 stores -32768.
int16_t saturated(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

eMixer::eMixer() { std::printf("Emixer ctor \n"); }

eMixer::~eMixer() {
  std::printf(
      "eMixer::~eMixer eMixer::~eMixer eMixer::~eMixer eMixer::~eMixer eMixer::~eMixer eMixer::~eMixer \n");
  if (_stream) _stream->release();  // ends the thread first
  // The stream is released first, so no refill can still be reading the ring when it is deleted.
  delete _packets.load();
}

void eMixer::start(int32_t rate, int32_t) {
  if (_stream) return;
  _rate = rate;
  _stream = new eSoundStream(kStreamBytes, this, rate);
  _stream->addRef();
  _stream->play();
  _stream->refillsAllowed = true;
  // This release store pairs with the acquire load in fillHalf, so the streaming side sees a fully
  // built ring.
  _packets.store(new ePacketsBox(kOutputSamples, kPacketSamples, kRingPackets), std::memory_order_release);
}

bool eMixer::playing() const { return _stream && _stream->refillsAllowed; }

void eMixer::setVolume(float gain) {
  if (_stream) _stream->setVolume(gain);
}

void eMixer::mix() {
  if (!_stream) return;
  // A non-null _stream means start has returned, and start stores the ring before it returns, so
  // this pointer is not null here.
  ePacketsBox& packets = *_packets.load(std::memory_order_relaxed);
  for (int32_t n = packets.packetsToMix(); n > 0; --n) {
    eSoundPacket& packet = packets.writeSlot();
    // Players add rather than store, so the sums must start from zero for every packet.
    std::fill_n(_accLeft, kPacketSamples, 0);
    std::fill_n(_accRight, kPacketSamples, 0);
    for (eMixerPlayer* player : _players) {
      eMixBlock block{_accLeft, _accRight, kPacketSamples, _rate, 0};
      player->render(block);
    }
    for (int32_t i = 0; i < kPacketSamples; ++i) {
      packet.left[i] = saturated(_accLeft[i]);
      packet.right[i] = saturated(_accRight[i]);
    }
    packets.commit();
  }
}

void eMixer::stopStream() {
  if (!_stream) return;
  _stream->refillsAllowed = false;
  // A refill that saw refills allowed still copies out of the ring.
  while (_stream->refilling.load()) std::this_thread::yield();
  _packets.load(std::memory_order_relaxed)->clearData();
  // Channel 1 takes the left samples and channel 0 the right, as in fillHalf; both whole buffers
  // are blanked.
  _stream->write(silence, 0, kStreamBytes, 1);
  _stream->write(silence, 0, kStreamBytes, 0);
  _stream->stop();
}

void eMixer::restartStream() {
  if (!_stream) return;
  // Both buffers are blanked before play and before refills are allowed, so stale samples are not
  // heard on resume.
  _stream->write(silence, 0, kStreamBytes, 0);
  _stream->write(silence, 0, kStreamBytes, 1);
  _stream->play();
  _stream->refillsAllowed = true;
}

void eMixer::addPlayer(eMixerPlayer* player) { _players.push_back(player); }

void eMixer::removePlayer(eMixerPlayer* player) {
  auto it = std::find(_players.begin(), _players.end(), player);
  if (it == _players.end()) return;
  *it = _players.back();
  _players.pop_back();
}

void eMixer::fillHalf() {
  ePacketsBox* packets = _packets.load(std::memory_order_acquire);
  if (!packets) return;
  const uint32_t position = _stream->playPosition();
  const eSoundPacket& output = packets->take();
  const int32_t half = kStreamBytes / 2;
  // Each half is 12800 bytes, which holds one output of 6400 16-bit samples. A cursor at 5000
  // gives offset 12800, and a cursor at 20000 gives offset 0.
  const int32_t offset = position > uint32_t(half) ? 0 : half;
  _stream->write(output.left, offset, half, 1);
  _stream->write(output.right, offset, half, 0);
}
