#pragma once
// A linear fog: an environment applies it to its subtree through the draw
// context. The maximum only decides a one-time notice; it is kept in [0, 1].
//
// eFogEnv.
#include "core/lang/Object.h"
#include "core/math/Point.h"

class eFogEnv : public eRefCounter {
  E_DECLARE_CLASS(eFogEnv);

 public:
  ePoint3 _colour{1, 0, 1};
  float _start = -1;
  float _end = -1;
  float _maximum = 1;

  eFogEnv() = default;
  eFogEnv(const eFogEnv& source, eCloner& cloner);

  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;
};
