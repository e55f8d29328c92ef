#pragma once
// The credits in a scene with the overlay "OrthoNode", the solid font as the
// default font (every glyph 20 units wide at size 1, the space 10) and the
// demo's language table in English. The gadget is begun by hand for an owner
// that counts "finished"; updates run with a step of one tick unless told
// otherwise. The language table and the current scene are put back afterwards.
#include <gtest/gtest.h>

#include "anim/Animate.h"
#include "core/Lang.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "hud/Credits.h"
#include "hud/Ortho2D.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "tests/hud/finished_actor.h"
#include "render/Environment.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "tests/hud/font_fixture.h"
#include "tools/DemoMedia.h"

class CreditsTest : public DefaultSolidFontTest {
 protected:
  void SetUp() override {
    DefaultSolidFontTest::SetUp();
    savedLang = theLang;
    theLang.setLanguage(eString("en"));
    const demo::Bytes file = demo::languageFile();
    theLang.loadMemory("lang_pc.ini", file.data(), int32_t(file.size()));
    overlay->setName(eString("OrthoNode"));
    overlay->attachTo(scene, -1);
    player._lastStep = 1;
  }
  void TearDown() override {
    theLang = savedLang;
    DefaultSolidFontTest::TearDown();
  }

  // Begun as a level begins it: built, then restarted with the scene.
  void beginCredits() {
    credits->begin(owner, nullptr);
    credits->restart();
  }
  int32_t tell(const char* name) {
    eMsg m{eString(name)};
    return credits->handleMessage(&m);
  }
  int32_t tell(const char* name, const char* text) {
    eRefMsg m(eString(name), new eString2(eString(text)));
    return credits->handleMessage(&m);
  }
  void updates(int32_t n) {
    for (int32_t i = 0; i < n; ++i) credits->update(player);
  }
  int32_t activeSlots() const {
    int32_t n = 0;
    for (const eRef<eCreditsText>& slot : credits->_slots) n += slot->_active;
    return n;
  }

  eLang savedLang;
  eKeepCurrentScene keepScene;
  eRef<eScene> scene = new eScene;
  eRef<eOrtho2D> overlay = new eOrtho2D;
  eRef<FinishedCountingActor> owner = new FinishedCountingActor(eString("creditsRoll"), scene);
  eRef<eCredits> credits = new eCredits;
  eAnimate player;
};
