#pragma once
// The camera controller an observer calls once per update to move itself
// (eCameraCtrl::updateObserver). Filled by: the cameras, which derive their
// controllers from it (ePathCamCtrl and the game camera's controllers).
#include "core/lang/Object.h"

class eObserver;

class eCameraCtrl : public eRefCounter {
  E_DECLARE_CLASS(eCameraCtrl);

 public:
  eCameraCtrl() = default;
  eCameraCtrl(const eCameraCtrl& source, eCloner& cloner) : eRefCounter(source, cloner) {}

  // Moves the observer for a step of the given length at the given time.
  virtual void updateObserver(eObserver* observer, float step, float time) = 0;
  // A second form of the update, with the observer only; nothing here.
  virtual void secondUpdate(eObserver*) {}
  // Back to the controller's start for the observer; nothing here.
  virtual void restart(eObserver*) {}
};
