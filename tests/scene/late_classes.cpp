/*
 * Registers TestEmitter under the name "eSndEmiter" as an eTransform subclass.
 */
#include "late_classes.h"

E_DEFINE_CLASS(TestEmitter, "eSndEmiter", 0x12345567, &eTransform::typeInfo, plain, eGroup::dispatcher)
