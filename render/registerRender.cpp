// Registration of the rendering library's classes, in class-table order,
// and the level preparation's hooks that rendering fills.
#include "render/Bitmap.h"
#include "render/CameraCtrl.h"
#include "render/GLInfo.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "render/Observer.h"
#include "render/Texture.h"
#include "scene/LevelPrep.h"

void registerRenderClasses() {
  const eTypeInfo* const classes[] = {
      &eBitmap::typeInfo,        &eBitmapEvaluator::typeInfo, &eGLInfo::typeInfo,   &eLight::typeInfo,
      &eMaterial::typeInfo,      &eMaterialState::typeInfo,   &eObserver::typeInfo, &eTexTransform::typeInfo,
      &eTexture::typeInfo,
      // The cameras' controller base, with the observer that calls it.
      &eCameraCtrl::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);

  theLevelPrepHooks.hasMovingUOffset = [](eRefCounter* transform) {
    const eTexTransform* t = eKindCast<eTexTransform>(transform);
    return t && t->hasMovingUOffset();
  };
  theLevelPrepHooks.mirrorUOffset = [](eRefCounter* transform) {
    if (eTexTransform* t = eKindCast<eTexTransform>(transform)) t->mirrorUOffset();
  };
}
