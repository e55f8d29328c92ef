// Golden traces of the steering crowds: three flock members following a
// hero along a scripted path, and a seeded swarm of 16 boids with the hero
// passing through it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/lang/Ref.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "game/npc/Boids.h"
#include "game/npc/Flock.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "scene/TriMesh.h"
#include "tests/game/npc/flock_fixture.h"

namespace {

// tick, member, x, y, heading (binary); every 20th tick. Recorded from a
// reviewed run: a change needs a reviewer's note. With the default weights
// the separation (4 x 256 x r / (r^2 - 128^2)) matches the target force near
// 310 apart: the member nearest the hero follows it closely while the others
// keep their distance, and the last one turns back north when the hero does.
const char* const kFlockGoldenTrace = R"(20,0,227.6,387.3,7846
20,1,512.8,378.1,-5878
20,2,359.2,674.5,30004
40,0,178.7,305.5,3746
40,1,545.9,288.5,-2218
40,2,316.4,759.7,25806
60,0,172.2,210.8,-1626
60,1,551.7,192.9,364
60,2,231.4,782.5,12204
80,0,212.9,124.9,-6764
80,1,543.9,97.2,454
80,2,200.2,697.8,-1158
100,0,295.3,85.5,-17092
100,1,601.0,54.9,-21692
100,2,244.7,614.1,-7240
120,0,381.3,126.9,-20752
120,1,672.0,119.2,-22644
120,2,318.7,553.7,-10838
140,0,469.2,105.2,-9180
140,1,764.3,140.7,-16860
140,2,410.4,528.3,-15502
160,0,542.0,44.5,-12640
160,1,859.1,152.8,-19612
160,2,506.4,530.2,-16666
180,0,602.5,105.8,-30340
180,1,833.4,208.0,18742
180,2,601.8,535.4,-19104
200,0,534.5,119.5,10958
200,1,803.5,143.7,-3640
200,2,660.6,608.0,-27654
220,0,444.8,93.0,17514
220,1,870.4,87.2,-17032
220,2,727.0,674.4,-20928
240,0,381.4,159.0,28912
240,1,827.2,151.6,23600
240,2,813.1,650.0,-7732
260,0,361.6,252.9,30570
260,1,777.5,232.2,29464
260,2,817.6,558.8,3906
280,0,320.0,338.2,25638
280,1,775.0,325.7,-28074
280,2,750.8,538.7,27462
300,0,250.4,404.2,24864
300,1,849.4,294.9,-4810
300,2,743.0,634.1,-32604
)";

// tick, boid, x, y, z, speed factor; every 60th tick. Reviewed: every boid
// stays in the box shrunk by 1 with its speed factor within [0.5, 2]; most
// idle at the slowest, turning easily.
const char* const kBoidsGoldenTrace = R"(60,0,96.8,-511.6,-12.2,0.760
60,1,170.0,-245.1,-10.9,1.010
60,2,-213.4,342.5,-19.9,0.500
60,3,-257.4,-392.0,22.6,0.500
60,4,-251.5,44.7,74.5,1.099
60,5,280.5,264.3,29.5,0.500
60,6,26.3,-153.2,-11.2,1.004
60,7,-312.8,-53.5,-81.3,0.786
60,8,-112.0,-367.2,-59.7,0.507
60,9,-253.9,-156.5,36.4,0.500
60,10,-49.8,-323.9,63.7,0.892
60,11,-39.6,249.5,49.6,0.500
60,12,-408.6,221.7,-34.1,0.500
60,13,83.8,306.2,-37.7,0.516
60,14,210.1,47.2,-31.9,0.500
60,15,457.8,72.4,23.8,0.919
120,0,287.6,-216.5,-56.7,0.502
120,1,46.9,304.9,-1.6,0.500
120,2,-185.3,339.5,11.3,0.500
120,3,-13.8,-200.0,-76.6,1.120
120,4,304.6,102.0,-12.3,0.500
120,5,317.6,342.4,4.5,0.534
120,6,192.1,-400.4,77.7,0.573
120,7,164.9,-29.1,-5.2,0.607
120,8,-85.7,-203.1,79.2,1.207
120,9,-400.5,98.2,0.2,0.500
120,10,12.8,227.9,-20.6,0.890
120,11,84.9,538.6,29.9,0.500
120,12,76.6,497.0,-91.9,0.500
120,13,355.5,-42.0,18.1,0.500
120,14,443.6,241.5,66.3,1.076
120,15,408.4,-509.0,-13.2,0.753
180,0,131.5,-416.6,-47.4,0.915
180,1,103.2,303.6,19.4,0.500
180,2,-368.5,-227.4,-41.2,0.500
180,3,-192.7,-460.9,-88.0,1.115
180,4,371.4,0.4,-91.3,1.223
180,5,414.5,389.2,-31.8,1.669
180,6,-289.8,-476.9,14.3,0.500
180,7,-150.2,91.2,-18.1,0.500
180,8,76.5,-162.9,-32.4,1.017
180,9,-248.0,254.6,-4.1,0.536
180,10,-51.7,-166.6,-13.1,0.500
180,11,-2.4,-196.9,-83.2,1.462
180,12,-330.5,-432.1,-27.6,1.777
180,13,158.9,-91.0,14.6,1.512
180,14,156.0,417.9,-9.6,0.500
180,15,78.2,-291.7,21.4,0.526
240,0,368.4,-264.8,32.2,0.500
240,1,79.7,-123.5,85.8,0.500
240,2,-412.5,30.3,32.5,0.500
240,3,241.8,-281.1,-3.1,0.578
240,4,116.4,425.0,43.1,0.500
240,5,514.6,329.7,12.0,1.944
240,6,-72.5,-368.3,-22.5,0.500
240,7,-399.5,188.2,-18.9,0.500
240,8,-66.2,442.4,-8.5,0.500
240,9,-127.9,145.0,12.6,0.500
240,10,219.2,313.9,86.6,0.500
240,11,184.7,159.9,22.2,0.500
240,12,148.9,-27.3,-56.6,0.516
240,13,-39.5,-45.0,24.4,0.500
240,14,-252.5,343.1,3.8,0.500
240,15,-328.4,-271.8,2.1,0.500
300,0,-424.3,-196.5,11.6,1.478
300,1,-71.4,-237.5,-31.4,0.716
300,2,-547.3,-386.4,-8.8,0.626
300,3,149.8,-208.1,42.5,0.556
300,4,7.9,-147.2,-95.4,1.024
300,5,8.4,138.6,-11.0,1.079
300,6,298.9,-191.7,-25.6,0.794
300,7,-643.5,-78.9,-2.7,0.894
300,8,-543.0,90.7,-5.3,0.990
300,9,-244.4,-117.4,-1.7,0.500
300,10,328.2,163.0,-20.2,0.500
300,11,-162.2,-69.0,38.9,0.500
300,12,48.5,261.5,0.8,0.560
300,13,246.9,-34.8,8.3,0.500
300,14,-235.3,-159.9,11.3,0.500
300,15,-392.7,-465.3,-55.7,0.857
)";

