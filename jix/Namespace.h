#pragma once
// The root state of one compiled actor script (Namespace, registered; a root
// State), with what belongs to the script as a whole: the script it extends
// (_super), its source name (_sourceName), its persistent flag (_persistent),
// _needsFixup, the sizes of each actor's gadget and node tables (slot counts)
// and the path text of each node reference (_masks). Shared, counted, by every
// actor bound to the script and by the compiled-script cache. begin, end,
// restart; archive versions 137 and later, every slot its states name checked
// against its counts. CreateGadgetsFromNamespace: a declaration's shared
// instance, else a new one; a class whose clone is itself keeps one instance
// per declaration. NotifyComponentsAction: begin, end, restart in tree order
// with each state's properties applied; node references linked through
// NodeRef::link at begin, cleared at end.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/State.h"
#include "jix/StateAction.h"

class Actor;

class Namespace : public State {
  E_DECLARE_CLASS(Namespace);

 public:
  // An empty namespace, as archives fill it.
  Namespace();
  // A root named after the actor the script describes.
  explicit Namespace(const eString& name);
  // The state part copied as states are; the rest shared or copied.
  Namespace(const Namespace& source, eCloner& cloner);
  ~Namespace() override;

  eObject* clone(eCloner& cloner) override;
  // Only archives of version 137 and later carry namespaces. A load marks the
  // property tokens for refilling at the first begin.
  void serialize(eArchive& ar) override;

  // When the script came from an archive, refills the property tokens and
  // adds the missing default properties; then begins the actor's gadgets in
  // tree order and links its node references.
  void begin(Actor* actor);
  // Ends the actor's gadgets and unlinks its node references.
  void end(Actor* actor);
  // Empties the actor's path, restarts its gadgets, then enters the root and
  // its chain of default children.
  void restart(Actor* actor);
  // Between the start and the end of its archive record.
  bool isBeingRead() const { return _beingRead; }

  eRef<Namespace> _super;    // the script this one extends; null when none
  eString _sourceName;       // the file the compiler read; empty after a load
  bool _persistent = false;  // actors freeze after their first restart
  bool _needsFixup = false;  // read from an archive: tokens still to refill
  int32_t _gadgetSlots = 0;  // size of each actor's gadget table
  int32_t _nodeRefSlots = 0; // size of each actor's node table
  TArray<eString> _masks;    // the path text of each node-reference slot

 private:
  bool _beingRead = false;
  // What a load must make sure of before actors index their tables by the
  // slots the script names.
  void checkLoaded(eArchive& ar);
};

// Makes an actor's gadget instances: the instance shared by a declaration's
// class, else a new one, in the table entry of the declaration's slot. A
// state's inherited declarations come first.
class CreateGadgetsFromNamespace : public StateAction {
 public:
  explicit CreateGadgetsFromNamespace(TArray<eRef<Gadget>>& table) : _table(table) {}
  void visit(State* state) override;

  TArray<eRef<Gadget>>& _table;
};

// Tells an actor's gadgets that its script begins, ends or restarts, state by
// state in tree order with each state's properties applied, and links or
// unlinks the node references on begin and end.
class NotifyComponentsAction : public StateAction {
 public:
  enum Mode : int32_t { BEGIN = 0, END = 1, RESTART = 2 };

  NotifyComponentsAction(Actor* actor, Mode mode) : _actor(actor), _mode(mode) {}
  void preVisit(State* state) override;
  void visit(State* state) override;
  void postVisit(State* state) override;

  Actor* _actor;
  Mode _mode;
};
