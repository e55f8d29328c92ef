#pragma once
// A whole swarm in one gadget (eBoids): at its first begin it fills its actor
// with copies of a boid template (the actor's last child actor, or an actor
// made around a named mesh, or a named scene file), and every begin scatters
// them at random in the swarm's box. Each tick every boid steers by separation
// from, cohesion toward and alignment with its (at most 8) neighbours, a push
// back from the box's faces, a flight from the hero and the drift of the
// swarm's actor; its speed drives its animation's rate and its node faces its
// direction, pitched with it. Boids use no NPC map and collide with nothing.
// The archive record is the gadget's alone; any status query is fatal. Main
// thread only.
//
// The first begin makes up to 256 copies (eCloner with shared controllers); a
// template child actor's child meshes give the box and leave, and a made actor
// comes from the inline text around "boidName" (held to file-name characters
// first). A box thinner than 2 is refused; the scatter draws from the shared
// random generator. Each tick (step capped at 1.1) the boids steer in turn,
// each seeing the earlier ones moved; the neighbours are the 8 lowest-index
// ones (findNeighbours, virtual: the benchmark's grid search overrides it),
// there is no flight within 1e-3 of the hero, each boid is clamped to the box
// shrunk by 1, and its animation rate is its speed factor + i/100.
#include <cstdint>
#include <vector>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/math/Box3.h"
#include "core/math/Point.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"

class eBoids : public Gadget {
  E_DECLARE_CLASS(eBoids);

 public:
  static constexpr int32_t kMaxNeighbours = 8;
  // Each boid is a deep copy of an actor: a typo in the count must not fill
  // the memory while the level starts.
  static constexpr int32_t kMaxBoids = 256;
  // The frame step is held to this, so that a slow frame cannot carry a
  // boid through the box's faces.
  static constexpr float kMaxStep = 1.1f;

  struct Boid {
    ePoint3 direction{0, -1, 0};
    float speed = 1;
    eRef<Actor> node;
  };

  // The 21 prop-section keys, then the stored properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Reads the prop-section values; at the first begin makes the boids
  // (fatal for a count above kMaxBoids, a name that cannot be a mesh's or a
  // box thinner than 2 on an axis); then places every child actor at random.
  void begin(Actor* actor, State* state) override;
  // The actor's world position becomes the one the drift is measured from.
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;

  virtual float getUpdateRate() const { return 30.0f; }
  virtual const char* getFamilyName() const { return "eBoids"; }
  // The boids other than i closer than "neighbourhood" to it, lowest
  // indices first, at most kMaxNeighbours.
  virtual void findNeighbours(int32_t i);

  std::vector<Boid>& boids() { return _boids; }
  const eBox3& box() const { return _box; }
  int32_t neighbourCount() const { return _neighbourCount; }
  const int32_t* neighbours() const { return _neighbours; }
  bool created() const { return _created; }

  // The prop-section values, under "<name>.<key>".
  float _separationWeight = 200;
  float _cohesion = 0.9f;
  float _alignment = 0.39f;
  float _dirInterpolation = 0.1f;
  float _neighbourhood = 512;
  float _heroRadius = 256;
  float _heroInfluence = 512;
  float _heroVelocityInfluence = 32;
  float _boundInfluence = 1024;
  float _hardTurnSpeedIncrease = 0.04f;
  float _easyTurnSpeedDecrease = 0.3f;
  float _maxVelocityFactor = 2;
  float _minVelocityFactor = 0.5f;
  float _velocity = 20;
  float _animRateFactor = 1;
  float _zDirectionDumper = 0.9f;
  float _directionUpAlignFactor = 1;
  float _directionDownAlignFactor = 1;
  float _zDirectionSpeedChange = 0;

  // Stored properties.
  float _minX = 0, _minY = 0, _minZ = 0, _maxX = 0, _maxY = 0, _maxZ = 0;
  float _boidsScale = 1;
  int32_t _numBoids = 8;
  eString _boidName;
  bool _useXrefProxy = true;

 protected:
  // The list findNeighbours fills.
  int32_t _neighbours[kMaxNeighbours] = {};
  int32_t _neighbourCount = 0;

 private:
  void readValues(State* state);
  // Fills the actor with the template's copies; the box from the meshes or
  // the properties.
  void create(Actor* actor);
  eRef<eNode> meshTemplate(Actor* actor);
  eRef<eNode> namedTemplate();
  void place(Actor* actor);
  void namedBox(const ePoint3& at);
  void steer(int32_t i, const ePoint3& hero, const ePoint3& drift, float k);

  std::vector<Boid> _boids;
  eBox3 _box{{0, 0, 0}, {0, 0, 0}};
  bool _created = false;
  ePoint3 _previous;
};
