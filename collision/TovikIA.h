#pragma once
// The hero's collision query (eTovikIA, an eIsectAction and an
// eMaterialService): tests the hero's hull (eHShape) standing at a position
// against everything the hero's collision box overlaps. attach takes the hero's
// eHShape (fatal without one) and its gadgets through theHeroQueryHooks. A
// vertical probe through the position sorts the surfaces above and below into
// ground, step and ceiling; the hull's three sections gather contacts with
// nearly horizontal triangle edges into the process-wide contact table
// (HeroContacts.h); the surface kinds touched are recorded. Every use runs the
// whole sequence without interruption: setPosition, beginQuery,
// iterateColliders with the hero's box (the caller sets find-all first),
// endQuery, then the contact solver and the read operations. A query that
// begins while another instance's is running is fatal. While the query runs,
// the probe points are relative to _position; endQuery moves them to world
// space.
//
// TovikTriangle.cpp: the triangle test: the vertical probe (classifyProbePoint:
// water band, ground at or below 30, steps, ceilings at or above 60 relative to
// the position; the highest ground and the lowest ceiling win) and the hull
// sections against the nearly horizontal edges of triangles clipped to each
// section's band (the long-edge filter drops edges rising 2.5 or more).
// acceptContact (water and hurting surfaces, "decrease_energy_position" to the
// owner, non-solid meshes) and appendPrimitiveContact ("overrun" beyond 16)
// serve the primitive visits too.
#include <cstdint>

#include "collision/HeroContacts.h"
#include "collision/IsectAction.h"
#include "collision/MaterialService.h"
#include "core/math/Matrix4.h"
#include "core/math/Quat.h"

class eAttackState;
class eHShape;

class eTovikIA : public eIsectAction, public eMaterialService {
 public:
  enum SurfaceKind : int32_t { NONE = 0, FLAT = 1, STEEP = 2 };
  // Negative ground and ceiling types.
  enum : int32_t { NO_SURFACE = -1, TOO_STEEP = -5 };
  // Probe points at or below kGroundTop are ground, at or above kCeilingBottom ceilings, steps between.
  static constexpr float kGroundTop = 30;
  static constexpr float kCeilingBottom = 60;

  static int32_t IC;  // live queries

  eTovikIA();
  ~eTovikIA() override;

  // Takes the hero's hull (fatal without one), its attack state and hull
  // settings; the hero becomes the owner of touch reports and messages.
  void attach(Actor* hero);
  void setPosition(float x, float y, float z);
  void setWaterBand(float bottom, float top) {
    _waterBandBottom = bottom;
    _waterBandTop = top;
  }
  void setSlopeLimit(float degrees);
  void clearCorrection() { _correction = ePoint3(); }
  void beginQuery();
  // Counts the walk, then the base walk of the box's overlap list.
  int32_t iterateColliders(eALBox* box) override;
  // Probe points to world space; the active contacts gathered into entries
  // 0 to N-1, sorted by their line's distance from the position, largest
  // first; the statistics line under the debug keys 'z' and 'X'.
  void endQuery();
  // The whole sequence at p over every collider of box (none without one),
  // all of them considered (find-all).
  void queryAt(const ePoint3& p, eALBox* box);

  int32_t getGroundType() const { return _groundType; }
  int32_t getCeilingType() const { return _ceilingType; }
  eNode* getGroundNode() const { return _groundType == NO_SURFACE ? nullptr : _groundNode; }
  const eSurfaceInfo* getGroundSurface() const { return _groundSurface; }
  const ePoint3& getGroundNormal() const { return _groundNormal; }
  bool getGroundPoint(ePoint3& out) const {
    out = _groundPoint;
    return _groundType >= 0;
  }
  bool getCeilingPoint(ePoint3& out) const {
    out = _ceilingPoint;
    return _ceilingType >= 0;
  }
  const ePoint3& getCeilingPush() const { return _ceilingPush; }
  const ePoint3& getGroundSnap() const { return _groundSnap; }
  const ePoint3& getCorrection() const { return _correction; }
  bool hasContacts() const { return _cornerResolved; }
  bool isBlocked() const { return _cornerResolved && _blocked; }
  int32_t getContactCount() const { return _contactCount; }

  // The contact solver (HeroSolver.cpp), run after endQuery. solve turns
  // the gathered contacts into a horizontal correction that starts at
  // (x, y): a first pass that may block and start over from one contact,
  // then, unless two walls met in a corner, one or two more passes with
  // the contacts still active. The position and z are not used.
  void solve(const ePoint3& position, float x, float y, float z);
  // The snap onto the ground or step below position (mode -1 falling, 1
  // rising, 0 otherwise: the airborne modes pass the sign of their vertical
  // motion), or a slide down a steep slope; a steep step or slope sets the
  // ground type TOO_STEEP. Falling, the snap distance reaches flat ground;
  // rising, flat ground is no ground (only a flat step lifts the hull).
  void computeGroundSnap(const ePoint3& position, float verticalSpeed, int32_t mode, float snapDistance);
  // The push down from a ceiling (or a flat step high above) into which a
  // hull of the height at position reaches; the hull's own by default.
  void computeCeilingPush(const ePoint3& position);
  void computeCeilingPush(const ePoint3& position, float height);
  // The mean direction from the position towards the contacts.
  ePoint3 averageContactNormal(ePoint3& out) const;

