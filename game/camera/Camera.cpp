/*
 * Routes the level camera's messages and handles its cloning, record and sampling. Enumeration
 * lists the switch messages, then the group's own. At run time a controller gets first say.
 * Camera-switch names are rebuilt into a reference message naming this camera, while master
 * messages go on unchanged, both to the application's eGameCamera. IC goes up in each constructor
 * and down in the destructor.
 */
#include "game/camera/Camera.h"

#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/camera/GameCamera.h"

E_DEFINE_CLASS(eCamera, "eCamera", 0x0CA4E7A1, &eObserver::typeInfo, plain, eCamera::dispatcher)

int32_t eCamera::IC = 0;

namespace {

// Sent to the master camera with the level camera as argument.
const char* const kCameraSwitches[] = {
    "blend_to_camera",     "blend_to_camera_bidir_search", "blend_to_camera_fwd_search", "blend_to_camera_bkw_search",
    "cut_to_camera",       "cut_to_camera_bidir_search",   "cut_to_camera_fwd_search",   "cut_to_camera_bkw_search",
};
// Sent on to the master camera as they are.
const char* const kMasterMessages[] = {"cut_to_game_camera", "blend_to_game_camera", "look_at_zib", "look_at",
                                       "look_at_nothing"};

eGameCamera* masterCamera() {
  // getApplicationObserver may be unset; an unset hook or an observer that is not an eGameCamera
  // gives null, and the dispatcher then falls back to the group's handling.
  return eKindCast<eGameCamera>(getApplicationObserver ? getApplicationObserver() : nullptr);
}

}  // namespace

int32_t eCamera::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // These take no argument; only setSideMoveLimits carries a value, a float pair.
    for (const char* name : {"cut_to_game_camera", "blend_to_game_camera", "cut_to_camera_bidir_search",
                             "blend_to_camera_bidir_search", "cut_to_camera_fwd_search", "blend_to_camera_fwd_search",
                             "cut_to_camera_bkw_search", "blend_to_camera_bkw_search", "cut_to_camera",
                             "blend_to_camera"})
      e->enumMessage(name, nullptr);
    e->enumMessage("setSideMoveLimits", &eFloatPair::typeInfo);
    return eGroup::dispatcher(object, message);
  }
  eCamera* camera = static_cast<eCamera*>(object);
  if (!camera) return eGroup::dispatcher(object, message);
  if (eCameraCtrl* controller = camera->_controller) {
    const int32_t answer = controller->handleMessage(message);
    // -1 means the controller left the message alone; any other answer ends dispatch, so a
    // controller can keep switch messages from the master camera.
    if (answer != -1) return answer;
  }
  eGameCamera* master = masterCamera();
  if (!master) return eGroup::dispatcher(object, message);
  for (const char* name : kCameraSwitches)
    if (message->is(name)) {
      // Only the name of the incoming message is kept; the new request carries this camera as both
      // argument and sender.
      eRefMsg request(eString(name), camera);
      request._sender = camera;
      return master->handleMessage(&request);
    }
  for (const char* name : kMasterMessages)
    if (message->is(name)) return master->handleMessage(message);
  return eGroup::dispatcher(object, message);
}

eCamera::eCamera() : eObserver(ePoint3(), 0) {
  ++IC;
  _name = eString("observer");
}

// Node and controller references go through the cloner; the plain values are copied.
eCamera::eCamera(const eCamera& source, eCloner& cloner)
    : eObserver(source, cloner),
      _lookAtTarget(source._lookAtTarget),
      _lookAtNode(cloner.cloneAs(source._lookAtNode.get())),
      _fovCtrl(cloner.cloneAs(source._fovCtrl.get())),
      _spare80(source._spare80),
      _lookDistance(source._lookDistance),
      _spare0(source._spare0),
      _pathValue(source._pathValue) {
  ++IC;
}

eCamera::~eCamera() {
  // Withdrawing from every master camera's ring means no ring still lists this camera once it is
  // gone.
  eGameCamera::withdrawEverywhere(this);
  --IC;
}

eObject* eCamera::clone(eCloner& cloner) { return new eCamera(*this, cloner); }

// Reading and writing share this order, which is the record's layout; changing it makes older
// records read into the wrong fields.
void eCamera::serialize(eArchive& ar) {
  eObserver::serialize(ar);
  ar.serializeRef(_lookAtNode);
  ar.serializeRef(_fovCtrl);
  ar.serialize(_lookDistance);
  ar.serialize(_pathValue);
  ar.serialize(_spare80);
  ar.serialize(_spare0);
  ar.serialize(_lookAtTarget);
}

bool eCamera::updateCamera(float, float) { return false; }

void eCamera::controllerHook() {
  if (_controller) _controller->secondUpdate(this);
}

ePoint3 eCamera::getLookVectorAt(float time) {
  if (_lookAtNode) E_FATAL("< NOT implemented!!! >");
  // A transform controller's rotation at the time wins over the current world rotation; the view
  // is -z of that rotation, so a look distance of 600 rotates (0, 0, -600).
  const eQuat rotation = _ctrl ? _ctrl->evaluate(time).rotation : _world.rotation;
  return rotation.rotate(ePoint3(0, 0, -_lookDistance));
}

// Without a field-of-view controller, the observer's fixed _fov is returned whatever the time.
float eCamera::getFovAt(float time) { return _fovCtrl ? _fovCtrl->evaluate(time) : _fov; }
