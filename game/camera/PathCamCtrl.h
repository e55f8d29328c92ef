#pragma once
// The level camera's path controller (ePathCamCtrl): slides the master camera
// along the level camera's spline so that it keeps the camera's look distance
// (the optimal distance) to the camera target the master camera hands it, and
// optionally shifts it sideways toward the target and holds it at a height
// above it. The path is the spline node of the camera's path constraint (the
// transform controller's eSRPCombineCtrl position controller, an
// ePathConstrainCtrl); path points are world points. The distance is measured
// straight for _distMode 1, else along the tangent, and horizontally unless
// _useHeight; _placeMode places the eye (side shift within "setSideMoveLimits",
// height above the target). Without a path the master camera stands at the
// level camera and turns to its look-at node. Main thread only.
//
// When the camera becomes a source the first point is the path's start or the
// result of a search over the whole path: startSearch samples 7k - 6 points (k
// keys; fewer than 2 keys: 0) and refines turning points three levels deep.
// Each update the position walks both ways at most the camera's path value x dt
// of path length, in steps of 0.001 of the parameter (at most 2000 steps), and
// is refined by bisection (at most 100 probes; a probe nearer than 1e-5 logs
// "STALL" once and stops there). Its archive holds the camera pointer, a
// dropped reference, then from version 124 height and extension flags;
// stateSerialize writes 0 for the target and drops it on reading; secondUpdate
// (the second update form that eCameraCtrl gained with restart) is fatal.
#include <cstdint>

#include "anim/BezierSplineNode.h"
#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "render/CameraCtrl.h"

class eCamera;
class eCameraTarget;

class ePathCamCtrl : public eCameraCtrl {
  E_DECLARE_CLASS(ePathCamCtrl);

 public:
  static constexpr float kWalkStep = 0.001f;
  // A walk takes at most two path lengths of parameter: beyond an end the
  // path goes on along its end tangent, which may stand still.
  static constexpr int32_t kMaxWalkSteps = 2000;
  static constexpr int32_t kMaxBisections = 100;
  static constexpr int32_t kMaxSearchDepth = 3;
  // Below this a probe cannot tell the sides of the optimum apart.
  static constexpr float kStallDistance = 0.00001f;

  // Live instances.
  static int32_t IC;
  // Whether the run has logged a stalled bisection / a search nested too deep.
  static bool loggedStall;
  static bool loggedDeepSearch;

  // "setSideMoveLimits" (a float pair: minimum, maximum).
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The archives' controller, with no camera.
  ePathCamCtrl();
  // The path is the spline node of the camera's path constraint (its
  // transform controller's position controller); without one the camera is
  // fixed at its position.
  explicit ePathCamCtrl(eCamera* camera);
  ePathCamCtrl(const ePathCamCtrl& source, eCloner& cloner);
  ~ePathCamCtrl() override;

  void serialize(eArchive& ar) override;
  // The target stays unset and the position at 0.
  eObject* clone(eCloner& cloner) override;
  // Moves the context (the master camera): along the path toward the
  // optimal distance with a target; to the path point at time and along the
  // camera's look vector there without one; to the camera and toward its
  // look-at node without a path.
  void updateObserver(eObserver* context, float dt, float time) override;
  // Fatal: this controller has no second update.
  void secondUpdate(eObserver* context) override;
  // startSearch(context, 0).
  void restart(eObserver* context) override;
  // The position, then the target as 4 bytes: 0 is written and the value
  // read is dropped (the master camera sets the target again).
  virtual void stateSerialize(eArchive& ar);

  void setTarget(eCameraTarget* target);
  eCameraTarget* getTarget() const { return _target; }
  // mode: 0 the path's start, 1 the search both ways, 2 forward, 3 backward;
  // then the eye is placed. Nothing without a target.
  void startSearch(eObserver* context, int32_t mode);
  // A path that stops at its end has passed 0.99.
  bool isAtEnd() const;

  // The context at the path point of the position, placed by _placeMode.
  void placeEye(eObserver* context);
  // Halves the range between the position and x toward the optimum (see the
  // .cpp); the result becomes the position.
  float bisect(float x, bool lowIsNear);
  // The per-frame walk and bisection; the new position.
  float track(eObserver* context, float dt);
  // The best crossing of the optimum sampled from a to b, -1 for none.
  float findFirstOptimalInRange(eObserver* context, float a, float b, float step);
  // The search over the whole path; 0 with a warning when nothing crosses.
  float findFirstOptimal(eObserver* context);
  // The target point's distance from the path point at t (see _distMode).
  float distance(const ePoint3& targetPoint, float t);
  // The camera's look distance (600 without a camera).
  float optimalDistance() const;
  // The camera's path value, path length a unit of dt (200 without a camera).
  float walkBudget() const;

  eWeakLink<eCamera> _camera;
  eRef<eBezierSplineNode> _path;
  ePoint3 _fixedPos;
  // 1: the straight distance; otherwise along the path's tangent.
  int32_t _distMode = 0;
  // false: distances are horizontal.
  bool _useHeight = false;
  bool _stopAtEnd = true;
  bool _extendBack = false;
  bool _extendFwd = true;
  // 0 the path point; 1 at _height above the target; 2 shifted sideways
  // toward the target and at the height; 3 shifted only.
  int32_t _placeMode = 0;
  float _height = 180;
  float _sideMin = -9999, _sideMax = 9999;
  eWeakLink<eCameraTarget> _target;
  float _actPathPos = 0;
  int32_t _searchMode = 0;

 private:
  struct Walk {
    float t, best;
    int32_t steps;
  };
  // One walk from the position in direction (+1 or -1), remembering the
  // smallest (seekBelow) or largest distance, until it passes the optimum.
  Walk walk(const ePoint3& target, float direction, float budget, float opt, bool seekBelow);
  ePoint3 pathPoint(float t);
  ePoint3 targetPoint();
  // Among candidates: the first, then one better by the search mode.
  void offer(eObserver* context, float candidate, float& best);

  int32_t _searchDepth = 0;
};
