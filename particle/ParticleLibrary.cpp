/*
 * Adds the two full-screen gadgets to the static pool unless they are already there, and fills
 * particleSineTable with the sine of i tenths of a degree (i·π/1800 radians).
 */
#include "particle/ParticleLibrary.h"

#include <cmath>
#include <numbers>

#include "jix/StaticPool.h"
#include "particle/FSOp.h"

float particleSineTable[kParticleSineTableSize];

void linkParticleLibrary() {
  for (Gadget* gadget : {static_cast<Gadget*>(theFSSprite()), static_cast<Gadget*>(theFSMB())})
    if (StaticPool::indexOf(gadget) < 0) StaticPool::add(gadget);
  for (int i = 0; i < kParticleSineTableSize; ++i)
    particleSineTable[i] = float(std::sin(double(i) * std::numbers::pi / 1800.0));
}
