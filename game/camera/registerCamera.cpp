// Registration of the cameras' classes, in class-table order.
#include "core/lang/TypeInfo.h"
#include "game/camera/CameraTarget.h"

void registerCameraClasses() { Object::registerTypeInfo(&eCameraTarget::typeInfo); }
