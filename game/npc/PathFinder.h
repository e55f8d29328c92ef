#pragma once
// The gadget that gives an NPC actor its navigation (ePathFinder, "pf"): binds
// the actor to the NPC map it lives under, owns the time-sliced search over
// that map and the NPC's ground probe, keeps the way-points of the last found
// route, and turns them into smoothed arc-and-line paths that respect the NPC's
// heading. The movement controllers find it in the actor's state chain; scripts
// use it to put sphere obstacles at navigation points.
//
// Begin makes or finds its eGroundTest probe ("pf.useGT") and binds the eNPCMap
// parent of an actor that inherits its parent's transform (fatal
// "no npc map !!!" otherwise), with an eAStar unless "pf.useAStar" is false.
// The map is a weak link: a destroyed map reads as none, and the finder then
// neither starts nor steps its search (the search's own map pointer is never
// touched again). startSearch from the target to the NPC, stepSearch reads the
// found cells back into way-points from the NPC's cell (at least two);
// smoothPath pulls strings by a look-ahead bounded binary search (fewer than
// two way-points and look-ahead < 1 handled); buildPath makes arc-and-line legs
// whose radius shrinks by 0.75 per unwalkable try.
#include <cstdint>
#include <vector>

#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eAStar;
class eGroundTest;
class eNPCMap;
class eNPCPath;

class ePathFinder : public Gadget {
  E_DECLARE_CLASS(ePathFinder);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  ePathFinder();
  ~ePathFinder() override;

  // Way-points, search, map, searching, ground test, probe radius, probe
  // height, turning radius. The sphere radius is not stored.
  void serialize(eArchive& ar) override;
  // Makes or finds the ground probe ("pf.useGT"), and binds the map the actor
  // lives under when it inherits its parent's transform: fatal when that
  // parent is no map.
  void begin(Actor* actor, State* state) override;
  // The path finder declares no statuses: every name answers false.
  bool status(const eString& name, eObject* argument) override;
  // "pf.turningRadius" of the state entered.
  void applyProperties(State* state) override;

  // Binds the map; with useAStar a new search over it replaces the held one,
  // else the held one is released.
  virtual void setMap(eNPCMap* map, bool useAStar);
  virtual const char* getClassLabel() const { return "pathfinder"; }
  // String pulling over the way-points with a look-ahead bounded binary
  // search: start, then the way-points reached by walkable lines (cost limit
  // 12, width 1). The first way-point is never taken: start stands for it.
  virtual void smoothPath(std::vector<ePoint3>& out, const ePoint3& start, int32_t lookAhead) const;
  // Arcs and lines along the smoothed way-points, leaving along heading (one
  // that is not finite counts as none; the caller takes the path). A position at no finite distance from them (NaN,
  // infinite or huge) gives an empty path and a warning.
  virtual eRef<eNPCPath> buildPath(const ePoint3& position, const ePoint3& heading, int32_t lookAhead);
  // Straight lines between consecutive way-points, unsmoothed.
  virtual eRef<eNPCPath> buildLinePath() const;
  virtual eGroundTest* getGroundTest() const { return _groundTest.get(); }
  // Bytes the search's nodes take: columns x rows x 12; 0 without a search.
  virtual int32_t getSearchMemory() const;

  // The map; without one the actor's name and "cant get map !!! " go to the
  // log and the answer is null. A destroyed map reads as none.
  eNPCMap* getMap() const;
  eAStar* getSearch() const { return _search.get(); }
  // Starts a search from the cell under from toward the cell under to: false
  // (searching cleared) without a search or map, off the map or when either
  // end cell is not passable.
  bool startSearch(const ePoint3& from, const ePoint3& to);
  // 0 failed (or nothing started), 1 found (way-points ready, at least two),
  // 2 not finished.
  int32_t stepSearch(int32_t budget);
  const std::vector<ePoint3>& wayPoints() const { return _wayPoints; }
  void setWayPoints(const std::vector<ePoint3>& points) { _wayPoints = points; }
  bool isSearching() const { return _searching; }
  float getSphereRadius() const { return _sphereRadius; }
  float getTurningRadius() const { return _turningRadius; }
  // Holders that must not keep it alive (the knock-back) link here.
  eWeakLinks& weakLinks() { return _weakLinks; }

 private:
  // "insertSphereToMap" and "removeSphere".
  void sphereAtNaviPoint(const eString& name, bool insert);

  // From the search's goal cell back to its start cell.
  std::vector<ePoint3> _wayPoints;
  eRef<eAStar> _search;
  eWeakLink<eNPCMap> _map;
  bool _searching = false;
  eRef<eGroundTest> _groundTest;
  float _probeRadius = 0;
  float _probeHeight = 0;
  float _turningRadius = 128;
  float _sphereRadius = 0;
  eWeakLinks _weakLinks;
};
