// The archive form of the engine strings: each character block is a shared
// entry, written once per archive, so strings that shared a block in memory
// share one again after loading.
#include "core/io/Archive.h"

#include <type_traits>

namespace {

template <class C>
struct StringEntry {
  using Block = typename eBasicString<C>::Block;

  // int32 length L, then L units without the terminator; a block of its own
  // even for L = 0.
  static void* read(eArchive& ar) {
    int32_t length = 0;
    ar.serialize(length);
    ar.checkCount(length, sizeof(C));
    Block* block = eBasicString<C>::newBlock(length + 1);
    if (length > 0) ar.serializeBytes(block->text(), int32_t(sizeof(C)) * length);
    block->text()[length] = 0;
    block->length = length;
    return block;
  }
  static void write(eArchive& ar, const void* entry) {
    auto* block = static_cast<Block*>(const_cast<void*>(entry));
    int32_t length = block->length;
    ar.serialize(length);
    if (length > 0) ar.serializeBytes(block->text(), int32_t(sizeof(C)) * length);
  }
  static void share(void* entry) { ++static_cast<Block*>(entry)->count; }
  static void drop(void* entry) { eBasicString<C>::adopt(static_cast<Block*>(entry)); }

  static constexpr eSharedKind kind = {std::is_same_v<C, char> ? "string" : "wide string", read, write, share,
                                       drop};

  static void serialize(eArchive& ar, eBasicString<C>& s) {
    void* entry = s.block();
    ar.serializeShared(&entry, kind);
    // No writer stores a string without a block; a null entry reads as empty.
    if (ar.isLoading()) s = entry ? eBasicString<C>::adopt(static_cast<Block*>(entry)) : eBasicString<C>();
  }
};

}  // namespace

void eArchive::serializeString(eString& s) { StringEntry<char>::serialize(*this, s); }
void eArchive::serializeWString(eWString& s) { StringEntry<char16_t>::serialize(*this, s); }
