#pragma once
// The hero with the carrier listener ("carrierLink") and a pad gadget on the
// test level with a hull, and a bone to ride: a transform standing still in
// the level.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/GameServices.h"
#include "app/PadGadget.h"
#include "collision/HullShapes.h"
#include "game/hero/Carrier.h"
#include "game/hero/History.h"
#include "game/hero/ParentListener.h"
#include "game/npc/NaviPoint.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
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
    theCarrierTestHero = hero;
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

  // A carrier actor in the level at p with eHeroParent "ride" (lines add its
  // props), a bone "+zib" 100 above it and, with navi, an exit point 300
  // ahead of the bone; the application's hero is the test's hero.
  RecordingHero* makeCarrier(const std::string& lines = "", const ePoint3& p = ePoint3(0, 2000, 0),
                             bool navi = false, const std::function<void(RecordingHero*)>& prepare = {}) {
    carrier = new RecordingHero(eString("cart"), level->root, &frame);
    if (prepare) prepare(carrier);
    carrier->_local.position = carrier->_world.position = p;
    carrier->setInitialSRP(carrier->_local);
    carrierBone = new eTransform(eString("+zib"), carrier);
    eSRP up = eSRP::identity();
    up.position = ePoint3(0, 0, 100);
    carrierBone->setLocal(up);
    carrierBone->computeWorld();
    if (navi) {
      auto* exit = new eNaviPoint(eString("exit"), carrierBone);
      up.position = ePoint3(0, 300, 0);
      exit->setLocal(up);
      exit->computeWorld();
    }
    eRef<eRefCounter> compiled =
        compileScript(("?actor Cart {\n  gadget eHeroParent ride\n" + lines + "\n  default state Idle { }\n}\n").c_str());
    carrier->bindScript(eKindCast<Namespace>(compiled.get()));
    carrier->begin();
    carrier->reset(nullptr);
    carrier->resumeAnimation();
    carrierBone->computeWorld();
    parent = static_cast<eHeroParent*>(carrier->findGadget(&eHeroParent::typeInfo));
    return carrier;
  }
  void SetUp() override {
    HeroWorldTest::SetUp();
    _savedGetHero = theGameFlowHooks.getHero;
    theCarrierTestHero = nullptr;
    theGameFlowHooks.getHero = [] { return theCarrierTestHero; };
  }
  void TearDown() override {
    if (carrier) {
      carrier->end();
      carrier->getParent()->detachChild(carrier);
    }
    theGameFlowHooks.getHero = _savedGetHero;
    HeroWorldTest::TearDown();
  }
  static inline eNode* theCarrierTestHero = nullptr;

  RecordingHero* carrier = nullptr;
  eTransform* carrierBone = nullptr;
  eHeroParent* parent = nullptr;  // held by the carrier's script
  eParentListener* listener = nullptr;  // held by the script
  eTransform* bone = nullptr;           // held by the level

 private:
  eNode* (*_savedGetHero)() = nullptr;
};
