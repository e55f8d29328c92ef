// particle_bench: the particle sets' update (spawn, ageing and the
// controllers) and quad building in ns per particle, on 16 full sets of
// 2048 particles (life 100 ticks) seen by a fixed observer in one-tick
// frames. Peer: Irrlicht's particle system scene node (Debian's
// libirrlicht-dev, linked into this benchmark only) under its null video
// driver, 16 systems with a point-sized box emitter, a fade-out and a
// gravity affector, the same live count and life, 33 ms steps, the particle
// step plus render (which rebuilds its camera-facing quads) a frame. Floor: a plain
// copy of 144 bytes per particle. Rows: the controllers matching the peer
// (alpha fade, constant size, linear rise, no turn or wobble) and all four
// with random turns and wobbles. The draw (glDrawArrays of 8 x 8-pixel quads, then glFinish) is
// timed apart, under Xvfb. Agreement: every set is full after each spawn.
// Arguments: frames (default 200).
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_report.h"
#include "particle_bench_peer.h"
#include "bench_timing.h"
#include "bench_window.h"
#include "core/math/Random.h"
#include "particle/ParticleSet.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "scene/Group.h"

namespace {

constexpr int kSets = 16;
constexpr int kSize = 256;
constexpr int kRuns = 3;
constexpr size_t kBytesPerParticle = 144;

// Particles born anywhere on the screen, still.
class BenchEmitter : public eGroup, public eParticleSource {
 public:
  BenchEmitter() : _clock(new eGlobalCtrl) {}
  eGlobalCtrl* getGlobalCtrl() override { return _clock; }
  bool hasAdvanced() const override { return true; }
  float distanceFade() const override { return 0; }
  void shape(eParticle& particle, float, float) override {
    particle.birthPosition = ePoint3(nextRandom() * 240 - 120, nextRandom() * 240 - 120, 0);
    particle.direction = ePoint3(0, 0, 0);
  }
  bool beginPrewarm() override { return false; }
  float worldScale() const override { return 1; }

  eRef<eGlobalCtrl> _clock;
};

void setConstant(eLinearCtrl& curve, float a, float b) {
  curve._keys.clear();
  curve.addKey(0, a);
  curve.addKey(1, b);
}

struct Effect {
  eRef<BenchEmitter> emitter = new BenchEmitter;
  std::vector<eParticleSet*> sets;  // owned by the emitter
};

Effect makeEffect(bool allControllers) {
  Effect e;
  for (int i = 0; i < kSets; ++i) {
    eParticleSet* set = new eParticleSet;
    set->_rate = 40;  // twice what keeps 2048 particles of 100 ticks alive
    set->_maxCount = kMaxParticles;
    set->_life = 100;
    set->_loop = 1;
    setConstant(set->_colorCtrl->_alphaCurve, 1, 0);
    setConstant(set->_posCtrl->_sizeCurve, 4, 4);
    setConstant(set->_posCtrl->_riseCurve, 0.05f, 0.05f);
    if (allControllers) {
      set->_rotationVariation = 0.5f;
      set->_oscillation = 1;
      set->_oscVariation1 = set->_oscVariation2 = 0.3f;
      set->setRandomRotation(true);
    }
    e.emitter->attachChild(set, -1);
    set->resetParticles(false);
    set->bakeControllers();
    e.sets.push_back(set);
  }
  return e;
}

// One frame of every set: the emitter's spawn, then the drawn update.
void frame(Effect& e, eDrawContext& context) {
  e.emitter->_clock->advance(1);
  const eGlobalCtrlOutputs& o = e.emitter->_clock->getOutputs();
  for (eParticleSet* set : e.sets) {
    set->spawn(*e.emitter, o);
    set->updateParticles(*e.emitter, o, context);
  }
}

// Ageing retires about 20 particles a set each tick; the next spawn refills them.
bool full(Effect& e) {
  e.emitter->_clock->advance(1);
  bool all = true;
  for (eParticleSet* set : e.sets) {
    set->spawn(*e.emitter, e.emitter->_clock->getOutputs());
    all = all && set->_numParticles == kMaxParticles;
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = sizeArgument(argc, argv, 1, 200, "[frames]");
  openBenchWindow("particle_bench", kSize, kSize);
  glMatrixMode(GL_PROJECTION);
  glOrtho(-kSize / 2, kSize / 2, -kSize / 2, kSize / 2, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eObserver> observer = new eObserver;
  observer->setLocal(eSRP::identity());
  context->_observer = observer;
  const int particles = kSets * kMaxParticles;
  std::printf("%i sets of %i particles (life 100 ticks), %i one-tick frames, best of %i runs\n", kSets,
              kMaxParticles, frames, kRuns);
  const double peer = irrlichtParticleNs(frames, kSets, kMaxParticles, kRuns);
  BenchReport report(BenchReport::kPeer, "Irrlicht 1.8 particle system (null driver), particle step + render");

  std::vector<unsigned char> from(kBytesPerParticle * size_t(particles), 1), to(from.size());
  const double copy = bestOf(kRuns, [&] {
    for (int f = 0; f < frames; ++f) {
      std::memcpy(to.data(), from.data(), from.size());
      from[size_t(f) % from.size()] = to[size_t(f * 7) % to.size()];
    }
  });
  const double copyNs = copy / frames / particles * 1e9;

  double fairNs = 0;
  for (const bool all : {false, true}) {
    Effect effect = makeEffect(all);
    for (int f = 0; f < 120; ++f) frame(effect, *context);  // past the first life: steady state
    const double update = bestOf(kRuns, [&] {
      for (int f = 0; f < frames; ++f) frame(effect, *context);
    });
    const double ns = update / frames / particles * 1e9;
    if (!all) fairNs = ns;
    report.time(all ? "update + build, all four controllers" : "update + build, fade/size/rise", "ns/particle", ns,
                peer, full(effect));
    if (all) continue;
    const double build = bestOf(kRuns, [&] {
      for (int f = 0; f < frames; ++f)
        for (eParticleSet* set : effect.sets) set->buildQuads(*context, set->_numParticles);
    });
    std::printf("buildQuads alone: %.4g ns/particle\n", build / frames / particles * 1e9);
    // The draw: one set at a time, 8 x 8-pixel quads, finished.
    glClear(GL_COLOR_BUFFER_BIT);
    const int draws = frames / 10 > 0 ? frames / 10 : 1;
    const double draw = bestOf(kRuns, [&] {
      for (int f = 0; f < draws; ++f) {
        for (eParticleSet* set : effect.sets) set->draw();
        glFinish();
      }
    });
    std::printf("draw (glDrawArrays + glFinish), no baseline: %.4g ns/particle\n", draw / draws / particles * 1e9);
  }
  const double ms = fairNs * particles / 1e6;
  std::printf("floor, memcpy of 144 bytes per particle: %.4g ns/particle; update + build is %.2fx it\n", copyNs,
              fairNs / copyNs);
  std::printf("update + build over the peer's time (goal: at most 2): %.2f\n", fairNs / peer);
  std::printf("update + build of %i particles: %.3f ms a frame (goal: under 1 ms)\n", particles, ms);
  return report.exitCode();
}
