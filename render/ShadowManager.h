#pragma once
// The level's one shadow manager (eShadowManager, "$ShadowManager", pass 1,
// never culled; currentShadowManager): it lists the shadow casters
// (registerShadowCaster, unregisterShadowCaster) and, once the level is set up
// (setupLevelShadows), stands among the root's children in draw pass 1 after
// every shadow-receiving subtree and before the subtrees of the casting actors,
// where its innerDraw draws the stencil pass (the begin marker, the volumes of
// the casters worth drawing, the end marker). Casters never receive their own
// shadows that way. "-nosv" sets shadowsDisabled. A manager made by
// registration is held until the set-up places it in the scene or its last
// caster leaves; one that dies clears the pointer only when it is the current
// one. resetShadowManager (tests).
//
// ShadowHierarchy.cpp: setupHierarchy (root: the scene's group child
// "global_env", else the scene; groups on a casting actor's path split into a
// sibling copy of the exact class, environment, group, transform or proxy, for
// the pass-1 receivers; any other class writes the message and a scene dump to
// "sv_dead_log.esd" in the save folder, then fatal "self shadowing problem.
// ..."; then receivers, the manager, the casting subtrees; the casters'
// visibility groups ("VS-", "#vs"); the markers).
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "render/ShadowPass.h"
#include "scene/Node.h"

class eShadowCaster;

class eShadowManager : public eNode {
  E_DECLARE_CLASS(eShadowManager);

 public:
  // "parseOption" "-nosv" sets shadowsDisabled and answers 1, so later
  // classes still see the option; everything else goes to eNode's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Named "$ShadowManager", drawn in pass 1, never culled; becomes the
  // current manager.
  eShadowManager();
  // Clears currentShadowManager when it names this manager.
  ~eShadowManager() override;

  // Always entirely inside the view.
  int32_t frustumTest(eDrawContext& ctx) override;
  // The stencil pass over the casters, unless shadows are off or there is no
  // caster (or the set-up has not made the markers yet).
  void innerDraw(eDrawContext& ctx) override;

  // Reorders the current scene's root (its child "global_env" when that is a
  // group): receivers of pass 1, this manager, the subtrees holding casting
  // actors, splitting groups that hold both; finds the casters' visibility
  // groups and makes the markers. Fatal for a caster outside the root and
  // for a group that cannot be copied.
  void setupHierarchy();

  eRef<eShadowCtrl> _begin, _end;
  TArray<eRef<eShadowCaster>> _casters;  // in registration order

 private:
  // The scene holds the manager from now on: registration's hold goes.
  void placed();
};

// The one manager (or none) and the "-nosv" switch; main thread only.
extern eShadowManager* currentShadowManager;
extern bool shadowsDisabled;

// Adds the caster to the current manager's list, making a manager when there
// is none.
void registerShadowCaster(eShadowCaster* caster);
// Takes the caster out of the current manager's list, the others keeping
// their order; nothing when it is not listed or there is no manager.
void unregisterShadowCaster(eShadowCaster* caster);
// The level loader's step after every script's gadgets have begun: sets the
// current manager's hierarchy up, when there is a manager.
void setupLevelShadows();
// Back to the state at start-up: no manager, shadows on (tests).
void resetShadowManager();
