#include "particle/ParticleLibrary.h"

#include "jix/StaticPool.h"
#include "particle/FSOp.h"

void linkParticleLibrary() {
  for (Gadget* gadget : {static_cast<Gadget*>(theFSSprite()), static_cast<Gadget*>(theFSMB())})
    if (StaticPool::indexOf(gadget) < 0) StaticPool::add(gadget);
}
