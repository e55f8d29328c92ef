#pragma once
// The application's side of the menu: item commands, back commands and the
// menu node's open and close codes arrive here.
//
// eMenuListener::menuCallback.
#include <cstdint>

class eMenuListener {
 public:
  virtual bool menuCallback(int32_t code) = 0;

 protected:
  ~eMenuListener() = default;
};
