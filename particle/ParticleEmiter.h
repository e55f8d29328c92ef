#pragma once
// The scene node that runs a particle effect: its children are particle
// sets, it owns the effect's clock, follows the world transform of the
// transform above it, decides once per frame how far the clock moves, thins
// spawning with the camera distance and asks every set to spawn. The shape
// subclasses place each newborn particle: a point moving with the node, a
// segment, a rectangle, a sphere surface. Scripts start, stop and restart
// the effect; a linked sound emitter child plays a sample at each restart.
//
// One-shot effects (a clock that does not loop) advance in the scene update
// and load paused, waiting for a command; looping ones advance only in
// frames in which they are drawn, so effects out of view cost nothing but
// their bounding tests. Directions come from the 0.1-degree table filled by
// linkParticleLibrary, not from trigonometric calls. Main thread only.
//
// eParticleEmiter (an eGroup and the sets' eParticleSource; abstract) and its
// shapes ePointEmiter, eLineEmiter, ePlaneEmiter, eSphereEmiter
// (particle/EmiterShapes.cpp, shape outlines under the debug key '?'). The
// embedded eGlobalCtrl clock advances by the step since the last advance
// clamped to [0.001, 1] (0.5 after construction or a kill): one-shot clocks in
// update with the scene time and the parent transform, looping ones in
// innerDraw with the draw context's _animTime and transform. Each advance
// copies the parent transform's world place (the origin without one; begin
// warns), sets the distance fade from getApplicationObserver() (near 32000 >
// far 16000: a step at 32000 x scale, as any ramp with far not beyond near; 0
// while the current scene is not the application's) and spawns every child set.
// A record whose clock time is not finite or whose cycle is not a finite
// duration above 0 is refused (archive fatal). Birth places: the point between
// the previous (w 0) and current (w 1) place, the line between its world ends,
// the plane on its turned rectangle, the sphere on its (unturned) surface,
// inward by default; directions from particleSineTable (4500 entries), cone and
// azimuth clamped to [0, 360] in the setters and on load. Script "play",
// "restartThenPlay", "finishEmit", "startEmit", "kill", "stopEmit" (answered
// 1). kill(restart): clock cleared, paused = stopped, sets reset (the scene's
// reset is kill(true): looping sets prewarm); a paused or finished emitter
// disables itself at the next update, and its parent when it is the only child.
// restartThenPlay and startEmit re-anchor the parent transform first; the
// restart plays _soundName on the linked sound emitter child
// (attachSoundEmiter: an eSndEmiterOmni). Record after the group's: times and
// angles, the clock, rotation, paused (from 71), stopped (paused = stopped on
// load), LOD values, then from 105 the sound (a link to anything but a child is
// dropped with a warning, against reference cycles; an unlinked, unowned sound
// node is dropped); one-shot effects read or written come out stopped and
// paused. Seeds fuzz/corpus/archive/particle-*-emiter* (point also at 104 and
// 70, which the node record refuses).
#include <cstdint>

#include "core/math/Box3.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "particle/GlobalCtrl.h"
#include "particle/ParticleSource.h"
#include "scene/Group.h"

class eSndEmiter;
class eTransform;

class eParticleEmiter : public eGroup, public eParticleSource {
  E_DECLARE_CLASS(eParticleEmiter);

 public:
  // "play", "restartThenPlay", "finishEmit", "startEmit", "kill", "stopEmit";
  // the rest goes to the group's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eParticleEmiter();
  eParticleEmiter(const eParticleEmiter& source, eCloner& cloner);
  ~eParticleEmiter() override;

  void serialize(eArchive& ar) override;
  // One-shot effects advance here with the scene time; a finished or paused
  // emitter switches itself off (and its parent, when it is the only child).
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  // Looping effects advance here, with the draw's time and transform.
  void innerDraw(eDrawContext& ctx) override;
  // Warns when no transform lies above (the effect then emits at the
  // origin) and loads the linked sample ahead.
  void begin() override;
  // The scene's reset is a restart: looping sets prewarm.
  void reset(eAnimate* ctx) override;

  // eParticleSource
  eGlobalCtrl* getGlobalCtrl() override { return &_ctrl; }
  bool hasAdvanced() const override { return _advanced; }
  float distanceFade() const override { return _distanceFade; }
  void shape(eParticle& particle, float t, float w) override { emitParticle(particle, t, w); }
  bool beginPrewarm() override;
  float worldScale() const override { return _worldScale; }

  // Fills the birth position and direction of a particle born at emitter
  // time t; w weighs the current position against the previous one.
  virtual void emitParticle(eParticle& particle, float t, float w) = 0;
  // Degrees, clamped to [0, 360], the range the sine table serves.
  void setConeAngle(float degrees);
  void setAzimuthRange(float degrees);
  float getConeAngle() const { return _coneAngle; }
  float getAzimuthRange() const { return _azimuthRange; }
  bool isPaused() const { return _paused; }
  // Unpausing enables the node, and its parent when it is the only child.
  void setPaused(bool paused);
  void setStopped(bool stopped) { _stopped = stopped; }
  bool isStopped() const { return _stopped; }
  // The fade from the distance to the application's observer.
  void updateLOD(const ePoint3& position, float scale);
  // The bounding sphere around the box (radius -1 for an empty box).
  void setBoundFromBox(const eBox3& box);

