// The actor utility gadgets: frame events of the animation, nodes switched
// by name, the collision and visibility of an actor's meshes, and the log
// of an external scene's animation time.
#include "particle/ActorUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/AnimState.h"
#include "anim/Animate.h"
#include "anim/Track.h"
#include "core/io/Paths.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "particle/ParticleEmiter.h"
#include "scene/Cache.h"
#include "scene/GeoSet.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "scene/XRef.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"

namespace {

// An actor that notes the plain messages it is sent.
class UtilListeningActor : public Actor {
 public:
  explicit UtilListeningActor(eGroup* parent) : Actor(eString("a"), parent) {}
  // Records each message's name, then passes the message on, so the actor's own handling and
  // script clauses still run.
  int32_t handleMessage(eMsg* message) override {
    heard.push_back(message->getName().c_str());
    return Actor::handleMessage(message);
  }
  std::vector<std::string> heard;
};

class UtilActorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = new eScene;
    eScene::setCurrent(scene);
  }
  void TearDown() override {
    for (Actor* actor : begun) actor->end();
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(previous);
  }
  // The actor bound to the script, begun and in its default state.
  Actor* start(Actor* actor, const std::string& script) {
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    begun.push_back(actor);
    actor->reset(nullptr);
    return actor;
  }
  static int32_t say(eObject* to, const char* name) { return to->handleMessage(eRef<eMsg>(new eMsg(eString(name)))); }
  static int32_t sayWith(eObject* to, const char* name, eRefCounter* argument) {
    return to->handleMessage(eRef<eMsg>(new eRefMsg(eString(name), argument)));
  }
  // Builds a mesh with an empty geometry set. boxTree gives it a one-entry box tree, which the
  // collision gadget uses to pick the meshes it turns back on. _noCollide is set after the mesh is
  // attached.
  static eTriMesh* meshUnder(eGroup* parent, const char* name, uint16_t noCollide, bool boxTree) {
    eTriMesh* mesh = new eTriMesh;
    mesh->setName(eString(name));
    mesh->setGeoSet(new eGeoSet);
    if (boxTree) mesh->_set->_boxTree = new eGeoArray<eABB>(1);
    parent->attachChild(mesh, -1);
    mesh->_noCollide = noCollide;
    return mesh;
  }

  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene;
  std::vector<Actor*> begun;
};

using UtilNotifierTest = UtilActorTest;

// One update of a notifier whose previous wrapped time was last, with the
// newest animation state at time on a repeating track of that interval.
std::vector<std::string> notifierEvents(UtilListeningActor* owner, int32_t frameA, int32_t frameB, float last,
                                        float time, float start = 0, float end = 100) {
  // applyProperties zeroes _lastTime, as a state entry does. The test then overwrites it with last
  // and drives one update against a repeating track, so only this update's events are returned.
  eRef<eAnimNotyfier> notifier = new eAnimNotyfier;
  notifier->_owner = owner;
  notifier->_frameA = frameA;
  notifier->_frameB = frameB;
  notifier->applyProperties(nullptr);
  EXPECT_EQ(0, notifier->_lastTime) << "a state entry watches from 0";
  notifier->_lastTime = last;
  eAnimate player;
  player._tracks.append(new eTrack(eString("walk"), start, end, LT_REPEAT));
  player.play(0, 0, 0);
  player.newestState()->time = time;
  owner->heard.clear();
  notifier->update(player);
  return owner->heard;
}

