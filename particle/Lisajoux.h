#pragma once
// Particle flights on Lissajous-like curves (eLisajoux, a post-update callback
// shared by copies): the gadget keeps a pool of "numCurves" groups of
// "numCurveXforms" nodes (at most 256), private copies of "particleName" under
// "Lisajous" transforms in one scene group, "lisajoux: <script> / <gadget>".
// "attachTo" (processed, answered not handled; ignored without groups) starts
// the next group, round robin, at the given node: its nodes circle the node
// while sliding towards 30 units above the hero, or to "goUp" units above the
// node, eased by "timeBase"; on arrival (f >= 1) their emitters (first child,
// kind-checked) finish, and a few seconds later (past f 4) the nodes are
// hidden. A group whose node died ends at once (weak handle). The flights move
// after each scene update. Needs the hero through theGameFlowHooks.getHero.
// Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

// One curve group of a Lissajous gadget.
class eLisajouxInstace : public eRefCounter {
 public:
  TArray<eRef<eNode>> _nodes;  // "Lisajous" copies, the emitter as first child
  float _time = 0;             // curve time
  float _active = 0;           // 1 while flying
  float _phase = 0;            // degrees, drawn at start
  eWeakLink<eTransform> _attachNode;
  bool _finished = false;  // arrived; the emitters were told to finish
};

class eLisajoux : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eLisajoux);

 public:
  enum : int32_t { TIME_LINEAR = 0, TIME_SQUARE = 1, TIME_SINF = 2 };
  // More pool copies than this is the gadget's error at begin.
  static constexpr int32_t kMaxCopies = 256;

  // The properties, the time-base constants and "attachTo", which is acted
  // on and still answered as not handled (it goes on to the others).
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Copies share the one gadget.
  eObject* clone(eCloner& cloner) override;
  // Builds the pool once (the scene group, the copies, all idle) and joins
  // the scene's post-update list.
  void begin(Actor* actor, State* state) override;
  // Forgets the groups (their nodes stay in the scene group) and leaves the list.
  void end(Actor* actor, State* state) override;
  // Every group idle and hidden, emitters cleared; the next "attachTo" starts group 0.
  void restart() override;
  void postUpdate() override;

  // Starts the next group at the node; ignored without groups.
  void attachTo(eTransform* node);
  // The unit curve of node j at time t and phase p (degrees).
  static ePoint3 curvePoint(float t, int32_t j, float p);

  TArray<eRef<eLisajouxInstace>> _instances;
  eRef<eGroup> _group;
  eString _particleName{"eLisajoux particle name is invalid"};
  int32_t _numCurves = 3;
  int32_t _numCurveXforms = 2;
  float _rx = 48, _ry = 48, _rz = 48;
  float _timeScale = 4;
  float _goUp = 0;
  float _scale = 1;
  int32_t _nextInstance = 0;
  int32_t _timeBase = TIME_SQUARE;
};
