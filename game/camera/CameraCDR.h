#pragma once
// Keeps the camera eye, a sphere of radius 29 (cameraRadius), out of the level:
// namespace ecameraCDR, the eye's collision response for the follow camera
// (unregistered C++ classes). The follow camera proposes an eye and a look
// point each frame; computeResponse, its one entry, walks the triangles near
// the line between them, clips them to a wedge (six clip planes) running from a
// 58 x 58 square just behind the eye to a 58-long edge at the look point, sorts
// out which faces of the wedge they cut and answers with one move: yaw about
// the look point, pitch up or down, pull closer, or two of these. Collision
// spheres and cylinders near the line of sight push the eye softly
// (SphericalApproach), and the caller's CameraResponse carries a sideways
// dodge, the auto-yaw velocity, into the next frames.
//
// Costs: one query a call, the one global CameraIsectAction
// (cameraIsectAction(); find-all, skip mask 40), over the overlap list of the
// caller's box, the meshes walked through their box trees inside the eye-look
// box grown by 58. Storage is fixed (68 CameraPolygons of 13 vertex slots,
// lists A/B of 68 references); nothing is allocated per call. Main thread only.
//
// Debug: 'l' keeps the desired eye (the answer is still recorded), ']' drops
// sphere pushes, ')' prints the counts and cut planes, graph page 5, and the
// top view as an application post-draw callback (registered once 'l' is used)
// while the 'Z' count is 1 modulo 3.
#include <cstdint>

#include "app/Application.h"
#include "collision/IsectAction.h"
#include "core/math/Point.h"
#include "core/math/SRP.h"

class eALBox;

namespace ecameraCDR {

constexpr float kCameraRadius = 29;
constexpr int32_t kMaxPolygons = 68;
// A sweep that touches nothing.
constexpr float kNoContact = 3.37e38f;

enum ResponseType : int32_t {
  RT_NONE = 0,
  RT_RD_TUNING = 5,
  RT_YRR_BT = 10,
  RT_YRR_PRU = 15,
  RT_YRR_PRD = 20,
  RT_YRR_SIMPLE = 25,
  RT_YRL_BT = 30,
  RT_YRL_PRU = 35,
  RT_YRL_PRD = 40,
  RT_YRL_SIMPLE = 45,
  RT_PRD_YRL = 50,
  RT_PRD_YRR = 55,
  RT_RD = 60,  // in the code table; a cut of both sides always fills both lists, so never chosen
  RT_SEP_YRR_RD = 65,
  RT_SEP_YRL_RD = 70,
  RT_SEP_RD = 75,
  RT_PRD = 80,
  RT_PRU = 85,
  RT_FAIL = 95,
};

// Bits of the clip planes, as the cut bits record them.
enum ClipBit : uint32_t { LOWER = 1, UPPER = 2, SIDE_POS = 4, SIDE_NEG = 8, BACK = 16, FRONT = 32 };

float cameraRadius();

// What the follow camera keeps between frames (one per follow controller).
struct CameraResponse {
  float _yawVel = 0;  // auto-yaw velocity, -1..1
  float _type = -1;   // the last ResponseType; -1 after a reset
  float _yawSum = 0;  // radians the follow camera turned by itself since its last clear
  void reset() {
    _yawVel = 0;
    _type = -1;
    _yawSum = 0;
  }
  void clearYawSum() { _yawSum = 0; }
};

// One clipped triangle. Each clip writes its result one slot lower, so the
// thirteen slots take a triangle through nine clips: seven while it is
// collected and two more in the pitch-then-yaw responses.
struct CameraPolygon {
  static constexpr int32_t kSlots = 13;
  static constexpr int32_t kFirstSlot = 9;
  struct Vertex {
    float x, y, z;
    uint32_t bits;  // clip planes the vertex was made on
    ePoint3 point() const { return {x, y, z}; }
  };
  Vertex v[kSlots];
  int32_t first = kFirstSlot;
  int32_t count = 3;
  ePoint4 plane;  // from its first three vertices
  uint32_t cutBits = 0;

  const Vertex& at(int32_t i) const { return v[first + i]; }
  // The plane of the first three vertices; false when they make none.
  bool buildPlane();
};

// Clips the polygon to the side of the plane where n . p + w >= 0; vertices
// made on the plane get bit and the bits both ends of their edge share.
// False when fewer than three vertices are left or no slot is left below
// the polygon (then it is emptied).
bool clipPolygon(CameraPolygon& polygon, const ePoint4& plane, uint32_t bit);

// References to stored polygons.
struct PolygonList {
  int32_t count = 0;
  CameraPolygon* refs[kMaxPolygons];
};

class CameraIsectAction : public eIsectAction, public ePostDrawCallback {
 public:
  CameraIsectAction();

  // The body of computeResponse.
  bool chooseResponse(ePoint3& outEye, CameraResponse* response, const ePoint3& desiredEye, const ePoint3& lookBase,
                      eALBox* box, float lookHeight, bool firstPass, bool skipWater, float maxDistance, bool relaxed,
                      float dt);

