/*
 * Keeps the master camera on a spline at the camera's look distance from the camera target.
 * startSearch chooses the first parameter, either the path's start or a sampled search built from
 * findFirstOptimalInRange, offer and bisect. Each updateObserver then calls track, which walks
 * both ways within a path-length budget and bisects toward the optimum, and placeEye turns the
 * parameter into an eye position. _actPathPos is the state they share: bisect writes it, and walk,
 * track and the search start from it, so the search moves it to each crossing it refines before
 * startSearch stores the chosen one.
 */
#include "game/camera/PathCamCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "anim/ComponentCtrl.h"
#include "anim/PathConstrainCtrl.h"
#include "app/Profiler.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraTarget.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(ePathCamCtrl, "ePathCamCtrl", 0x12455671, &eCameraCtrl::typeInfo, zeroFilled, ePathCamCtrl::dispatcher)

int32_t ePathCamCtrl::IC = 0;
// Once-a-run flags so that a stalled bisection or a too-deep search floods the log at most once.
bool ePathCamCtrl::loggedStall = false;
bool ePathCamCtrl::loggedDeepSearch = false;

namespace {

// The archive version that added the height and the two extension flags.
constexpr int32_t kExtendVersion = 124;
constexpr float kDefaultHeight = 180;
constexpr float kDefaultLookDistance = 600;
constexpr float kDefaultPathValue = 200;
// isAtEnd treats any parameter above this as the end, so a stopping path reports its end slightly
// before 1.
constexpr float kEndParameter = 0.99f;
// Bisection stops once the bracket is narrower than this parameter width.
constexpr float kBisectionEnd = 1e-6f;

// The debug key ')' prints the search; the graph page 4 ('\' count modulo 13) plots it.
constexpr int32_t kPathCamCtrlDebugKey = ')';
constexpr int32_t kPathCamCtrlGraphPages = 13;
constexpr int32_t kGraphPage = 4;

// True while the count of '\' key presses, modulo 13, equals 4, e.g. after 4 or 17 presses.
bool pathCamCtrlIsGraphPage() { return getDebugKeyCount('\\') % kPathCamCtrlGraphPages == kGraphPage; }

// Names a profiler channel and sets its current value; only called while the graph page is shown.
void plot(int32_t channel, const char* name, float value) {
  profilerSeries[channel].name = name;
  profilerProbes[channel] = value;
}

// Each step of the chain may be absent, and then the result is null, so the controller falls back
// to the fixed position.
eBezierSplineNode* pathOf(eCamera* camera) {
  eSRPCombineCtrl* combine = camera ? eKindCast<eSRPCombineCtrl>(camera->getSRPCtrl()) : nullptr;
  ePathConstrainCtrl* constraint = combine ? eKindCast<ePathConstrainCtrl>(combine->getPosCtrl()) : nullptr;
  return constraint ? constraint->getSplineNode() : nullptr;
}

// A node that is not a transform counts as standing at the origin.
ePoint3 worldPositionOf(eNode* node) {
  eTransform* t = eKindCast<eTransform>(node);
  return t ? t->getWorld().position : ePoint3();
}

// Replaces only the position of the observer's local transform; its rotation is kept.
void moveTo(eObserver* context, const ePoint3& p) {
  eSRP local = context->getLocal();
  local.position = p;
  context->setLocal(local);
}

bool below(float d) { return d < 0; }

}  // namespace

int32_t ePathCamCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("setSideMoveLimits", &eFloatPair::typeInfo);
    return noHandler(object, message);
  }
  ePathCamCtrl* c = static_cast<ePathCamCtrl*>(object);
  // The message is handled, and 1 returned, even when its object is not a float pair; the limits
  // then stay unchanged.
  if (c && message->is("setSideMoveLimits")) {
    if (const eFloatPair* limits = eKindCast<eFloatPair>(refMsgObject(message))) {
      c->_sideMin = limits->_first;
      c->_sideMax = limits->_second;
    }
    return 1;
  }
  return noHandler(object, message);
}

