// Registration of the animation classes, in class-table order.
#include "anim/AnimState.h"
#include "anim/Ctrl.h"
#include "anim/Track.h"
#include "core/math/SRP.h"

void registerAnimClasses() {
  const eTypeInfo* const classes[] = {
      &eAnimState::typeInfo,   &eCtrl<ePoint3>::typeInfo, &eCtrl<eQuat>::typeInfo,
      &eCtrl<eSRP>::typeInfo,  &eCtrl<float>::typeInfo,   &eCtrlBase::typeInfo,
      &eTrack::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
}
