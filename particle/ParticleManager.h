#pragma once
// A script gadget (eParticleManager) that reuses a fixed round-robin pool of
// copies of one effect: each "attachTo" moves the next copy to a target node
// and restarts it, cutting short whatever that copy still played. Copies hang
// under the target and follow it, or, with "attachToSceneRoot", under a
// placement transform of their own under the scene root, at the target's pose
// of that moment. One pool is shared by every clone of the actor. Main thread
// only.
//
// Being shared, its clone returns itself. At its first begin it reads
// "maxNumParticles" (3; above 256 the gadget error "maxNumParticles %d: a pool
// holds at most 256 copies of an effect"; below 1 one copy), "particleName"
// (through the scene cache with loadEmiterArchive: the emitter of a scene file
// below the build path, detached; missing: "cannot load particle effect : %s"),
// "attachToSceneRoot", "offset.x/y/z", "scale" from the state; the copies are
// begun, prepared and kept out of commits, the cached one last; with scene-root
// placement one "$pmt" transform per copy under the scene's one
// "ParticleManagerTransforms" group. "attachTo" takes an eRefMsg of a node; a
// placement transform stands at the target's world pose + turned offset; a
// target inside that copy is refused with a warning; "traverse" walks every
// copy; restart disables the placement transforms.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eNode;
class eParticleEmiter;
class eTransform;

// The scene cache's loader of effect archives: the emitter a scene archive
// below the build path holds (its root, or the first emitter under it),
// detached; null when the file is missing or holds none.
eRef<eRefCounter> loadEmiterArchive(const char* name);

class eParticleManager : public Gadget {
  E_DECLARE_CLASS(eParticleManager);

 public:
  // Each copy is a deep copy of an effect: pools beyond this are refused.
  static constexpr int32_t kMaxPool = 256;

  // The properties, "attachTo" and the undeclared "traverse".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Once for the gadget's life: loads the effect and builds the pool.
  void begin(Actor* actor, State* state) override;
  // Hides the copies parked under the scene root.
  void restart() override;
  // The shared pool.
  eObject* clone(eCloner&) override { return this; }

  // Places and restarts the next copy.
  void attachTo(eNode* target);

  TArray<eRef<eParticleEmiter>> _emitters;
  TArray<eRef<eTransform>> _transforms;  // only with _attachToSceneRoot
  int32_t _maxNumParticles = 3;
  eString _particleName;
  int32_t _next = 0;
  bool _begun = false;
  bool _attachToSceneRoot = false;
  ePoint3 _offset;  // in the target's orientation
  float _scale = 1;
};
