#pragma once
// The music's packet ring (ePacketsBox, 30 packets of eSoundPacket): the main
// thread renders fixed packets into it and the streaming thread takes them out
// eight at a time (6400 samples in 8 packets, one half of the stream buffers),
// or silence. One producer and one consumer and no lock: the producer owns the
// write position and the packets it fills, the consumer the read position and
// the output packet, and the fill count (_filled), changed by both, is atomic
// (a commit publishes the packet it counts, with release order; a take reads it
// with acquire order and hands its packets back). The stream's thread touches
// only the buffers, the flags and the ring.
#include <atomic>
#include <cstdint>

// Left and right samples of one packet, zeroed when made.
struct eSoundPacket {
  explicit eSoundPacket(int32_t length);
  ~eSoundPacket();
  eSoundPacket(const eSoundPacket&) = delete;
  eSoundPacket& operator=(const eSoundPacket&) = delete;

  int16_t* left;
  int16_t* right;
  int32_t length;  // in samples
};

class ePacketsBox {
 public:
  // Fatal when a size is not above 0, the output size is no multiple of the
  // input size or there are no packets.
  ePacketsBox(int32_t outputSize, int32_t inputSize, int32_t numPackets);
  ~ePacketsBox();
  ePacketsBox(const ePacketsBox&) = delete;
  ePacketsBox& operator=(const ePacketsBox&) = delete;

  // Main thread. How many packets to render now: tops an emptied ring up to
  // one output packet and one more, then one per call, none once more than
  // all but four are filled (9, 1 and 0 of 30 with 8 per output packet), so
  // the producer never reaches a packet the consumer has not copied.
  int32_t packetsToMix() const;
  eSoundPacket& writeSlot() { return *_packets[_writePos]; }
  void commit();
  // Silences every packet of the ring; the positions and the count stay. Not
  // while a take may run.
  void clearData();

  // Streaming thread. The next output packet made of the oldest filled
  // packets, or silence (and the ring untouched) while too few are filled.
  const eSoundPacket& take();

  int32_t filled() const { return _filled.load(std::memory_order_acquire); }
  int32_t readPos() const { return _readPos; }
  int32_t writePos() const { return _writePos; }

 private:
  int32_t _numPackets;
  int32_t _inputSize;
  int32_t _outputSize;
  int32_t _writePos = 0;
  int32_t _readPos = 0;
  std::atomic<int32_t> _filled{0};
  eSoundPacket** _packets;
  eSoundPacket _output;
};
