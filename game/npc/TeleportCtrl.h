#pragma once
// Puts the actor on the navigation point its selector chooses whenever a state
// that holds this gadget is entered (eTeleportCtrl, "teleport"): at once, or
// gliding straight there over "teleport.teleportTime" and taking the point's
// rotation on arrival. The point is held counted (a random-cell selector
// replaces its own). Its record is the selector reference alone, without the
// Gadget record (older files).
#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eNaviCtrl;
class eTransform;

class eTeleportCtrl : public Gadget {
  E_DECLARE_CLASS(eTeleportCtrl);

 public:
  // "teleportTime" under the name "teleport".
  static int32_t dispatcher(eObject* object, eMsg* message);

  eTeleportCtrl();
  ~eTeleportCtrl() override;

  void serialize(eArchive& ar) override;
  // The selector of the actor's state chain, held.
  void begin(Actor* actor, State* state) override;
  // The selector's next point; fatal without one.
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;
  void restart() override;

  virtual const char* getFamilyName() const { return "eTeleportCtrl"; }

  eNaviCtrl* getSelector() const { return _selector.get(); }
  void setSelector(eNaviCtrl* selector);
  eTransform* getTarget() const { return _target.get(); }
  bool isMoving() const { return _moving; }
  float getElapsed() const { return _elapsed; }

 private:
  eRef<eNaviCtrl> _selector;
  // Held: a random-cell selector's point lives only while it is handed out.
  eRef<eTransform> _target;
  ePoint3 _start;
  float _teleportTime = 0;
  bool _moving = false;
  float _elapsed = 0;
};
