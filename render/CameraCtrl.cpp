/*
 * Registers the abstract camera controller with the class system, under eRefCounter.
 */
#include "render/CameraCtrl.h"

E_DEFINE_CLASS(eCameraCtrl, "eCameraCtrl", 0x00202122, &eRefCounter::typeInfo, abstract, noHandler)
