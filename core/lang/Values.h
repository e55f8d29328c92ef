#pragma once
// Reference-counted boxes for one value, carried as eRefMsg arguments
// ("parseOption" carries an eString2) and as script message arguments; two
// and three numbers are script arguments and shift parameters. Their class
// records are also the argument classes that "enum" answers declare.
//
// The boxes: eString2 and eFloat (value in _value), eFloatPair (_first,
// _second) and eFloatTriple (_x, _y, _z, getPoint).
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Point.h"

class eString2 : public eRefCounter {
  E_DECLARE_CLASS(eString2);

 public:
  eString2() = default;
  // Shares the string's block.
  explicit eString2(const eString& value) : _value(value) {}
  eString2(const eString2& source, eCloner& cloner) : eRefCounter(source, cloner), _value(source._value) {}

  // The shared string entry.
  void serialize(eArchive& ar) override;
  // Shares the string.
  eObject* clone(eCloner& cloner) override;

  eString _value;
};

class eFloat : public eRefCounter {
  E_DECLARE_CLASS(eFloat);

 public:
  eFloat() = default;
  explicit eFloat(float value) : _value(value) {}
  eFloat(const eFloat& source, eCloner& cloner) : eRefCounter(source, cloner), _value(source._value) {}

  // The 4 bytes of the value.
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  float _value = 0;
};

class eFloatPair : public eRefCounter {
  E_DECLARE_CLASS(eFloatPair);

 public:
  eFloatPair() = default;
  eFloatPair(float first, float second) : _first(first), _second(second) {}
  eFloatPair(const eFloatPair& source, eCloner& cloner)
      : eRefCounter(source, cloner), _first(source._first), _second(source._second) {}

  // 4 bytes first, 4 bytes second.
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  float _first = 0;
  float _second = 0;
};

class eFloatTriple : public eRefCounter {
  E_DECLARE_CLASS(eFloatTriple);

 public:
  eFloatTriple() = default;
  eFloatTriple(float x, float y, float z) : _x(x), _y(y), _z(z) {}
  eFloatTriple(const eFloatTriple& source, eCloner& cloner)
      : eRefCounter(source, cloner), _x(source._x), _y(source._y), _z(source._z) {}

  // 4 bytes each: x, y, z.
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  virtual ePoint3 getPoint() const { return ePoint3(_x, _y, _z); }

  float _x = 0;
  float _y = 0;
  float _z = 0;
};
