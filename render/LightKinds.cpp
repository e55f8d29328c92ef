// The two light kinds: set-up in their OpenGL slots, debug shapes, records.
#include <GL/gl.h>

#include <cmath>
#include <ostream>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/math/MathText.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/Light.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eOmniLight, "eOmniLight", 0x03454502, &eLight::typeInfo, plain, eNode::dispatcher)
E_DEFINE_CLASS(eDirectionalLight, "eDirectionalLight", 0x03454501, &eLight::typeInfo, plain, eNode::dispatcher)

int32_t rangedLightsInUse = 0;
// Both warnings start armed, and environment drawing disarms each with its first message.
bool warnInfiniteLights = true;
bool warnRangedLights = true;

namespace {
// With no transform ancestor, a node is taken to sit at the world origin with no rotation.
eSRP worldOf(eTransform* owner) { return owner ? owner->getWorld() : eSRP::identity(); }

// A transform's own world position; other nodes take their nearest transform's.
ePoint3 worldPosition(eNode* node) {
  eTransform* t = eKindCast<eTransform>(node);
  return worldOf(t ? t : node->getParentTransform()).position;
}
}  // namespace

eOmniLight::eOmniLight(const eOmniLight& source, eCloner& cloner)
    : eLight(source, cloner), _position(source._position), _attenuation(source._attenuation) {}

eObject* eOmniLight::clone(eCloner& cloner) { return new eOmniLight(*this, cloner); }

void eOmniLight::serialize(eArchive& ar) {
  eLight::serialize(ar);
  ar.serialize(_position);
  ar.serialize(_attenuation);
}

void eOmniLight::dump(std::ostream& os, int32_t indent) {
  eLight::dump(os, indent);
  const std::string pad(size_t(indent), ' ');
  os << pad << "atten: c: " << _attenuation.x << ", l: " << _attenuation.y << ", q: " << _attenuation.z << "\n";
  // Quadratic attenuation q reaches a factor of 1 at distance 1/sqrt(q), e.g. q = 0.0001 gives
  // 100; nothing prints for q at or below 0.
  if (_attenuation.z > 0) os << "far atten start radius: c: " << 1 / std::sqrt(_attenuation.z) << "\n";
}

void eOmniLight::apply(eDrawContext& context, int32_t slot) {
  eLight::apply(context, slot);
  // The position is taken into world space through the parent transform, and the stack's base
  // entry is loaded because OpenGL stores a light position through the modelview in force at that
  // moment.
  const ePoint3 p = worldOf(getParentTransform()).transformPoint(_position);
  const GLenum light = GL_LIGHT0 + GLenum(slot);
  glPushMatrix();
  glLoadMatrixf(context._stack.baseEntry().matrix.m);
  const float position[4] = {p.x, p.y, p.z, 1};
  glLightfv(light, GL_POSITION, position);
  glLightf(light, GL_CONSTANT_ATTENUATION, _attenuation.x);
  glLightf(light, GL_LINEAR_ATTENUATION, _attenuation.y);
  glLightf(light, GL_QUADRATIC_ATTENUATION, _attenuation.z);
  // The debug shapes are a solid sphere of radius 10 at the light and a wire sphere at the
  // attenuation radius.
  if (context._lightDebug) {
    context.beginDebugDraw();
    glColor4fv(&_diffuse.x);
    drawSphere(p, 10, true);
    if (_attenuation.z > 0) drawSphere(p, 1 / std::sqrt(_attenuation.z), false);
    context.endDebugDraw();
  }
  glPopMatrix();
}

eDirectionalLight::eDirectionalLight(const eDirectionalLight& source, eCloner& cloner)
    : eLight(source, cloner), _direction(source._direction), _target(cloner.cloneAs(source._target.get())) {}

eObject* eDirectionalLight::clone(eCloner& cloner) { return new eDirectionalLight(*this, cloner); }

void eDirectionalLight::serialize(eArchive& ar) {
  eLight::serialize(ar);
  ar.serialize(_direction);
  ar.serializeRef(_target);
}

void eDirectionalLight::dump(std::ostream& os, int32_t indent) {
  eLight::dump(os, indent);
  os << std::string(size_t(indent), ' ');
  if (_target)
    os << "target name: " << _target->getName().c_str() << ", target address: " << static_cast<const void*>(_target.get());
  else
    os << "target = null";
  os << "\n";
}

void eDirectionalLight::apply(eDrawContext& context, int32_t slot) {
  eLight::apply(context, slot);
  eTransform* owner = getParentTransform();
  const GLenum light = GL_LIGHT0 + GLenum(slot);
  glPushMatrix();
  // With a target, the direction is computed again at each set-up as the light's world position
  // minus the target's, pointing back towards the light as OpenGL reads a w = 0 position; it
  // overwrites _direction, so it stays after the target is detached.
  if (_target) {
    glLoadMatrixf(context._stack.baseEntry().matrix.m);
    const ePoint3 from = worldOf(owner).position, to = worldPosition(_target);
    _direction = from - to;
    const float direction[4] = {_direction.x, _direction.y, _direction.z, 0};
    glLightfv(light, GL_POSITION, direction);
    if (context._lightDebug) {
      context.beginDebugDraw();
      glColor4fv(&_diffuse.x);
      drawSphere(from, 4, true);
      glColor3f(1, 1, 0);
      drawArrow(from, to);
      context.endDebugDraw();
    }
  } else {
    // Without a target the direction is in the owner's frame: the stack top becomes base times the
    // owner's world, goes to OpenGL, and is popped so the context's stack ends as it began.
    context._stack.push();
    context._stack.loadBase();
    context._stack.multiply(worldOf(owner));
    glLoadMatrixf(context._stack.top());
    const float direction[4] = {_direction.x, _direction.y, _direction.z, 0};
    glLightfv(light, GL_POSITION, direction);
    if (context._lightDebug) {
      // The lighting state is pushed and lighting is switched off, so the debug line draws in flat
      // colour; the pop restores it.
      glPushAttrib(GL_LIGHTING_BIT);
      glDisable(GL_LIGHTING);
      glColor3f(1, 0, 0.5f);
      drawLine(ePoint3(0, 0, 0), _direction * 100);
      glPopAttrib();
    }
    context._stack.pop();
  }
  glPopMatrix();
}
