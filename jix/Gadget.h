#pragma once
// The base of every behaviour component that a script declares in a state
// (Gadget, registered, abstract; owner and name, Gadget::IC, its own operator
// new/delete). Each actor owns its own instances: clone makes a new instance of
// the class with the same name (a class that shares one instance overrides it
// to return itself); a gadget learns its actor when it begins and forgets it
// when it ends (begin/end). applyProperties, shiftParam, leaveState,
// update(eAnimate&) (the player's _lastStep, already scaled by its rate, is the
// frame time), restart, keepOverRestart, status (fatal "Undefined status %s"
// at the end of the chain), findGadgetInState, serialize (owner, name). error, info and warning
// are framed on std::cout, then std::cerr (a warning is counted in
// scriptWarningCount), with formatContext (a growing text; "<no actor>" without
// owner). A class's dispatcher answers 1 for the messages it handles and passes
// the rest, and "enum" after declaring its own items, to its parent class's
// dispatcher; the chain ends at Gadget's registered handler, which answers -1
// and declares nothing: subclass dispatchers end with return noHandler(object,
// message).
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"

class Actor;
class State;
class eAnimate;

class Gadget : public eRefCounter {
  E_DECLARE_CLASS(Gadget);

 public:
  // Live instances (the statistics overlay prints it).
  static int32_t IC;

  // Gadget storage comes from the engine's allocator and is not cleared:
  // every member has a default initialiser.
  static void* operator new(size_t size);
  static void operator delete(void* p);

  Gadget();
  Gadget(const Gadget&) = delete;
  Gadget& operator=(const Gadget&) = delete;
  ~Gadget() override;

  // When the actor's script components begin, with the state whose
  // inherited chain holds this instance's declaration: stores the owner.
  // Subclasses call it first, then read properties and find partners.
  virtual void begin(Actor* actor, State* state);
  // The counterpart when the actor ends: clears the owner.
  virtual void end(Actor* actor, State* state);
  // A named boolean query of a script condition. Subclasses answer their own
  // names and pass the others on; a name no class knows is fatal.
  virtual bool status(const eString& name, eObject* argument);
  // With the state being entered (its property values already written) or
  // left, for the gadgets of that state, of its inherited and of its
  // enclosing states.
  virtual void applyProperties(State*) {}
  // During a shift that names this gadget, with the value written for it.
  virtual void shiftParam(State* from, State* to, eObject* parameter);
  virtual void leaveState(State*) {}
  // The frame step: the actor's own player, whose _lastStep is this frame's
  // time in 1/30 s, already scaled by the playback rate.
  virtual void update(eAnimate&) {}
  // Back to the initial state when the actor (or the program) restarts.
  virtual void restart() {}
  // The restart of an actor that keeps its state (a frozen one), told once
  // the whole scene has restarted: what the gadget shows on the screen, which
  // that restart and the HUD's reset undid, is put back as the kept state says.
  virtual void keepOverRestart() {}
  // Fatal error whose text carries the actor, script and gadget, then each
  // script line that wrote one of the gadget's values ("value:  file(line): ...").
  [[noreturn]] virtual void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The text with its context, framed, on the standard output and then the
  // standard error stream.
  virtual void info(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The message followed by the context lines of the actor, script and gadget.
  virtual eString formatContext(const char* format, va_list args);

  // A new instance of the gadget's class with the same name, no owner and
  // the class's defaults; a class that shares one instance returns itself.
  eObject* clone(eCloner& cloner) override;
  // The owner (an object reference), then the name.
  void serialize(eArchive& ar) override;

  void setName(const eString& name) { _name = name; }
  // The owner's gadget of this class (or a derived one) declared in state,
  // in the states it extends, or in its enclosing states, nearest first;
  // null when none. A match that has not begun is fatal.
  Gadget* findGadgetInState(State* state, const eTypeInfo* type);

  Actor* _owner = nullptr;  // not counted
  eString _name;
};