  // Spawning stops in every set; live particles run out.
  void finishEmit();
  // Re-anchors the parent transform, then every set counts its spawning
  // from the current clock. Does not unpause.
  void startEmit();
  // Re-anchors, kills, unpauses and plays the linked sound.
  void restartThenPlay();
  // Clears the clock and the particles and re-applies the stopped state as
  // the paused one; restart makes looping sets prewarm.
  void kill(bool restart);
  // Moves the clock by the clamped step since the last call and spawns
  // from the transform's world place (the origin without one).
  void advance(float time, eTransform* transform);
  void copySettings(const eParticleEmiter& other);
  // A new omni-directional sound emitter child replaces the linked one.
  void attachSoundEmiter();
  void removeSoundEmiter();

  float _previousTime = -1;  // scene time of the last advance; negative: none yet
  float _step = 0;
  float _coneAngle = 0;
  float _azimuthRange = 0;
  ePoint3 _position;
  ePoint3 _previousPosition;
  eGlobalCtrl _ctrl;
  eQuat _worldRotation = eQuat::identity();
  float _worldScale = 1;
  bool _stopped = false;
  bool _paused = false;
  int32_t _lodLevel = 0;  // stored; every advance sets it to 0
  float _distanceFade = 0;
  // The defaults leave the ramp empty: near effects spawn fully, those from
  // 32000 x scale on at their sets' density.
  float _nearDistance = 32000;
  float _farDistance = 16000;
  int32_t _frameCounter = 0;  // stored; counts advances, wrapping round
  bool _advanced = false;
  eString _soundName;
  eRef<eSndEmiter> _soundEmiter;
  bool _ownsSoundEmiter = false;
  bool _otherScene = false;  // the current scene was not the application's at the last advance

 protected:
  // The debug key '?': the shapes outline themselves in white.
  static bool showsShape();
  // The unit cone direction of two draws, rotated into the world.
  ePoint3 coneDirection();
  // The parent transform's world place is recomputed and its previous one
  // made equal, so nothing is strewn between the old and the new position.
  void reanchor();
  void copyTransform(eTransform* transform);
  // This node, and its parent when it is the parent's only child: enabled,
  // or disabled (also initially when asked).
  void enableWithParent(bool on, bool initially);
};

class ePointEmiter : public eParticleEmiter {
  E_DECLARE_CLASS(ePointEmiter);

 public:
  ePointEmiter();
  ePointEmiter(const ePointEmiter& source, eCloner& cloner) : eParticleEmiter(source, cloner) {}
  eObject* clone(eCloner& cloner) override;
  void innerDraw(eDrawContext& ctx) override;
  // Between the previous (w 0) and the current position (w 1).
  void emitParticle(eParticle& particle, float t, float w) override;
};

class eLineEmiter : public eParticleEmiter {
  E_DECLARE_CLASS(eLineEmiter);

 public:
  eLineEmiter();
  eLineEmiter(const eLineEmiter& source, eCloner& cloner);
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;
  void innerDraw(eDrawContext& ctx) override;
  void reset(eAnimate* ctx) override;
  void emitParticle(eParticle& particle, float t, float w) override;
  void setLength(float length) { _length = length; }
  float getLength() const { return _length; }

  float _length = 128;
  ePoint3 _endA;  // offsets from the emitter position, world orientation
  ePoint3 _endB;

 private:
  void placeEnds(const eQuat& rotation, float scale);
};

class ePlaneEmiter : public eParticleEmiter {
  E_DECLARE_CLASS(ePlaneEmiter);

 public:
  ePlaneEmiter();
  ePlaneEmiter(const ePlaneEmiter& source, eCloner& cloner);
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;
  void innerDraw(eDrawContext& ctx) override;
  // On the rectangle over local x and y.
  void emitParticle(eParticle& particle, float t, float w) override;
  void setWidth(float width) { _width = width; }
  float getWidth() const { return _width; }
  void setHeight(float height) { _height = height; }
  float getHeight() const { return _height; }

  float _width = 256;
  float _height = 256;
};

class eSphereEmiter : public eParticleEmiter {
  E_DECLARE_CLASS(eSphereEmiter);

 public:
  eSphereEmiter();
  eSphereEmiter(const eSphereEmiter& source, eCloner& cloner);
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;
  void innerDraw(eDrawContext& ctx) override;
  // On the surface (not rotated), outward or toward the centre.
  void emitParticle(eParticle& particle, float t, float w) override;
  void setRadius(float radius) { _radius = radius; }
  float getRadius() const { return _radius; }
  void setInward(bool inward) { _inward = inward; }
  bool isInward() const { return _inward; }

  float _radius = 256;
  bool _inward = true;
};
