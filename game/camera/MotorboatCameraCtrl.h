#pragma once
// The motor-boat course's follow camera (eMotorboatCameraCtrl). Up to three
// course splines ("trackers") are attached by script with "attachSpline" after
// each restart (more: fatal "Too many trackers."). Every frame the boat and the
// eye are projected onto each tracker with anim/SplineProjection, each tracker
// finds the point of its spline at least 150 behind the boat, and the weighted
// directions from the boat's projections to those points give the heading the
// camera looks from. Trackers are weighted by how near the boat runs to them
// and how well they agree with the chosen direction. The camera turns toward
// that heading at 2 degrees a time unit and overwrites the current zone packet
// with it as a kind 3 direction hint, which the follow step then follows; the
// eye offset is held within "range" of it from the 100th update. Without
// trackers, "no trackers." once a run. markSplineNode marks spline nodes for
// debugging (colour by number, static million-radius spheres up to the
// environment or scene). Headings here are atan2(y, x). Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "game/camera/FollowCameraCtrl.h"

class eBezierSplineNode;
class eNode;

// Gives a course spline its debug colour by its number (0 red, 1 green,
// 2 blue, any other yellow) and keeps it and its ancestors below the
// environment or the scene from being culled: each gets a static bounding
// sphere of radius 1000000 about the origin.
void markSplineNode(eBezierSplineNode& node, int32_t number);

class eMotorboatCameraCtrl : public eFollowCameraCtrl {
  E_DECLARE_CLASS(eMotorboatCameraCtrl);

 public:
  static constexpr int32_t kMaxTrackers = 3;
  // Whether the run has already reported a camera without trackers.
  static bool warnedNoTrackers;

  // "attachSpline" (a spline node), the property "range".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Forgets the trackers and looks from behind the actor again.
  void restart() override;
  bool wantsSubSteps() override { return false; }
  // Turns toward the trackers' direction (from the second call after a
  // restart), runs the follow step, then weighs the trackers again.
  void followUpdate(float dt) override;
  // From the 100th update on, holds the eye offset's heading within range
  // degrees of the camera's heading, keeping its horizontal length.
  void postFollowUpdate(ePoint3* offset) override;

  virtual void setTargetDirection(const ePoint3& direction);
  // The direction of the node's world x axis.
  virtual void setTargetDirectionFromNode(eNode* node);

  // Fatal beyond three trackers.
  void attachSpline(eBezierSplineNode* spline);

  struct Tracker {
    // Slot 0 serves the turn before the follow step, slot 1 the weighing after it.
    float boatParameter[2] = {};
    float cameraParameter[2] = {};
    eRef<eBezierSplineNode> spline;
    ePoint3 direction;  // the camera point minus the boat's projection
    float boatDistance = 0;  // of the boat from its projection
  };
  // Projects the boat and the observer (moved to 150 behind the boat's
  // projection along the spline when it is not that far behind) with the
  // slot's parameters.
  void updateTracker(Tracker& tracker, const ePoint3& observer, int32_t slot);
  // Lower is better: the boat's distance plus ten times the angle, in
  // degrees, between the tracker's direction and the reference.
  static float trackerScore(const Tracker& tracker, const ePoint3& reference);

  float _targetAngle = 0;  // radians
  float _currentAngle = 0;
  ePoint3 _targetDirection;
  bool _ready = false;
  float range = 60;  // degrees
  Tracker _trackers[kMaxTrackers];
  int32_t _trackerCount = 0;
  float _weights[kMaxTrackers] = {1, 0, 0};
  float _scores[kMaxTrackers] = {};
  int32_t _updateCount = 0;
};
