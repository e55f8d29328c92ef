#pragma once
// Messages with one argument. A handler tests the message's class with
// isKindOf against the form's record, then reads _arg (or argument()).
#include <cstdint>

#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "core/math/Box3.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"

class eFloatMsg : public eMsg {
  E_DECLARE_CLASS(eFloatMsg);

 public:
  eFloatMsg() = default;
  eFloatMsg(const eString& name, float arg) : eMsg(name), _arg(arg) {}
  void serialize(eArchive& ar) override;
  float _arg = 0;
};

class eStringMsg : public eMsg {
  E_DECLARE_CLASS(eStringMsg);

 public:
  void serialize(eArchive& ar) override;
  eString _arg;
};

// Archived without its argument, which reads back as zero.
class ePoint3Msg : public eMsg {
  E_DECLARE_CLASS(ePoint3Msg);

 public:
  ePoint3Msg() = default;
  ePoint3Msg(const eString& name, const ePoint3& arg) : eMsg(name), _arg(arg) {}
  virtual ePoint3* argument() { return &_arg; }
  ePoint3 _arg;
};

class eBoolMsg : public eMsg {
  E_DECLARE_CLASS(eBoolMsg);

 public:
  void serialize(eArchive& ar) override;
  bool _arg = false;
};

class eIntMsg : public eMsg {
  E_DECLARE_CLASS(eIntMsg);

 public:
  eIntMsg() = default;
  eIntMsg(const eString& name, int32_t arg) : eMsg(name), _arg(arg) {}
  void serialize(eArchive& ar) override;
  int32_t _arg = 0;
};

// Archived without its argument.
class eBoxMsg : public eMsg {
  E_DECLARE_CLASS(eBoxMsg);

 public:
  virtual eBox3* argument() { return &_arg; }
  eBox3 _arg;
};

// Archived without its argument.
class eQuatMsg : public eMsg {
  E_DECLARE_CLASS(eQuatMsg);

 public:
  virtual eQuat* argument() { return &_arg; }
  eQuat _arg;
};

// Holds one count of its argument, which may be null; a handler tests the
// argument's class before using it.
class eRefMsg : public eMsg {
  E_DECLARE_CLASS(eRefMsg);

 public:
  eRefMsg() = default;
  eRefMsg(const eString& name, eRefCounter* arg) : eMsg(name), _arg(arg) {}
  void serialize(eArchive& ar) override;
  eRef<eRefCounter> _arg;
};

class eObjectMsg : public eRefMsg {
  E_DECLARE_CLASS(eObjectMsg);

 public:
  eObjectMsg() = default;
  eObjectMsg(const eString& name, eRefCounter* arg) : eRefMsg(name, arg) {}
};

// Two fields that nothing sets or reads; archived without them.
class eRangeMsg : public eMsg {
  E_DECLARE_CLASS(eRangeMsg);

 public:
  int32_t _first = 0;
  int32_t _second = 0;
};
