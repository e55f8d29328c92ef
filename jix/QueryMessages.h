#pragma once
// What the script compiler asks a gadget class through "enum", and the
// answers: each consumer holds one question, overrides the declarations that
// can answer it and collects. A consumer lives for one query; names it keeps
// are copied (a dispatcher may rewrite one buffer between declarations).
#include <cstdint>

#include "core/lang/EnumMsg.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/TypedEnumMsg.h"

class Gadget;

namespace ejix_parser {

// The codes of Property::Type.
enum PropertyTypeEnum : int32_t {
  PT_NONE = 0,
  PT_BOOL = 1,
  PT_FLOAT = 2,
  PT_INT = 3,
  PT_STRING = 4,
  PT_GADGET = 5,
  PT_NODE = 6,
};

enum EnumItemType : int32_t { EIT_MESSAGE = 0, EIT_STATUS = 1 };

// The gadget and storage behind a prop entry.
struct PropertyDesc {
  int32_t slot = -1;
  const eTypeInfo* gadgetClass = nullptr;
  int32_t offset = -1;  // the field token; -1 without storage
  PropertyTypeEnum type = PT_NONE;
  const eTypeInfo* refClass = nullptr;  // the class a node or gadget reference requires
  bool isString = true;                 // a text key of the prop sections, not a typed property
};

// One declaration a status, message, shift or node message can reach.
struct StatusMatch {
  // The slots of matches that are no gadget of the actor.
  static constexpr int32_t kStaticSlot = -1;     // a gadget of the static pool
  static constexpr int32_t kFallbackSlot = -2;   // what any actor node accepts
  static constexpr int32_t kNodeClassSlot = -3;  // declared by a node class

  Gadget* staticGadget = nullptr;  // the pool's instance for a static gadget
  int32_t slot = -1;
  const eTypeInfo* argClass = nullptr;  // the one argument's class; null: none
  bool isStatic = false;
};

// The matches in the order found, and whether the one the caller chose is a
// static gadget's.
struct StatusDesc {
  // The argument classes of the matches in order, separated by "/": each
  // class's registered name, "< no param >" for a match without argument.
  eString paramTypesText() const;

  // Room for the few matches a name usually has, so a lookup costs one
  // small allocation instead of a grown array.
  TArray<StatusMatch> matches{8};
  bool isStatic = false;
};

// A named constant of the class: the text becomes the value's text ("%i", or
// "%f" with six decimals, whatever the process locale) at the first match.
// A later constant named like that value text is fatal.
class ConstEnumMsg : public eEnumMsg {
 public:
  ConstEnumMsg(const eString& text, const eTypeInfo* gadgetClass) : _text(text), _class(gadgetClass) {}

  void enumFloatConst(const char* name, float value) override;
  void enumIntConst(const char* name, int32_t value) override;

  eString _text;
  PropertyTypeEnum _type = PT_NONE;
  const eTypeInfo* _class;

 private:
  bool matches(const char* name);
};

// A prop entry "section.key": found under a declared name or the instance
// name (the caller sets the match flag for each gadget it asks), or as a
// whole dotted key for the string properties that are not per instance.
class PropEnumMsg : public TypedEnumMsg {
 public:
  PropEnumMsg(PropertyDesc& desc, const char* fullKey, const char* section, const char* key)
      : _fullKey(fullKey), _section(section), _key(key), _desc(desc) {}

  void enumName(const char* name) override;
  void enumStringProperty(const char* name, const eTypeInfo* valueClass, bool perInstance) override;
  void enumTyped(const TypedDecl& decl) override;

  bool _found = false;
  const char* _fullKey;
  const char* _section;
  const char* _key;
  bool _match = false;
  PropertyDesc& _desc;
};

// Which gadget raises an event: the class of the first match and its slot,
// or -1 when the match was made under a declared name.
class EventEnumMsg : public eEnumMsg {
 public:
  EventEnumMsg(const char* gadgetName, const char* eventName) : _gadgetName(gadgetName), _eventName(eventName) {}

  void enumName(const char* name) override;
  void enumEvent(const char* name, const eTypeInfo* argClass) override;

  const eTypeInfo* _resultClass = nullptr;
  int32_t _resultSlot = -1;
  const char* _gadgetName;
  const char* _eventName;
  const eTypeInfo* _currentClass = nullptr;
  int32_t _currentSlot = -1;
  eString _currentName;
  bool _named = false;
};

// The statuses or messages of one name under a prefix: every match appended.
class StatusEnumMsg : public eEnumMsg {
 public:
  StatusEnumMsg(StatusDesc& desc, const char* prefix, const char* name, EnumItemType kind)
      : _desc(desc), _prefix(prefix), _name(name), _kind(kind) {}

  void enumName(const char* name) override;
  void enumStatus(const char* name, const eTypeInfo* argClass) override;
  void enumMessage(const char* name, const eTypeInfo* argClass) override;

  StatusDesc& _desc;
  const char* _prefix;
  const char* _name;
  Gadget* _staticGadget = nullptr;
  EnumItemType _kind;
  bool _isStatic = false;
  bool _match = false;
  int32_t _slot = -1;

 private:
  void found(const char* name, const eTypeInfo* argClass);
};

// Every shift parameter class, with the slot of the gadget that takes it.
class ShiftEnumMsg : public eEnumMsg {
 public:
  explicit ShiftEnumMsg(StatusDesc& desc) : _desc(desc) {}

  void enumShiftParam(const eTypeInfo* paramClass) override;

  StatusDesc& _desc;
  Gadget* _gadget = nullptr;
  int32_t _slot = -1;
};

// A gadget by instance or declared name, of the required class or one
// derived from it: the last success wins.
class FindGadgetEnumMsg : public eEnumMsg {
 public:
  FindGadgetEnumMsg(const char* name, const eTypeInfo* required) : _name(name), _required(required) {}

  void enumName(const char* name) override { test(name); }
  // Notes the current slot when the name and class fit.
  void test(const char* name);

  const char* _name;
  const eTypeInfo* _required;
  int32_t _slot = -1;
  int32_t _result = -1;
  const eTypeInfo* _class = nullptr;
};

// The argument classes with which a node class takes a message.
class EnumNodeMsg : public eEnumMsg {
 public:
  EnumNodeMsg(StatusDesc& desc, const char* name) : _desc(desc), _name(name) {}

  void enumMessage(const char* name, const eTypeInfo* argClass) override;

  StatusDesc& _desc;
  const char* _name;
};

}  // namespace ejix_parser