ePathCamCtrl::ePathCamCtrl() { ++IC; }

ePathCamCtrl::ePathCamCtrl(eCamera* camera) : _camera(camera), _path(pathOf(camera)) {
  // Only a camera without a path constraint needs the fixed position; it is the camera's local
  // position when the controller is built.
  if (!_path && camera) _fixedPos = camera->getLocal().position;
  ++IC;
}

// Copies the configuration only; the target, the position and the search depth start at their
// defaults.
ePathCamCtrl::ePathCamCtrl(const ePathCamCtrl& source, eCloner& cloner)
    : eCameraCtrl(source, cloner),
      _camera(cloner.cloneAs(source._camera.get())),
      _path(cloner.cloneAs(source._path.get())),
      _fixedPos(source._fixedPos),
      _distMode(source._distMode),
      _useHeight(source._useHeight),
      _stopAtEnd(source._stopAtEnd),
      _extendBack(source._extendBack),
      _extendFwd(source._extendFwd),
      _placeMode(source._placeMode),
      _height(source._height),
      _sideMin(source._sideMin),
      _sideMax(source._sideMax),
      _searchMode(source._searchMode) {
  ++IC;
}

ePathCamCtrl::~ePathCamCtrl() { --IC; }

eObject* ePathCamCtrl::clone(eCloner& cloner) { return new ePathCamCtrl(*this, cloner); }

void ePathCamCtrl::serialize(eArchive& ar) {
  // The weak link is serialized through a plain pointer and written back only when loading.
  eCamera* camera = _camera;
  ar.serializePointer(camera);
  // An object slot kept so the archive layout lines up; whatever is read into it is dropped.
  eObject* unused = nullptr;
  ar.serializeObject(&unused);
  ar.serialize(_actPathPos);
  ar.serialize(_placeMode);
  ar.serializeRef(_path);
  ar.serialize(_distMode);
  ar.serialize(_useHeight);
  ar.serialize(_stopAtEnd);
  ar.serialize(_fixedPos);
  // Archives older than version 124 carry no height or extension flags.
  if (ar.version() >= kExtendVersion) {
    ar.serialize(_height);
    ar.serialize(_extendBack);
    ar.serialize(_extendFwd);
  } else if (ar.isLoading()) {
    // Older cameras never walked past either end.
    _height = kDefaultHeight;
    _extendBack = false;
    _extendFwd = false;
  }
  if (ar.isLoading()) _camera = camera;
}

void ePathCamCtrl::stateSerialize(eArchive& ar) {
  ar.serialize(_actPathPos);
  // A zero placeholder takes the target's place in the state archive.
  int32_t target = 0;
  ar.serialize(target);
}

// Both fallbacks apply only when the weak link to the camera has lapsed or was never set.
float ePathCamCtrl::optimalDistance() const { return _camera ? _camera->_lookDistance : kDefaultLookDistance; }

float ePathCamCtrl::walkBudget() const { return _camera ? _camera->_pathValue : kDefaultPathValue; }

ePoint3 ePathCamCtrl::pathPoint(float t) { return _path->getWorldPoint(t); }

ePoint3 ePathCamCtrl::targetPoint() { return _target ? _target->getTargetPos() : ePoint3(); }

void ePathCamCtrl::setTarget(eCameraTarget* target) { _target = target; }

bool ePathCamCtrl::isAtEnd() const { return _path && _stopAtEnd && _actPathPos > kEndParameter; }

// Mode 1 takes the straight distance; otherwise the offset is projected onto the unit tangent,
// giving how far ahead or behind the target is. For an offset (300, 400, 50) and tangent (1, 0, 0)
// without height, mode 1 gives 500 and the other mode 300.
float ePathCamCtrl::distance(const ePoint3& targetPoint, float t) {
  ePoint3 d = targetPoint - pathPoint(t);
  if (_distMode == 1) {
    if (!_useHeight) d.z = 0;
    return d.length();
  }
  ePoint3 tangent = _path->getWorldTangent(t);
  if (!_useHeight) d.z = tangent.z = 0;
  tangent.normalize();
  return std::fabs(dot(d, tangent));
}

