/*
 * Defines both gadget classes and forwards their work to the application's observer, looked up
 * anew at every call, so neither gadget holds a camera between calls.
 */
#include "game/camera/CameraShaker.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "render/Observer.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eCameraFOVCtrl, "eCameraFOVCtrl", 0xCA3E7A0F, &Gadget::typeInfo, plain, eCameraFOVCtrl::dispatcher)
E_DEFINE_CLASS(eCameraShaker, "eCameraShaker", 0xCA3E7A11, &Gadget::typeInfo, plain, eCameraShaker::dispatcher)

namespace {

eObserver* cameraShakerMasterCamera() { return getApplicationObserver ? getApplicationObserver() : nullptr; }

}  // namespace

int32_t eCameraShaker::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("shake", nullptr);
    return noHandler(object, message);
  }
  // Other messages and a null object go to the default handler; with no observer, a shake returns
  // -1.
  if (!object || !message->is("shake")) return noHandler(object, message);
  eObserver* camera = cameraShakerMasterCamera();
  return camera ? camera->handleMessage(message) : -1;
}

int32_t eCameraFOVCtrl::dispatcher(eObject* object, eMsg* message) {
  // A result other than -1 means the float value handled the message itself.
  const int32_t handled = FloatValue::dispatch<&eCameraFOVCtrl::fov>(object, "fov", message, kDefaultFov);
  if (handled != -1) return handled;
  return noHandler(object, message);
}

void eCameraFOVCtrl::update(eAnimate&) { apply(); }

void eCameraFOVCtrl::restart() {
  fov.setClock(eScene::getCurrent());
  apply();
}

void eCameraFOVCtrl::apply() {
  if (eObserver* camera = cameraShakerMasterCamera()) camera->setFov(fov.value());
}
