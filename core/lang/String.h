#pragma once
// The engine strings: one pointer to a shared, reference-counted,
// copy-on-write character block. eString holds bytes, eWString 16-bit units.
//
// One template over char and char16_t units. A private block that an append
// outgrows at least doubles its capacity; a copy taken from a shared block
// (copy on write, concatenation) fits exactly. formatWhole gives printf-style
// text of any length.
#include <cstdarg>
#include <cstdint>
#include <iosfwd>
#include <type_traits>

template <class C>
class eBasicString {
 public:
  // One heap allocation of 12 + capacity characters.
  struct Block {
    int32_t count;     // strings pointing at the block
    int32_t length;    // characters before the terminator
    int32_t capacity;  // character slots, the terminator included
    C* text() { return reinterpret_cast<C*>(this + 1); }
    const C* text() const { return reinterpret_cast<const C*>(this + 1); }
  };

  eBasicString() noexcept;
  eBasicString(const C* text);
  eBasicString(const C* chars, int32_t n);
  explicit eBasicString(int32_t value);
  eBasicString(C ch, int32_t n);
  eBasicString(const eBasicString& other) noexcept;
  ~eBasicString() { release(); }

  // Widening constructors (eWString only): each byte is zero-extended.
  // Member templates, so that the byte string's own constructors never share
  // their signature (clang would emit both under one name).
  template <class B>
    requires(std::is_same_v<B, char> && !std::is_same_v<C, char>)
  eBasicString(const B* bytes);
  template <class B>
    requires(std::is_same_v<B, char> && !std::is_same_v<C, char>)
  eBasicString(const eBasicString<B>& bytes);

  // printf-style text built in a 1024-byte buffer; longer texts are cut.
  static eBasicString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  eBasicString& operator=(const eBasicString& other);
  eBasicString& operator=(const C* text);
  void clear();
  // Drops this string's count of its block (the block pointer stays; callers reassign).
  void release();

  const C* c_str() const { return _block->text(); }
  int32_t length() const { return _block->length; }
  bool isEmpty() const { return _block->length == 0; }
  C operator[](int32_t i) const { return _block->text()[i]; }

  bool operator==(const eBasicString& other) const;
  bool operator!=(const eBasicString& other) const { return !(*this == other); }
  bool equalsText(const C* text) const;
  int32_t compareText(const C* text) const;
  bool startsWith(const C* text) const;
  bool startsWith(const eBasicString& text) const;
  // Exact comparison of the last characters; false when text is longer.
  bool endsWith(const C* text) const;
  int32_t findChar(C ch, int32_t start = 0) const;
  int32_t find(const eBasicString& text) const;
  eBasicString left(int32_t n) const;
  eBasicString mid(int32_t pos, int32_t n) const;
  eBasicString right(int32_t n) const;

  eBasicString& operator+=(const eBasicString& other);
  eBasicString& operator+=(const C* text);
  eBasicString& operator+=(C ch);
  void toLower();
  void toUpper();
  int32_t replace(C from, C to);

  // Narrowing copy (eWString only): each unit keeps its low byte, except
  // U+2019, which becomes the apostrophe.
  eBasicString<char> toString() const;

  // The block, for the archive's shared string entry.
  Block* block() const { return _block; }
  // Takes over one count of a block the caller made (count already raised).
  static eBasicString adopt(Block* block);
  static Block* newBlock(int32_t capacity);
  static Block* emptyBlock() { return &s_empty.header; }

 private:
  struct EmptyBlock {
    Block header;
    C zero;
  };
  static constinit EmptyBlock s_empty;

  struct AdoptTag {};
  eBasicString(Block* block, AdoptTag) noexcept : _block(block) {}
  void makeUnique(int32_t n);
  void append(const C* chars, int32_t k);
  void assignChars(const C* chars, int32_t n);
  void widenFrom(const char* bytes, int32_t n);
  bool pointsInto(const C* p) const;

  Block* _block;
};

using eString = eBasicString<char>;
using eWString = eBasicString<char16_t>;

extern template class eBasicString<char>;
extern template class eBasicString<char16_t>;

eString operator+(const eString& a, const eString& b);
eString operator+(const eString& a, const char* b);
eString operator+(const eString& a, char b);
eString operator+(const char* a, const eString& b);
eString operator+(char a, const eString& b);
eWString operator+(const eWString& a, const eWString& b);
eWString operator+(const eWString& a, const char16_t* b);
eWString operator+(const eWString& a, char16_t b);
eWString operator+(const char16_t* a, const eWString& b);
eWString operator+(char16_t a, const eWString& b);

std::ostream& operator<<(std::ostream& os, const eString& s);

// printf-style text of any length (the reporters that append context to a
// caller's message must not cut it).
eString formatWhole(const char* format, va_list args);

// Byte to unit by zero extension, and unit to byte as toString does it.
char16_t widenBytes(unsigned char byte);
char narrowWide(char16_t unit);

// Compares unit i with byte i (unsigned) for i below n: unit minus byte at the
// first difference, 0 when n positions match or both texts end together.
int32_t compareWideToBytes(const char16_t* wide, const char* bytes, int32_t n);

// Length of a zero-terminated 16-bit text.
int32_t wideLength(const char16_t* text);
