/*
 * Implements the shared, counted text blocks behind byte and wide strings. A string points at a
 * Block holding a holder count, length, capacity and terminated text. Copies share the block and
 * raise its count, and every change goes first through makeUnique, which copies a shared block or
 * grows a private one. One static empty block stands for all empty strings: its count moves with
 * each holder, but release never frees it. Wide strings meet bytes through widenBytes and
 * narrowWide, one unit at a time.
 */
#include "core/lang/String.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "core/platform/mem.h"

template <class C>
constinit typename eBasicString<C>::EmptyBlock eBasicString<C>::s_empty = {{0, 0, 1}, 0};

namespace {

template <class C>
int32_t textLength(const C* text) {
  int32_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

int32_t wideLength(const char16_t* text) { return textLength(text); }

// Each byte becomes the unit of the same value, so 0x80 to 0xFF map to U+0080 to U+00FF.
char16_t widenBytes(unsigned char byte) { return byte; }

// The right single quotation mark becomes an apostrophe; every other unit keeps only its low byte,
// so U+0141 gives 0x41.
char narrowWide(char16_t unit) {
  return unit == u'\u2019' ? '\'' : static_cast<char>(unit & 0xFF);
}

// Compares up to n units as unsigned values and returns the first difference, or 0 at a shared
// terminator or after n equal units.
int32_t compareWideToBytes(const char16_t* wide, const char* bytes, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const int32_t w = wide[i];
    const int32_t b = static_cast<unsigned char>(bytes[i]);
    if (w != b) return w - b;
    if (w == 0) return 0;
  }
  return 0;
}

// Block and text come from one allocation. Capacity counts units including the terminator, so
// newBlock(n + 1) holds n characters, and the block starts with one holder and empty text.
template <class C>
typename eBasicString<C>::Block* eBasicString<C>::newBlock(int32_t capacity) {
  auto* b = static_cast<Block*>(operator new(sizeof(Block) + sizeof(C) * size_t(capacity)));
  b->count = 1;
  b->length = 0;
  b->capacity = capacity;
  b->text()[0] = 0;
  return b;
}

template <class C>
eBasicString<C> eBasicString<C>::adopt(Block* block) {
  return eBasicString(block, AdoptTag{});
}

template <class C>
eBasicString<C>::eBasicString() noexcept : _block(emptyBlock()) {
  ++_block->count;
}

// Nothing is released here, so it runs where _block holds nothing yet, as in the constructors; n
// <= 0 takes the empty block instead of allocating.
template <class C>
void eBasicString<C>::assignChars(const C* chars, int32_t n) {
  if (n <= 0) {
    _block = emptyBlock();
    ++_block->count;
    return;
  }
  _block = newBlock(n + 1);
  std::memcpy(_block->text(), chars, sizeof(C) * size_t(n));
  _block->text()[n] = 0;
  _block->length = n;
}

template <class C>
eBasicString<C>::eBasicString(const C* text) {
  assignChars(text, textLength(text));
}

template <class C>
eBasicString<C>::eBasicString(const C* chars, int32_t n) {
  assignChars(chars, n);
}

// Starts on the empty block and, for n > 0, gives back that count before taking a fresh block
// filled with n copies of ch.
template <class C>
eBasicString<C>::eBasicString(C ch, int32_t n) {
  assignChars(nullptr, 0);
  if (n <= 0) return;
  --_block->count;
  _block = newBlock(n + 1);
  for (int32_t i = 0; i < n; ++i) _block->text()[i] = ch;
  _block->text()[n] = 0;
  _block->length = n;
}

template <class C>
eBasicString<C>::eBasicString(const eBasicString& other) noexcept : _block(other._block) {
  ++_block->count;
}

template <class C>
void eBasicString<C>::widenFrom(const char* bytes, int32_t n) {
  assignChars(nullptr, 0);
  if (n <= 0) return;
  --_block->count;
  _block = newBlock(n + 1);
  for (int32_t i = 0; i < n; ++i) _block->text()[i] = widenBytes(static_cast<unsigned char>(bytes[i]));
  _block->text()[n] = 0;
  _block->length = n;
}

template <class C>
template <class B>
  requires(std::is_same_v<B, char> && !std::is_same_v<C, char>)
eBasicString<C>::eBasicString(const B* bytes) {
  widenFrom(bytes, textLength(bytes));
}

template <class C>
template <class B>
  requires(std::is_same_v<B, char> && !std::is_same_v<C, char>)
eBasicString<C>::eBasicString(const eBasicString<B>& bytes) {
  widenFrom(bytes.c_str(), bytes.length());
}

// Sixteen bytes hold any int32_t in decimal with sign and terminator; -2147483648 is 11
// characters.
template <class C>
eBasicString<C>::eBasicString(int32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%i", value);
  if constexpr (std::is_same_v<C, char>)
    assignChars(buffer, textLength(buffer));
  else
    widenFrom(buffer, textLength(buffer));
}

template <class C>
eBasicString<C> eBasicString<C>::format(const char* fmt, ...) {
  // Bounded: a text beyond 1023 characters is cut there.
  char buffer[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  if constexpr (std::is_same_v<C, char>)
    return eBasicString(buffer);
  else
    return eBasicString(static_cast<const char*>(buffer));
}

// The empty block's count drops like any other, but that block is never freed.
template <class C>
void eBasicString<C>::release() {
  --_block->count;
  if (_block != emptyBlock() && _block->count <= 0) operator delete(_block);
}

template <class C>
eBasicString<C>& eBasicString<C>::operator=(const eBasicString& other) {
  if (this != &other) {
    Block* b = other._block;
    ++b->count;  // taken first: releasing ours may free what holds the other
    release();
    _block = b;
  }
  return *this;
}

// Covers the block's whole capacity, not just its current length, so a pointer into spare room
// counts as inside too.
template <class C>
bool eBasicString<C>::pointsInto(const C* p) const {
  const C* begin = _block->text();
  return p >= begin && p < begin + _block->capacity;
}

template <class C>
eBasicString<C>& eBasicString<C>::operator=(const C* text) {
  // Text inside our own block would be freed before it is read: copy it first.
  eBasicString copy(text);
  return *this = copy;
}

template <class C>
void eBasicString<C>::clear() {
  release();
  _block = emptyBlock();
  ++_block->count;
}

// Sharing one block means equal at once; otherwise the lengths must match before the units are
// compared, so embedded zeros are compared too.
template <class C>
bool eBasicString<C>::operator==(const eBasicString& other) const {
  if (_block == other._block) return true;
  return _block->length == other._block->length &&
         std::memcmp(c_str(), other.c_str(), sizeof(C) * size_t(_block->length)) == 0;
}

template <class C>
bool eBasicString<C>::equalsText(const C* text) const {
  return compareText(text) == 0;
}

// Units compare as unsigned, so in a byte string 0xE9 sorts after 'z'; returns -1, 0 or 1 at the
// first difference or at the shared terminator.
template <class C>
int32_t eBasicString<C>::compareText(const C* text) const {
  using U = std::make_unsigned_t<C>;
  const C* a = c_str();
  int32_t i = 0;
  for (;; ++i) {
    const U x = static_cast<U>(a[i]), y = static_cast<U>(text[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

template <class C>
bool eBasicString<C>::startsWith(const C* text) const {
  const C* a = c_str();
  for (int32_t i = 0; text[i]; ++i)
    if (a[i] != text[i]) return false;  // a's terminator ends the match too
  return true;
}

template <class C>
bool eBasicString<C>::startsWith(const eBasicString& text) const {
  const int32_t n = text.length();
  return n <= length() && std::memcmp(c_str(), text.c_str(), sizeof(C) * size_t(n)) == 0;
}

template <class C>
bool eBasicString<C>::endsWith(const C* text) const {
  const int32_t n = textLength(text);
  return n <= length() && std::memcmp(c_str() + length() - n, text, sizeof(C) * size_t(n)) == 0;
}

// The scan includes the terminator at index length, so findChar(0) returns length(); a start past
// length gives -1.
template <class C>
int32_t eBasicString<C>::findChar(C ch, int32_t start) const {
  const C* a = c_str();
  for (int32_t i = start; i <= length(); ++i)
    if (a[i] == ch) return i;
  return -1;
}

// An empty text matches at 0; a text longer than this string skips the loop and gives -1.
template <class C>
int32_t eBasicString<C>::find(const eBasicString& text) const {
  const int32_t n = text.length();
  for (int32_t i = 0; i + n <= length(); ++i)
    if (std::memcmp(c_str() + i, text.c_str(), sizeof(C) * size_t(n)) == 0) return i;
  return -1;
}

template <class C>
eBasicString<C> eBasicString<C>::left(int32_t n) const {
  return eBasicString(c_str(), n);
}

// The unsigned casts make a negative pos huge, so negative or past-the-end positions give an empty
// string.
template <class C>
eBasicString<C> eBasicString<C>::mid(int32_t pos, int32_t n) const {
  if (uint32_t(pos) >= uint32_t(length())) return eBasicString();
  return eBasicString(c_str() + pos, n);
}

// A negative n, or one longer than the string, gives an empty string; right(2) of "abcd" starts at
// index 2.
template <class C>
eBasicString<C> eBasicString<C>::right(int32_t n) const {
  if (uint32_t(n) > uint32_t(length())) return eBasicString();
  return eBasicString(c_str() + length() - n, n);
}

// Makes room for n more units. A private block returns at once while length + n leaves room for
// the terminator: length 5 and n 2 fit in capacity 8. Otherwise the text moves to a new block; a
// private block of capacity 8 outgrown by n 4 becomes max(5 + 4 + 1, 16) = 16.
template <class C>
void eBasicString<C>::makeUnique(int32_t n) {
  Block* b = _block;
  // Leaving the shared empty block allocates exactly n + 1 units; with n <= 0 the string stays on
  // it.
  if (b == emptyBlock()) {
    if (n <= 0) return;
    --b->count;
    _block = newBlock(n + 1);
    return;
  }
  const bool shared = b->count >= 2;
  if (!shared && b->length + n < b->capacity) return;
  // A private block that is outgrown at least doubles, so that a loop of
  // appends copies each character a bounded number of times; a copy taken
  // from a shared block fits exactly (a concatenation's result is usually final).
  int64_t capacity = int64_t(b->length) + n + 1;
  if (!shared) capacity = std::max(capacity, std::min<int64_t>(2 * int64_t(b->capacity), INT32_MAX));
  _block = newBlock(int32_t(capacity));
  std::memcpy(_block->text(), b->text(), sizeof(C) * size_t(b->length + 1));
  _block->length = b->length;
  // A shared original keeps its other holders, while a private one has no other holder and is
  // freed.
  if (shared)
    --b->count;
  else
    operator delete(b);
}

// makeUnique runs even for k <= 0, so appending nothing to a shared string still gives it a
// private copy.
template <class C>
void eBasicString<C>::append(const C* chars, int32_t k) {
  makeUnique(k);
  if (k <= 0) return;
  std::memcpy(_block->text() + _block->length, chars, sizeof(C) * size_t(k));
  _block->length += k;
  _block->text()[_block->length] = 0;
}

template <class C>
eBasicString<C>& eBasicString<C>::operator+=(const eBasicString& other) {
  eBasicString keep(other);  // other may be this string
  append(keep.c_str(), keep.length());
  return *this;
}

// Text inside this string's own block is copied into a separate string first, because makeUnique
// may free or move the block it points into.
template <class C>
eBasicString<C>& eBasicString<C>::operator+=(const C* text) {
  if (pointsInto(text)) return *this += eBasicString(text);
  append(text, textLength(text));
  return *this;
}

// makeUnique(1) ensures room for the character and the new terminator.
template <class C>
eBasicString<C>& eBasicString<C>::operator+=(C ch) {
  makeUnique(1);
  _block->text()[_block->length++] = ch;
  _block->text()[_block->length] = 0;
  return *this;
}

namespace {

// The unsigned value keeps the C library's argument within the unsigned char range for byte
// strings.
template <class C>
C mapChar(C c, int (*fn)(int)) {
  using U = std::make_unsigned_t<C>;
  const U u = static_cast<U>(c);
  if constexpr (std::is_same_v<C, char>) {
    return static_cast<C>(fn(u));
  } else {
    // Units beyond the byte range have no C-library case mapping.
    return u > 0xFF ? c : static_cast<C>(fn(u));
  }
}

}  // namespace

// makeUnique(0) unshares the block before the units change in place, so other holders keep their
// text.
template <class C>
void eBasicString<C>::toLower() {
  makeUnique(0);
  for (int32_t i = 0; i < length(); ++i) _block->text()[i] = mapChar<C>(_block->text()[i], std::tolower);
}

template <class C>
void eBasicString<C>::toUpper() {
  makeUnique(0);
  for (int32_t i = 0; i < length(); ++i) _block->text()[i] = mapChar<C>(_block->text()[i], std::toupper);
}

// Returns how many units changed; from == to changes nothing and leaves a shared block shared.
template <class C>
int32_t eBasicString<C>::replace(C from, C to) {
  if (from == to) return 0;
  makeUnique(0);
  int32_t n = 0;
  for (int32_t i = 0; i < length(); ++i)
    if (_block->text()[i] == from) {
      _block->text()[i] = to;
      ++n;
    }
  return n;
}

// A byte string returns itself, sharing the block; a wide string is narrowed unit by unit into a
// new block that the result adopts without adding a count.
template <class C>
eBasicString<char> eBasicString<C>::toString() const {
  if constexpr (std::is_same_v<C, char>) {
    return *this;
  } else {
    const int32_t n = length();
    if (n == 0) return eBasicString<char>();
    auto* b = eBasicString<char>::newBlock(n + 1);
    for (int32_t i = 0; i < n; ++i) b->text()[i] = narrowWide(c_str()[i]);
    b->text()[n] = 0;
    b->length = n;
    return eBasicString<char>::adopt(b);
  }
}

// Measures the whole text first on a copy of args, because vsnprintf uses up the list it reads,
// then formats into an exact buffer, so unlike format nothing is cut. A failed or empty result
// gives the empty string.
eString formatWhole(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n <= 0) return eString();
  char* text = static_cast<char*>(memAlloc(static_cast<size_t>(n) + 1));
  std::vsnprintf(text, static_cast<size_t>(n) + 1, format, args);
  eString result(text, n);
  memFree(text);
  return result;
}

template class eBasicString<char>;
template class eBasicString<char16_t>;
template eBasicString<char16_t>::eBasicString(const char*);
template eBasicString<char16_t>::eBasicString(const eBasicString<char>&);

namespace {

// Copies a and appends b through operator+=, which copies b first when it points into a's own
// block.
template <class S, class C>
S concat(const S& a, const C* b) {
  S r(a);
  r += b;
  return r;
}

}  // namespace

eString operator+(const eString& a, const eString& b) { eString r(a); r += b; return r; }
eString operator+(const eString& a, const char* b) { return concat(a, b); }
eString operator+(const eString& a, char b) { eString r(a); r += b; return r; }
eString operator+(const char* a, const eString& b) { eString r(a); r += b; return r; }
eString operator+(char a, const eString& b) { eString r(a, 1); r += b; return r; }
eWString operator+(const eWString& a, const eWString& b) { eWString r(a); r += b; return r; }
eWString operator+(const eWString& a, const char16_t* b) { return concat(a, b); }
eWString operator+(const eWString& a, char16_t b) { eWString r(a); r += b; return r; }
eWString operator+(const char16_t* a, const eWString& b) { eWString r(a); r += b; return r; }
eWString operator+(char16_t a, const eWString& b) { eWString r(a, 1); r += b; return r; }

std::ostream& operator<<(std::ostream& os, const eString& s) { return os << s.c_str(); }