void ePathCamCtrl::placeEye(eObserver* context) {
  ePoint3 p = pathPoint(_actPathPos);
  if (_placeMode != 0) {
    const ePoint3 t = targetPoint();
    if (_placeMode != 1) {
      ePoint3 tangent = _path->getWorldTangent(_actPathPos);
      tangent.normalize();
      // A horizontal vector across the path, so the shift moves the eye sideways and not up.
      ePoint3 side = cross(tangent, ePoint3(0, 0, 1));
      side.normalize();
      // -dot(side, p - t) is the target's offset across the path; the eye moves by it, clamped to
      // the side limits. A target 50 units to the side with the default limits moves the eye 50.
      const float shift = clamp(-dot(side, p - t), _sideMin, _sideMax);
      p = p + side * shift;
    }
    // Modes 1 and 2 set the height; mode 3 keeps the path point's own height.
    if (_placeMode != 3) p.z = t.z + _height;
  }
  moveTo(context, p);
}

void ePathCamCtrl::startSearch(eObserver* context, int32_t mode) {
  if (!_target) return;
  // Mode 0, or a mode outside 1 to 3, or no path puts the position at the path's start.
  if (_path && mode >= 1 && mode <= 3) {
    _searchMode = mode;
    _actPathPos = findFirstOptimal(context);
  } else {
    _actPathPos = 0;
  }
  if (_path) placeEye(context);
}

void ePathCamCtrl::restart(eObserver* context) { startSearch(context, 0); }

void ePathCamCtrl::secondUpdate(eObserver*) { E_FATAL("< NOT implemented!!! >"); }

// With target and path the controller tracks; with a path but no target, time itself is the path
// parameter and _actPathPos is left as it is.
void ePathCamCtrl::updateObserver(eObserver* context, float dt, float time) {
  if (_target && _path) {
    _actPathPos = track(context, dt);
    placeEye(context);
    return;
  }
  eCamera* camera = _camera;
  if (!_path) {
    const ePoint3 eye = camera ? camera->getWorld().position : _fixedPos;
    moveTo(context, eye);
    ePoint3 view;
    if (camera && camera->_lookAtNode) {
      view = worldPositionOf(camera->_lookAtNode) - eye;
      view.normalize();
    } else {
      // Without a look-at node the view is the camera's rotated -Z axis, or the observer's own
      // forward when there is no camera.
      view = camera ? camera->getWorld().rotation.rotate(ePoint3(0, 0, -1)) : context->_forward;
    }
    context->lookAt(view);
    return;
  }
  moveTo(context, pathPoint(time));
  if (camera) context->lookAt(camera->getLookVectorAt(time));
}

float ePathCamCtrl::bisect(float x, bool lowIsNear) {
  const ePoint3 target = targetPoint();
  const float opt = optimalDistance();
  // The bracket runs from the current position to x in either order; lowIsNear says which side of
  // the optimum the lower end lies on.
  float low = std::min(_actPathPos, x), high = std::max(_actPathPos, x);
  float m = 0.5f * (low + high);
  int32_t steps = 0;
  // Each probe replaces the bracket end on the probe's side of the optimum. With opt 600, low 0.2
  // (500), high 0.3 (700) and lowIsNear, a probe at 0.25 reading 580 becomes the new low.
  while (high - low > kBisectionEnd) {
    // The 101st probe breaks before a new midpoint, so m stays the last one probed.
    if (++steps > kMaxBisections) {
      std::clog << "binarySearch(): possible deadlock. broken." << std::endl;
      break;
    }
    m = 0.5f * (low + high);
    const float d = distance(target, m);
    if (d < kStallDistance) {
      // The target lies in the plane normal to the path here: neither side
      // can be told from the other, so the search ends at this parameter.
      if (!loggedStall) {
        loggedStall = true;
        std::clog << "STALL" << std::endl;
      }
      break;
    }
    const bool moveLow = lowIsNear ? d < opt : d > opt;
    (moveLow ? low : high) = m;
  }
  if (pathCamCtrlIsGraphPage()) plot(4, "(float)it", float(steps));
  // The result is the last midpoint, which is also the midpoint when the bracket was already
  // narrower than the end width.
  _actPathPos = m;
  return m;
}

