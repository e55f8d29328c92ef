#pragma once
// An output stream wrapper that indents every line: the first insertion of a
// line writes the indent (blanks) first; a line end breaks the line, flushes
// and makes the next insertion indent again.
#include <cstdint>
#include <ostream>
#include <string>

class eIndentStream {
 public:
  explicit eIndentStream(std::ostream& os) : _os(os) {}

  template <class T>
  eIndentStream& operator<<(const T& value) {
    if (_atLineStart) {
      _os << std::string(size_t(_indent > 0 ? _indent : 0), ' ');
      _atLineStart = false;
    }
    _os << value;
    return *this;
  }
  eIndentStream& operator<<(eIndentStream& (*manipulator)(eIndentStream&)) { return manipulator(*this); }

  static eIndentStream& endl(eIndentStream& stream) {
    stream._os << '\n' << std::flush;
    stream._atLineStart = true;
    return stream;
  }

  // Blanks added to (or taken from) the indent of the lines that follow.
  void indent(int32_t blanks) { _indent += blanks; }
  int32_t getIndent() const { return _indent; }

 private:
  std::ostream& _os;
  int32_t _indent = 0;
  bool _atLineStart = true;
};
