#pragma once
// A state of a compiled script: its child states, the state it extends, the
// gadgets it declares, its "prop" sections of text key-value pairs and its
// when-clauses. States are shared by every actor bound to the script: nothing
// per actor lives here.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/Gadget.h"
#include "jix/When.h"

class StateAction;

// One line of a prop section: a key and its value as written, with the value
// converted once for the typed lookups.
class StringProperty : public eRefCounter {
 public:
  enum CacheKind : int32_t { CACHE_NONE = 0, CACHE_BOOL = 1, CACHE_FLOAT = 2, CACHE_INT = 3 };

  StringProperty() = default;
  StringProperty(const eString& name, const eString& text) : _name(name), _text(text) {}

  eString _name;
  eString _text;
  int32_t _cacheKind = CACHE_NONE;
  union {
    bool b;
    float f;
    int32_t i;
  } _cache = {};
};

// A named "prop" section; key names are unique within it.
class StringSection : public eRefCounter {
 public:
  StringSection() = default;
  explicit StringSection(const eString& name) : _name(name) {}

  // The first item whose name equals key, or null.
  StringProperty* find(const char* key) const;
  // Replaces the item of the same name (false) or appends it (true).
  bool set(StringProperty* item);

  eString _name;
  TArray<eRef<StringProperty>> _items;
};

// A gadget declaration: the instance name, its class, the instance shared by
// every actor when the class shares one, and the slot of each actor's
// instance (unique within a script and the scripts it extends).
struct GadgetDecl {
  eString name;
  const eTypeInfo* type = nullptr;
  eRef<Gadget> shared;
  int32_t slot = -1;
};

template <>
struct eRelocatable<GadgetDecl> : std::true_type {};

// Lookup counters read by the profiler's graph, which resets them.
namespace StateStats {
extern int32_t State_findProp_Count;  // prop lookups
extern int32_t _strneq_Count;         // section-name comparisons of equal length
extern int32_t _streq_Count;          // key comparisons
void reset();
}  // namespace StateStats

class State : public eRefCounter {
  E_DECLARE_CLASS(State);

 public:
  // Live instances (the statistics overlay prints it).
  static int32_t IC;

  // Class-level questions get -1; a message handed to a state object is fatal
  // (an actor's messages go through its routing, never to a state).
  static int32_t dispatcher(eObject* object, eMsg* message);

  State();
  State(const eString& name, State* owner);
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() override;

  // The walk: preVisit, visit, each child's walk in order, postVisit. It does
  // not follow _extends.
  virtual void accept(StateAction* action);

  // Appends child and makes this state its enclosing state.
  void addChild(State* child);
  // The first child with this name, or null.
  State* findChild(const char* name) const;
  // The names from the root down to this state joined by "::".
  eString getFullName() const;

  // Finds or appends the section by name, then sets the item in it.
  void setStringProperty(const eString& section, StringProperty* item);
  // The first section whose name is exactly the length characters given.
  StringSection* findSection(const char* name, int32_t length) const;
  // The key of the section in this state or, failing that, in the nearest
  // enclosing state that has it; null when none does.
  StringProperty* findStringProperty(const char* section, int32_t length, const char* key) const;

  // Typed lookups of "section.key" (split at the first '.'); the default when
  // no state up to the root has it. A bool is "1", "true", "on" or "0",
  // "false", "off"; any other text is fatal.
  bool getBool(const char* name, bool fallback) const;
  int32_t getInt(const char* name, int32_t fallback) const;
  float getFloat(const char* name, float fallback) const;
  const char* getString(const char* name, const char* fallback) const;
  // The same with section and key apart.
  bool findBool(const char* section, const char* key, bool fallback) const;
  int32_t findInt(const char* section, const char* key, int32_t fallback) const;
  float findFloat(const char* section, const char* key, float fallback) const;
  const char* findString(const char* section, const char* key, const char* fallback) const;

  eString _name;              // the root's is the actor name
  State* _owner = nullptr;    // the enclosing state, not counted; null at the root
  TArray<eRef<State>> _children;
  eRef<State> _extends;       // its gadgets are this state's gadgets too
  TArray<eRef<StringSection>> _sections;
  TArray<eRef<When>> _whens;  // in declaration order
  TArray<GadgetDecl> _gadgets;
  int32_t _depth = -1;        // enclosing states counted; the state's active-path entry

 private:
  StringProperty* lookup(const char* name) const;
  StringProperty* lookup(const char* section, const char* key) const;
  bool toBool(StringProperty* item, const char* section, int32_t length, const char* key) const;
};