ePathCamCtrl::Walk ePathCamCtrl::walk(const ePoint3& target, float direction, float budget, float opt,
                                      bool seekBelow) {
  // The walk starts with the current position as its best, so a walk that finds nothing better
  // leaves t at the position and bisect then has an empty bracket.
  Walk w{_actPathPos, distance(target, _actPathPos), 0};
  float t = _actPathPos;
  float walked = 0;
  ePoint3 previous = pathPoint(t);
  // NaN lengths end the walk as a spent budget does.
  while (walked < budget && w.steps < kMaxWalkSteps) {
    if (seekBelow ? w.best < opt : w.best > opt) break;
    // Without extension a walk stops at the end: the step is clamped to exactly 0 or 1 and the
    // next round breaks.
    if (direction > 0 && !_extendFwd && t >= 1) break;
    if (direction < 0 && !_extendBack && t <= 0) break;
    t += direction * kWalkStep;
    if (direction > 0 && !_extendFwd) t = std::min(t, 1.0f);
    if (direction < 0 && !_extendBack) t = std::max(t, 0.0f);
    const ePoint3 p = pathPoint(t);
    // The budget counts world length along the path, not parameter; e.g. a path value of 200 and
    // dt 0.5 allow 100 units of path.
    walked += (p - previous).length();
    previous = p;
    ++w.steps;
    const float d = distance(target, t);
    if (seekBelow ? d < w.best : d > w.best) {
      w.best = d;
      w.t = t;
    }
  }
  return w;
}

float ePathCamCtrl::track(eObserver*, float dt) {
  if (!_path) return 0;
  const ePoint3 target = targetPoint();
  const float d0 = distance(target, _actPathPos);
  const float opt = optimalDistance();
  // Both walks share this budget, each spending it on its own.
  const float budget = walkBudget() * dt;
  const bool debug = isDebugKeyOn(kPathCamCtrlDebugKey);
  if (debug)
    std::printf("optDist: %15.8f, actDist: %15.8f, actPathPos: %15.8f\n", double(opt), double(d0),
                double(_actPathPos));
  const bool graph = pathCamCtrlIsGraphPage();
  // At exactly the optimum, or with an undefined distance, the position is kept.
  if (d0 != opt && !std::isnan(d0)) {
    // Too far: look for a nearer point both ways; too near: a farther one.
    const bool tooFar = d0 > opt;
    const Walk forward = walk(target, 1, budget, opt, tooFar);
    const Walk backward = walk(target, -1, budget, opt, tooFar);
    if (graph) {
      const float sign = tooFar ? 1 : -1;
      plot(0, tooFar ? "(float)iF + 50.0f" : "-(float)iF + 50.0f", sign * float(forward.steps) + 50.0f);
      plot(1, tooFar ? "(float)iB + 50.0f" : "-(float)iB + 50.0f", sign * float(backward.steps) + 50.0f);
    }
    // Too far: the walk that got nearer wins, backward on a tie. The bisection bracket then has
    // the walk's end on the near side, below for backward and above for forward.
    if (tooFar) {
      if (backward.best <= forward.best)
        bisect(backward.t, true);
      else
        bisect(forward.t, false);
    } else {
      // Too near: the walk that got farther wins, backward on a tie, and the current, near
      // position is the lower end only for a forward walk.
      if (backward.best < forward.best)
        bisect(forward.t, true);
      else
        bisect(backward.t, false);
    }
  }
  const float d1 = distance(target, _actPathPos);
  if (graph) {
    plot(2, "5.0f * (actDist1 - optDist)", 5.0f * (d1 - opt));
    plot(3, "_actPathPos", _actPathPos);
  }
  if (debug)
    std::printf("curTime[actPos]/post: %8.4f actDist/post-optDist: %10.6f\n", double(_actPathPos), double(d1 - opt));
  return _actPathPos;
}

