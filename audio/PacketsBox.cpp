/*
 * Keeps a ring of fixed-size stereo packets between a writer and a reader, with an atomic count of
 * filled packets. The writer fills writeSlot, then commit advances the write position and raises
 * the count. take copies one output's worth of packets into _output and lowers the count by one
 * per packet; when not enough are filled, it returns silence. packetsToMix tells the writer how
 * many packets to render from the current count.
 */
#include "audio/PacketsBox.h"

#include <cerrno>
#include <cstring>

#include "core/error.h"

// The trailing () zero-fills the samples, so packets never written play as silence.
eSoundPacket::eSoundPacket(int32_t length)
    : left(new int16_t[size_t(length)]()), right(new int16_t[size_t(length)]()), length(length) {}

eSoundPacket::~eSoundPacket() {
  delete[] left;
  delete[] right;
}

namespace {

int32_t checkedSizes(int32_t outputSize, int32_t inputSize, int32_t numPackets) {
  errno = 0;
  // A size of 0 would divide by zero; below 0 it has no meaning.
  if (inputSize <= 0 || outputSize <= 0) E_FATAL("packet sizes must be above 0 (%i, %i)", outputSize, inputSize);
  // The output must be a whole number of packets: 6400 with 800 passes, 6400 with 900 fails.
  if (outputSize % inputSize != 0) E_FATAL("_outputPacketSize must be divided without rest by the  _inputPacketSize");
  if (numPackets <= 0) E_FATAL("numPackets == 0 !!");  // a negative count too
  return outputSize;
}

}  // namespace

ePacketsBox::ePacketsBox(int32_t outputSize, int32_t inputSize, int32_t numPackets)
    : _numPackets(numPackets),
      _inputSize(inputSize),
      _outputSize(checkedSizes(outputSize, inputSize, numPackets)),
      _packets(new eSoundPacket*[size_t(numPackets)]),
      _output(outputSize) {
  for (int32_t i = 0; i < numPackets; ++i) _packets[i] = new eSoundPacket(inputSize);
}

ePacketsBox::~ePacketsBox() {
  for (int32_t i = 0; i < _numPackets; ++i) delete _packets[i];
  delete[] _packets;
}

int32_t ePacketsBox::packetsToMix() const {
  const int32_t perOutput = _outputSize / _inputSize;
  const int32_t filled = _filled.load(std::memory_order_acquire);
  // With 8 packets per output and 30 in the ring, this returns 0 above 26 filled, 1 from 9 to 26,
  // and 9 - filled up to 8, so an empty ring gets 9.
  if (filled > _numPackets - 4) return 0;
  if (filled > perOutput) return 1;
  return perOutput - filled + 1;
}

void ePacketsBox::commit() {
  _writePos = (_writePos + 1) % _numPackets;
  // The count rises after the packet is written, and the acq_rel pairs with take's acquire loads.
  _filled.fetch_add(1, std::memory_order_acq_rel);
}

// Only the samples are zeroed; the positions and the count stay as they are.
void ePacketsBox::clearData() {
  for (int32_t i = 0; i < _numPackets; ++i) {
    std::memset(_packets[i]->left, 0, size_t(_inputSize) * sizeof(int16_t));
    std::memset(_packets[i]->right, 0, size_t(_inputSize) * sizeof(int16_t));
  }
}

const eSoundPacket& ePacketsBox::take() {
  // Fewer packets than one output returns silence and consumes nothing: 7 x 800 = 5600 < 6400. The
  // int64 keeps the product from overflowing.
  if (int64_t(_inputSize) * _filled.load(std::memory_order_acquire) < _outputSize) {
    std::memset(_output.left, 0, size_t(_outputSize) * sizeof(int16_t));
    std::memset(_output.right, 0, size_t(_outputSize) * sizeof(int16_t));
    return _output;
  }
  for (int32_t at = 0; at < _outputSize; at += _inputSize) {
    const eSoundPacket& packet = *_packets[_readPos];
    std::memcpy(_output.left + at, packet.left, size_t(_inputSize) * sizeof(int16_t));
    std::memcpy(_output.right + at, packet.right, size_t(_inputSize) * sizeof(int16_t));
    _readPos = (_readPos + 1) % _numPackets;
    // fetch_sub returns the count before the decrement, so minus 1 gives the count after it.
    if (_filled.fetch_sub(1, std::memory_order_acq_rel) - 1 < 0) {
      errno = 0;
      E_FATAL(" Unexpected buffer underrun !!!");
    }
  }
  return _output;
}
