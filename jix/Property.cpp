/*
 * Implements the three archived script value classes. Property holds one typed gadget property and
 * writes it into an actor's gadget, StringProperty holds one key-value line with a conversion
 * cache, and StringSection holds an ordered list of lines that set keeps unique by name.
 * Property's setters fill a union and fix _type, and apply, toString and serialize all branch on
 * that type. Loading clears what is not archived: the field token becomes -1 and a
 * StringProperty's cache kind is reset, while bad restore links or slots end the load fatally.
 */
#include "jix/Property.h"

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/Field.h"
#include "core/lang/TypedMsg.h"
#include "jix/Actor.h"

// Stored inline: the id is never written, and a lookup of it finds Property.
E_DEFINE_CLASS(Property, "Property", kNoClassId, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(StringProperty, "StringProperty", kNoClassId, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(StringSection, "StringSection", kNoClassId, &eRefCounter::typeInfo, zeroFilled, noHandler)

Property::Property(const Property& source, eCloner& cloner)
    : eRefCounter(source, cloner),
      _name(source._name),
      _value(source._value),
      _text(source._text),
      _restore(cloner.cloneAs(source._restore.get())),
      _type(source._type),
      _slot(source._slot),
      _offset(source._offset),
      _source(source._source) {}

eObject* Property::clone(eCloner& cloner) { return new Property(*this, cloner); }

// Any non-string type drops the text, so a Property switched from string to int keeps no stale
// text.
void Property::setType(Type type) {
  _type = type;
  if (type != T_STRING) _text = eString();
}

void Property::setBool(bool value) {
  // The whole int is zeroed before the bool is written, so the bytes beyond b are defined;
  // serialize does the same before reading a bool.
  _value.i = 0;
  _value.b = value;
  setType(T_BOOL);
}

void Property::setFloat(float value) {
  _value.f = value;
  setType(T_FLOAT);
}

void Property::setInt(int32_t value) {
  _value.i = value;
  setType(T_INT);
}

void Property::setString(const eString& text) {
  _text = text;
  setType(T_STRING);
}

void Property::setGadget(int32_t slot) {
  _value.i = slot;
  setType(T_GADGET);
}

void Property::setNodeRef(int32_t slot) {
  _value.i = slot;
  setType(T_NODE);
}

Gadget* Property::getGadget(Actor* actor) const { return actor ? actor->gadgetAt(_slot) : nullptr; }

void Property::apply(Actor* actor) {
  Gadget* g = getGadget(actor);
  // A slot without an instance has nothing to write into.
  if (!g) return;
  // A field token of 0 or below, including the -1 every load gives, means no direct write; the
  // gadget is sent propChanged instead.
  if (_offset <= 0) {
    static const eString kPropChanged("propChanged");
    eRefMsg changed(kPropChanged, this);
    send(g, &changed);
    return;
  }
  switch (_type) {
    case T_BOOL:
      eFieldWrite(g, _offset, _value.b);
      break;
    case T_FLOAT:
      eFieldWrite(g, _offset, _value.f);
      break;
    case T_INT:
      eFieldWrite(g, _offset, _value.i);
      break;
    case T_STRING:
      eFieldWrite(g, _offset, _text);
      break;
    case T_GADGET:
      // Gadget and node values are slots, resolved against this actor when applied.
      eFieldWrite(g, _offset, static_cast<eObject*>(actor->gadgetAt(_value.i)));
      break;
    case T_NODE:
      eFieldWrite(g, _offset, static_cast<eObject*>(actor->nodeAt(_value.i)));
      break;
    default:
      break;
  }
}

// For example, a float 1.5 ends in "= " followed by "  1.50", from the width-6, two-decimal
// format.
eString Property::toString(Actor* actor) const {
  static const eString kNull("<null>");
  const Gadget* g = getGadget(actor);
  eString text = "[" + (g ? eString(g->getTypeInfo()->name) : kNull) + "]" + (g ? g->_name : kNull) +
                 eString::format("[ao: %i]", _offset) + "." + _name + " = ";
  switch (_type) {
    case T_BOOL:
      return text + eString(int32_t(_value.b));
    case T_FLOAT:
      return text + eString::format("%6.2f", double(_value.f));
    case T_INT:
      return text + eString(_value.i);
    case T_STRING:
      return text + _text;
    case T_GADGET: {
      const Gadget* target = actor ? actor->gadgetAt(_value.i) : nullptr;
      return text + (target ? target->_name : kNull);
    }
    case T_NODE: {
      eNode* node = actor ? actor->nodeAt(_value.i) : nullptr;
      return text + (node ? node->getName() : kNull);
    }
    default:
      return text;
  }
}

// A bool is stored as one bool. Floats go through the int path, so the float's bits travel as i.
// The offset is always written as -1, and what is read is discarded.
void Property::serialize(eArchive& ar) {
  ar.serializeString(_name);
  ar.serialize(_type);
  switch (_type) {
    case T_BOOL:
      if (ar.isLoading()) _value.i = 0;
      ar.serialize(_value.b);
      break;
    case T_STRING:
      ar.serializeString(_text);
      break;
    case T_FLOAT:
    case T_INT:
    case T_GADGET:
    case T_NODE:
      ar.serialize(_value.i);
      break;
    default:
      break;
  }
  ar.serializeInlineRef(_restore);
  ar.serialize(_slot);
  int32_t offset = -1;
  ar.serialize(offset);
  if (!ar.isLoading()) return;
  _offset = -1;
  // A restore link back into the properties being read would hold its holder.
  if (_restore && ar.isBeingRead(_restore))
    E_ARCHIVE_FATAL("archive %s: property %s restores a property that holds it.", ar.displayName(), _name.c_str());
  // -1 means none; any slot or gadget or node value below it is rejected.
  if (_slot < -1 || ((_type == T_GADGET || _type == T_NODE) && _value.i < -1))
    E_ARCHIVE_FATAL("archive %s: property %s names slot %i.", ar.displayName(), _name.c_str(),
                    _slot < -1 ? int32_t(_slot) : _value.i);
}

StringProperty::StringProperty(const StringProperty& source, eCloner& cloner)
    : eRefCounter(source, cloner),
      _name(source._name),
      _text(source._text),
      _source(source._source),
      _cacheKind(source._cacheKind),
      _cache(source._cache) {}

eObject* StringProperty::clone(eCloner& cloner) { return new StringProperty(*this, cloner); }

void StringProperty::serialize(eArchive& ar) {
  ar.serializeString(_name);
  ar.serializeString(_text);
  // Only the name and text are archived, so no cached value survives a load.
  if (ar.isLoading()) _cacheKind = CACHE_NONE;
}

StringSection::StringSection(const StringSection& source, eCloner& cloner)
    : eRefCounter(source, cloner), _name(source._name), _items(source._items) {}

eObject* StringSection::clone(eCloner& cloner) { return new StringSection(*this, cloner); }

// A linear scan in insertion order; each comparison counts one in StateStats::_streq_Count.
StringProperty* StringSection::find(const char* key) const {
  for (StringProperty* item : _items) {
    ++StateStats::_streq_Count;
    if (item->_name.equalsText(key)) return item;
  }
  return nullptr;
}

bool StringSection::set(StringProperty* item) {
  for (eRef<StringProperty>& existing : _items) {
    if (existing->_name == item->_name) {
      existing = item;
      return false;
    }
  }
  _items.append(item);
  return true;
}

void StringSection::serialize(eArchive& ar) {
  ar.serializeString(_name);
  ar.serializeInlineRefArray(_items);
  if (!ar.isLoading()) return;
  // Lookups read every line's name.
  for (StringProperty* item : _items)
    if (!item) E_ARCHIVE_FATAL("archive %s: section %s holds a null line.", ar.displayName(), _name.c_str());
}
