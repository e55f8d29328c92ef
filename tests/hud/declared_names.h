#pragma once
// What a gadget class declares to scripts through its "enum" message, as one
// line: events, messages (with their argument's class), and properties with
// the defaults a script that leaves them out gets.
#include <cstdio>
#include <string>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypeInfo.h"

struct DeclaredNames : eEnumMsg {
  void enumEvent(const char* name, const eTypeInfo*) override { add("event", name); }
  void enumMessage(const char* name, const eTypeInfo* type) override {
    add("message", name + std::string(type ? "(" + std::string(type->name) + ")" : ""));
  }
  void enumStatus(const char* name, const eTypeInfo*) override { add("status", name); }
  void enumBoolField(const char* name, eBoolField, bool value) override {
    add("bool", name + std::string(value ? "=1" : "=0"));
  }
  void enumFloatField(const char* name, eFloatField, float value) override {
    char shown[32];
    std::snprintf(shown, sizeof shown, "=%g", value);
    add("float", name + std::string(shown));
  }
  void enumStringField(const char* name, eStringField, const char*) override { add("string", name); }
  void add(const char* kind, const std::string& name) { text += std::string(kind) + " " + name + "; "; }
  std::string text;
};

// The declarations of the class, from its own dispatcher up.
inline std::string declaredBy(const eTypeInfo& type) {
  DeclaredNames names;
  type.dispatcher(nullptr, &names);
  return names.text;
}