// A frame fires when it lies in the range from the previous wrapped time to the new one, ends
// included. For example, time 205 on a 0..100 track wraps to 5, so frame 5 in 0..5 fires B. From
// 90 to 105 the new wrapped time 5 is below 90, so neither 95 nor 2 fires.
TEST_F(UtilNotifierTest, AFrameFiresWhenTheStepOfTheWrappedTimeReachesItBothEndsIncluded) {
  UtilListeningActor* owner = new UtilListeningActor(scene);
  using Heard = std::vector<std::string>;
  const struct {
    int32_t a, b;
    float last, time;
    Heard heard;
    const char* why;
  } cases[] = {
      {-1, -1, 0, 0, {}, "-1 lies below every wrapped time"},
      {10, -1, 10, 20, {"notifyFrameA"}, "on the previous time"},
      {20, -1, 10, 20, {"notifyFrameA"}, "on the new time"},
      {21, -1, 10, 20, {}, "just past the step"},
      {9, -1, 10, 20, {}, "just before the step"},
      {12, 15, 10, 20, {"notifyFrameA", "notifyFrameB"}, "both, A first"},
      {-1, 5, 0, 205, {"notifyFrameB"}, "the time is wrapped by the track's length"},
      {95, 2, 90, 105, {}, "a step across the end misses both sides of the wrap"},
      {20, 20, 20, 20, {"notifyFrameA", "notifyFrameB"}, "standing on the frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.heard, notifierEvents(owner, c.a, c.b, c.last, c.time));
  }
  // The remainder of the state's own time, not of the in-track time: a
  // track from 40 to 140 at time 30 stands at 30.
  EXPECT_EQ((Heard{"notifyFrameA"}), notifierEvents(owner, 30, -1, 25, 30, 40, 140));
}

TEST_F(UtilNotifierTest, StandingOnTheFrameFiresEachUpdateAndATrackOfNoLengthSilencesItUntilTheNextEntry) {
  UtilListeningActor* owner = new UtilListeningActor(scene);
  eRef<eAnimNotyfier> notifier = new eAnimNotyfier;
  notifier->_owner = owner;
  notifier->_frameA = 20;
  notifier->applyProperties(nullptr);
  eAnimate player;
  // With no animation state, nothing fires and _lastTime stays 0.
  notifier->update(player);
  EXPECT_TRUE(owner->heard.empty()) << "no animation state: nothing";
  EXPECT_EQ(0, notifier->_lastTime);
  player._tracks.append(new eTrack(eString("idle"), 0, 100, LT_REPEAT));
  player.play(0, 0, 0);
  player.newestState()->time = 20;
  // The first update covers 0..20 and each later one 20..20, so frame 20 fires on all three.
  for (int32_t i = 0; i < 3; ++i) notifier->update(player);
  EXPECT_EQ(3u, owner->heard.size());

  owner->heard.clear();
  // A track of no length leaves _lastTime NaN. Every later range check fails until applyProperties
  // sets it back to 0.
  player._tracks[0]->_interval[1] = 0;
  notifier->update(player);
  EXPECT_TRUE(std::isnan(notifier->_lastTime));
  player._tracks[0]->_interval[1] = 100;
  notifier->update(player);
  EXPECT_TRUE(owner->heard.empty()) << "silent after a track of no length";
  notifier->applyProperties(nullptr);
  notifier->update(player);
  EXPECT_EQ(1u, owner->heard.size()) << "the next entry watches again";

  // A state whose track the list no longer holds is not looked up.
  player.newestState()->aID = 5;
  notifier->update(player);
  EXPECT_EQ(20, notifier->_lastTime);
}

using UtilDisableGeoTest = UtilActorTest;

TEST_F(UtilDisableGeoTest, NodesByNameAndTheActorItselfWithEveryMessagePassedOn) {
  Actor* actor = new Actor(eString("a"), scene);
  eTransform* lid = new eTransform(eString("lid"), actor);
  lid->_local.position = ePoint3(0, 0, 5);
  start(actor,
        "?actor Box {\n  gadget eDisableGeo geo\n"
        "  default state On { when me.disableMe() shift Off }\n  state Off { }\n}\n");
  eDisableGeo* geo = static_cast<eDisableGeo*>(actor->findGadget(&eDisableGeo::typeInfo));
  ASSERT_NE(nullptr, geo);
  // Only the actor's world position changes, so the lid's world position shows whether a call
  // brought it up to date.
  actor->_world.position = ePoint3(1, 2, 3);

  {
    StreamCapture out(std::cout);
    EXPECT_EQ(-1, sayWith(geo, "enableNode", new eString2(eString("x"))));
    EXPECT_EQ(-1, sayWith(geo, "disableNode", new eString2(eString("x"))));
    // Both operations print the same text for an unknown name, with no separator before "Actor:
    // a", and answer -1.
    EXPECT_EQ("Not such node xActor: a\nNot such node xActor: a\n", out.text());
  }
  EXPECT_EQ(-1, sayWith(geo, "disableNode", new eString2(eString("lid"))));
  EXPECT_FALSE(lid->hasFlag(NF_ENABLED));
  EXPECT_EQ(ePoint3(0, 0, 5), lid->_world.position) << "as the actor's reset placed it";
  {
    StreamCapture out(std::cout);
    EXPECT_EQ(-1, sayWith(geo, "enableNode", new eFloat(1)));
    EXPECT_EQ(-1, say(geo, "enableNode"));
    EXPECT_EQ("", out.text()) << "arguments of another kind are ignored";
  }
  EXPECT_FALSE(lid->hasFlag(NF_ENABLED));
  EXPECT_EQ(-1, sayWith(geo, "enableNode", new eString2(eString("lid"))));
  EXPECT_TRUE(lid->hasFlag(NF_ENABLED));
  // Enabling recomputes the world position under the actor: (1, 2, 3) + (0, 0, 5) = (1, 2, 8).
  EXPECT_EQ(ePoint3(1, 2, 8), lid->_world.position) << "brought up to date under the actor at once";

  // Through the actor: the gadget disables it and the script's clause on the
  // same message still runs.
  EXPECT_EQ(-1, say(geo, "enableMe"));
  // The gadget clears the actor's enabled flag, yet the script still shifts it to Off.
  say(actor, "disableMe");
  EXPECT_FALSE(actor->hasFlag(NF_ENABLED));
  EXPECT_TRUE(actor->isInState("Off"));
  // Even while answering -1, enableMe still enables the actor.
  EXPECT_EQ(-1, say(geo, "enableMe"));
  EXPECT_TRUE(actor->hasFlag(NF_ENABLED));
}

using UtilCollisionTest = UtilActorTest;

TEST_F(UtilCollisionTest, OnlyMeshesWithABoxTreeCollideAgainAndRestartTurnsThemOn) {
  Actor* actor = new Actor(eString("crate"), scene);
  // solid and deep (under a plain group) have box trees; decal has none, and the bare node marker
  // is no mesh.
  eTriMesh* solid = meshUnder(actor, "solid", 5, true);
  eGroup* inner = new eGroup(eString("inner"), actor);
  eTriMesh* deep = meshUnder(inner, "deep", 6, true);
  eTriMesh* decal = meshUnder(actor, "decal", 7, false);
  eNode* marker = new eNode(eString("marker"), actor);
  marker->_noCollide = 9;
  start(actor, "?actor Crate {\n  gadget eCollisionCtrl coll\n  default state On { }\n}\n");
  eCollisionCtrl* coll = static_cast<eCollisionCtrl*>(actor->findGadget(&eCollisionCtrl::typeInfo));
  ASSERT_NE(nullptr, coll);
  EXPECT_EQ(0, solid->_noCollide) << "the restart of the begin turned it on";
  EXPECT_EQ(0, deep->_noCollide);
  EXPECT_EQ(7, decal->_noCollide) << "no box tree: never collided, kept";

  EXPECT_EQ(1, say(coll, "disableCollision"));
  // disableCollision writes 255 on every mesh, box tree or not, and leaves the marker's 9 as it
  // was.
  for (eTriMesh* mesh : {solid, deep, decal}) EXPECT_EQ(255, mesh->_noCollide) << mesh->getName().c_str();
  EXPECT_EQ(9, marker->_noCollide) << "not a mesh";
  EXPECT_EQ(1, say(coll, "enableCollision"));
  EXPECT_EQ(0, solid->_noCollide);
  EXPECT_EQ(0, deep->_noCollide);
  // enableCollision writes 0 only on meshes with a box tree, so decal keeps the 255 that disable
  // gave it.
  EXPECT_EQ(255, decal->_noCollide) << "its previous flags";
  EXPECT_EQ(-1, say(coll, "other"));

  say(coll, "disableCollision");
  // Restart turns the box-tree meshes on again; decal keeps its 255.
  coll->restart();
  EXPECT_EQ(0, solid->_noCollide);
  EXPECT_EQ(255, decal->_noCollide);
}

using UtilVisibilityTest = UtilActorTest;

TEST_F(UtilVisibilityTest, EachEntryShowsOrHidesTheMeshesSetsTheActorsCollisionAndUnpausesTheKillEffect) {
  Actor* actor = new Actor(eString("ghost"), scene);
  eTriMesh* body = meshUnder(actor, "body", 0, true);
  eTransform* bone = new eTransform(eString("bone"), actor);
  eTriMesh* hand = meshUnder(bone, "hand", 0, false);
  ePointEmiter* kill = new ePointEmiter;
  kill->setName(eString("KillParticle"));
  actor->attachChild(kill, -1);
  // The emitter is found by the name KillParticle and starts paused, so the entry to Shown can be
  // seen unpausing it.
  kill->setPaused(true);
  start(actor,
        "?actor Ghost {\n  gadget eVisibilityCtrl vis\n"
        "  default state Shown { prop visibility.show = true when me.hide() shift Hidden }\n"
        "  state Hidden { when me.show() shift Shown }\n}\n");
  EXPECT_FALSE(kill->isPaused()) << "unpaused on entering a state that shows";
  EXPECT_EQ(0, actor->_noCollide);

  kill->setPaused(true);
  // The shift to Hidden is checked after one scene update.
  say(actor, "hide");
  scene->update(1, 1);
  ASSERT_TRUE(actor->isInState("Hidden"));
  EXPECT_FALSE(body->hasFlag(NF_VISIBLE));
  EXPECT_FALSE(hand->hasFlag(NF_VISIBLE));
  EXPECT_TRUE(bone->hasFlag(NF_VISIBLE)) << "only meshes are hidden";
  EXPECT_TRUE(actor->hasFlag(NF_VISIBLE));
  // The actor stops colliding with 255 on its own flag, while its meshes keep theirs.
  EXPECT_EQ(255, actor->_noCollide);
  EXPECT_EQ(0, body->_noCollide) << "the meshes' own flags stay";
  EXPECT_FALSE(kill->isPaused()) << "unpaused on hiding too";

  say(actor, "show");
  scene->update(1, 1);
  ASSERT_TRUE(actor->isInState("Shown"));
  EXPECT_TRUE(body->hasFlag(NF_VISIBLE));
  EXPECT_TRUE(hand->hasFlag(NF_VISIBLE));
  EXPECT_EQ(0, actor->_noCollide);

  // Restart shows every mesh and lets the actor collide whatever its state.
  say(actor, "hide");
  scene->update(1, 1);
  eVisibilityCtrl* vis = static_cast<eVisibilityCtrl*>(actor->findGadget(&eVisibilityCtrl::typeInfo));
  // Called while in Hidden, restart shows every mesh and sets the actor's flag to 0.
  vis->restart();
  EXPECT_TRUE(body->hasFlag(NF_VISIBLE));
  EXPECT_TRUE(hand->hasFlag(NF_VISIBLE));
  EXPECT_EQ(0, actor->_noCollide);
}

using UtilXRefTest = UtilActorTest;

// Sets the misc.xref flag and the mesh name wheel. With the target registered in the next test,
// starting the actor finds the loaded scene.
const char* const kXRefScript =
    "?actor Mill {\n  prop misc.xref = 1\n  prop misc.mesh = \"wheel\"\n"
    "  gadget eAskXRefAboutFrame ask\n  default state On { }\n}\n";

TEST_F(UtilXRefTest, InRangeLogsTheSceneTimesAndAnswersTrueAlsoOnceTheSceneIsGone) {
  eRef<ePivot> root = new ePivot(eString("wheelRoot"), nullptr);
  root->_tracks.append(new eTrack(eString("turn"), 0, 50, LT_REPEAT));
  root->play(0, 0, 0);
  // These two times are what inRange prints, separated by three spaces.
  root->newestState()->pitt = 1.5f;
  root->newestState()->citt = 2.25f;
  eRef<eXRefTarget> target = new eXRefTarget;
  target->_fileName = getBuildPath() + "wheel.ar";
  target->_root = root.get();
  eXRefManager::getXRefManager()->_targets.append(target);
  Actor* actor = new Actor(eString("mill"), scene);
  {
    StreamCapture log(std::clog);
    start(actor, kXRefScript);
    EXPECT_NE(std::string::npos, log.text().find("wheelRoot")) << "the scene's dump goes to the log";
  }
  eAskXRefAboutFrame* ask = static_cast<eAskXRefAboutFrame*>(actor->findGadget(&eAskXRefAboutFrame::typeInfo));
  ASSERT_NE(nullptr, ask);
  {
    StreamCapture out(std::cout);
    EXPECT_TRUE(ask->status(eString("inRange"), nullptr));
    EXPECT_EQ("1.5   2.25\n", out.text());
  }
  // The manager owns the scene: when it goes, the gadget asks nobody.
  eXRefManager::getXRefManager()->_targets.clear();
  target = nullptr;
  root = nullptr;
  StreamCapture out(std::cout);
  EXPECT_TRUE(ask->status(eString("inRange"), nullptr));
  EXPECT_EQ("", out.text());
}

using UtilXRefDeathTest = UtilActorTest;

// The cases check the order of the failures: without misc.xref the flag check fails first; with
// the flag but no misc.mesh the mesh check fails; with both but no registered target the scene
// lookup fails.
TEST_F(UtilXRefDeathTest, TheFlagTheMeshNameAndTheLoadedSceneAreRequiredInThatOrder) {
  const struct {
    const char* props;
    const char* text;
  } cases[] = {
      {"  prop misc.mesh = \"wheel\"\n", "must be misc.xref."},
      {"  prop misc.xref = 1\n", "no misc.mesh."},
      {"  prop misc.xref = 1\n  prop misc.mesh = \"wheel\"\n", "xrefTarget not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string script =
        std::string("?actor Mill {\n") + c.props + "  gadget eAskXRefAboutFrame ask\n  default state On { }\n}\n";
    EXPECT_DEATH(
        {
          prepareToDie();
          start(new Actor(eString("mill"), scene), script);
        },
        escaped(c.text));
  }
}

}  // namespace
