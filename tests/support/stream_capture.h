#pragma once
// Reads what code writes to a standard stream: swaps the stream's buffer
// for the capture's lifetime.
#include <ostream>
#include <sstream>
#include <string>

class StreamCapture {
 public:
  explicit StreamCapture(std::ostream& stream) : _stream(stream), _saved(stream.rdbuf(_text.rdbuf())) {}
  ~StreamCapture() { _stream.rdbuf(_saved); }
  std::string text() const { return _text.str(); }

 private:
  std::ostream& _stream;
  std::ostringstream _text;
  std::streambuf* _saved;
};
