// Cinema mode: the curtains it builds, the shared count and "isAnyActive",
// the curtains' speed and heights, the hint, the HUD messages, restart,
// the restart of an actor that keeps its state, and end, and its fatal
// errors.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/TriMesh.h"
#include "tests/hud/cinema_fixture.h"
#include "tests/hud/declared_names.h"
#include "tests/support/death_output.h"

namespace {

TEST_F(CinemaTest, TheCurtainsAreTheOverlaysFirstChildrenOutOfSightAndDisabled) {
  EXPECT_EQ(cinema->getUpdateRate(), 30.0f);
  EXPECT_STREQ(cinema->getFamilyName(), "eCinemaMode");
  // begin puts both curtains ahead of the overlay's one earlier child, so the overlay ends with
  // three children and the lower curtain comes first.
  cinema->begin(owner, nullptr);
  ASSERT_EQ(overlay->childCount(), 3);
  EXPECT_EQ(overlay->childAt(0), cinema->_bottomCurtain.get()) << "the lower one in front";
  EXPECT_EQ(overlay->childAt(1), cinema->_topCurtain.get());
  EXPECT_EQ(overlay->childAt(2), other.get());
  // Each curtain starts out of sight, the top one at y -64 and the bottom one at y 512, which are
  // the places the slide tests measure each curtain's travel from.
  const struct Curtain {
    eTransform* node;
    float y;
  } curtains[] = {{cinema->_topCurtain, -64}, {cinema->_bottomCurtain, 512}};
  eGeoSet* shared = nullptr;
  for (const Curtain& c : curtains) {
    EXPECT_EQ(c.node->_local.position, ePoint3(0, c.y, 0));
    EXPECT_EQ(c.node->_local.scale, -1);
    EXPECT_FALSE(c.node->_flags & (NF_ENABLED | NF_INIT_ENABLED));
    ASSERT_EQ(c.node->childCount(), 1);
    eTriMesh* mesh = eKindCast<eTriMesh>(c.node->childAt(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->getName().c_str(), "cinema courtin");
    EXPECT_EQ(mesh->getMaterial(), nullptr);
    // The curtain meshes are drawn in the second pass, the same pass the draw tests' contexts
    // select for the overlay.
    EXPECT_EQ(mesh->_flags & NF_PASS_MASK, NF_PASS2);
    // Every curtain vertex starts black with alpha 0.
    EXPECT_EQ(mesh->getGeoSet()->_colors->data[0], ePoint4(0, 0, 0, 0));
    // On the first pass shared is still null, so the check holds; on the second pass the bottom
    // mesh must point at the top mesh's geo set.
    EXPECT_TRUE(!shared || shared == mesh->getGeoSet()) << "the lower mesh is a copy sharing the vertices";
    shared = mesh->getGeoSet();
  }
  // Right after begin no curtain is out and the shared count is 0, so isAnyActive answers false.
  EXPECT_FALSE(anyActive(cinema));
  // begin registers one post-update callback with the scene; the restart test shows that end takes
  // it away again.
  EXPECT_EQ(scene->_postUpdateCallbacks.count, 1);
}

TEST_F(CinemaTest, AGadgetCountsOnceAndIsAnyActiveHoldsUntilItsCurtainsAreOut) {
  cinema->begin(owner, nullptr);
  second->begin(owner, nullptr);
  // The enable answers 1, and a second enable of the same gadget does not count again, so the
  // shared count stays at 1.
  EXPECT_EQ(tell(cinema, "enableCinemaMode"), 1);
  tell(cinema, "enableCinemaMode");
  EXPECT_EQ(eCinemaMode::_ActiveCount, 1);
  EXPECT_TRUE(anyActive(cinema));
  EXPECT_TRUE(anyActive(second)) << "any gadget answers for all";
  // second was never enabled, so its disable leaves the shared count alone.
  tell(second, "disableCinemaMode");
  EXPECT_EQ(eCinemaMode::_ActiveCount, 1) << "a disable without an enable";
  // At the default inSpeed of 3, thirty ticks take the angle from 0 to 90.
  ticks(cinema, 30);
  EXPECT_EQ(cinema->_angle, 90);
  // The disable drops the shared count to 0 at once, while the curtains are still fully in.
  tell(cinema, "disableCinemaMode");
  EXPECT_EQ(eCinemaMode::_ActiveCount, 0);
  // With the count at 0, second, whose curtains never moved, answers false; cinema goes on
  // answering true until its own curtains are out.
  EXPECT_FALSE(anyActive(second));
  // Each tick at outSpeed 3 takes 3 off the angle, so 29 ticks bring 90 down to 3.
  for (int32_t i = 0; i < 29; ++i) {
    ticks(cinema, 1);
    EXPECT_TRUE(anyActive(cinema)) << i;
  }
  EXPECT_NEAR(cinema->_angle, 3, 1e-4);
  // The thirtieth tick brings the angle to 0 and disables both curtains.
  ticks(cinema, 1);
  EXPECT_FALSE(anyActive(cinema)) << "out: both curtains disabled";
  EXPECT_FALSE(enabled(cinema->_topCurtain) || enabled(cinema->_bottomCurtain));
}

TEST_F(CinemaTest, CurtainsMoveOnAQuarterSineAtTheirSpeeds) {
  // ticksIn is 90 / inSpeed rounded up. Speed 3 needs 30 ticks and speed 6 needs 15. Speed 4 needs
  // 23, because 22 steps give 88 and the 23rd is held at 90. Heights of 0 and 100 show that each
  // curtain uses its own height.
  const struct Case {
    float inSpeed, up, down;
    int32_t ticksIn;
  } cases[] = {{3, 60, 60, 30}, {6, 60, 60, 15}, {4, 0, 100, 23}};
  for (const Case& c : cases) {
    cinema->_inSpeed = c.inSpeed;
    cinema->_curtainUpHeight = c.up;
    cinema->_curtainDownHeight = c.down;
    cinema->begin(owner, nullptr);
    tell(cinema, "enableCinemaMode");
    ticks(cinema, c.ticksIn - 1);
    EXPECT_LT(cinema->_angle, 90) << c.inSpeed;
    // One tick short of 90, the top curtain stands at -64 + up·sin(angle) and the bottom one at
    // 512 - down·sin(angle). For example, speed 3 after 29 ticks gives an angle of 87 and a top
    // curtain at about -64 + 59.92 = -4.08.
    const float s = std::sin(c.inSpeed * float(c.ticksIn - 1) * 3.14159265f / 180);
    EXPECT_NEAR(cinema->_topCurtain->_local.position.y, c.up * s - 64, 1e-3) << c.inSpeed;
    EXPECT_NEAR(cinema->_bottomCurtain->_local.position.y, 512 - c.down * s, 1e-3) << c.inSpeed;
    ticks(cinema, 1);
    // At exactly 90 the curtains have their full heights; with 60 that puts the top at -4 and the
    // bottom at 452.
    EXPECT_EQ(cinema->_angle, 90) << c.inSpeed;
    EXPECT_NEAR(cinema->_topCurtain->_local.position.y, c.up - 64, 1e-4) << c.inSpeed;
    EXPECT_NEAR(cinema->_bottomCurtain->_local.position.y, 512 - c.down, 1e-4) << c.inSpeed;
    ticks(cinema, 5);
    EXPECT_EQ(cinema->_angle, 90) << "in, the curtains stay";
    // end runs before the next case so that begin builds afresh with that case's speeds and
    // heights.
    cinema->end(owner, nullptr);
  }
}

// Disabled in the tick it was enabled, before the curtains moved: they are
// off after the next move, not left at their out place, where the lower
// one's edge shows.
TEST_F(CinemaTest, ADisableBeforeTheCurtainsMovedTakesThemOffAtTheNextMove) {
  cinema->begin(owner, nullptr);
  // enableHint is checked as well; the HUD test shows that it brings out only the bottom curtain.
  for (const char* enable : {"enableCinemaMode", "enableHint"}) {
    SCOPED_TRACE(enable);
    tell(cinema, enable);
    tell(cinema, "disableCinemaMode");
    // When the enable and the disable come in the same step, one tick leaves the angle at 0 and
    // both curtains disabled.
    ticks(cinema, 1);
    EXPECT_FALSE(enabled(cinema->_topCurtain) || enabled(cinema->_bottomCurtain));
    EXPECT_EQ(cinema->_angle, 0);
  }
}

TEST_F(CinemaTest, AnEnableWhileOpeningTurnsTheCurtainsBack) {
  cinema->begin(owner, nullptr);
  tell(cinema, "enableCinemaMode");
  // Thirty ticks in reach 90; ten ticks out at 3 a tick then leave 60.
  ticks(cinema, 30);
  tell(cinema, "disableCinemaMode");
  ticks(cinema, 10);
  EXPECT_NEAR(cinema->_angle, 60, 1e-4);
  // The enable turns the direction back, so the next tick adds 3 to the angle: 63, not 57.
  tell(cinema, "enableCinemaMode");
  ticks(cinema, 1);
  EXPECT_NEAR(cinema->_angle, 63, 1e-4);
}

TEST_F(CinemaTest, TheHUDGoesAwayForCinemaModeButNotForAHint) {
  cinema->begin(owner, nullptr);
  // A hint brings out only the bottom curtain and counts as active, but sends nothing to the HUD
  // actor.
  tell(cinema, "enableHint");
  EXPECT_FALSE(enabled(cinema->_topCurtain));
  EXPECT_TRUE(enabled(cinema->_bottomCurtain));
  EXPECT_EQ(eCinemaMode::_ActiveCount, 1);
  EXPECT_TRUE(hud->heard.empty());
  // Full cinema mode adds the top curtain, and the same gadget still counts only once.
  tell(cinema, "enableCinemaMode");
  EXPECT_TRUE(enabled(cinema->_topCurtain));
  EXPECT_EQ(eCinemaMode::_ActiveCount, 1);
  tell(cinema, "disableCinemaMode");
  // Only full cinema mode sends hideUI and disableUI, and its disable sends enableUI.
  EXPECT_EQ(hud->heard, (std::vector<std::string>{"hideUI", "disableUI", "enableUI"}));

  // begin looks the HUD actor up by the name UserInterfaceGadget; once the actor is renamed,
  // second finds none and keeps a null _uiNode.
  hud->setName(eString("NoInterface"));
  second->begin(owner, nullptr);
  EXPECT_EQ(second->_uiNode.get(), nullptr);
  tell(second, "enableCinemaMode");
  tell(second, "disableCinemaMode");
  EXPECT_EQ(hud->heard.size(), 3u) << "without the HUD's actor nothing is sent";
}

TEST_F(CinemaTest, RestartAndEndStopCounting) {
  cinema->begin(owner, nullptr);
  tell(cinema, "enableCinemaMode");
  // After twelve ticks in, the angle is 36 when restart runs.
  ticks(cinema, 12);
  // restart takes back this gadget's count, sets the angle to 0, clears both directions and clears
  // both enable flags on each curtain.
  cinema->restart();
  EXPECT_EQ(eCinemaMode::_ActiveCount, 0);
  EXPECT_EQ(cinema->_angle, 0);
  EXPECT_FALSE(cinema->_closing || cinema->_opening);
  EXPECT_FALSE((cinema->_topCurtain->_flags | cinema->_bottomCurtain->_flags) & (NF_ENABLED | NF_INIT_ENABLED));
  // An end after a hint takes back the hint's count and removes the callback that begin added.
  tell(cinema, "enableHint");
  cinema->end(owner, nullptr);
  EXPECT_EQ(eCinemaMode::_ActiveCount, 0);
  EXPECT_EQ(scene->_postUpdateCallbacks.count, 0);
  // end leaves the curtains under the overlay; only releasing the gadget takes them off, which
  // leaves the overlay's one other child.
  EXPECT_EQ(overlay->childCount(), 3);
  cinema = nullptr;
  EXPECT_EQ(overlay->childCount(), 1) << "the curtains go with the gadget";
}

// A kept actor's restart, after the scene's own has set each curtain's
// enabling to the opposite of what the gadget's state shows (a snapshot of
// another time): the curtains of its mode again at their angle, counted,
// and the HUD sent away again in full cinema mode (the HUD's restart let it
// back); a mode that is off, or on its way out, is out at once.
TEST_F(CinemaTest, AKeptRestartShowsTheCurtainsOfTheModeItsStateHolds) {
  cinema->begin(owner, nullptr);
  const struct Case {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> steps;  // a message and the ticks after it
    bool top, bottom;
    float angle;
    std::vector<std::string> heard;
  } cases[] = {
      {"cinema mode sliding in", {{"enableCinemaMode", 5}}, true, true, 15, {"hideUI", "disableUI"}},
      {"cinema mode in", {{"enableCinemaMode", 40}}, true, true, 90, {"hideUI", "disableUI"}},
      {"a hint after it", {{"enableCinemaMode", 40}, {"enableHint", 0}}, false, true, 90, {}},
      {"sliding out", {{"enableCinemaMode", 40}, {"disableCinemaMode", 5}}, false, false, 0, {}},
      {"never on", {}, false, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each step sends its message and then runs its ticks; every case starts from the restart at
    // the end of the previous one.
    for (const auto& [message, n] : c.steps) {
      tell(cinema, message);
      ticks(cinema, n);
    }
    // Each curtain's enabled flag is set to the opposite of the expected result, so the checks
    // below see only what keepOverRestart sets.
    for (auto [curtain, on] : {std::pair{cinema->_topCurtain.get(), c.top}, {cinema->_bottomCurtain.get(), c.bottom}})
      curtain->_flags = on ? curtain->_flags & ~NF_ENABLED : curtain->_flags | NF_ENABLED;
    hud->heard.clear();
    // keepOverRestart rebuilds the curtains from _angle and the gadget's mode rather than from the
    // nodes' flags.
    cinema->keepOverRestart();
    EXPECT_EQ(enabled(cinema->_topCurtain), c.top);
    EXPECT_EQ(enabled(cinema->_bottomCurtain), c.bottom);
    // Five ticks sliding in at 3 give 15; a mode that is sliding out is put out at once, with the
    // angle at 0.
    EXPECT_EQ(cinema->_angle, c.angle);
    // The bottom curtain is out in both cinema mode and a hint, so its state also tells whether
    // the gadget counts.
    EXPECT_EQ(eCinemaMode::_ActiveCount, c.bottom ? 1 : 0);
    // hideUI and disableUI are sent again only while full cinema mode holds; the hint case sends
    // nothing.
    EXPECT_EQ(hud->heard, c.heard);
    // A restart between cases brings the count back to 0 and clears the curtains.
    cinema->restart();
  }
}

// What scripts may send, hear and set, and what they get when they leave a
// property out.
TEST(eCinemaModeDeclarations, WhatScriptsSeeAndTheDefaultsTheyGet) {
  // Both speeds default to 3 degrees a tick, which is 30 ticks each way, and both heights default
  // to 60.
  EXPECT_EQ(declaredBy(eCinemaMode::typeInfo),
            "message enableCinemaMode; message disableCinemaMode; message enableHint; status isAnyActive; "
            "float inSpeed=3; float outSpeed=3; float curtainDownHeight=60; float curtainUpHeight=60; ");
}

TEST_F(CinemaTest, FatalErrors) {
  // Zeroing the shared count under an enabled gadget makes its disable take the count below 0, and
  // that is fatal.
  EXPECT_DEATH(
      {
        prepareToDie();
        cinema->begin(owner, nullptr);
        tell(cinema, "enableCinemaMode");
        eCinemaMode::_ActiveCount = 0;
        tell(cinema, "disableCinemaMode");
      },
      escaped("Cinema mode _ActiveCount  < 0"));
  // With the overlay detached, begin finds no overlay for the curtains and dies; the message names
  // the actor by its path under Scene Root.
  EXPECT_DEATH(
      {
        prepareToDie();
        overlay->detachFromParent();
        cinema->begin(owner, nullptr);
      },
      "No 2D overlay in the scene for the curtains of cinema\\.(.|\n)*actor: +Scene Root::director");
}

}  // namespace
