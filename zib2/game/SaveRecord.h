#pragma once
// The save record of the game progress (theSaveGame, eSaveGame): the "zib2.v4"
// record, a 16-byte header (magic, total size, checksum) and the level list's
// body, padded with zero bytes to a multiple of 4, at most 2560 bytes, built
// and checked in one fixed buffer. Every value moves as its raw little-endian
// bytes, one byte at a time, so level records may sit at any offset. Moves are
// bounded, by the buffer when saving and by the bytes read when loading: one
// past the record fails the whole operation and touches nothing beyond it. The
// save and load code moves it through steamWriteSaveGame/steamReadSaveGame. The
// product application's initialisation calls loadIniFiles, setFirstLevels,
// loadLevelTitles, reset, enableSessions, and adds the play time while not
// frozen. Fuzz targets saverecord_fuzz and levellist_fuzz (seeds from
// progseeds).
#include <cstdint>

class eSaveGame {
 public:
  static constexpr int32_t kCapacity = 2560;
  static constexpr int32_t kHeaderSize = 16;
  static constexpr char kMagic[9] = "zib2.v4\n";

  // An empty header, writing from offset 16 into the whole buffer.
  void beginSave();
  // Moves count bytes between the variable and the record (by the mode); false,
  // with the variable and the record untouched, when the bytes pass the record.
  bool transfer(void* variable, int32_t count);
  bool transfer(int32_t& value);
  bool transfer(uint32_t& value);
  bool transfer(float& value);  // by bit pattern
  bool transfer(bool& value);   // one byte, 0 or 1 when saving; any non-zero is true
  // Pads with zero bytes to a multiple of 4 and writes the header; the record
  // is then the first size() bytes of data(). Returns the checksum.
  uint32_t finishSave();
  // Checks the count bytes the caller read into data(): at least 16, the magic,
  // a multiple of 4, the size field equal to count, the checksum. Only then
  // does reading the body begin; otherwise nothing changes.
  bool beginLoad(int32_t count);
  void endLoad();
  // The wrap-around sum of the little-endian words from offset 16 up to size.
  uint32_t checksum(int32_t size) const;

  bool isLoading() const { return _loading; }
  int32_t position() const { return _position; }
  int32_t size() const { return _position; }
  uint8_t* data() { return _buffer; }
  const uint8_t* data() const { return _buffer; }

 private:
  int32_t _recordSize = kCapacity;
  int32_t _position = kHeaderSize;
  bool _loading = false;
  uint8_t _buffer[kCapacity] = {};
};

extern eSaveGame theSaveGame;