int32_t flockTraceHeading(const eTransform* node) {
  eAxisAngle a;
  a.fromQuat(node->getWorld().rotation);
  return int16_t(a.axis.z < 0 ? -a.angle : a.angle);
}

// The hero's scripted path: east along y 150, then north along x 750, 3
// units a tick.
ePoint3 flockTraceHeroAt(int32_t t) {
  const float d = 3 * float(t);
  return d <= 600 ? ePoint3(150 + d, 150, 0) : ePoint3(750, 150 + (d - 600), 0);
}

}  // namespace

class FlockTraceTest : public FlockSceneTest {};

TEST_F(FlockTraceTest, ThreeMembersFollowTheHeroAlongTheGoldenTrace) {
  resizeMap(16);
  setHero(flockTraceHeroAt(0));
  const ePoint3 starts[] = {{300, 450, 0}, {450, 450, 0}, {375, 580, 0}};
  const char* const names[] = {"m0", "m1", "m2"};
  std::vector<Actor*> members;
  for (int32_t i = 0; i < 3; ++i) {
    members.push_back(flockNpc(starts[i], "eFlock", "", names[i]));
    stride(members.back(), 6);
  }
  std::string trace;
  for (int32_t t = 1; t <= 300; ++t) {
    heroHolder->_local.position = flockTraceHeroAt(t);
    heroHolder->computeWorld();
    for (Actor* npc : members) tick(npc, 1);
    if (t % 20) continue;
    for (int32_t i = 0; i < 3; ++i) {
      const ePoint3 p = members[size_t(i)]->getWorld().position;
      char row[96];
      std::snprintf(row, sizeof row, "%d,%d,%.1f,%.1f,%d\n", t, i, p.x, p.y, flockTraceHeading(members[size_t(i)]));
      trace += row;
    }
  }
  EXPECT_EQ(kFlockGoldenTrace, trace);
}

class BoidsTraceTest : public PathFinderSceneTest {};

TEST_F(BoidsTraceTest, SixteenBoidsFollowTheGoldenTrace) {
  const eGameFlowHooks saved = theGameFlowHooks;
  const uint32_t seed = g_randomSeed;
  eRef<eTransform> hero = new eTransform(eString("hero"), nullptr);
  static eTransform* traceHero = nullptr;
  traceHero = hero.get();
  theGameFlowHooks.getHero = [] { return static_cast<eNode*>(traceHero); };
  g_randomSeed = 18;
  Actor* swarm = new Actor(eString("swarm"), scene.get());
  new Actor(eString("fish"), swarm);
  eTriMesh* bounds = new eTriMesh(eString("bounds"), swarm, nullptr, eBox3{});
  bounds->setBox(eBox3{ePoint3(-800, -800, -300), ePoint3(800, 800, 300)});
  eRef<eRefCounter> compiled = compileScript("?actor Swarm {\n  gadget eBoids swarm\n  prop swarm.numBoids = 15\n"
                                             "  default state Idle { }\n}\n");
  swarm->bindScript(eKindCast<Namespace>(compiled.get()));
  swarm->begin();
  swarm->reset(nullptr);
  begun.push_back(swarm);
  eBoids* boids = static_cast<eBoids*>(swarm->findGadget(&eBoids::typeInfo));
  ASSERT_EQ(16u, boids->boids().size());
  std::string trace;
  for (int32_t t = 1; t <= 300; ++t) {
    // The hero crosses the swarm's box and back.
    hero->_local.position = ePoint3(-900 + 6 * float(t), 100 * std::sin(float(t) * 0.05f), 0);
    hero->computeWorld();
    swarm->_lastStep = 1;
    boids->update(*swarm);
    if (t % 60) continue;
    for (size_t i = 0; i < boids->boids().size(); ++i) {
      const eBoids::Boid& b = boids->boids()[i];
      const ePoint3 p = b.node->getLocal().position;
      char row[96];
      std::snprintf(row, sizeof row, "%d,%zu,%.1f,%.1f,%.1f,%.3f\n", t, i, p.x, p.y, p.z, b.speed);
      trace += row;
    }
  }
  theGameFlowHooks = saved;
  traceHero = nullptr;
  g_randomSeed = seed;
  EXPECT_EQ(kBoidsGoldenTrace, trace);
}
