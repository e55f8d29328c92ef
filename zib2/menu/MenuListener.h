#pragma once
// The application's side of the menu: item commands, back commands and the
// menu node's open and close codes arrive here.
//
// eMenuListener::menuCallback.
//
// eMenuListener::menuCallback — item and back commands of the pages, the menu's
// open (-0xf0000) and close (-0xe0000) codes. Filled by: game flow
// (eZib2Gamelet).
#include <cstdint>

class eMenuListener {
 public:
  virtual bool menuCallback(int32_t code) = 0;

 protected:
  ~eMenuListener() = default;
};
