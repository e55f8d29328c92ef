#pragma once
// Leads the player through the numbered rings of a level (the whale rides
// through them; eWhaleRingManager, a post-update callback of the scene it began
// in). At begin it gathers coreName + "01" .. "09", "10" .. of the current
// scene up to the first missing number (weakly held; none: fatal) and disables
// all but the first, which is enabled at the next update. One ring is active at
// a time: "showNext", which the script sends when the current ring is passed,
// deactivates it and activates the next, or tells the owner "sequenceComplete"
// after the last one (again at every further one). An arrow, the first
// transform named "+strzalka..." of its own scene file arName (below the build
// path, loaded under eKeepCurrentScene, controller dropped; none: the file
// dumped to std::clog, fatal), hangs in the scene; after every scene update it
// floats in front of the camera, at the observer of getApplicationObserver +
// yOffset x _up - zOffset x _forward, tilted -3640 about x and turned by the
// heading from the current ring (past the list: from its own position). Main
// thread only.
#include <cstdint>
#include <vector>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class eNode;
class eTransform;

class eWhaleRingManager : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eWhaleRingManager);

 public:
  // Tilt of the arrow about X, in binary units (about -20 degrees).
  static constexpr int32_t kArrowTilt = -3640;

  // The properties and "showNext".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Gathers the rings of the current scene (fatal without one), leaves only
  // the first enabled, and puts the arrow of arName into the scene (fatal
  // when the file has none).
  void begin(Actor* actor, State* state) override;
  // Takes the arrow out of the scene.
  void end(Actor* actor, State* state) override;
  // Enables the first ring once after begin or restart.
  void update(eAnimate& player) override;
  // Back to the first ring, which is sent "activate".
  void restart() override;
  // Places the arrow in front of the application's observer, turned towards
  // the current ring.
  void postUpdate() override;

  void showNext();
  // The ring at the current place, null past the end or when it died.
  eNode* currentRing() const;

  eString _coreName;
  eString _arName;
  // Held weakly, in number order: a ring that dies is passed over.
  std::vector<eWeakLink<eNode>> _rings;
  int32_t _current = 0;
  bool _firstRingPending = true;
  float _xOffset = 0;  // stored only
  float _yOffset = 415;
  float _zOffset = -1110;
  eRef<eTransform> _arrow;
};
