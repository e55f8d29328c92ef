#pragma once
// The reflection message "enum" (eEnumMsg): a class dispatcher that receives it
// declares its script interface by calling its twenty declaration operations on
// it, then passes it to its parent class's dispatcher; stored properties are
// declared with field tokens (Field.h). The base ignores every declaration
// (no-ops); consumers derive, override the kinds they need and collect. Names
// belong to the caller (a dispatcher may reuse one buffer): consumers that keep
// a name copy it. kEnumItemCategoryNames are the reference pages' seven
// headings.
#include <cstdint>

#include "core/lang/Field.h"
#include "core/lang/Msg.h"

class eEnumMsg : public eMsg {
  E_DECLARE_CLASS(eEnumMsg);

 public:
  eEnumMsg() : eMsg(eString("enum")) {}

  // Opens a group: the items up to the next name are addressed under it.
  virtual void enumName(const char*) {}
  // A status, message or event with the class of its one argument (null: none).
  virtual void enumStatus(const char*, const eTypeInfo*) {}
  virtual void enumMessage(const char*, const eTypeInfo*) {}
  virtual void enumEvent(const char*, const eTypeInfo*) {}
  // A prop-section key read as text; perInstance: the key lies in the instance's section.
  virtual void enumStringProperty(const char*, const eTypeInfo*, bool) {}
  // Typed properties stored in a member of the object (its field token,
  // eField<&Class::_member>()), with their defaults.
  virtual void enumBoolField(const char*, eBoolField, bool) {}
  virtual void enumFloatField(const char*, eFloatField, float) {}
  virtual void enumIntField(const char*, eIntField, int32_t) {}
  virtual void enumStringField(const char*, eStringField, const char*) {}
  virtual void enumNodeField(const char*, eObjectField, const eTypeInfo*) {}
  virtual void enumGadgetField(const char*, eObjectField, const eTypeInfo*) {}
  // The same without storage (delivered as "propChanged").
  virtual void enumBoolProp(const char*, bool) {}
  virtual void enumFloatProp(const char*, float) {}
  virtual void enumIntProp(const char*, int32_t) {}
  virtual void enumStringProp(const char*, const char*) {}
  virtual void enumNodeProp(const char*, const eTypeInfo*) {}
  virtual void enumGadgetProp(const char*, const eTypeInfo*) {}
  // Named constants a prop entry may use as its value.
  virtual void enumFloatConst(const char*, float) {}
  virtual void enumIntConst(const char*, int32_t) {}
  // A class of value accepted as a shift parameter.
  virtual void enumShiftParam(const eTypeInfo*) {}
};

// The headings of the reference pages, by category: 0 typed properties with a
// default (bool, float, int, text; stored or not), 1 string properties,
// 2 events, 3 messages, 4 names, 5 statuses, 6 constants. Node and gadget
// references and shift parameters have none.
extern const char* const kEnumItemCategoryNames[7];
