#pragma once
// Trigger zones (eZone): nodes with a shape (box, sphere or upright cylinder,
// in the space of the parent transform) that fire one action table when an
// actor of the collider script comes inside and another when it is no longer
// inside (enter and leave tables; "execEnterActions", "execLeaveActions",
// "emptyInsideInfo"). The zone's collision box is a sensor (eALZoneSensor) that
// lists only such actors, those whose script is or extends _colliderName
// ("Hero" by default), on any overlap, so each update tests just the actors the
// broad phase found near it; the sensor's removal takes the node out whatever
// its class now, so a dying or re-scripted actor never stays listed;
// listsOnRebuild is the same test. The inside list of eZoneInsideEntry holds
// weak links: an actor that dies inside leaves at the next update with no
// subject. update refits when the parent moved or after a load, then tests each
// listed actor's point 50 above its origin in the parent's space, walking both
// lists by index because delay-0 actions run inside and the zone is held
// meanwhile; reset. ZoneShapes.cpp: eBoxZone, eSphereZone, eCylinderZone
// (inclusive tests; the sphere and cylinder refit from the parent's position
// and scale only; the cylinder's centre is stored and unused). A zone's sensor
// enters the scene's lists when the zone is attached, never at construction: a
// zone the archive reader makes must take no box index while the scene's table
// loads. ZoneDraw.cpp: the box zone under debug key '&'. zoneIC
// (CollisionStats) counts live zones. ZoneLevelHooks.cpp (installZoneHooks):
// theZoneHooks and the action-table hooks of theLevelHooks.
#include <cstdint>
#include <vector>

#include "collision/ALBox.h"
#include "core/lang/WeakLink.h"
#include "core/math/Box3.h"
#include "jix/Action.h"
#include "scene/Node.h"

struct eSRP;

// A box that lists the actors whose script is, or extends, the collider name
// and whose boxes overlap it, whatever the kinds.
class eALZoneSensor : public eALBox {
  E_DECLARE_CLASS(eALZoneSensor);

 public:
  // The class of the nodes a sensor lists.
  static const eTypeInfo* getColliderClass();

  eALZoneSensor() = default;
  eALZoneSensor(const eALZoneSensor& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void beginOverlap(eALBox* other) override;
  void endOverlap(eALBox* other) override;
  bool listsOnRebuild(const eALBox* other) const override { return isCollider(other->_node); }

  bool isCollider(const eNode* node) const;

  eString _colliderName{"Hero"};
};

// One actor inside a zone. The zone holds no count on it: an actor that dies
// inside reads null and leaves at the next update.
struct eZoneInsideEntry {
  eWeakLink<eNode> actor;
  uint8_t seen = 0;  // found inside during the current update
};

class eZone : public eNode {
  E_DECLARE_CLASS(eZone);

 public:
  // "execEnterActions", "execLeaveActions", "emptyInsideInfo"; then the node's.
  static int32_t dispatcher(eObject* object, eMsg* message);
  // The point tested is this far above an actor's origin.
  static constexpr float kReferenceHeight = 50;

  // Named "Zone", drawn in the debug pass, with a sensor box from (0, 0, 0)
  // to (1, 1, 1) that enters the scene's lists when the zone is attached.
  eZone();
  eZone(const eZone& source, eCloner& cloner);
  ~eZone() override;

  void serialize(eArchive& ar) override;
  // Refits the sensor when the parent moved (or after a load), then fires
  // enter for listed actors whose reference point came inside and leave for
  // those no longer inside.
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  // Forgets who is inside (firing nothing) and enables the once-actions again.
  void reset(eAnimate* ctx) override;

  // The sensor's box from the parent's world transform.
  virtual void fitBox(const eSRP& parentWorld) = 0;
  // Whether a point in the parent's space lies in the shape (faces included).
  virtual bool isInside(const ePoint3& p) const = 0;

  void addEnterAction(const eAction& action) { _enterActions.add(action); }
  void addLeaveAction(const eAction& action) { _leaveActions.add(action); }
  // The sensor's collider name; empty when the zone's box is no sensor.
  eString colliderName() const;

  eActionTable _enterActions;
  eActionTable _leaveActions;
  std::vector<eZoneInsideEntry> _inside;

 protected:
  void setSensorBox(const eBox3& box);
};

class eBoxZone : public eZone {
  E_DECLARE_CLASS(eBoxZone);

 public:
  eBoxZone() = default;
  explicit eBoxZone(const eBox3& box) : _box(box) {}
  eBoxZone(const eBoxZone& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  // Under debug key '&': the box in the zone's colour, axes and its name.
  void innerDraw(eDrawContext& ctx) override;
  void fitBox(const eSRP& parentWorld) override;
  bool isInside(const ePoint3& p) const override;

  eBox3 _box{{0, 0, 0}, {0, 0, 0}};
};

class eSphereZone : public eZone {
  E_DECLARE_CLASS(eSphereZone);

 public:
  eSphereZone() = default;
  eSphereZone(const eSphereZone& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  // Around the parent's position, whatever the centre.
  void fitBox(const eSRP& parentWorld) override;
  bool isInside(const ePoint3& p) const override;

  ePoint3 _centre;
  float _radius = 0;
};

class eCylinderZone : public eZone {
  E_DECLARE_CLASS(eCylinderZone);

 public:
  eCylinderZone() = default;
  eCylinderZone(const eCylinderZone& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void fitBox(const eSRP& parentWorld) override;
  // Upright around the local origin; the stored centre plays no part.
  bool isInside(const ePoint3& p) const override;

  ePoint3 _centre;
  float _height = 0;  // full height
  float _radius = 0;
};

// Fills the box-zone hooks of level preparation and the action-table hooks
// of the proxy walk and the scene dump (zones and touch sensors).
void installZoneHooks();
