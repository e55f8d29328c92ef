#pragma once
// Navigation-point selectors ("navi"; eNaviCtrl is abstract): the gadget an
// NPC's movement controller asks which navigation point of the actor's map to
// go to next. Every call of selectNaviPoint advances the choice, so callers ask
// once per leg. The selectors store nothing but the Gadget record. eEnumNavi
// takes the "navi.name" prefix's points in byte-wise name order, wrapping with
// "isOverflow" (at most 256); eRndNavi picks at random from nextRandom, never
// the last one twice; eRndMapNavi uses its own unattached point "RandomNavi" on
// a random free cell near the start (20 tries, then a cross search held to the
// grid); eNearestNavi takes the nearest to the hero beyond "minDistant",
// optionally not near another "krab" actor (none on a map without points).
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eNPCMap;
class eNaviPoint;
class eNode;
class ePathFinder;
class eTransform;

class eNaviCtrl : public Gadget {
  E_DECLARE_CLASS(eNaviCtrl);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  ~eNaviCtrl() override;

  // Finds the actor's path finder in the declaring state chain; the current
  // name becomes that state's full name.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // "navi.name" (default "NotSpecified"), "navi.keepDirection", "navi.disableReEnter".
  void applyProperties(State* state) override;

  virtual float getUpdateRate() const { return 30.0f; }
  // The next point to go to, or null; advances the choice.
  virtual eTransform* selectNaviPoint() = 0;
  virtual const char* getFamilyName() const { return "eNaviCtrl"; }

  bool keepsDirection() const { return _keepDirection; }
  const eString& getCurrentName() const { return _currentName; }
  ePathFinder* getPathFinder() const { return _pathFinder.get(); }
  void setPathFinder(ePathFinder* finder);

 protected:
  // Candidates of the name-prefix selectors: the map's points whose name
  // begins with the prefix, in map order, at most kMaxCandidates.
  static constexpr int32_t kMaxCandidates = 256;
  struct Candidate {
    eNaviPoint* point;
    int32_t index;  // in the map's point list
  };
  int32_t collectCandidates(Candidate* out) const;
  eNPCMap* map() const;
  eTransform* actorNode() const;

  eRef<ePathFinder> _pathFinder;
  eString _prefix;
  eString _currentName;
  bool _keepDirection = false;
  eNode* _actorNode = nullptr;
  bool _disableReEnter = false;
};

// The prefix's points one after the other in name order, wrapping round.
class eEnumNavi : public eNaviCtrl {
  E_DECLARE_CLASS(eEnumNavi);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Starts the order afresh unless "navi.disableReEnter".
  void applyProperties(State* state) override;
  void restart() override { _lastIndex = -1; }
  // The first point (sorted by name, byte-wise) named after the current
  // name; past the last one the first again, with "isOverflow".
  eTransform* selectNaviPoint() override;

  bool isOverflow() const { return _overflow; }

 private:
  int32_t _lastIndex = -1;
  bool _overflow = false;
};

// One of the prefix's points at random, never the same twice in a row.
class eRndNavi : public eNaviCtrl {
  E_DECLARE_CLASS(eRndNavi);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  void applyProperties(State* state) override;
  eTransform* selectNaviPoint() override;

 private:
  int32_t _lastIndex = -1;
};

// A random free cell of the map near the start position, handed out as a
// point of its own that belongs to no map or scene.
class eRndMapNavi : public eNaviCtrl {
  E_DECLARE_CLASS(eRndMapNavi);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  eRndMapNavi();
  ~eRndMapNavi() override;

  // The start position is the actor's local position; "navi.range".
  void applyProperties(State* state) override;
  // Up to 20 random tries, then a cross-shaped search from the start cell.
  eTransform* selectNaviPoint() override;

  eNaviPoint* getPoint() const { return _point.get(); }

 private:
  ePoint3 _start;
  float _range = 0;
  eRef<eNaviPoint> _point;
};

// The map's point nearest to the hero, not the last one, farther than
// "minDistant" from the hero and, with "checkIfActorAtNavi", not occupied by
// another actor of script "krab".
class eNearestNavi : public eNaviCtrl {
  E_DECLARE_CLASS(eNearestNavi);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  bool status(const eString& name, eObject* argument) override;
  void applyProperties(State* state) override;
  // Without a candidate the point at the last index, else the map's first
  // point; null on a map without points.
  eTransform* selectNaviPoint() override;

  void setMinDistant(float d) { _minDistant = d; }
  void setCheckIfActorAtNavi(bool on) { _checkIfActorAtNavi = on; }

 private:
  // The nearest candidate's index, or -1.
  int32_t findNearest(bool checkOccupied);

  int32_t _lastIndex = -1;
  float _minDistant = 0;
  bool _checkIfActorAtNavi = false;
};