  int32_t visitTriMesh(eTriMesh* mesh) override;
  int32_t visitActor(ePivot* actor) override;
  // Collision primitives (HeroPrimitives.cpp): synthetic wall edges in the
  // primitive slice, and probe points where the hero stands over them.
  // Cylinder nodes: the hull swept against the cylinder, and the probe
  // through it, which destroys a destroyable one under a jump attack.
  int32_t visitCylNode(eCylNode* node) override;
  // Sphere nodes against the hull's two cones and its straight section.
  int32_t visitSphNode(eSphNode* node) override;
  // Collision gadgets against the hull's straight section; marked hit on
  // overlap, walls only when they answer the hero, ground or ceiling only
  // when they can be stood on as well.
  int32_t visitCollisionCylinder(eQueryGadget* gadget) override;
  int32_t visitCollisionSphere(eQueryGadget* gadget) override;
  // A collision mesh gadget: solid for the hero as its heroResponse says.
  int32_t visitItemNode(eQueryGadget* gadget) override;
  void getWorldBox(eBox3& out) override;
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) override;
  void computeLocalBox() override;
  // Actors that pass the filter are listed as touched by the hero's attack.
  int32_t skipActor(Actor* actor) override;

  // Sorts a probe point (relative to _position) with the surface's normal
  // into water, ceiling, step or ground, under the current surface.
  void classifyProbePoint(const ePoint3& p, const ePoint3& n, eNode* node);
  // Whether a contact may push the hull, under the current surface; a
  // hurting surface sends the owner "decrease_energy_position" first.
  bool acceptContact(eHeroContact& contact);
  // Appends to the primitive slice; beyond its 16 entries prints "overrun".
  void appendPrimitiveContact(const eHeroContact& contact);

  // Probe box, query box and hull box in world space, and the first two in
  // the space of the node being tested.
  eBox3 _probeBoxWorld, _hullBoxWorld, _queryBoxWorld;
  eBox3 _probeBoxLocal, _hullBoxLocal;
  eMatrix4 _meshMatrix;  // world matrix of the mesh being tested
  ePoint3 _probeTop{0, 0, 200};
  ePoint3 _probeBottom{0, 0, -100};
  eHShape* _hull = nullptr;  // not owned
  ePoint3 _position;         // the hull's reference point, world
  // Settings the physics modes write at attach.
  bool _probeEnabled = true;
  bool _hullTestEnabled = true;
  bool _longEdgeFilter = true;
  bool _actorsOnly = false;
  bool _inActor = false;
  eQuat _orientation = eQuat::identity();  // never changed
  bool _skipWater = false;

  bool _ceilingFound = false;
  int32_t _stepKind = NONE;
  int32_t _groundKind = NONE;
  ePoint3 _ceilingPoint, _stepPoint, _groundPoint;
  ePoint3 _groundNormal{0, 0, 1};
  ePoint3 _ceilingNormal;
  float _slopeLimit = 0.8660254f;  // cos 30 degrees: steeper surfaces are not flat
  ePoint3 _waterPoint;
  float _waterBandTop = 0;
  float _waterBandBottom = 0;

  // The solver's unit push direction of each gathered contact.
  ePoint3 _contactDirections[eHeroContactTable::kSize];
  int32_t _sectionCounts[3] = {};
  int32_t _contactCount = 0;  // gathered by endQuery
  int32_t _sliceStart = 0;
  int32_t _sliceCount = 0;
  // The contact solver's results.
  bool _cornerResolved = false;
  bool _cornerLower = false;
  bool _cornerUpper = false;
  bool _blocked = false;
  bool _blockedLower = false;
  bool _blockedUpper = false;
  int32_t _blockingContact = -1;
  bool _blockingAllowed = false;
  int32_t _primitiveCount = 0;
  int32_t _trianglesTested = 0;
  int32_t _probeCrossings = 0;
  int32_t _currentSection = 0;
  ePoint3 _correction, _groundSnap, _ceilingPush;

  eNode* _groundNode = nullptr;
  eAttackState* _enemyKiller = nullptr;  // the hero's attack gadget, not owned
  const eSurfaceInfo* _groundSurface = nullptr;
  int32_t _groundType = NO_SURFACE;
  int32_t _ceilingType = NO_SURFACE;
  bool _meshSolid = true;

 private:
  void probeTriangle(const ePoint3 q[3], const ePoint3& n, eNode* node);
  void hullTriangle(const ePoint3 q[3], const ePoint3& n);
  void sectionTest(int32_t s, const ePoint3 q[3], const ePoint3& n);
  // The contact of a clipped edge of section s (relative to its base) with
  // the section, or false.
  bool edgeContact(int32_t s, const ePoint3& p, const ePoint3& q, float& radius) const;
  // The centre of the hull's straight section.
  ePoint3 middleCentre() const;
  // A contact through the acceptance test into the primitive slice.
  void offerPrimitiveContact(const eHeroContact& contact);
  void hullAgainstCylinder(eCylNode* node);
  void sweepCylinder(const ePoint3& v, eCylNode* node, const ePoint3& topRim, const ePoint3& bottomRim);
  // A sphere against a cone of the hull from its apex height to its wide
  // end (height, radius); false when they do not meet.
  bool sphereCone(const ePoint3& centre, float radius, float apex, float wide, float wideRadius);
  void solvePass();
  // The push of contact k away from its edge, from _position + _correction.
  ePoint3 contactPush(const eHeroContact& contact) const;
  // The unit direction along two walls that face each other.
  ePoint3 cornerPush(eHeroContact& first, eHeroContact& second) const;
};
