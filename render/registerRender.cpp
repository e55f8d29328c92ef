// Registration of the rendering library's classes, in class-table order, and
// the hooks the scene graph's level preparation calls on texture transforms.
#include "render/Bitmap.h"
#include "render/CameraCtrl.h"
#include "render/Environment.h"
#include "render/FogEnv.h"
#include "render/GLInfo.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "render/Observer.h"
#include "render/ShadowCaster.h"
#include "render/ShadowManager.h"
#include "render/ShadowPass.h"
#include "render/ShadowVolume.h"
#include "render/TexImageEvaluator.h"
#include "render/Texture.h"
#include "render/TrashShape.h"
#include "render/WaterTexGen.h"
#include "scene/LevelPrep.h"

namespace {

// Unchecked cast: texScaleCtrl and dropTexScaleCtrls rely on their caller passing an
// eTexTransform, while the other two hooks check the kind themselves.
eTexTransform* asTexTransform(eRefCounter* transform) { return static_cast<eTexTransform*>(transform); }

// Fills the level-preparation hook table so scene code can reach texture transforms without
// knowing eTexTransform; each hook receives the transform as a plain eRefCounter.
void installLevelPrepHooks() {
  theLevelPrepHooks.texTransformOf = [](eTexture* texture) -> eRefCounter* { return texture->_transform.get(); };
  // Axis 0 selects the U scale controller; any other value selects V.
  theLevelPrepHooks.texScaleCtrl = [](eRefCounter* transform, int32_t axis) -> eCtrl<float>* {
    eTexTransform* t = asTexTransform(transform);
    return axis == 0 ? t->UScale.get() : t->VScale.get();
  };
  // Both scale controllers are cleared at once, whichever axis the caller was working on.
  theLevelPrepHooks.dropTexScaleCtrls = [](eRefCounter* transform) {
    eTexTransform* t = asTexTransform(transform);
    t->UScale = nullptr;
    t->VScale = nullptr;
  };
  // False for a transform of another kind.
  theLevelPrepHooks.hasMovingUOffset = [](eRefCounter* transform) {
    const eTexTransform* t = eKindCast<eTexTransform>(transform);
    return t && t->hasMovingUOffset();
  };
  // Transforms of another kind are left untouched.
  theLevelPrepHooks.mirrorUOffset = [](eRefCounter* transform) {
    if (eTexTransform* t = eKindCast<eTexTransform>(transform)) t->mirrorUOffset();
  };
}

}  // namespace

// Every class record is registered before any hook is installed.
void registerRenderClasses() {
  // A class absent from this array is never registered by this function, so a new render class
  // needs its record added here.
  const eTypeInfo* const classes[] = {
      &eBitmap::typeInfo,        &eBitmapEvaluator::typeInfo, &eDirectionalLight::typeInfo, &eEnvironment::typeInfo, &eFogEnv::typeInfo, &eGLInfo::typeInfo,   &eLight::typeInfo,
      &eMaterial::typeInfo,      &eMaterialState::typeInfo,   &eObserver::typeInfo, &eOmniLight::typeInfo,
      &eShadowCaster::typeInfo,  &eShadowCtrl::typeInfo,      &eShadowManager::typeInfo,    &eShadowVolume::typeInfo,
      &eSimpleShadow::typeInfo,  &eTexTransform::typeInfo,
      &eTexture::typeInfo,       &eTrashBox::typeInfo,        &eTrashCylinder::typeInfo,    &eTrashLine::typeInfo,
      &eTrashOBox::typeInfo,     &eTrashShape::typeInfo,      &eTrashSphere::typeInfo,      &eTrashText3D::typeInfo,
      // Procedural images and the water surface.
      &eHiperUnknownAlphaRotateTexEvaluator::typeInfo, &eHiperUnknownHybridTexEvaluator::typeInfo,
      &eHiperUnknownTexEvaluator::typeInfo, &eImageMoverAlphaGradientEvaluator::typeInfo,
      &eImageMoverEvaluator::typeInfo, &eMotionBlurCombiner::typeInfo, &eSineImageEvaluator::typeInfo,
      &eTexImageDeformer::typeInfo, &eWaterTexGen::typeInfo,
      // The cameras' controller base, with the observer that calls it.
      &eCameraCtrl::typeInfo,
  };
  // One registration call per record, in array order.
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
  // The texture-transform hooks go in first, then the environment and render hooks.
  installLevelPrepHooks();
  installEnvironmentHooks();
  registerRenderHooks();
}
