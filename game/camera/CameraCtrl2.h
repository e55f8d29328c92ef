#pragma once
// The interface through which the master camera drives a follow controller
// (in practice the hero's follow camera). Not a class of the class table: the
// controller that implements it is. A controller that dies withdraws itself
// from every master camera, whose ring entries hold it without a count.
#include "core/math/Point.h"

class eCamera;
class eCameraTarget;
class eCameraZonePacket;
class eGameCamera;
class eNode;
class eObserver;
struct eTypeInfo;

class eCameraCtrl2 {
 public:
  virtual ~eCameraCtrl2();

  // The top camera-zone hint; both null when the hint stack is empty.
  virtual void setCameraZone(eCameraZonePacket* packet, eNode* zoneTransform) = 0;
  // Prepares to blend back from the pose the camera has now.
  virtual void takeOver(eObserver* camera) = 0;
  // Re-places at once (activation, cut back).
  virtual void reset(eObserver* camera) = 0;
  // Re-places at once and forgets the target's filter state.
  virtual void hardReset() = 0;
  // One blend sub-step; also writes the camera's position.
  virtual void update(eGameCamera* camera, float dt, float clock) = 0;
  virtual bool canSteerX() = 0;
  virtual bool canSteerY() = 0;
  // The first-person view is on or blending.
  virtual bool isSubjective() = 0;
  virtual bool mayShowSteerIcon() = 0;
  // The eye point of the last update.
  virtual ePoint3 getEye() = 0;
  virtual ePoint3 getLookAtPoint() = 0;
  // A slave camera takes over: leave the first-person view at once.
  virtual void cancelSubjective(eCamera* camera) = 0;
  // The eCameraTarget part when asked for that class, else null.
  virtual eCameraTarget* queryTarget(const eTypeInfo* type) = 0;
};
