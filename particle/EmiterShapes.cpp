// The four emission shapes: where a newborn particle starts and where it
// heads, and the outline each draws while the debug key '?' is on.
#include <GL/gl.h>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/math/Random.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleLibrary.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(ePointEmiter, "ePointEmiter", 0x0001E001, &eParticleEmiter::typeInfo, plain,
               eParticleEmiter::dispatcher)
E_DEFINE_CLASS(eLineEmiter, "eLineEmiter", 0x0001E002, &eParticleEmiter::typeInfo, plain,
               eParticleEmiter::dispatcher)
E_DEFINE_CLASS(ePlaneEmiter, "ePlaneEmiter", 0x0001E003, &eParticleEmiter::typeInfo, plain,
               eParticleEmiter::dispatcher)
E_DEFINE_CLASS(eSphereEmiter, "eSphereEmiter", 0x0001E004, &eParticleEmiter::typeInfo, plain,
               eParticleEmiter::dispatcher)

namespace {

// White outlines in the node's frame, after the particles.
class ShapeOutline {
 public:
  // Opens debug drawing, loads the node's matrix from the draw stack and saves the enable, colour
  // and colour-buffer state it changes; the destructor pops that state and closes debug drawing,
  // so each innerDraw leaves GL as it found it.
  explicit ShapeOutline(eDrawContext& ctx) : _ctx(ctx) {
    ctx.beginDebugDraw();
    glLoadMatrixf(ctx._stack.top());
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
  }
  ~ShapeOutline() {
    glPopAttrib();
    _ctx.endDebugDraw();
  }
  ShapeOutline(const ShapeOutline&) = delete;
  ShapeOutline& operator=(const ShapeOutline&) = delete;

 private:
  eDrawContext& _ctx;
};

// The node's emission axis.
void drawAxisArrow() { drawArrow(ePoint3(0, 0, 0), ePoint3(0, 0, 64)); }

}  // namespace

ePointEmiter::ePointEmiter() {
  // A narrow cone over the full azimuth, so particles leave close to the axis.
  _coneAngle = 5;
  _azimuthRange = 360;
}

eObject* ePointEmiter::clone(eCloner& cloner) { return new ePointEmiter(*this, cloner); }

void ePointEmiter::emitParticle(eParticle& particle, float t, float w) {
  // w blends the previous and current positions, spreading the births of one step along the
  // distance moved; w = 0.25 puts the birth a quarter of the way.
  particle.birthPosition = _previousPosition * (1 - w) + _position * w;
  particle.birthTime = t;
  particle.direction = coneDirection();
}

void ePointEmiter::innerDraw(eDrawContext& ctx) {
  eParticleEmiter::innerDraw(ctx);
  if (!showsShape()) return;
  ShapeOutline outline(ctx);
  drawSphere(ePoint3(0, 0, 0), 8, false);
  drawAxisArrow();
}

eLineEmiter::eLineEmiter() {
  _coneAngle = 30;
  _azimuthRange = 360;
}

eLineEmiter::eLineEmiter(const eLineEmiter& source, eCloner& cloner)
    : eParticleEmiter(source, cloner), _length(source._length) {}

eObject* eLineEmiter::clone(eCloner& cloner) { return new eLineEmiter(*this, cloner); }

void eLineEmiter::placeEnds(const eQuat& rotation, float scale) {
  // Ends lie on local x, half the length each way, scaled and rotated; the emitter position is
  // added only at emission.
  _endA = rotation.rotate(ePoint3(-_length / 2 * scale, 0, 0));
  _endB = rotation.rotate(ePoint3(_length / 2 * scale, 0, 0));
}

void eLineEmiter::emitParticle(eParticle& particle, float t, float) {
  const float r = nextRandom();
  // r picks a point between the ends: r = 0.25 lies a quarter of the way from A to B.
  particle.birthPosition = _position + _endB * r + _endA * (1 - r);
  particle.birthTime = t;
  particle.direction = coneDirection();
}

void eLineEmiter::innerDraw(eDrawContext& ctx) {
  eParticleEmiter::innerDraw(ctx);
  // The ends are refreshed from the world rotation and scale on every draw, so emissions follow
  // the node's latest pose.
  placeEnds(_worldRotation, _worldScale);
  if (!showsShape()) return;
  ShapeOutline outline(ctx);
  drawLine(ePoint3(-_length / 2, 0, 0), ePoint3(_length / 2, 0, 0));
  drawAxisArrow();
}

