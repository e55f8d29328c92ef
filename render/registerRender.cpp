// Registration of the rendering library's classes, in class-table order.
#include "render/Light.h"
#include "render/Material.h"
#include "render/MaterialState.h"

void registerRenderClasses() {
  const eTypeInfo* const classes[] = {
      &eLight::typeInfo,
      &eMaterial::typeInfo,
      &eMaterialState::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
}
