#pragma once
// The hero's navigation order: a script sends the hero's eGotoNavi a transform
// with "goto" or "run" (from the sending node). The walking mode reads
// getTarget/isRun, steers the hero there while the order stands and on arrival
// calls notifyReached through the eHeroNavigator the gadget implements
// (findHeroNavigator, installed in theHeroNaviHooks), which ends the order and
// then reports "heroNaviReached" to whoever gave it (an order given while that
// is handled stands). A new order replaces the running one without a word to
// its issuer; "breakGoto" drops it silently. Issuer and target are weak links,
// so a dead one drops out; the gadget's end changes nothing (the owner stays).
// Main thread only.
#include <cstdint>

#include "core/lang/WeakLink.h"
#include "game/hero/NaviServices.h"
#include "jix/Gadget.h"

class eNode;
class eTransform;

class eGotoNavi : public Gadget, public eHeroNavigator {
  E_DECLARE_CLASS(eGotoNavi);

 public:
  // "goto" and "run" (an eTransform), "breakGoto".
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  // Ending leaves the gadget as it is, its owner included.
  void end(Actor*, State*) override {}
  void restart() override;

  // What the walking mode reads each frame: the node to go to (null while
  // idle) and whether to run there.
  eTransform* getTarget() const override { return _target; }
  bool isRun() const override { return _run; }
  // Arrival: the order is done, then "heroNaviReached" goes to the issuer,
  // sent by this gadget (an order given while it is handled stands).
  void notifyReached() override;

  // Both held weakly: an issuer or a target that dies drops out of the order
  // (a dead issuer gets no report, a dead target ends the walk). Issuers are
  // the actors whose scripts sent the order; another sender gets no report.
  eWeakLink<eNode> _issuer;
  eWeakLink<eTransform> _target;
  bool _run = false;
};

// The walking mode's hook: the hero's eGotoNavi.
eHeroNavigator* findHeroNavigator(Actor* hero);
