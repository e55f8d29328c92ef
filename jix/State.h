#pragma once
// A state of a compiled script (State, registered): its name, flags _default
// and _terminal, enclosing state and depth, its child states, the state it
// extends (_extends), the gadgets it declares (gadget declarations GadgetDecl),
// its "prop" sections of text key-value pairs and typed properties, the
// _enter/_update/_leave code, its when-clauses, node references, and the
// animation name, track and prefix. States are shared by every actor bound to
// the script: nothing per actor lives here. accept, getFullName,
// defaultChildIndex, isWithin, addProperty and findProperty (the first of a
// slot and name, through an index of the list),
// applyProperties/restoreProperties, the "section.key" lookups through the
// enclosing states with per-line conversion caches and the counters
// StateStats::*. StateMachine.cpp: enter, leave, enterFrom, leaveTo, runCode,
// shift, update (gadgets down the active path, then one update block), route
// (gadgets down the path, own declarations before inherited ones, then
// when-clauses upward); the actor comes in an ExecContext (jix/ExecContext.h).
// StateArchive.cpp: the record and the copy (a copy extends its source).
// StateDump.cpp: dump.
//
// Loading a state checks what the state machine relies on (fatal, naming the
// archive): depth 0 to 15, 0 without owner, each child's owner is the state and
// its depth one more, no state names an owner that does not hold it, no child
// twice, no inheritance cycle, no null list entry, gadget and property slots
// not below -1, declared classes are gadgets. Upper slot bounds are checked
// when the namespace's record ends.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/ExecContext.h"
#include "jix/Gadget.h"
#include "jix/Instruction.h"
#include "jix/NodeRef.h"
#include "jix/Property.h"
#include "jix/When.h"

class Actor;
class NodeRef;
class StateAction;
class VoidInstruction;
class eAnimate;
struct ShiftRequest;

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
extern int32_t State_enter_Count;     // states entered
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

  // Script trees are at most this deep, the root included.
  static constexpr int32_t kMaxDepth = 16;

  State();
  State(const eString& name, State* owner);
  // The copy extends its source; children, clauses, sections, properties and
  // code are copied through the cloner; no gadget declarations or node
  // references of its own.
  State(const State& source, eCloner& cloner);
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() override;

  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  // The state machine, for the actor of the context. Each answers whether a
  // shift happened (update: whether the walk must stop).
  // Enters the states from below scope down to this one, then the chain of
  // default children.
  virtual bool enterFrom(State* scope, ExecContext& context);
  // Leaves the active states below this one, then this one and its enclosing
  // states up to scope (none with a null scope).
  virtual bool leaveTo(State* scope, ExecContext& context);
  // The gadgets of this state's inherited chain, then the active child's
  // update, else this state's update code.
  virtual bool update(eAnimate& player, ExecContext& context);
  // The walk: preVisit, visit, each child's walk in order, postVisit. It does
  // not follow _extends.
  virtual void accept(StateAction* action);
  // The state's text form, for the actor whose gadgets it names.
  virtual void dump(Actor* actor, std::ostream& os, int32_t indent);
  // Offers the message to this state's gadgets (its own declarations first),
  // then to the active child, then to its when-clauses; -1 when none answers.
  virtual int32_t route(eMsg* message, ExecContext& context);

  // Enters or leaves this one state.
  bool enter(ExecContext& context);
  bool leave(ExecContext& context);
  // Runs code; a shift it asks for is carried out from this state.
  bool runCode(VoidInstruction* code, ExecContext& context);
  // The shift from this state (the one whose code asked) to target.
  bool shift(State* target, State* scope, ExecContext& context, ShiftRequest* request);

  // Appends child and makes this state its enclosing state.
  void addChild(State* child);
  // The first child with this name, or null.
  State* findChild(const char* name) const;
  // The names from the root down to this state joined by "::".
  eString getFullName() const;
  // The index of the first child marked default, or -1.
  int32_t defaultChildIndex() const;
  // Whether state is this state or encloses it.
  bool isWithin(const State* state) const;

  // Replaces the property of the same slot and name in place (false) or
  // appends it (true).
  bool addProperty(Property* property);
  // The first property of that gadget slot and name in the list, or null.
  Property* findProperty(int32_t slot, const eString& name) const;
  // Writes each property into its gadget, in list order.
  void applyProperties(Actor* actor);
  // Writes back the enclosing states' values of the properties that have one.
  void restoreProperties(Actor* actor);

  // Finds or appends the section by name, then sets the item in it.
  void setStringProperty(const eString& section, StringProperty* item);
  // Gives back the room that growth left past the end of each list, once
  // the compiler has read the state's body and once its defaults are added:
  // a script keeps only what it holds.
  void trimLists();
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

  // Calls f on each state of this state's inherited chain, the most
  // inherited first and this state last.
  template <class F>
  void forInheritedChain(F f) {
    // Chains are short; no list is built.
    for (State* last = nullptr; last != this;) {
      State* s = this;
      while (s->_extends.get() != last) s = s->_extends;
      f(s);
      last = s;
    }
  }

  bool _default = false;       // its enclosing state's default child
  bool _terminal = false;      // an actor whose path holds it freezes
  eString _name;               // the root's is the actor name
  State* _owner = nullptr;     // the enclosing state, not counted; null at the root
  TArray<eRef<State>> _children;
  eRef<State> _extends;        // its gadgets are this state's gadgets too
  TArray<eRef<StringSection>> _sections;
  TArray<eRef<Property>> _properties;
  eRef<VoidInstruction> _enter, _update, _leave;  // null when absent
  TArray<eRef<When>> _whens;   // in declaration order
  TArray<eRef<NodeRef>> _nodeRefs;
  eString _animName;
  int32_t _animTrack = -1;     // bound by the animation gadget
  eString _animPrefix;
  TArray<GadgetDecl> _gadgets;
  int32_t _depth = -1;         // enclosing states counted; the state's active-path entry

 private:
  // Calls f on each gadget of this state's inherited chain, the most
  // inherited state's declarations first.
  template <class F>
  void forInheritedGadgets(Actor* actor, F f);
  // What a load must make sure of before the state machine runs the tree.
  void checkLoaded(eArchive& ar, int32_t entry, int32_t depth);

  StringProperty* lookup(const char* name) const;
  StringProperty* lookup(const char* section, const char* key) const;
  bool toBool(StringProperty* item, const char* section, int32_t length, const char* key) const;

  // The index of findProperty's answer, or -1.
  int32_t propertyIndex(int32_t slot, const eString& name) const;
  // The first of _properties for each slot and name: a state may hold
  // thousands, and each one added or completed looks for its like. Brought
  // up to the list's end when used; the list only grows, and an entry is
  // only ever replaced by one of the same slot and name.
  struct PropertyKeyHash {
    size_t operator()(const std::pair<int32_t, std::string>& key) const {
      return std::hash<std::string>()(key.second) ^ size_t(key.first);
    }
  };
  mutable std::unordered_map<std::pair<int32_t, std::string>, int32_t, PropertyKeyHash> _propertyIndex;
  mutable int32_t _propertiesIndexed = 0;
};
