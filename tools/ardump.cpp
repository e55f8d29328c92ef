// ardump FILE: prints the record tree of an archive: each object record with
// its entry number and class, back-references, nulls, string entries and the
// plain data between them. Damaged archives end with the reader's own fatal
// message; a class that this program does not link stops the dump, since the
// layout of its body is unknown (named from the class table when it has a row).
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Object.h"
#include "core/lang/TArray.h"

#include "core/lang/Startup.h"

namespace {

const eTypeInfo* linkedClass(uint32_t id) {
  if (theTypeRegistry)
    for (const eTypeInfo* t : *theTypeRegistry)
      if (t->id == id) return t;
  return nullptr;
}

// The class table's row of an id, for classes this program does not link.
const eClassRow* tableRow(uint32_t id) {
  for (const eClassRow& row : kClassTable)
    if (row.id == id && id != kNoClassId) return &row;
  return nullptr;
}

class Printer : public eArchiveTrace {
 public:
  Printer(eArchive& ar, const std::vector<uint8_t>& bytes, int64_t start) : _ar(ar), _bytes(bytes), _last(start) {}

  void recordBegin(int64_t offset, int32_t tag, uint32_t classId, const eSharedKind* kind) override {
    data(offset);
    indent();
    std::printf("@%" PRId64 " ", offset);
    _last = offset + 4;
    if (tag == 1) {
      std::printf("null\n");
    } else if (tag >= 2) {
      std::printf("-> #%i\n", tag - 2);
    } else if (kind) {
      std::printf("#%i %s", _ar.refTable().count, kind->name);
      _stack.push_back(kind);
      ++_depth;
    } else {
      _last += 4;
      const eTypeInfo* type = linkedClass(classId);
      if (!type) {
        const eClassRow* row = tableRow(classId);
        if (row)
          std::printf("#%i %s (0x%08X, not linked into ardump)\n", _ar.refTable().count, row->name, classId);
        else
          std::printf("#%i unknown class 0x%08X\n", _ar.refTable().count, classId);
        std::printf("stopped: ardump cannot read the body of this class (%zu bytes left)\n",
                    _bytes.size() - size_t(_last));
        std::exit(3);
      }
      std::printf("#%i %s (0x%08X)\n", _ar.refTable().count, type->name, classId);
      _stack.push_back(nullptr);
      ++_depth;
    }
  }

  void inlineRecordBegin(int64_t offset, const eTypeInfo& type) override {
    data(offset);
    indent();
    std::printf("@%" PRId64 " #%i %s (inline)\n", offset, _ar.refTable().count, type.name);
    _last = offset + 4;
    _stack.push_back(nullptr);
    ++_depth;
  }

  void recordEnd(int64_t offset) override {
    const eSharedKind* kind = _stack.back();
    _stack.pop_back();
    if (kind) {
      // A shared entry's own form: print the text it holds.
      const void* entry = _ar.refTable().get(_ar.refTable().count - 1)->object;
      if (std::strcmp(kind->name, "string") == 0) {
        auto* block = static_cast<const eString::Block*>(entry);
        std::printf(" \"%.*s\"\n", int(block->length), block->text());
      } else {
        auto* block = static_cast<const eWString::Block*>(entry);
        std::printf(" (%i units)\n", block->length);
      }
      _last = offset;
    } else {
      data(offset);
    }
    --_depth;
  }

  // The plain bytes between the last record and offset.
  void data(int64_t offset) {
    if (offset <= _last) return;
    indent();
    std::printf("@%" PRId64 " data %" PRId64 " bytes:", _last, offset - _last);
    for (int64_t i = _last; i < offset && i < _last + 16; ++i) std::printf(" %02X", _bytes[size_t(i)]);
    std::printf(offset - _last > 16 ? " ...\n" : "\n");
    _last = offset;
  }

 private:
  void indent() const {
    for (int i = 0; i < _depth; ++i) std::printf("  ");
  }

  eArchive& _ar;
  const std::vector<uint8_t>& _bytes;
  std::vector<const eSharedKind*> _stack;
  int64_t _last;
  int _depth = 0;
};

bool readWhole(const char* path, std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ardump FILE\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!readWhole(argv[1], bytes) || bytes.size() > INT_MAX) {
    std::fprintf(stderr, "ardump: cannot read %s\n", argv[1]);
    return 2;
  }
  coreStartup();
  eArchive ar;
  ar.openRead(eArchiveImage{bytes.data(), int32_t(bytes.size())});
  ar.beginLoad(INT_MIN, INT_MAX, false);
  int32_t entries = 0;
  if (bytes.size() >= 12) std::memcpy(&entries, bytes.data() + 8, 4);
  std::printf("%s: version %i, header count %i, %zu bytes\n", argv[1], ar.version(),
              ar.offset() == 12 ? entries : -1, bytes.size());
  Printer printer(ar, bytes, ar.offset());
  ar.setTrace(&printer);
  std::vector<eObject*> roots;
  while (!ar.isAtEnd()) {
    eObject* root = nullptr;
    ar.serializeObject(&root);
    roots.push_back(root);
  }
  const int32_t read = ar.refTable().count;
  ar.closeRead();
  for (eObject* root : roots) {
    if (eRefCounter* counted = eKindCast<eRefCounter>(root)) {
      eRef<eRefCounter> drop = counted;
    } else {
      delete root;
    }
  }
  std::printf("%i entries\n", read);
  return 0;
}
