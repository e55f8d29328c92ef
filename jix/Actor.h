#pragma once
// The scene node that runs a script (Actor, registered): a pivot (ePivot) that
// holds the compiled script (_script, a Namespace; _scriptName), its own
// instances of the gadgets the script declares (the gadget table, gadgetAt),
// the nodes its node references resolved to (the node table, nodeAt), its
// active state path (16-entry _activePath) and _collision. findGadget,
// isInState, isScript, isInTerminalState, freezeAndHandle. Every tick the
// pivot's update runs its script (updateScript, the pivot's onUpdate; its time
// goes to actorsTime, and to heroScriptTime for _profiledAsHero). Messages
// to it go through its script first: its dispatcher routes through the script
// before "sleep", "awake", "test" and the pivot's messages, takes "-noxrefs",
// and traces routed messages under debug key 'W'. Level loading begins it
// (once, flag NF_BEGUN 0x200: the box from "misc", the boxes below removed but
// zones', Namespace::begin); end; the scene's restart resets it (reset: frozen
// scripted actors keep everything; persistent or terminal ones freeze), and
// then tells the frozen ones' gadgets (keepOverRestart);
// checkAnimationEnd, collectNoCollideFlags, accept (the actor visit only with
// its collision gadget), dump with the switches dumpSubtree, dumpNamespace.
// ActorLoad.cpp: load (scripts through Cache::getShared(name, compileScript);
// mesh-less scripts play the track "default" added with ePivot::addTrack; xref,
// group and archive meshes; other names read the archive below the build path),
// loadScript, bindScript. ActorArchive.cpp: the record (quick saves, versions
// 43, 49, 53-73, 137; loaded tables must match the script's slot counts), the
// copy (not begun, shared script, own gadget copies, unlinked nodes) and dump.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/Gadget.h"
#include "jix/Namespace.h"
#include "scene/Pivot.h"

class Actor : public ePivot {
  E_DECLARE_CLASS(Actor);

 public:
  // Live instances (the statistics overlay prints it).
  static int32_t IC;
  // Script trees are at most this deep, the root included.
  static constexpr int32_t kMaxPathDepth = State::kMaxDepth;
  // "-noxrefs": scripts that ask for an external mesh get their own copy.
  static bool noXRefs;
  // What dump writes: the pivot's subtree, the script tree.
  static bool dumpSubtree;
  static bool dumpNamespace;

  // The script first, then "sleep", "awake", "test", then the pivot's
  // messages; "parseOption" takes "-noxrefs".
  static int32_t dispatcher(eObject* object, eMsg* message);

  Actor();
  Actor(const eString& name, eGroup* parent);
  // Not begun, the same script, its own gadget copies, nodes to link again.
  Actor(const Actor& source, eCloner& cloner);
  ~Actor() override;

  // An actor from a script (a name with ".def", or an inline source starting
  // with "?") or the object stored in an archive below the build path.
  static eRef<eRefCounter> load(const char* name);

  // Binds the script of _scriptName from the compiled-script cache.
  void loadScript();
  // Holds the script and makes its gadget instances; nothing when it is the
  // current one.
  void bindScript(Namespace* script);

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
  // Whether the script, or one it extends, has the name.
  bool isScript(const char* name) const;
  bool isInTerminalState() const;
  // The script's frame step, with the actor's own player.
  void updateScript(eAnimate* player);
  // Freezes, then handles the message.
  int32_t freezeAndHandle(eMsg* message);
  bool isBegun() const { return (_flags & NF_BEGUN) != 0; }

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void dump(std::ostream& os, int32_t indent) override;
  int32_t accept(eNodeVisitor* visitor) override;
  // Binds the script if none is bound, makes the box the script's "misc"
  // section asks for, begins the script's components once.
  void begin() override;
  void end() override;
  // A frozen scripted actor keeps everything; otherwise the pivot restarts
  // and the script enters its default states again.
  void reset(eAnimate* ctx) override;
  using ePivot::reset;
  // After the scene below root has restarted: every frozen scripted actor in
  // it tells its gadgets that it kept its state (Gadget::keepOverRestart).
  // Not in reset: the HUD and the overlay restart after the level's actors.
  static void keepOverRestart(eNode* root);
  uint8_t collectNoCollideFlags() override;
  // The script runs after the animation step, before the world transform.
  void onUpdate(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  void checkAnimationEnd() override;

  eRef<Namespace> _script;  // null for an actor without script
  eString _scriptName;      // as loaded: a ".def" file name or an inline "?" source
  TArray<eRef<Gadget>> _gadgets;  // entry k: the instance of gadget slot k
  TArray<eNode*> _nodes;          // entry k: the node of node-reference slot k, not counted
  struct ActivePath {
    int32_t count = 0;
    State* states[kMaxPathDepth] = {};  // entry d: the active state of depth d
  } _activePath;
  Gadget* _collision = nullptr;  // the collision gadget, set by its begin; not counted
  // Its script time counts as the hero's in the profiler (set by the game
  // application for the hero it loads).
  bool _profiledAsHero = false;

 private:
  // The box the script's "misc" section gives, around the world position.
  void makeScriptBox();
  // A loaded actor's tables have the sizes its script asks for.
  void checkTables(eArchive& ar);
};

// What actors ask of the collision gadgets.
struct eActorHooks {
  // Whether the actor's collision gadget holds any collision gadget.
  bool (*hasCollisionGadgets)(Gadget* actorCollision) = nullptr;
};
extern eActorHooks theActorHooks;
