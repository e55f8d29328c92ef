#pragma once
// The hero with the carrier listener ("carrierLink") and a pad gadget on the
// test level with a hull, and a bone to ride: a transform standing still in
// the level.
#include <gtest/gtest.h>

#include <string>

#include "app/PadGadget.h"
#include "collision/HullShapes.h"
#include "game/hero/History.h"
#include "game/hero/ParentListener.h"
#include "scene/Transform.h"
#include "tests/game/support/hero_world.h"

class CarrierWorldTest : public HeroWorldTest {
 protected:
  static inline const ePoint3 kCarrierHeroStart{1500, 500, 0};
  static inline const ePoint3 kCarrierBonePlace{1500, 700, 100};

  eParentListener* makeRider(const std::string& lines = "") {
    // The hull a movement mode would have built: the ride's query needs it.
    makeHero("  gadget ePadGadget pad\n  gadget eParentListener carrierLink\n" + lines, kCarrierHeroStart, false,
             [](RecordingHero* h) { h->attachChild(new eHShape, -1); });
    listener = static_cast<eParentListener*>(hero->findGadget(&eParentListener::typeInfo));
    bone = new eTransform(eString("seat"), level->root);
    eSRP place = eSRP::identity();
    place.position = kCarrierBonePlace;
    bone->setLocal(place);
    bone->computeWorld();
    return listener;
  }
  // Links the hero to the bone as the carrier's gadget does.
  void linkRider(bool blend) {
    listener->_linkBoneNode = bone;
    listener->_linkInterp = blend;
    listener->link();
  }

  eParentListener* listener = nullptr;  // held by the script
  eTransform* bone = nullptr;           // held by the level
};
