/*
 * Ambient-only light: apply loads its ambient colour into the fixed-function light for the given
 * slot and sets diffuse and specular to zero, so it adds no directional shading.
 */
#include "scene/AmbientLight.h"

#include <GL/gl.h>

E_DEFINE_CLASS(eAmbientLight, "eAmbientLight", 0x03454503, &eLight::typeInfo, plain, eNode::dispatcher)

eObject* eAmbientLight::clone(eCloner& cloner) { return new eAmbientLight(*this, cloner); }

void eAmbientLight::apply(eDrawContext&, int32_t slot) {
  static const float none[4] = {0, 0, 0, 0};
  // Slot n drives GL_LIGHT0 + n.
  const GLenum light = GL_LIGHT0 + GLenum(slot);
  glLightfv(light, GL_DIFFUSE, none);
  glLightfv(light, GL_AMBIENT, &_ambient.x);
  glLightfv(light, GL_SPECULAR, none);
}
