// The particle benchmark's peer, in a unit of its own: Irrlicht's headers
// predate C++20 and compile as C++17 here.
#include "particle_bench_peer.h"

#include <irrlicht/irrlicht.h>

#include <vector>

#include "bench_timing.h"

double irrlichtParticleNs(int frames, int systemCount, int particles, int runs) {
  irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(256, 256));
  irr::scene::ISceneManager* scene = device->getSceneManager();
  irr::scene::ICameraSceneNode* camera =
      scene->addCameraSceneNode(nullptr, irr::core::vector3df(0, 0, -200), irr::core::vector3df(0, 0, 0));
  scene->setActiveCamera(camera);
  // 2048 alive: 2048 / 3.3 s emitted a second, each living 3.3 s (100 ticks).
  const irr::u32 lifeMs = 3333, perSecond = irr::u32(particles * 1000 / lifeMs);
  std::vector<irr::scene::IParticleSystemSceneNode*> systems;
  // A box emitter of a point's size: Irrlicht's point emitter gives at most
  // one particle a call, about 100 alive at 33 ms steps.
  for (int i = 0; i < systemCount; ++i) {
    irr::scene::IParticleSystemSceneNode* ps = scene->addParticleSystemSceneNode(false);
    irr::scene::IParticleEmitter* emitter =
        ps->createBoxEmitter(irr::core::aabbox3df(0, 0, 0, 0.001f, 0.001f, 0.001f), irr::core::vector3df(0, 0.03f, 0),
                             perSecond, perSecond, irr::video::SColor(255, 255, 255, 255),
                               irr::video::SColor(255, 255, 255, 255), lifeMs, lifeMs, 180,
                               irr::core::dimension2df(8, 8), irr::core::dimension2df(8, 8));
    ps->setEmitter(emitter);
    emitter->drop();
    irr::scene::IParticleAffector* fade = ps->createFadeOutParticleAffector(irr::video::SColor(0, 0, 0, 0), lifeMs);
    ps->addAffector(fade);
    fade->drop();
    irr::scene::IParticleAffector* gravity = ps->createGravityAffector(irr::core::vector3df(0, 0.01f, 0), lifeMs);
    ps->addAffector(gravity);
    gravity->drop();
    systems.push_back(ps);
  }
  irr::u32 now = 0;
  auto step = [&] {
    now += 33;
    for (irr::scene::IParticleSystemSceneNode* ps : systems) {
      // The particles move here; render only rebuilds the quads.
      ps->OnAnimate(now);
      ps->doParticleSystem(now);
      ps->render();
    }
  };
  for (int f = 0; f < 200; ++f) step();  // past the first life: steady state
  const double seconds = bestOf(runs, [&] {
    for (int f = 0; f < frames; ++f) step();
  });
  device->drop();
  return seconds / frames / (systemCount * particles) * 1e9;
}

