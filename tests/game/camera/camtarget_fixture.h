#pragma once
// The camera-target tests: the hero of the shared world with an eExtraAlbox
// (the box its ground trace searches) and an eCameraTarget, and a frame as
// the master camera runs it.
#include <gtest/gtest.h>

#include "collision/ALBox.h"
#include "game/camera/CameraTarget.h"
#include "game/hero/ExtraAlbox.h"
#include "scene/Scene.h"
#include "tests/game/support/hero_world.h"

class CamTargetTest : public HeroWorldTest {
 protected:
  eCameraTarget* makeTargetHero(const ePoint3& p, const std::string& lines = "") {
    makeHero("  gadget eExtraAlbox extra\n  gadget eCameraTarget camTarget\n" + lines, p);
    target = static_cast<eCameraTarget*>(hero->findGadget(&eCameraTarget::typeInfo));
    moveHero(p);
    target->hardReset();
    return target;
  }
  // The hero and both boxes at p, their overlaps brought up to date.
  void moveHero(const ePoint3& p) {
    placeHero(p);
    static_cast<eExtraAlbox*>(hero->findGadget(&eExtraAlbox::typeInfo))->placeBox();
    scene->getCollisionMgr().processRequests();
  }
  // One frame of dt 1 in one sub-step with the hero at p.
  void frameAt(const ePoint3& p) {
    moveHero(p);
    target->beginFrame();
    target->update(1, 1);
    target->endFrame();
  }
  float visibleZ() const { return target->targetPos.z + target->_offsetValue; }

  eCameraTarget* target = nullptr;
};