void eLineEmiter::reset(eAnimate* ctx) {
  // reset places the ends from the parent transform before the base reset, so they are in place
  // even before the first draw.
  if (eTransform* transform = getParentTransform()) placeEnds(transform->_world.rotation, transform->_world.scale);
  eParticleEmiter::reset(ctx);
}

void eLineEmiter::serialize(eArchive& ar) {
  eParticleEmiter::serialize(ar);
  // The field order is the archive layout: the base's fields, the length, then both ends.
  ar.serialize(_length);
  ar.serialize(_endA);
  ar.serialize(_endB);
}

ePlaneEmiter::ePlaneEmiter() {
  _coneAngle = 0;
  _azimuthRange = 0;
}

ePlaneEmiter::ePlaneEmiter(const ePlaneEmiter& source, eCloner& cloner)
    : eParticleEmiter(source, cloner), _width(source._width), _height(source._height) {}

eObject* ePlaneEmiter::clone(eCloner& cloner) { return new ePlaneEmiter(*this, cloner); }

void ePlaneEmiter::emitParticle(eParticle& particle, float t, float) {
  const float r1 = nextRandom();
  const float r2 = nextRandom();
  // A uniform point on the rectangle centred on the node: r1 = 0 gives x = +width/2 and r1 near 1
  // gives −width/2, before scaling and rotation.
  const ePoint3 local((_width / 2 - r1 * _width) * _worldScale, (_height / 2 - r2 * _height) * _worldScale, 0);
  particle.birthPosition = _position + _worldRotation.rotate(local);
  particle.birthTime = t;
  particle.direction = coneDirection();
}

void ePlaneEmiter::innerDraw(eDrawContext& ctx) {
  eParticleEmiter::innerDraw(ctx);
  if (!showsShape()) return;
  ShapeOutline outline(ctx);
  const float x = _width / 2;
  const float y = _height / 2;
  drawLine(ePoint3(-x, -y, 0), ePoint3(x, -y, 0));
  drawLine(ePoint3(x, -y, 0), ePoint3(x, y, 0));
  drawLine(ePoint3(x, y, 0), ePoint3(-x, y, 0));
  drawLine(ePoint3(-x, y, 0), ePoint3(-x, -y, 0));
  drawAxisArrow();
}

void ePlaneEmiter::serialize(eArchive& ar) {
  eParticleEmiter::serialize(ar);
  ar.serialize(_width);
  ar.serialize(_height);
}

eSphereEmiter::eSphereEmiter() = default;

eSphereEmiter::eSphereEmiter(const eSphereEmiter& source, eCloner& cloner)
    : eParticleEmiter(source, cloner), _radius(source._radius), _inward(source._inward) {}

eObject* eSphereEmiter::clone(eCloner& cloner) { return new eSphereEmiter(*this, cloner); }

void eSphereEmiter::emitParticle(eParticle& particle, float t, float) {
  particle.birthTime = t;
  // Below 3600 each: the draws are below 1.
  const int32_t i1 = int32_t(nextRandom() * 3600);
  const int32_t i2 = int32_t(nextRandom() * 3600);
  const float* s = particleSineTable;
  // u = (s[i1+900]·s[i2], s[i1]·s[i2], s[i2+900]); the reads reach index 4499 of the shared table.
  const ePoint3 u(s[i1 + 900] * s[i2], s[i1] * s[i2], s[i2 + 900]);
  particle.birthPosition = _position + u * (_radius * _worldScale);
  // Inward emitters start on the surface and head toward the centre along −u.
  particle.direction = _inward ? u * -1.0f : u;
}

void eSphereEmiter::innerDraw(eDrawContext& ctx) {
  eParticleEmiter::innerDraw(ctx);
  if (!showsShape()) return;
  ShapeOutline outline(ctx);
  // Blended at alpha 0.1 so the solid sphere does not hide the particles; the outline's saved
  // colour-buffer state undoes the blend settings.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 0.1f);
  drawSphere(ePoint3(0, 0, 0), _radius, true);
}

void eSphereEmiter::serialize(eArchive& ar) {
  eParticleEmiter::serialize(ar);
  // The field order is the archive layout: radius, then the inward flag.
  ar.serialize(_radius);
  ar.serialize(_inward);
}
