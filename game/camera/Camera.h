#pragma once
// A camera placed in a level (eCamera): an observer that level designers
// animate or give a camera controller, never drawn through directly
// (updateCamera does nothing). Its record follows the observer's: look-at node,
// field-of-view controller, look distance 600, the path value 200, 80, 0, the
// look-at-target flag. A controller answers every message first; then the cut
// and blend (switch) messages scripts send go on to the master camera, the game
// application's observer when it is an eGameCamera, with the camera itself as
// the argument. While it is one of the master camera's sources, its controller
// moves the master camera; controllerHook runs the controller's secondUpdate.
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
