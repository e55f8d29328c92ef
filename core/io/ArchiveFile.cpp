// Archives on files: loading reads through the file layer in chunks of at
// most 256 KB, or borrows the open pack stream's buffers without copying;
// saving writes the finished buffer in one piece.
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/io/FS.h"
#include "core/io/FileUtil.h"
#include "core/platform/mem.h"

bool eArchive::openRead(const char* path) {
  operator delete(_name);
  const size_t n = std::strlen(path) + 1;
  _name = static_cast<char*>(operator new(n));
  std::memcpy(_name, path, n);
  _image = false;
  _borrow = eFS::isGroupOpen();
  if (!_borrow && !_readBuffer) {
    _readBuffer = static_cast<uint8_t*>(memAlloc(kReadChunk));
    if (!_readBuffer) E_FATAL("archive %s: cannot allocate its read buffer.", _name);
  }
  _file = eFS::openGroupFile(path);
  _fileSize = eFS::getFileSize(_file);
  _consumed = 0;
  _data = nullptr;
  _length = _position = 0;
  return true;
}

void eArchive::refill() {
  // A memory image is one chunk: there is nothing behind it.
  const int32_t wanted = _image || _file < 0 ? 0 : _fileSize - _consumed;
  if (wanted <= 0) failRead();
  if (_borrow) {
    const uint8_t* lent = nullptr;
    int32_t length = wanted;
    eFS::grabGroupData(_file, &lent, &length);
    if (!lent || length <= 0 || length > wanted) failRead();
    _data = lent;
    _length = length;
  } else {
    const int32_t n = wanted < kReadChunk ? wanted : kReadChunk;
    if (eFS::read(_file, _readBuffer, n) != n) failRead();
    _data = _readBuffer;
    _length = n;
  }
  _consumed += _length;
  _position = 0;
}

void eArchive::closeSource() {
  if (_file >= 0) eFS::closeFile(_file);
  _file = -1;
  _image = false;
  _borrow = false;
}

bool eArchive::writeToFile(const char* path) { return writeFile(path, _saveBuffer, _length); }

bool eArchive::saveObject(const char* path, eObject* object, int32_t version, bool quick) {
  eArchive ar;
  ar.beginSave(version, quick);
  ar.serializeObject(&object);
  ar.SaveClose();
  return ar.writeToFile(path);
}

eObject* eArchive::loadObject(const char* path, int32_t minimum, int32_t current) {
  eArchive ar;
  ar.openRead(path);
  return ar.loadRoot(minimum, current);
}