  // Keeps the volume when eye, lookAt and firstPass are bit for bit those
  // it was built from: a camera at rest asks for the same volume at the end
  // of a call and at the start of the next sub-step's.
  void buildClipVolume(const ePoint3& eye, const ePoint3& lookAt, bool firstPass);
  // A sphere or a cylinder's nearest point at c, of radius r.
  void addObstaclePush(const ePoint3& c, float r);
  // Smallest travel of the camera sphere from p along the unit d until it
  // touches the polygon, kept in t when smaller.
  static void sweepSphere(const ePoint3& p, const ePoint3& d, const CameraPolygon& polygon, float& t);
  bool reduceDistance(ePoint3& out, const ePoint3& start, const PolygonList& set, bool lenient, float maxDistance);
  void yawRotate(ePoint3& out, const ePoint3& start, const PolygonList& set, int32_t mode, bool backSweep);
  void pitchRotateDown(ePoint3& out, const ePoint3& start, const PolygonList& set);
  void pitchRotateUp(ePoint3& out, const ePoint3& start, const PolygonList& set);

  // eIsectAction
  int32_t visitTriMesh(eTriMesh* mesh) override;
  int32_t skipMesh(eTriMesh* mesh) override;
  int32_t visitItemNode(eQueryGadget* gadget) override;
  int32_t visitCylNode(eCylNode* node) override;
  int32_t visitSphNode(eSphNode* node) override;
  void getWorldBox(eBox3& out) override { out = _queryBox; }
  void computeLocalBox() override;
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) final;
  // Reads the set's tight boxes (TightTree.h) when it has current ones: the
  // triangles they leave out lie outside the local box, which holds the
  // clip volume, so they would be clipped away.
  int32_t walkBoxTree(eTriMesh* mesh) override;

  // The clip volume and its stored polygons from above, 600 x 600 units
  // around the look point, the view direction up the screen, while the
  // debug key 'Z' count is 1 modulo 3.
  void postDraw(eDrawContext* context) override;

  // The first overflow of the run prints once; fixtures put it back.
  static void resetOverflowReport();

  bool skipWater = false;
  bool firstPass = false;
  ePoint4 planes[6];  // inward; bit order
  ePoint4 splitPlane;
  ePoint4 nearOnlyPlane;
  bool meshIsNoCamera = false;
  ePoint3 D, f, s, u;
  eBox3 _queryBox;
  eSRP _meshWorld = eSRP::identity();
  bool _meshInWorld = true;  // _meshWorld is the identity: corners are taken as they are
  CameraPolygon _polygons[kMaxPolygons];
  int32_t _polygonCount = 0;
  int32_t _vertexCount = 0;
  uint32_t _cutBits = 0;
  int32_t _insideCount = 0;
  PolygonList _listA;  // a vertex strictly on the -s side of the split plane
  PolygonList _listB;  // a vertex on the +s side or on the plane
  PolygonList _all;    // every stored polygon
  int32_t _straddling = 0;
  ePoint3 _lookAt, _eye;  // of the current clip volume
  bool _volumePass = false;
  bool _volumeBuilt = false;
  int32_t yawMode = 0;
  ePoint4 _eyePlane;
  float eyeDistance = 0;
  float _pushSum[3] = {0, 0, 0};
  float yawPush = 0, pitchPush = 0;  // degrees
  bool relaxed = false;
  bool _lastSuccess = false;
  ePoint3 _lastEye;
  float backDepth = 30;
  float dt = 0;
  int32_t _triangleCount = 0;  // visited by the last call
  // The run's totals: calls and triangles visited (the camera benchmark's figures).
  int64_t responseCount = 0;
  int64_t trianglesVisited = 0;
  CameraResponse* _rc = nullptr;
  eApplication* _drawRegistered = nullptr;

 private:
  bool chooseMove(ePoint3& out, const ePoint3& start);
  bool outsideAPlane(const ePoint3 (&corners)[3]) const;
  float extentAcross(const PolygonList& set, const ePoint4& plane) const;
  float nearestTo(const PolygonList& set, const ePoint4& plane) const;
  void debugReport(float autoYawDegrees);
};

// The one query of the run.
CameraIsectAction& cameraIsectAction();

// Places outEye for the desired eye and the look point lookBase + (0, 0,
// lookHeight). currentEye and secondLookBase are taken and not read.
// maxDistance: how far a first pass may push the eye out (-1 in resets).
// True when the answer is one of the distance-reducing types (60 to 75).
bool computeResponse(ePoint3& outEye, CameraResponse* response, const ePoint3& desiredEye, const ePoint3& currentEye,
                     const ePoint3& lookBase, const ePoint3& secondLookBase, eALBox* box, float lookHeight,
                     bool firstPass, bool skipWater, float maxDistance, bool relaxed, float dt);

// The follow camera's lag on a sphere around the look point: the radius
// moves at most 40000 a unit, azimuth and elevation at most 10 degrees a
// unit the shorter way round, in 16-bit angles.
class SphericalApproach {
 public:
  void reset() { _takeNext = true; }
  ePoint3 approach(const ePoint3& eye, const ePoint3& lookAt, float dt);

  float radius = 0, azimuth = 0, elevation = 0;  // radians

 private:
  bool _takeNext = true;
};

// Turns v about the unit axis by angle the way every camera move of this
// system does: about the vertical, x' = x cos a + y sin a, y' = y cos a - x sin a.
ePoint3 turnAbout(const ePoint3& v, const ePoint3& axis, float angle);

}  // namespace ecameraCDR
