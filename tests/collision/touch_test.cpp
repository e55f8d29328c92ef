// The touch log line, and "untouch" handlers that change the scene while a
// box is moving.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "render/Material.h"
#include "scene/DebugKeys.h"
#include "scene/Geometry.h"
#include "tests/collision/collision_fixture.h"

namespace {

// The first setTouching runs before debug key 'L' is set and logs nothing, so the expected text
// starts with the untouch; every logged line goes to both cout and clog.
TEST_F(CollisionTest, TouchLogLineEndsInTheSurfaceOfTheMaterial) {
  eRef<eMaterial> ice = new eMaterial;
  ice->_surface.pp = 1;        // ICE
  ice->_surface.soundTag = 1;  // SAND
  eALBox* hero = boxAt(new eGroup(eString("hero"), scene), 0);
  eGeometry* slope = new eGeometry(eString("slope"), scene, ice);
  boxAt(slope, 0.5f);
  eGroup* rock = new eGroup(eString("rock"), scene);
  boxAt(rock, 0.2f);
  // face has no box of its own, so its line adds "no albox at : face" before the material's
  // surface tags.
  eGeometry* face = new eGeometry(eString("face"), rock, ice);  // uses the rock's box
  eGroup* plain = new eGroup(eString("plain"), scene);
  boxAt(plain, 0.7f);

  // The key's count is saved and put back afterwards so that other tests see it unchanged.
  const uint8_t before = getDebugKeyCount('L');
  std::ostringstream out, log;
  std::streambuf* savedOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* savedLog = std::clog.rdbuf(log.rdbuf());
  hero->setTouching(slope, true);
  setDebugKeyCount('L', 1);
  hero->setTouching(slope, false);
  hero->setTouching(face, true);
  hero->setTouching(plain, true);
  hero->setTouching(plain, true);  // no change: no line
  setDebugKeyCount('L', before);
  std::cout.rdbuf(savedOut);
  std::clog.rdbuf(savedLog);
  const std::string expected =
      "untouch : Scene Root::slope ---> hero<ICE><SAND>\n"
      "touch : Scene Root::rock::face ---> herono albox at : face<ICE><SAND>\n"
      "touch : Scene Root::plain ---> hero\n";
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(log.str(), expected);
}

// Box a moves away from b, which it touches; c lists b. An "untouch" handler
// changes the scene in the middle of a's move.
TEST_F(CollisionTest, UntouchHandlersMayRemoveOrMoveBoxesDuringAMove) {
  struct Case {
    const char* what;
    bool onMover;  // the handler runs at a's node, else at b's
    int action;
  };
  enum { REMOVE_SELF, MOVE_C, MOVE_A };
  const Case cases[] = {
      {"b leaves the scene", false, REMOVE_SELF},
      {"a leaves the scene", true, REMOVE_SELF},
      {"b moves c away", false, MOVE_C},
      {"b moves a the other way", false, MOVE_A},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // A fresh scene for each case, so that one case's removals or moves do not carry into the
    // next.
    scene = new eScene;
    Listener* a = new Listener(eString("a"), scene);
    Listener* b = new Listener(eString("b"), scene);
    eALBox* moving = boxAt(a, 0);
    boxAt(b, 0.5f);
    eALBox* c = boxOfKind(new eGroup(eString("c"), scene), eALBox::INTERACTIVE, {{1.2f, 0, 0}, {2.2f, 1, 1}});
    ASSERT_EQ(c->_overlaps.count, 1);
    // Marks a as touching b, so that moving a away sends an "untouch".
    moving->setTouching(b, true);
    Listener* reacting = t.onMover ? a : b;
    int calls = 0;
    reacting->react = [&, reacting](eMsg* m) {
      // calls counts only "untouch" messages, and the handler acts on the first of them alone; the
      // check below expects exactly one.
      if (!m->is("untouch") || calls++) return;
      if (t.action == REMOVE_SELF) scene->detachChild(reacting);
      if (t.action == MOVE_C) c->setCentre(ePoint3(50, 0.5f, 0.5f));
      if (t.action == MOVE_A) moving->setBounds(-20, 0, 0, -19, 1, 1);
    };
    // The outer move takes a to x 10..11, away from b, while the handler changes the scene within
    // it.
    moving->setBounds(10, 0, 0, 11, 1, 1);
    EXPECT_EQ(calls, 1);
    // An empty report means the broad phase stayed consistent after the change.
    EXPECT_EQ(checkBroadPhase(mgr()), "");
    if (t.action == REMOVE_SELF && !t.onMover) {
      EXPECT_EQ(c->_overlaps.count, 0) << "b's node is gone from c's list";
    }
    if (t.action == MOVE_A) {
      // Even when the handler moves a to x -20, the outer move's bounds win.
      EXPECT_EQ(moving->getMin(), ePoint3(10, 0, 0)) << "the outer move ends where it was asked";
    }
  }
}

}  // namespace
