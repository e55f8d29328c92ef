/*
 * Tests the object chain gadget and the follow gadget on each of its links. A keeper actor built
 * by makeChain loads the link script from the cache, makes a pool of links under a shared group
 * and lines them up; the tests then check head and tail turnover on addToEnd, line-up behind the
 * hero on activate, restart from the committed head and the fatal cases. ChainFollowTest drives a
 * single follow gadget by hand, one step at a time, to pin down its pull, scale, spacing, drift
 * and speed. The hero is a static pointer served through theGameFlowHooks.getHero, which SetUp
 * installs and TearDown restores, and "link.def" must be in the cache before any chain is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "core/lang/TypedMsg.h"
#include "game/gadgets/Energy.h"
#include "game/gadgets/LookAtAndFollow.h"
#include "game/gadgets/ObjectChain.h"
#include "game/hero/WaterPhysics.h"
#include "scene/MsgArgs.h"
#include "tests/game/gadgets/gadgets_fixture.h"

namespace {

// The hero: notes what it hears and lets its swimming answer as the hero's
// swimming gadget does.
class ChainHero : public eTransform {
 public:
  // Made without a parent; SetUp attaches it to the scene and publishes it as the hero.
  ChainHero() : eTransform(eString("hero"), nullptr) {}
  // Every message name is noted first, even ones the swimming gadget then consumes; a result other
  // than -1 from swim counts as handled and returns 1 without reaching eTransform.
  int32_t handleMessage(eMsg* message) override {
    heard.push_back(message->getName().c_str());
    if (swim->handleMessage(message) != -1) return 1;
    return eTransform::handleMessage(message);
  }
  // The hero's own water physics; the follow tests compare its _prevDynamics with the link's to
  // see the hand-over in both directions.
  eRef<eWaterPhysics> swim = new eWaterPhysics;
  std::vector<std::string> heard;
};

// A link made by hand: notes what it hears; its water mode takes the hand-over.
class ChainLinkActor : public Actor {
 public:
  ChainLinkActor(const char* name, eGroup* parent) : Actor(eString(name), parent) {}
  int32_t handleMessage(eMsg* message) override {
    heard.push_back(message->getName().c_str());
    // Only the hand-over message goes to the water mode; everything else takes the normal Actor
    // path, so the script and its follow gadget still see it.
    if (message->is("set_prevParentDynamics")) return water->handleMessage(message);
    return Actor::handleMessage(message);
  }
  eRef<eWaterPhysics> water = new eWaterPhysics;
  std::vector<std::string> heard;
};

// One eLookAtAndFollow gadget named follow; this is the script both the cached pool and the
// hand-made links are compiled from.
const char kLinkScript[] = "?actor ChainLink {\n  gadget eLookAtAndFollow follow\n  default state Swim { }\n}\n";

// The extra property lines are spliced in verbatim, each supplied with its own leading indent, and
// actorName ends up as the quoted value of chain.actorName.
std::string chainScript(const std::string& properties, const char* actorName) {
  return std::string("?actor ChainKeeper {\n  gadget eObjectChain chain\n  prop chain.actorName = \"") + actorName +
         "\"\n" + properties + "\n  default state Idle { }\n}\n";
}

// Setting local, world and previous world alike means the node has no travel over its last step,
// so a target placed this way has speed 0 until a test moves its world alone.
void place(eTransform* node, const ePoint3& p) {
  node->_local.position = node->_world.position = node->_prevWorld.position = p;
}

class ChainTest : public GadgetSceneTest {
 protected:
  // Static because getHero is replaced with a captureless lambda, which can read no member of the
  // fixture.
  static inline eNode* theChainHero = nullptr;

  void SetUp() override {
    GadgetSceneTest::SetUp();
    eScene::setCurrent(scene);
    savedGetHero = theGameFlowHooks.getHero;
    theGameFlowHooks.getHero = [] { return theChainHero; };
    hero = new ChainHero;
    scene->attachChild(hero, -1);
    theChainHero = hero;
    // The links' script as the cache holds it once the level asked for it.
    eRef<eRefCounter> link = Actor::load(kLinkScript);
    // Registered with Actor::load as its loader, so a chain whose actorName is "link.def" gets
    // this script without touching the file system.
    Cache::add(eString("link.def"), link.get(), Actor::load);
  }
  void TearDown() override {
    // The base TearDown runs while the chain hero hook is still in place; only afterwards are the
    // hook and the static pointer put back.
    GadgetSceneTest::TearDown();
    theGameFlowHooks.getHero = savedGetHero;
    theChainHero = nullptr;
  }

  // The keeper at (10, 20, 0) with its chain begun.
  eObjectChain* makeChain(const std::string& properties = "", const char* actorName = "link.def") {
    // The keeper stands at (10, 20, 0), which is where a fresh chain lines its links up: link i at
    // y = 20 + 300 i.
    Actor* keeper = new Actor(eString("keeper"), scene);
    place(keeper, ePoint3(10, 20, 0));
    eRef<eRefCounter> compiled = compileScript(chainScript(properties, actorName).c_str());
    keeper->bindScript(eKindCast<Namespace>(compiled.get()));
    keeper->begin();
    // Pushed onto begun so the base fixture ends it; tests that end the keeper themselves must
    // take it off first.
    begun.push_back(keeper);
    return gadgetOf<eObjectChain>(keeper);
  }
  static eLookAtAndFollow* follower(Actor* link) { return gadgetOf<eLookAtAndFollow>(link); }
  // Indices of the links that follow: -1 the hero, -2 nothing.
  static std::vector<int32_t> targets(eObjectChain* chain) {
    std::vector<int32_t> out;
    for (Actor* link : chain->_links) {
      eTransform* t = follower(link)->target();
      int32_t index = t == theChainHero ? -1 : -2;
      for (int32_t i = 0; i < chain->_links.count; ++i)
        if (chain->_links[i].get() == t) index = i;
      out.push_back(index);
    }
    return out;
  }
  // One character per link in pool order, not chain order, so after turnover the shown links need
  // not start at index 0.
  static std::string shown(eObjectChain* chain) {
    std::string out;
    for (Actor* link : chain->_links) out += link->hasFlag(NF_VISIBLE) ? '1' : '0';
    return out;
  }
  // A bare message carrying only a name; the handler's result is ignored.
  void tell(eNode* to, const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    to->handleMessage(m);
  }

  eNode* (*savedGetHero)() = nullptr;
  ChainHero* hero = nullptr;
};

TEST_F(ChainTest, TheDefaultPoolLinesUpTenLinksBehindTheKeeperWithTwoShown) {
  EXPECT_STREQ("objects\\torpeda\\scripts\\torpeda_level16.def", eRef<eObjectChain>(new eObjectChain)->actorName.c_str());
  eObjectChain* chain = makeChain();
  // The global building flag must be down again once the pool is made.
  EXPECT_FALSE(objectChainBuilding);
  ASSERT_EQ(10, chain->_links.count);
  eGroup* group = eKindCast<eGroup>(scene->findChild(eString("chain_object_group")));
  ASSERT_NE(nullptr, group);
  ASSERT_EQ(10, group->childCount());
  for (int32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    Actor* link = chain->_links[i];
    EXPECT_EQ(link, group->childAt(i));
    EXPECT_EQ("ChainLink " + std::to_string(i), link->getName().c_str());
    EXPECT_TRUE(link->isBegun());
    EXPECT_EQ(link, follower(link)->_owner);
    EXPECT_TRUE(link->hasFlag(NF_ENABLED | NF_INIT_ENABLED | NF_NO_COMMIT));
    EXPECT_FALSE(link->hasFlag(NF_SRP_INHERITANCE));
    // Ten links 300 apart along +y from the keeper, and each link's initial SRP equals its world,
    // so a reset returns it there.
    EXPECT_EQ(ePoint3(10, 20 + 300.0f * i, 0), link->getWorld().position);
    EXPECT_EQ(link->getWorld(), link->getInitialSRP());
    EXPECT_EQ(chain, follower(link)->master());
    // Only the link at the head reports isFirst.
    EXPECT_EQ(i == 0, follower(link)->status(eString("isFirst"), nullptr));
  }
  EXPECT_EQ("1100000000", shown(chain));
  EXPECT_EQ((std::vector<int32_t>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}), targets(chain));
  EXPECT_EQ(0, chain->_head);
  EXPECT_EQ(9, chain->_tail);
  EXPECT_FALSE(chain->_active);

  // The used-up head asks to go to the end.
  tell(chain->_links[0], "addToEnd");
  EXPECT_EQ(1, chain->_head);
  EXPECT_EQ(0, chain->_tail) << "the old head is the tail";
  EXPECT_EQ("1110000000", shown(chain)) << "the third link shows as well";
  EXPECT_EQ((std::vector<int32_t>{9, -1, 1, 2, 3, 4, 5, 6, 7, 8}), targets(chain));

  // The keeper's end ends its links and takes them out.
  eRef<Actor> first = chain->_links[0];
  Actor* keeper = chain->_owner;
  // Cleared so the fixture does not end the keeper a second time.
  begun.clear();
  keeper->end();
  EXPECT_FALSE(first->isBegun());
  EXPECT_EQ(nullptr, first->getParent());
  EXPECT_EQ(0, chain->_links.count);
  EXPECT_EQ(0, group->childCount());
}

// With one link head and tail coincide, and turnover makes it follow itself.
TEST_F(ChainTest, PoolsOfOneAndElevenLinks) {
  eObjectChain* one = makeChain("  prop chain.maxObjectsInFactory = 1");
  ASSERT_EQ(1, one->_links.count);
  EXPECT_EQ(0, one->_head);
  EXPECT_EQ(0, one->_tail);
  EXPECT_EQ(std::vector<int32_t>{-1}, targets(one));
  tell(one->_links[0], "addToEnd");
  EXPECT_EQ(0, one->_head);
  EXPECT_EQ(0, one->_tail);
  EXPECT_EQ(std::vector<int32_t>{0}, targets(one)) << "the only link follows the old tail: itself";

  eObjectChain* eleven = makeChain("  prop chain.maxObjectsInFactory = 11");
  ASSERT_EQ(11, eleven->_links.count);
  EXPECT_STREQ("ChainLink 9", eleven->_links[9]->getName().c_str());
  // Link names are padded to two places: "ChainLink 9" but "ChainLink10".
  EXPECT_STREQ("ChainLink10", eleven->_links[10]->getName().c_str());
  eGroup* group = eKindCast<eGroup>(scene->findChild(eString("chain_object_group")));
  ASSERT_NE(nullptr, group);
  // Both chains add to the one "chain_object_group": 1 + 11 children.
  EXPECT_EQ(12, group->childCount()) << "both chains share the group";
}

TEST_F(ChainTest, ActivatingLinesTheChainUpBehindTheHeroAndACommitIsWhereARestartStarts) {
  eObjectChain* chain = makeChain("  prop chain.visibleObjects = 3");
  // half is the half-angle, so the quaternion (0, 0, sin, cos) of pi/4 is the quarter turn.
  const float half = 3.14159265f / 4;  // a quarter turn about +z
  hero->_world = eSRP{eQuat(0, 0, std::sin(half), std::cos(half)), ePoint3(0, 0, 500), 1};
  tell(chain->_owner, "activate");
  EXPECT_TRUE(chain->_active);
  for (int32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const ePoint3 p = chain->_links[i]->getWorld().position;
    // Link i is expected at hero-local (0, 300 i, 0), turned with the hero; z stays at the hero's
    // 500.
    const ePoint3 expected = hero->_world.transformPoint(ePoint3(0, 300.0f * i, 0));
    EXPECT_NEAR(expected.x, p.x, 1e-3f);
    EXPECT_NEAR(expected.y, p.y, 1e-3f);
    EXPECT_EQ(500, p.z);
  }
  // visibleObjects = 3 shows three links from the head.
  EXPECT_EQ("1110000000", shown(chain));

  tell(chain->_links[0], "addToEnd");
  // A commit while active records the current head (1) as where a restart begins.
  scene->commit();
  EXPECT_EQ(1, chain->_committedHead);
  tell(chain->_links[1], "addToEnd");
  tell(chain->_links[2], "addToEnd");
  EXPECT_EQ(3, chain->_head);

  hero->_world = eSRP{eQuat::identity(), ePoint3(100, 0, 0), 1};
  // Restart deactivates, returns the head to the committed 1 and the tail to 0, shows three links
  // from the head (1 to 3, hiding link 0) and lines them up from the hero's current pose, the tail
  // last at 9 × 300 = 2700.
  chain->restart();
  EXPECT_FALSE(chain->_active);
  EXPECT_EQ(1, chain->_head);
  EXPECT_EQ(0, chain->_tail);
  EXPECT_EQ("0111000000", shown(chain));
  EXPECT_EQ((std::vector<int32_t>{9, -1, 1, 2, 3, 4, 5, 6, 7, 8}), targets(chain));
  EXPECT_EQ(ePoint3(100, 0, 0), chain->_links[1]->getWorld().position) << "the head at the hero";
  EXPECT_EQ(ePoint3(100, 2700, 0), chain->_links[0]->getWorld().position) << "the tail last";

  // A commit while inactive: restarts keep the head and stand at the keeper.
  scene->commit();
  EXPECT_EQ(-1, chain->_committedHead);
  chain->restart();
  EXPECT_EQ(1, chain->_head);
  EXPECT_EQ(ePoint3(10, 20, 0), chain->_links[1]->getWorld().position);
}

TEST_F(ChainTest, TheChainWakesAndPutsItsLinksToSleep) {
  eObjectChain* chain = makeChain("  prop chain.maxObjectsInFactory = 2");
  // What the links hear from their follow gadgets' events.
  ChainLinkActor* listener = new ChainLinkActor("listener", scene);
  // A second link compiled from the same script, receiving the master message by hand, so its
  // follow gadget's replies can be seen in heard.
  eRef<eRefCounter> compiled = compileScript(kLinkScript);
  listener->bindScript(eKindCast<Namespace>(compiled.get()));
  listener->begin();
  begun.push_back(listener);
  const eRef<eRefMsg> master = new eRefMsg(eString("eObjectChain_setMaster"), chain);
  listener->handleMessage(master);
  tell(listener, "enable_all");
  tell(listener, "disable_all");
  // The follow gadget answers enable_all with enableActivity and disable_all with disableActivity,
  // each sent back to its link.
  EXPECT_EQ((std::vector<std::string>{"eObjectChain_setMaster", "enable_all", "enableActivity", "disable_all",
                                      "disableActivity"}),
            listener->heard);
  // startMovement from a link activates the chain but leaves the links where they stand, link 0
  // still at the keeper.
  tell(listener, "startMovement");
  EXPECT_TRUE(chain->_active) << "without lining up again";
  EXPECT_EQ(ePoint3(10, 20, 0), chain->_links[0]->getWorld().position);
  tell(chain->_owner, "deactivate");
  EXPECT_FALSE(chain->_active);
}

TEST_F(ChainTest, BadPoolsAndStrangersAreFatal) {
  // Each death test runs makeChain in a forked child, so the parent's state is untouched.
  EXPECT_DEATH(makeChain("  prop chain.maxObjectsInFactory = 0"), "maxObjectsInFactory 0: a chain holds 1 to 256 links");
  // Refused before the first copy: no link is named in the report.
  EXPECT_DEATH(makeChain("  prop chain.maxObjectsInFactory = 100000"),
               "maxObjectsInFactory 100000: a chain holds 1 to 256 links");
  // A file that holds no actor.
  eRef<eTransform> rock = new eTransform(eString("rock"), nullptr);
  // The cache holds a transform, not an actor, under this name.
  Cache::add(eString("rock.ar"), rock.get(), Actor::load);
  EXPECT_DEATH(makeChain("", "rock.ar"), "cannot load actor : rock\\.ar");
  eObjectChain* chain = makeChain();
  Actor* stranger = new Actor(eString("x"), scene);
  const eRef<eRefMsg> foreign = new eRefMsg(eString("eObjectChain_add_to_end"), stranger);
  // Both a link that is not in the pool and a null one are fatal.
  EXPECT_DEATH(chain->handleMessage(foreign), "not in objectFactory : 'x'\\.");
  const eRef<eRefMsg> none = new eRefMsg(eString("eObjectChain_add_to_end"), nullptr);
  EXPECT_DEATH(chain->handleMessage(none), "not in objectFactory : '<null>'\\.");
}

// A link made by hand at p, following target, its chain active or not.
class ChainFollowTest : public ChainTest {
 protected:
  // The follow gadget's water is pointed at the link's own, so the hand-over can be traced; heard
  // is cleared after activation so tests see only what steps produce.
  ChainLinkActor* makeLink(const ePoint3& p, eTransform* target) {
    ChainLinkActor* link = new ChainLinkActor("link", scene);
    place(link, p);
    eRef<eRefCounter> compiled = compileScript(kLinkScript);
    link->bindScript(eKindCast<Namespace>(compiled.get()));
    link->begin();
    begun.push_back(link);
    follow = follower(link);
    follow->_water = link->water;
    follow->setTarget(target);
    tell(link, "activate");
    link->heard.clear();
    return link;
  }
  // One frame of dt; the scene's transform pass copies local to world.
  void step(ChainLinkActor* link, float dt = 1) {
    link->_lastStep = dt;
    follow->update(*link);
    link->_prevWorld = link->_world;
    link->_world = link->_local;
  }
  eLookAtAndFollow* follow = nullptr;
};

TEST_F(ChainFollowTest, TheHeadIsDrawnToTheHeroAndTouchesItEveryFrameItIsClose) {
  ChainLinkActor* link = makeLink(ePoint3(0, 40, 0), hero);
  EXPECT_TRUE(follow->isFirst());
  step(link);
  // One step of dt 1 pulls up to 30 toward the hero: 40 → 10, no contact yet.
  EXPECT_EQ(ePoint3(0, 10, 0), link->getLocal().position);
  EXPECT_EQ(1, link->getLocal().scale);
  EXPECT_TRUE(link->heard.empty()) << "40 away is beyond a frame's pull of 30";
  EXPECT_TRUE(hero->heard.empty());

  step(link);
  // From 10 away the full 30 carries it to -20; being within a step's reach fires targetContact
  // and the mutual hand-over.
  EXPECT_EQ(ePoint3(0, -20, 0), link->getLocal().position) << "pulled on past the hero";
  EXPECT_EQ((std::vector<std::string>{"targetContact", "set_prevParentDynamics"}), link->heard);
  EXPECT_EQ((std::vector<std::string>{"set_prevParentDynamics", "get_Dynamics"}), hero->heard);
  EXPECT_EQ(link->water, hero->swim->_prevDynamics) << "the hero's swimming takes over the link's";
  EXPECT_EQ(hero->swim, link->water->_prevDynamics) << "and the link's water mode the hero's";
  // Each takes the other over at its next motion.
  hero->swim->_prevDynamics = nullptr;
  link->water->_prevDynamics = nullptr;

  step(link);
  // From -20 it is pulled back +30 to 10, again within reach, so contact fires a second time.
  EXPECT_EQ(ePoint3(0, 10, 0), link->getLocal().position);
  EXPECT_EQ(2, std::count(link->heard.begin(), link->heard.end(), std::string("targetContact")));
  hero->swim->_prevDynamics = nullptr;
  link->water->_prevDynamics = nullptr;

  // A half step pulls half as far: 20 away is out of reach at 15.
  ChainLinkActor* slow = makeLink(ePoint3(0, 20, 0), hero);
  step(slow, 0.5f);
  EXPECT_EQ(ePoint3(0, 5, 0), slow->getLocal().position);
  EXPECT_TRUE(slow->heard.empty());
}

TEST_F(ChainFollowTest, TheHeadGrowsAsItNearsTheHeroAndTurnsPartWayToIt) {
  const struct {
    float distance;
    float scale;
  } cases[] = {{100, 1}, {150, 1}, {225, 0.475f}, {300, 0.3f}, {1000, 0.3f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    ChainLinkActor* link = makeLink(ePoint3(c.distance, 0, 0), hero);
    step(link);
    // Scale is 1 within 150 of the hero and 0.3 from 300 on; the move is always the full 30 toward
    // the hero at the origin.
    EXPECT_FLOAT_EQ(c.scale, link->getLocal().scale);
    EXPECT_FLOAT_EQ(c.distance - 30, link->getLocal().position.x);
  }
  const float half = 3.14159265f / 4;
  hero->_world.rotation = eQuat(0, 0, std::sin(half), std::cos(half));
  ChainLinkActor* link = makeLink(ePoint3(0, 500, 0), hero);
  step(link);
  // The head turns 0.3 of the way from its own rotation to the hero's in one step.
  const eQuat expected = eQuat::slerp(eQuat::identity(), hero->_world.rotation, 0.3f);
  EXPECT_EQ(expected, link->getLocal().rotation);
}

TEST_F(ChainFollowTest, ATrailingLinkStands300BehindTheOneBefore) {
  eTransform* ahead = new eTransform(eString("ahead"), scene);
  place(ahead, ePoint3(50, 0, 0));
  const struct {
    ePoint3 from;
    ePoint3 at;
  } cases[] = {
      {{50, 100, 0}, {50, 300, 0}},
      {{50, -40, 0}, {50, -300, 0}},
      {{350, 0, 0}, {350, 0, 0}},
      {{50, 0, 600}, {50, 0, 300}},
  };
  // A trailing link is put 300 from the link ahead along the line from it to the link: (50, 100)
  // goes to (50, 300), (50, -40) to (50, -300), and one already 300 away stays.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.from.x) + "," + testing::PrintToString(c.from.y) + "," +
                 testing::PrintToString(c.from.z));
    ChainLinkActor* link = makeLink(c.from, ahead);
    EXPECT_FALSE(follow->isFirst());
    step(link);
    const ePoint3 p = link->getLocal().position;
    // Binary angles: within two units of the turn, 0.06 at 300.
    EXPECT_NEAR(c.at.x, p.x, 0.1f);
    EXPECT_NEAR(c.at.y, p.y, 0.1f);
    EXPECT_NEAR(c.at.z, p.z, 0.1f);
    // Links that are not first always take the smallest scale.
    EXPECT_FLOAT_EQ(0.3f, link->getLocal().scale);
  }
}

TEST_F(ChainFollowTest, WithoutATargetALinkDriftsAtMinVelWhileItsChainIsActive) {
  eObjectChain* chain = makeChain("  prop chain.maxObjectsInFactory = 1");
  ChainLinkActor* link = makeLink(ePoint3(0, 0, 0), nullptr);
  EXPECT_TRUE(follow->isFirst());
  step(link);
  EXPECT_EQ(ePoint3(0, 0, 0), link->getLocal().position) << "no chain: no speed";
  EXPECT_EQ(1, link->getLocal().scale);
  follow->setMaster(chain);
  chain->_active = true;
  // With an active chain and no target it drifts along -y at 30 per unit of dt: dt 2 gives -60.
  step(link, 2);
  EXPECT_EQ(ePoint3(0, -60, 0), link->getLocal().position);

  // A link that is not active stays; a restart makes it inactive.
  tell(link, "deactivate");
  step(link);
  EXPECT_EQ(ePoint3(0, -60, 0), link->getWorld().position);
  tell(link, "activate");
  // Restart leaves the link inactive even after it was activated, so this step leaves it in place.
  follow->restart();
  step(link);
  EXPECT_EQ(ePoint3(0, -60, 0), link->getWorld().position);
}

TEST_F(ChainFollowTest, ATargetsSpeedIsItsTravelOverTheLastStep) {
  eTransform* ahead = new eTransform(eString("ahead"), scene);
  place(ahead, ePoint3(0, 0, 0));
  // Only the world moves: 12 between previous world and world.
  ahead->_world.position = ePoint3(0, 12, 0);
  ChainLinkActor* link = makeLink(ePoint3(0, 300, 0), ahead);
  // The speed is measured on activation, over one frame.
  EXPECT_EQ(12, follow->_speed) << "over one frame after begin";
  step(link, 2);
  // The same 12 of travel over a step of 2 gives 6.
  EXPECT_EQ(6, follow->_speed);
}

TEST_F(ChainFollowTest, AGoneTargetOrChainIsForgotten) {
  {
    eRef<eTransform> ahead = new eTransform(eString("ahead"), nullptr);
    // The target lives only in this scope; the gadget must drop it when it is destroyed.
    makeLink(ePoint3(0, 300, 0), ahead);
    EXPECT_EQ(ahead.get(), follow->target());
  }
  EXPECT_EQ(nullptr, follow->target()) << "the target died";

  // A chain whose actor goes with its links, a hand-made link still naming it.
  eObjectChain* chain = makeChain("  prop chain.maxObjectsInFactory = 1");
  Actor* keeper = chain->_owner;
  // Taken off begun so the keeper is ended here and not again by the fixture.
  begun.erase(std::find(begun.begin(), begun.end(), keeper));
  ChainLinkActor* link = makeLink(ePoint3(0, 300, 0), nullptr);
  follow->setMaster(chain);
  chain->_active = true;
  // Active chain, no target: the drift speed of 30.
  EXPECT_EQ(30, follow->computeSpeed());
  keeper->end();
  keeper->detachFromParent();
  EXPECT_EQ(nullptr, follow->master()) << "the chain's actor died";
  EXPECT_EQ(0, follow->computeSpeed());
  // With neither target nor master these messages must return without failing; the test has no
  // further expectation.
  tell(link, "addToEnd");
  tell(link, "startMovement");
}

}  // namespace
