/*
 * Provides the emitter kinds that turn the listener's position into a pan and a volume. An omni
 * emitter fades with distance between two radii, a directional one stores two more parameters
 * after the omni ones, an ambient one is always heard at full volume and centred, and a box one
 * fades between an inner and an outer box. Each computePanVolume starts from an empty record and
 * answers whether the sound is audible; with forceMonoOutput the pan stays 0. Pan follows the cube
 * of the listener direction's x component, so small sideways components pan little: 0.5 gives 0.3
 * × 0.125 = 0.0375 for an omni emitter.
 */
#include "audio/EmitterKinds.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "audio/Voice.h"
#include "core/io/Archive.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eSndEmiterAmb, "eSndEmiterAmb", 0x09994523, &eSndEmiter::typeInfo, plain, eGroup::dispatcher)
E_DEFINE_CLASS(eSndEmiterBox, "eSndEmiterBox", 0x09994524, &eSndEmiter::typeInfo, plain, eGroup::dispatcher)
E_DEFINE_CLASS(eSndEmiterDir, "eSndEmiterDir", 0x09994527, &eSndEmiterOmni::typeInfo, plain, eGroup::dispatcher)
E_DEFINE_CLASS(eSndEmiterOmni, "eSndEmiterOmni", 0x09994525, &eSndEmiter::typeInfo, plain, eGroup::dispatcher)

namespace {

// NaN gives 0.
float clamp01(float x) { return x > 0 ? (x < 1 ? x : 1) : 0; }

}  // namespace

// ---- eSndEmiterOmni

eSndEmiterOmni::eSndEmiterOmni(const eSndEmiterOmni& source, eCloner& cloner)
    : eSndEmiter(source, cloner), _r1(source._r1), _r2(source._r2) {}

eObject* eSndEmiterOmni::clone(eCloner& cloner) { return new eSndEmiterOmni(*this, cloner); }

void eSndEmiterOmni::serialize(eArchive& ar) {
  eSndEmiter::serialize(ar);
  ar.serialize(_r1);
  ar.serialize(_r2);
}

bool eSndEmiterOmni::computePanVolume(eSoundPan& record, float) {
  record = eSoundPan{};
  // The distance is doubled before it is compared with the radii. With _r1 100 and _r2 300, a
  // listener 100 away gives d 200 and volume 1 - 100/200 = 0.5, and one more than 150 away is not
  // heard.
  const float d = 2 * (_world.position - eListener::transform.position).length();
  if (d > _r2) return false;
  // The division happens only for d above _r1 and at most _r2, so _r2 exceeds _r1 there.
  record.volume = d <= _r1 ? 1 : clamp01(1 - (d - _r1) / (_r2 - _r1));
  if (forceMonoOutput) return true;
  const ePoint3 v = listenerDirection();
  float pan = 0.3f * v.x * v.x * v.x;
  // A listener fully to the side (v.x 1) gets pan 0.3, halved to 0.15 at d 256.
  if (d < 512) pan = pan * d / 512;  // close to the ear, towards the centre
  record.pan = pan;
  return true;
}

void eSndEmiterOmni::innerDraw(eDrawContext& ctx) {
  eSndEmiter::innerDraw(ctx);
  if (!isDebugKeyOn('/')) return;
  ctx.beginDebugDraw();
  glLoadMatrixf(ctx._stack.top());
  // See-through: the spheres write no depth, so neither hides the other.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
  glDepthMask(GL_FALSE);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 0, 1, 0.1f);
  // The outer sphere is magenta and the inner white, both at 0.1 alpha around the emitter's
  // origin.
  drawSphere(ePoint3(), _r2, true);
  glColor4f(1, 1, 1, 0.1f);
  drawSphere(ePoint3(), _r1, true);
  // Restores the enable, blend, colour and depth-mask state pushed above.
  glPopAttrib();
  ctx.endDebugDraw();
}

// ---- eSndEmiterDir

eSndEmiterDir::eSndEmiterDir(const eSndEmiterDir& source, eCloner& cloner)
    : eSndEmiterOmni(source, cloner), _parameter1(source._parameter1), _parameter2(source._parameter2) {}

eObject* eSndEmiterDir::clone(eCloner& cloner) { return new eSndEmiterDir(*this, cloner); }

void eSndEmiterDir::serialize(eArchive& ar) {
  eSndEmiterOmni::serialize(ar);
  ar.serialize(_parameter1);
  ar.serialize(_parameter2);
}

// ---- eSndEmiterAmb

eObject* eSndEmiterAmb::clone(eCloner& cloner) { return new eSndEmiterAmb(*this, cloner); }

bool eSndEmiterAmb::computePanVolume(eSoundPan& record, float) {
  // Always audible, at full volume and centred, whatever the distance.
  record = eSoundPan{0, 1, 1};
  return true;
}

// ---- eSndEmiterBox

eSndEmiterBox::eSndEmiterBox(const eSndEmiterBox& source, eCloner& cloner)
    : eSndEmiter(source, cloner), _inner(source._inner), _outer(source._outer) {}

eObject* eSndEmiterBox::clone(eCloner& cloner) { return new eSndEmiterBox(*this, cloner); }

void eSndEmiterBox::serialize(eArchive& ar) {
  eSndEmiter::serialize(ar);
  ar.serialize(_inner);
  ar.serialize(_outer);
}

bool eSndEmiterBox::computePanVolume(eSoundPan& record, float) {
  record = eSoundPan{};
  // The listener in the boxes' frame, folded into the positive octant.
  ePoint3 q = _world.rotation.conjugate().rotate(eListener::transform.position - _world.position);
  q = ePoint3(std::fabs(q.x), std::fabs(q.y), std::fabs(q.z));
  auto inside = [&q](const ePoint3& half) { return q.x <= half.x && q.y <= half.y && q.z <= half.z; };
  // Beyond the outer box along any axis, the sound is silent.
  if (!inside(_outer)) return false;
  if (inside(_inner)) {
    record.volume = 1;
    return true;
  }
  // dIn is the straight-line distance to the inner box and dOut the distance to the nearest outer
  // face; the volume is dOut's share of their sum.
  const float dIn =
      ePoint3(std::max(q.x - _inner.x, 0.0f), std::max(q.y - _inner.y, 0.0f), std::max(q.z - _inner.z, 0.0f)).length();
  const float dOut = std::min({_outer.x - q.x, _outer.y - q.y, _outer.z - q.z});
  const float s = dIn + dOut;
  // With inner halves of 100, outer halves of 200 and the listener at (150, 0, 0), dIn is 50, dOut
  // is 50 and the volume is 0.5. A sum below 1 gives 0 rather than dividing by almost nothing.
  record.volume = s < 1 ? 0 : clamp01(1 - dIn / s);
  if (forceMonoOutput) return true;
  const ePoint3 v = listenerDirection();
  // The pan shrinks as the volume rises, so it is 0 at the inner box and at most 0.2 near the
  // outer one.
  record.pan = (1 - record.volume) * 0.2f * v.x * v.x * v.x;
  return true;
}
