#pragma once
// The application's side of the menu (eMenuListener::menuCallback): the pages'
// item commands and back commands, and the menu node's open (-0xf0000) and
// close (-0xe0000) codes arrive here. Filled by: game flow (eZib2Gamelet).
#include <cstdint>

class eMenuListener {
 public:
  virtual bool menuCallback(int32_t code) = 0;

 protected:
  ~eMenuListener() = default;
};
