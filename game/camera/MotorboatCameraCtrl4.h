#pragma once
// The motor-boat corridor camera (eMotorboatCameraCtrl4): the eye stands on a
// circle of radius r around the target (600/400 without a zone), r behind along
// a heading that turns toward the hero's facing at 1 degree a time unit. The
// heading is held inside a window given by two direction splines (widened by
// tolerance degrees on each side), and the eye never swings past the boundary
// point of its side: a side path, or while the hero passes one, the nearest
// obstacle of that side. Splines are attached by script in role order after
// each restart (see attachSpline), then "compile" works out which stretch of
// the course each obstacle covers (at most 16 obstacles). With fewer than five
// splines it warns once a run and is the plain follow camera. Headings in both
// boat cameras are atan2(y, x), here of the direction from the eye to the
// target; the once-a-run flags are public statics for fixtures. Main thread
// only.
#include <cstdint>

#include "app/Application.h"
#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "game/camera/FollowCameraCtrl.h"

class eBezierSplineNode;

class eMotorboatCameraCtrl4 : public eFollowCameraCtrl, public ePostDrawCallback {
  E_DECLARE_CLASS(eMotorboatCameraCtrl4);

 public:
  static constexpr int32_t kMaxObstacles = 16;
  // The splines before the obstacles: both side paths, the course and both
  // direction splines.
  static constexpr int32_t kMainSplines = 5;
  // r and h without a camera zone.
  static constexpr float kPlainR = 600;
  static constexpr float kPlainH = 400;
  enum SideIndex { L = 0, R = 1 };
  enum ObstacleSide { S_LEFT = 0, S_RIGHT = 1, S_INACTIVE = 3 };
  // Whether the run has already warned of a camera with too few splines.
  static bool warnedFewSplines;

  // What the corridor elements search against during one update: the
  // course direction n, the hero's position x and the offset k sought.
  struct Query {
    ePoint3 n;
    ePoint3 x;
    float k = 0;
  };

  // A spline of the corridor with the three points where the plane normal
  // to n lies r behind, level with and r ahead of the hero.
  class Base {
   public:
    virtual ~Base() = default;
    // n . (x - point(t)) + k.
    virtual float value(const Query& query, float t) const;
    virtual ePoint3 point(const Query& query, float t) const;
    virtual float sign() const { return 1; }
    // Moves each parameter to its point for distance r (k = -r, 0, r).
    void update(Query& query, float r);

    eRef<eBezierSplineNode> spline;
    float parameters[3] = {};
    ePoint3 points[3];
  };
  using Path = Base;

  // An obstacle spline (an island's outline) that bounds one side while the
  // hero passes the stretch of the course it covers. Beyond the covered arc
  // the outline goes on as two long rays, so that every search finds a point.
  class Obstacle : public Base {
   public:
    // The base value, negated unless the obstacle bounds the right side.
    float value(const Query& query, float t) const override;
    ePoint3 point(const Query& query, float t) const override;
    float sign() const override { return side == S_RIGHT ? 1.0f : -1.0f; }

    // Where the obstacle reaches furthest back or forward along the course.
    struct Extreme {
      float parameter = 0;  // on the course
      ePoint3 point;        // on the obstacle
      float s = 0;          // on the obstacle spline
      ePoint3 coursePoint;
    };
    ePoint3 centre;
    float centreParameter = 0;
    ePoint3 centreCoursePoint;
    Extreme minimum, maximum;
    int32_t side = S_INACTIVE;
  };

  // The side's boundary this update, copied from its element.
  struct Side {
    float parameters[3] = {};
    const eBezierSplineNode* spline = nullptr;  // compared only
    const Base* boundary = nullptr;
    ePoint3 points[3];
    float root = 0;  // the parameter of the boundary point at distance r
    // Set when the hero came close enough to search that point.
    bool flagged = false;
    ePoint3 point;
  };

  // Obstacle numbers, nearest to the hero last.
  struct ActiveList {
    int32_t items[kMaxObstacles] = {};
    int32_t count = 0;
  };

  // "attachSpline" (a spline node), "compile", the property "tolerance".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Forgets every spline.
  void restart() override;
  // The target's look-at point 300 ahead of the hero.
  ePoint3 getLookAtPoint() override;
  bool wantsSubSteps() override { return false; }
  void followUpdate(float dt) override;
  void postDraw(eDrawContext*) override {}

  // The next role: path[L], path[R], the course, dirSplines[L],
  // dirSplines[R], then obstacles (fatal beyond 16).
  void attachSpline(eBezierSplineNode* spline);
  // Each obstacle's covered stretch of the course: 20 samples a knot and
  // 100 more projected onto the course. Costly; once after attaching.
  void compile();

  eRef<eBezierSplineNode> _course;
  Path _paths[2];
  Path _dirSplines[2];
  int32_t _attached = 0;
  int32_t _obstacleCount = 0;
  Obstacle _obstacles[kMaxObstacles];
  float tolerance = 30;  // degrees
  ActiveList _active[2];
  ePoint3 _coursePoint;
  ePoint3 _courseTangent;
  float _courseParameter = 0;  // the hero's
  float _heading = 0;
  Side _sides[2];
  Query _query;

 private:
  // Obstacles entered or left as the course parameter went from old to now.
  void passObstacles(float old, float r);
  void activate(int32_t number, bool fromBelow, float r);
  void deactivate(int32_t number);
  // The distance that orders an obstacle in its side's list.
  float listDistance(const Obstacle& obstacle) const;
  void takeBoundary(int32_t side);
  // Searches the side's boundary point at distance r when the hero is near it.
  void findSidePoint(int32_t side, float r);
};
