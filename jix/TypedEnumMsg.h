#pragma once
// The base of the "enum" consumers that look at typed properties: each of the
// twelve typed declarations arrives as one TypedDecl. A property without
// storage is the stored kind with field token -1, so no consumer can tell
// the two apart.
#include <cstdint>

#include "core/lang/EnumMsg.h"
#include "jix/Property.h"

// One typed property as its class declares it. The name is the declaring
// dispatcher's text (it may reuse the buffer): copy it to keep it.
struct TypedDecl {
  const char* name = nullptr;
  uint8_t type = Property::T_NONE;
  int32_t token = -1;                  // the field token; -1 without storage
  const eTypeInfo* refClass = nullptr;  // node and gadget references: the required class
  // The default, by type; references have none.
  bool b = false;
  float f = 0;
  int32_t i = 0;
  const char* text = nullptr;
};

class TypedEnumMsg : public eEnumMsg {
 public:
  virtual void enumTyped(const TypedDecl& decl) = 0;

  void enumBoolField(const char* name, eBoolField field, bool value) final {
    TypedDecl d = make(name, Property::T_BOOL, field.id);
    d.b = value;
    enumTyped(d);
  }
  void enumFloatField(const char* name, eFloatField field, float value) final {
    TypedDecl d = make(name, Property::T_FLOAT, field.id);
    d.f = value;
    enumTyped(d);
  }
  void enumIntField(const char* name, eIntField field, int32_t value) final {
    TypedDecl d = make(name, Property::T_INT, field.id);
    d.i = value;
    enumTyped(d);
  }
  void enumStringField(const char* name, eStringField field, const char* value) final {
    TypedDecl d = make(name, Property::T_STRING, field.id);
    d.text = value;
    enumTyped(d);
  }
  void enumNodeField(const char* name, eObjectField field, const eTypeInfo* type) final {
    TypedDecl d = make(name, Property::T_NODE, field.id);
    d.refClass = type;
    enumTyped(d);
  }
  void enumGadgetField(const char* name, eObjectField field, const eTypeInfo* type) final {
    TypedDecl d = make(name, Property::T_GADGET, field.id);
    d.refClass = type;
    enumTyped(d);
  }
  void enumBoolProp(const char* name, bool value) final { enumBoolField(name, {-1}, value); }
  void enumFloatProp(const char* name, float value) final { enumFloatField(name, {-1}, value); }
  void enumIntProp(const char* name, int32_t value) final { enumIntField(name, {-1}, value); }
  void enumStringProp(const char* name, const char* value) final { enumStringField(name, {-1}, value); }
  void enumNodeProp(const char* name, const eTypeInfo* type) final { enumNodeField(name, {-1}, type); }
  void enumGadgetProp(const char* name, const eTypeInfo* type) final { enumGadgetField(name, {-1}, type); }

 private:
  static TypedDecl make(const char* name, uint8_t type, int32_t token) {
    TypedDecl d;
    d.name = name;
    d.type = type;
    d.token = token;
    return d;
  }
};
