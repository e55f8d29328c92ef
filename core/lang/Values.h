#pragma once
// Reference-counted boxes for one value, carried as eRefMsg arguments
// ("parseOption" carries an eString2) and as script message arguments.
#include "core/lang/Object.h"
#include "core/lang/String.h"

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
