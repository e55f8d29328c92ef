#pragma once
// The scene node that runs a script: a pivot that holds the script's root
// state, its own instances of the gadgets the script declares and its active
// state path.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/Gadget.h"
#include "jix/State.h"
#include "scene/Pivot.h"

class Actor : public ePivot {
  E_DECLARE_CLASS(Actor);

 public:
  // Live instances (the statistics overlay prints it).
  static int32_t IC;
  // Script trees are at most this deep, the root included.
  static constexpr int32_t kMaxPathDepth = State::kMaxDepth;

  Actor();
  Actor(const eString& name, eGroup* parent);
  ~Actor() override;

  // The instance in a gadget slot; null for an empty or missing slot.
  Gadget* gadgetAt(int32_t slot) const {
    return slot >= 0 && slot < _gadgets.count ? _gadgets[slot].get() : nullptr;
  }
  // The node a node-reference slot resolved to; null for an empty or missing slot.
  eNode* nodeAt(int32_t slot) const { return slot >= 0 && slot < _nodes.count ? _nodes[slot] : nullptr; }
  // The actor's gadget of the class or a derived one, over every state of the
  // script and the states each extends; the last match in walk order wins.
  Gadget* findGadget(const eTypeInfo* type);
  // Whether the state names joined by "::" are the active path below the
  // root, in full or as its beginning ("Walk" on root/Walk/Fast).
  bool isInState(const char* path) const;
  // What a script without animation plays: one track "default" over (0, 0)
  // with free-running time, started at once.
  void playDefaultTrack();

  eRef<State> _script;  // the compiled script's root state; null without script
  eString _scriptName;  // as loaded: a ".def" file name or an inline "?" source
  TArray<eRef<Gadget>> _gadgets;  // entry k: the instance of gadget slot k
  TArray<eNode*> _nodes;          // entry k: the node of node-reference slot k, not counted
  struct ActivePath {
    int32_t count = 0;
    State* states[kMaxPathDepth] = {};  // entry d: the active state of depth d
  } _activePath;
};
