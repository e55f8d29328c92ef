#pragma once
// An effect scene file played on demand. At begin the gadget takes a private
// copy from the scene cache (loadSceneArchive: the file is read once, every
// further gadget naming it gets a copy), whose top node must be a pivot, and
// hangs it under the rootName group or, for gadgets without a rootName, under
// one shared root, the current scene's eEnvironment "eAddFX_ROOT_GROUP_NAME":
// proxies loaded, collision boxes removed, disabled and paused. "attachAndPlay"
// and playAt (moved there under applyPlaySRP) enable it and play track 0 from
// 0; the jump mode plays its landing effect through playAt. "restartTarget" and
// restart rewind, disable and pause it; end takes it out of the level. Main
// thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/math/SRP.h"
#include "jix/Gadget.h"

class eGroup;
class ePivot;

class eAddFX : public Gadget {
  E_DECLARE_CLASS(eAddFX);

 public:
  // The properties, "restartTarget" and "attachAndPlay".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Loads the effect and hangs it under its root (fatal: no fxArName for the
  // shared root, a file whose top node is no pivot).
  void begin(Actor* actor, State* state) override;
  // Takes the effect out of the level.
  void end(Actor* actor, State* state) override;
  // Disabled, also at the next restart, back at its start and paused.
  void restart() override;

  // Plays the effect from the start, moved to srp first when applyPlaySRP
  // holds, else where it was left.
  void playAt(const eSRP& srp);
  ePivot* getEffect() const { return _effect; }

  eRef<ePivot> _effect;
  eString fxArName;
  eString rootName;  // a node path from the actor; empty: the shared root
  bool applyPlaySRP = true;

 private:
  // The group named by rootName, or the shared root (made on first use);
  // null when the path finds nothing (after the linker's report).
  eGroup* findRoot(Actor* actor);
  void play();
  // Initial transform, animation from its start, disabled and paused.
  void rewind();
};