void ePathCamCtrl::offer(eObserver* context, float candidate, float& best) {
  // -1 means no candidate; the first valid candidate is taken as it is.
  if (candidate < 0) return;
  if (best < 0) {
    best = candidate;
    return;
  }
  bool better;
  // Mode 1 prefers the point nearest the eye, mode 2 the smallest parameter and any other mode the
  // largest.
  if (_searchMode == 1) {
    const ePoint3 eye = context ? context->getLocal().position : ePoint3();
    better = (pathPoint(candidate) - eye).length() < (pathPoint(best) - eye).length();
  } else if (_searchMode == 2) {
    better = candidate < best;
  } else {
    better = candidate > best;
  }
  if (better) best = candidate;
}

float ePathCamCtrl::findFirstOptimalInRange(eObserver* context, float a, float b, float step) {
  struct Depth {
    int32_t& depth;
    explicit Depth(int32_t& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } nesting(_searchDepth);
  if (_searchDepth > kMaxSearchDepth) {
    if (!loggedDeepSearch) {
      loggedDeepSearch = true;
      std::clog << "ePathCamCtrl::findFirstOptimalInRange(): possible inf recursion. " << "(" << a << ", " << b
                << ")" << std::endl;
    }
    // Beyond three nested levels the search logs once and returns 0.
    return 0;
  }
  // A step that is not positive, or a reversed or undefined range, yields no candidate.
  if (!(step > 0) || !(b >= a)) return -1;
  const ePoint3 target = targetPoint();
  const float opt = optimalDistance();
  // Counted samples: a sum of steps may never reach b in floating point.
  const int32_t intervals = std::max(1, int32_t(std::ceil((b - a) / step - 1e-4f)));
  float best = -1;
  float previousT = a, previousDiff = 0, previousChange = 0;
  for (int32_t i = 0; i <= intervals; ++i) {
    const float t = i == intervals ? b : a + float(i) * step;
    const float diff = distance(target, t) - opt;
    if (i > 0) {
      if (below(previousDiff) != below(diff)) {
        // Bisection converges on the crossing only with the side of the
        // lower end: near when the distance rises through the optimum.
        _actPathPos = previousT;
        // Bisection starts from the previous sample, so that sample is the lower end and its side
        // of the optimum decides lowIsNear.
        offer(context, bisect(t, below(previousDiff)), best);
      }
      const float change = diff - previousDiff;
      // The two intervals on each side of the turning sample are sampled again six times finer,
      // one level deeper.
      if (i > 1 && below(change) != below(previousChange) && diff >= 0) {
        // A turning point above the optimum may dip below it between samples.
        offer(context, findFirstOptimalInRange(context, t - 2 * step, t - step, step / 6), best);
        offer(context, findFirstOptimalInRange(context, t - step, t, step / 6), best);
      }
      previousChange = change;
    }
    previousT = t;
    previousDiff = diff;
  }
  return best;
}

float ePathCamCtrl::findFirstOptimal(eObserver* context) {
  // Keys are counted on the path's first spline only; a path without splines counts as none.
  const int32_t keys = _path->_splines.count > 0 && _path->_splines[0] ? _path->_splines[0]->_knots.count : 0;
  // A path of fewer than two keys has no curve to search.
  if (keys < 2) return 0;
  // 7k - 6 intervals: 8 for two keys and 15 for three.
  const float t = findFirstOptimalInRange(context, 0, 1, 1.0f / float(7 * keys - 6));
  if (t >= 0) return t;
  std::printf("WARNING: ePathCameraCtrl::findFirstOptimal(): no solution, using time = 0.\n");
  return 0;
}
