/*
 * Builds and queries the state tree and its data. addChild and findChild shape the tree, accept
 * walks it for a visitor, and getFullName names a state from the root down. Typed properties sit
 * in a list with a hash index that catches up lazily. "section.key" text lookups climb from a
 * state through its _owner chain to the nearest state holding the key. The typed getters convert
 * the found text once and keep the result in the item itself, so repeated reads of the same line
 * skip conversion. The StateStats counters tally lookups and comparisons, and reset zeroes all of
 * them together.
 */
#include "jix/State.h"

#include <cstring>

#include "core/TextNumber.h"
#include "core/lang/Msg.h"
#include "jix/ScriptError.h"
#include "jix/StateAction.h"

E_DEFINE_CLASS(State, "State", 0x0AA34563, &eRefCounter::typeInfo, zeroFilled, State::dispatcher)

int32_t State::IC = 0;

namespace StateStats {
int32_t State_findProp_Count = 0;
int32_t _strneq_Count = 0;
int32_t _streq_Count = 0;
int32_t State_enter_Count = 0;
void reset() { State_findProp_Count = _strneq_Count = _streq_Count = State_enter_Count = 0; }
}  // namespace StateStats

int32_t State::dispatcher(eObject* object, eMsg*) {
  if (!object) return -1;
  scriptFatal("State", 785, "TODO");
}

// Each constructor, the cloning one included, increments IC and the destructor decrements it, so
// IC tracks the number of live states.
State::State() { ++IC; }

// This sets _owner only and does not append this state to owner's _children; addChild does both.
State::State(const eString& name, State* owner) : _name(name), _owner(owner) { ++IC; }

State::~State() { --IC; }

// The child count is read on each pass, so children appended during a visit are walked too.
void State::accept(StateAction* action) {
  action->preVisit(this);
  action->visit(this);
  for (int32_t i = 0; i < _children.count; ++i) _children[i]->accept(action);
  action->postVisit(this);
}

// This does not set the child's _depth or _default, and it does not take the child out of any
// earlier owner's list.
void State::addChild(State* child) {
  _children.append(child);
  child->_owner = this;
}

// With duplicate names, the earliest child wins.
State* State::findChild(const char* name) const {
  for (State* child : _children)
    if (child->_name.equalsText(name)) return child;
  return nullptr;
}

// The first child marked default wins; -1 stops enterFrom's descent at this state.
int32_t State::defaultChildIndex() const {
  for (int32_t i = 0; i < _children.count; ++i)
    if (_children[i]->_default) return i;
  return -1;
}

// The walk starts at this state, so a state is within itself: for R > A > B, B->isWithin(R) is
// true and R->isWithin(B) is false.
bool State::isWithin(const State* state) const {
  for (const State* s = this; s; s = s->_owner)
    if (s == state) return true;
  return false;
}

// try_emplace keeps the first index for a repeated key, so the answer matches a front-to-back
// scan. For example, with 3 entries indexed and 2 appended since, this call hashes only entries 3
// and 4. Keys copy the name into a std::string.
int32_t State::propertyIndex(int32_t slot, const eString& name) const {
  // A shorter list would leave entries pointing past its end, so the index is rebuilt from zero.
  if (_propertiesIndexed > _properties.count) {  // a list read anew
    _propertyIndex.clear();
    _propertiesIndexed = 0;
  }
  for (; _propertiesIndexed < _properties.count; ++_propertiesIndexed) {
    const Property* p = _properties[_propertiesIndexed];
    _propertyIndex.try_emplace({p->_slot, p->_name.c_str()}, _propertiesIndexed);
  }
  const auto found = _propertyIndex.find({slot, name.c_str()});
  return found == _propertyIndex.end() ? -1 : found->second;
}

Property* State::findProperty(int32_t slot, const eString& name) const {
  const int32_t i = propertyIndex(slot, name);
  return i < 0 ? nullptr : _properties[i].get();
}

// Replacing an entry keeps its position and its key, so the index stays valid. An appended entry
// is hashed on the next propertyIndex call.
bool State::addProperty(Property* property) {
  const int32_t i = propertyIndex(property->_slot, property->_name);
  if (i >= 0) {
    _properties[i] = property;
    return false;
  }
  _properties.append(property);
  return true;
}

void State::applyProperties(Actor* actor) {
  for (int32_t i = 0; i < _properties.count; ++i) _properties[i]->apply(actor);
}

// Properties without a _restore are left as they are.
void State::restoreProperties(Actor* actor) {
  for (int32_t i = 0; i < _properties.count; ++i)
    if (Property* restore = _properties[i]->_restore) restore->apply(actor);
}

// Owner names are prepended one by one: root "Hero", child "Walk", grandchild "Fast" gives
// "Hero::Walk::Fast".
eString State::getFullName() const {
  eString name = _name;
  for (const State* s = _owner; s; s = s->_owner) name = s->_name + "::" + name;
  return name;
}

void State::setStringProperty(const eString& section, StringProperty* item) {
  StringSection* found = findSection(section.c_str(), section.length());
  if (!found) {
    found = new StringSection(section);
    _sections.append(found);
  }
  found->set(item);
}

