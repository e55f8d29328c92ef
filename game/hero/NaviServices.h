#pragma once
// The navigation seam (docs/ARCHITECTURE.md, Seams): what the walking mode
// reads of the hero's navigation order. Gameplay's order gadget implements the
// interface and installs theHeroNaviHooks when it registers; until then a hero
// has no order and walks only by the stick.
class Actor;
class eTransform;

class eHeroNavigator {
 public:
  // The node to go to, null while there is no order.
  virtual eTransform* getTarget() const = 0;
  // Run there rather than walk.
  virtual bool isRun() const = 0;
  // The hero arrived: the order ends and its issuer hears of it.
  virtual void notifyReached() = 0;

 protected:
  ~eHeroNavigator() = default;
};

struct eHeroNaviHooks {
  // The hero's order gadget, null when it has none.
  eHeroNavigator* (*findNavigator)(Actor* hero) = nullptr;
};
extern eHeroNaviHooks theHeroNaviHooks;
