// The race HUD and the countdown drawn on the 640 x 480 overlay and read
// back: window y = 479 - overlay y.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/lang/Ref.h"
#include "game/levelactors/Motorowki.h"
#include "game/levelactors/ReadySteadyGo.h"
#include "render/DrawContext.h"
#include "scene/Node.h"
#include "tests/game/levelactors/race_fixture.h"
#include "tests/game/levelactors/overlay_draw_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

using RaceDrawTest = OverlayDrawTest<RaceTest>;

TEST_F(RaceDrawTest, TheSideFramesShowTheirPictureInTheirQuads) {
  eMotorowki* race = boat("boat1", 0, true, 0.9f);
  drawOverlay();
  EXPECT_EQ(0u, at(435 + 85, 22 + 25)) << "no race running yet";
  EXPECT_EQ(1, tell(race->_owner, "startTimeCounter"));
  drawOverlay();
  // The right frame's quad is 170 x 50 at (435, 22), the left one (the
  // lap's, below the HUD's energy bar) at (35, 60).
  EXPECT_EQ(kRaceSideShown, at(435 + 85, 22 + 25));
  EXPECT_EQ(kRaceSideShown, at(35 + 85, 60 + 25));
  EXPECT_EQ(0u, at(35 + 85, 52)) << "above the lap's frame, where the energy bar is";
  EXPECT_EQ(kRaceSideShown, at(437, 24));
  EXPECT_EQ(0u, at(432, 47)) << "left of the right frame";
  EXPECT_EQ(0u, at(520, 75)) << "below it";
  // Won: the side frames go.
  race->frame(0)->_flags &= ~NF_VISIBLE;
  drawOverlay();
  EXPECT_EQ(0u, at(520, 47));
  EXPECT_EQ(kRaceSideShown, at(120, 85));
}

TEST_F(RaceDrawTest, TheCountdownsWordIsCentredOnTheOverlaysMiddle) {
  // No race HUD here: only the word lights.
  Actor* actor = new Actor(eString("starter"), scene);
  eRef<eRefCounter> compiled =
      compileScript("?actor Starter {\n  gadget eReadySteadyGo rsg\n  default state Idle { }\n}\n");
  actor->bindScript(eKindCast<Namespace>(compiled.get()));
  actor->begin();
  begun.push_back(actor);
  actor->reset(nullptr);
  eReadySteadyGo* rsg = static_cast<eReadySteadyGo*>(actor->findGadget(&eReadySteadyGo::typeInfo));
  tell(actor, "start");
  for (int32_t updates : {4, 6}) {
    for (int32_t i = 0; i < updates; ++i) tick(rsg);
    drawOverlay();
    const glwin::Bounds lit = glwin::litBounds();
    ASSERT_LE(lit.x0, lit.x1);
    EXPECT_NEAR(320, (lit.x0 + lit.x1 + 1) / 2.0f, 2) << rsg->clock();
    EXPECT_NEAR(200, 480 - (lit.y0 + lit.y1 + 1) / 2.0f, 2) << rsg->clock();
    // "READY" at scale 0.2 t is 20 t wide.
    EXPECT_NEAR(20 * rsg->clock(), lit.x1 - lit.x0 + 1, 2) << rsg->clock();
  }
}

}  // namespace
