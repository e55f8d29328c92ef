#pragma once
// What a state assigns: typed gadget properties (Property) and the text
// key-value lines of its "prop" sections (StringProperty in StringSection).
// Archives store the three inline, without class id.
//
// Property writes through the field token in _offset when above 0, else sends
// "propChanged" carrying itself; the token is never archived, a load reads -1.
// The three are registered with id 0xFFFFFFFF and stored through
// eArchive::serializeInline; registerScriptInlineClasses registers them before
// animation (see the class registration in docs/ARCHITECTURE.md).
#include <cstdint>
#include <iosfwd>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

class Actor;
class Gadget;

// One typed assignment of a gadget property in a state.
class Property : public eRefCounter {
  E_DECLARE_CLASS(Property);

 public:
  enum Type : uint8_t { T_NONE = 0, T_BOOL = 1, T_FLOAT = 2, T_INT = 3, T_STRING = 4, T_GADGET = 5, T_NODE = 6 };

  Property() = default;
  explicit Property(const eString& name) : _name(name) {}
  Property(const Property& source, eCloner& cloner);

  void setBool(bool value);
  void setFloat(float value);
  void setInt(int32_t value);
  void setString(const eString& text);
  // A gadget or node-reference slot; -1 for none.
  void setGadget(int32_t slot);
  void setNodeRef(int32_t slot);

  // The actor's instance of the gadget whose property this is; null without
  // an actor.
  Gadget* getGadget(Actor* actor) const;
  // Writes the value into the gadget: through its field token when _offset
  // is above 0, else as the message "propChanged" carrying this property.
  void apply(Actor* actor);
  // "[Class]name[ao: N].prop = value", for dumps ("<null>" for what only an
  // actor has, without one).
  eString toString(Actor* actor) const;

  eObject* clone(eCloner& cloner) override;
  // Name, type, value by type, restore link, slot, offset. The field token
  // is never stored: -1 is written, and a load reads -1.
  void serialize(eArchive& ar) override;

  eString _name;
  union {
    bool b;
    float f;
    int32_t i;  // int, or a gadget or node-reference slot (-1: none)
  } _value = {};
  eString _text;
  eRef<Property> _restore;  // the enclosing state's assignment of the same property
  uint8_t _type = T_NONE;
  int16_t _slot = -1;
  int32_t _offset = -1;  // a field token above 0; otherwise "propChanged"
  // Where the script wrote it: "file(line): gadget.name = value" as written;
  // empty for a declared default and after a load (never archived).
  eString _source;

 private:
  void setType(Type type);
};

// One line of a prop section: a key and its value as written, with the value
// converted once for the typed lookups.
class StringProperty : public eRefCounter {
  E_DECLARE_CLASS(StringProperty);

 public:
  enum CacheKind : int32_t { CACHE_NONE = 0, CACHE_BOOL = 1, CACHE_FLOAT = 2, CACHE_INT = 3 };

  StringProperty() = default;
  StringProperty(const eString& name, const eString& text) : _name(name), _text(text) {}
  StringProperty(const StringProperty& source, eCloner& cloner);

  eObject* clone(eCloner& cloner) override;
  // Name and text; a load starts with nothing cached.
  void serialize(eArchive& ar) override;

  eString _name;
  eString _text;
  eString _source;  // as Property::_source
  int32_t _cacheKind = CACHE_NONE;
  union {
    bool b;
    float f;
    int32_t i;
  } _cache = {};
};

// A named "prop" section; key names are unique within it.
class StringSection : public eRefCounter {
  E_DECLARE_CLASS(StringSection);

 public:
  StringSection() = default;
  explicit StringSection(const eString& name) : _name(name) {}
  // A copy shares the items.
  StringSection(const StringSection& source, eCloner& cloner);

  // The first item whose name equals key, or null.
  StringProperty* find(const char* key) const;
  // Replaces the item of the same name (false) or appends it (true).
  bool set(StringProperty* item);

  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  eString _name;
  TArray<eRef<StringProperty>> _items;
};
