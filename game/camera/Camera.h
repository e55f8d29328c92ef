#pragma once
// A camera placed in a level: an observer that level designers animate or
// give a camera controller, never drawn through directly. Scripts send it cut
// and blend messages, which it passes on to the master camera (the game
// application's observer) with itself as the argument; while it is one of
// the master camera's sources, its controller moves the master camera.
//
// eCamera, the level camera (record after the observer's: look-at node,
// field-of-view controller, look distance 600, the path value 200, 80, 0, the
// look-at-target flag; a controller answers every message first, then the
// switch messages go to the application's observer when it is an eGameCamera;
// updateCamera does nothing; controllerHook runs the controller's
// secondUpdate).
#include <cstdint>

#include "anim/Ctrl.h"
#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "render/Observer.h"

class eCamera : public eObserver {
  E_DECLARE_CLASS(eCamera);

 public:
  // Live instances.
  static int32_t IC;

  // The cut and blend messages go to the master camera; a controller sees
  // every message first.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eCamera();
  eCamera(const eCamera& source, eCloner& cloner);
  // Withdraws the camera from every master camera's ring.
  ~eCamera() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  // A level camera never moves itself: the master camera calls its controller.
  bool updateCamera(float step, float time) override;
  // The controller's second update, when a controller is set.
  void controllerHook() override;

  // The view at the time, look distance long; fatal with a look-at node.
  ePoint3 getLookVectorAt(float time);
  // The field-of-view controller's value at the time, else the observer's.
  float getFovAt(float time);

  // The master camera's follow target supplies the look-at point.
  bool _lookAtTarget = true;
  // Else this node's world position, when set.
  eRef<eNode> _lookAtNode;
  eRef<eCtrl<float>> _fovCtrl;
  // Kept and saved with the camera, read by nothing.
  float _spare80 = 80;
  // The look-at point's distance along the view when neither applies.
  float _lookDistance = 600;
  float _spare0 = 0;
  // Read by the path camera controller.
  float _pathValue = 200;
};