// Capacity is cut to the current count for each list and for each section's items; the property
// index is left alone.
void State::trimLists() {
  _children.setCapacity(_children.count);
  _sections.setCapacity(_sections.count);
  for (StringSection* section : _sections) section->_items.setCapacity(section->_items.count);
  _properties.setCapacity(_properties.count);
  _whens.setCapacity(_whens.count);
  _nodeRefs.setCapacity(_nodeRefs.count);
  _gadgets.setCapacity(_gadgets.count);
}

// Comparing lengths first skips strncmp for most sections. Because only length characters are
// compared, name need not end there: "anim.speed" with length 4 matches section "anim".
StringSection* State::findSection(const char* name, int32_t length) const {
  for (StringSection* section : _sections) {
    if (section->_name.length() != length) continue;
    ++StateStats::_strneq_Count;
    if (std::strncmp(section->_name.c_str(), name, static_cast<size_t>(length)) == 0) return section;
  }
  return nullptr;
}

// The climb follows _owner, not _extends. A nearer state whose section lacks the key does not stop
// the climb.
StringProperty* State::findStringProperty(const char* section, int32_t length, const char* key) const {
  ++StateStats::State_findProp_Count;
  for (const State* s = this; s; s = s->_owner) {
    if (StringSection* found = s->findSection(section, length))
      if (StringProperty* item = found->find(key)) return item;
  }
  return nullptr;
}

StringProperty* State::lookup(const char* section, const char* key) const {
  return findStringProperty(section, static_cast<int32_t>(std::strlen(section)), key);
}

StringProperty* State::lookup(const char* name) const {
  const char* dot = std::strchr(name, '.');
  // Callers always name a section; a name without one finds nothing.
  if (!dot) return nullptr;
  // The split is at the first dot, so "a.b.c" looks for key "b.c" in section "a".
  return findStringProperty(name, static_cast<int32_t>(dot - name), dot + 1);
}

// The parse happens once per kind. An item last read as an int is parsed again, and its cache
// overwritten, since the cache holds one kind at a time. For example, "on" matches kTrue[2] and
// caches true. Section, length and key serve only the error message.
bool State::toBool(StringProperty* item, const char* section, int32_t length, const char* key) const {
  if (item->_cacheKind != StringProperty::CACHE_BOOL) {
    static const char* const kTrue[] = {"1", "true", "on"};
    static const char* const kFalse[] = {"0", "false", "off"};
    bool known = false;
    for (int i = 0; i < 3; ++i) {
      if (item->_text.equalsText(kTrue[i])) item->_cache.b = known = true;
      if (item->_text.equalsText(kFalse[i])) {
        item->_cache.b = false;
        known = true;
      }
    }
    if (!known) {
      // The full "section.key" name is built only for the fatal message.
      const eString name = eString(section, length) + "." + key;
      scriptFatal("State", 302, "%s: invalid bool property '%s' = '%s'.", getFullName().c_str(), name.c_str(),
                            item->_text.c_str());
    }
    item->_cacheKind = StringProperty::CACHE_BOOL;
  }
  return item->_cache.b;
}

namespace {

// textToDouble's result is narrowed to float before caching.
float toFloat(StringProperty* item) {
  if (item->_cacheKind != StringProperty::CACHE_FLOAT) {
    item->_cache.f = static_cast<float>(textToDouble(item->_text.c_str()));
    item->_cacheKind = StringProperty::CACHE_FLOAT;
  }
  return item->_cache.f;
}

int32_t toInt(StringProperty* item) {
  if (item->_cacheKind != StringProperty::CACHE_INT) {
    item->_cache.i = textToInt(item->_text.c_str());
    item->_cacheKind = StringProperty::CACHE_INT;
  }
  return item->_cache.i;
}

}  // namespace

bool State::findBool(const char* section, const char* key, bool fallback) const {
  StringProperty* item = lookup(section, key);
  return item ? toBool(item, section, static_cast<int32_t>(std::strlen(section)), key) : fallback;
}

int32_t State::findInt(const char* section, const char* key, int32_t fallback) const {
  StringProperty* item = lookup(section, key);
  return item ? toInt(item) : fallback;
}

float State::findFloat(const char* section, const char* key, float fallback) const {
  StringProperty* item = lookup(section, key);
  return item ? toFloat(item) : fallback;
}

const char* State::findString(const char* section, const char* key, const char* fallback) const {
  StringProperty* item = lookup(section, key);
  return item ? item->_text.c_str() : fallback;
}

// Here dot cannot be null: lookup finds nothing for a name without a dot.
bool State::getBool(const char* name, bool fallback) const {
  StringProperty* item = lookup(name);
  if (!item) return fallback;
  const char* dot = std::strchr(name, '.');
  return toBool(item, name, static_cast<int32_t>(dot - name), dot + 1);
}

int32_t State::getInt(const char* name, int32_t fallback) const {
  StringProperty* item = lookup(name);
  return item ? toInt(item) : fallback;
}

float State::getFloat(const char* name, float fallback) const {
  StringProperty* item = lookup(name);
  return item ? toFloat(item) : fallback;
}

const char* State::getString(const char* name, const char* fallback) const {
  StringProperty* item = lookup(name);
  return item ? item->_text.c_str() : fallback;
}
