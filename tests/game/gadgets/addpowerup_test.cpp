// Pickups put onto actors while a state lasts: under a node at their own
// size, in a shared scene group, or in place of an animated transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "anim/ComponentCtrl.h"
#include "anim/MultiCtrl.h"
#include "app/Application.h"
#include "collision/ALBox.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/AddPowerUp.h"
#include "render/Observer.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/stream_capture.h"

namespace {

// A pickup that notes the messages it hears, with their senders.
class PickupListener : public Actor {
 public:
  // Made without a parent; cachePickup files it in the cache and the gadget hangs it.
  explicit PickupListener(const char* name) : Actor(eString(name), nullptr) {}
  // Records each message's name and sender before answering; "ping" gets 7 so a forwarded answer
  // is told from the base handler's, and every other message goes on to Actor.
  int32_t handleMessage(eMsg* message) override {
    heard.push_back(message->getName().c_str());
    senders.push_back(message->_sender);
    return message->is("ping") ? 7 : Actor::handleMessage(message);
  }
  // Message names in the order heard, with the sender of each at the same index in senders.
  std::vector<std::string> heard;
  std::vector<eObject*> senders;
};

class AddPowerUpTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    eScene::setCurrent(scene);
  }
  // A pickup the scene cache hands out under name; the cache alone holds
  // it, so the first request gets this very node.
  PickupListener* cachePickup(const char* name, bool withBox = false) {
    // The node is named "crystal" whatever name the cache files it under; the gadget renames it
    // "targetPowerUp" when it hangs it.
    eRef<PickupListener> pickup = new PickupListener("crystal");
    // Enabled at level start and visible but not enabled now, so the tests can see the gadget
    // enable it as at the level's start.
    pickup->setFlag(NF_INIT_ENABLED | NF_VISIBLE);
    pickup->clearFlag(NF_ENABLED);
    if (withBox) {
      // The box's node is set by hand before setBox and setALBox, giving the pickup a box of ±5
      // around its origin that the replace tests need.
      eALBox* box = new eALBox;
      box->_node = pickup;
      box->setBox(ePoint3(-5, -5, -5), ePoint3(5, 5, 5));
      pickup->setALBox(box);
    }
    // Actor::load is the loader the node is filed with; once the local eRef goes out of scope the
    // cache alone holds the pickup, and the returned raw pointer stays valid through it.
    Cache::add(eString(name), pickup, Actor::load);
    return pickup;
  }
  // An actor named name under parent (the scene when null) with the gadget
  // "add" and the lines; build adds its children before it begins.
  Actor* makeHolder(const std::string& lines, const char* name = "holder", eGroup* parent = nullptr,
                    const std::function<void(Actor*)>& build = nullptr) {
    // Made without a parent and attached next, under parent or the scene; build then adds children
    // before the script is bound and begun.
    Actor* actor = new Actor(eString(name), nullptr);
    (parent ? parent : scene.get())->attachChild(actor, -1);
    if (build) build(actor);
    const std::string script =
        "?actor Holder {\n  gadget eAddPowerUp add\n" + lines + "\n  default state Idle { }\n}\n";
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    // Begun at once, so the gadget has done its begin work by the time makeHolder returns, and the
    // actor is noted in begun.
    actor->begin();
    begun.push_back(actor);
    return actor;
  }
  static eAddPowerUp* adder(Actor* actor) { return gadgetOf<eAddPowerUp>(actor); }
  // Ends the actor as leaving its state does and drops it from begun.
  void leave(Actor* actor) {
    actor->end();
    begun.erase(std::find(begun.begin(), begun.end(), actor));
  }
};

TEST_F(AddPowerUpTest, APickupHangsUnderItsNodeAtItsOwnSizeWhileTheStateLasts) {
  // The pickup's local scale is the reciprocal of its parent's: 1 under the holder, 1 / 4 = 0.25
  // under a hand of scale 4 and 1 / 0.5 = 2 under one of 0.5.
  const struct {
    const char* nodeName;
    float handScale;
    const char* parent;
    float scale;
  } cases[] = {{"", 4, "holder", 1}, {"hand", 4, "hand", 0.25f}, {"hand", 0.5f, "hand", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.nodeName) + " " + std::to_string(c.handScale));
    PickupListener* crystal = cachePickup("crystal.def");
    Actor* holder = makeHolder(std::string("  prop add.powerUpName = \"crystal.def\"\n  prop add.nodeName = \"") +
                                   c.nodeName + "\"",
                               "holder", nullptr, [&](Actor* a) {
                                 eTransform* hand = new eTransform(eString("hand"), a);
                                 // Local and world scale both set, since no update runs before the
                                 // gadget reads the hand.
                                 hand->_local.scale = hand->_world.scale = c.handScale;
                               });
    eNode* pickup = adder(holder)->powerUp();
    ASSERT_EQ(crystal, pickup);
    ASSERT_NE(nullptr, pickup->getParent());
    EXPECT_STREQ(c.parent, pickup->getParent()->getName().c_str());
    EXPECT_STREQ("targetPowerUp", pickup->getName().c_str());
    // Identity rotation, zero position and the reciprocal scale, both now and as the initial
    // transform a restart goes back to.
    EXPECT_EQ((eSRP{eQuat::identity(), ePoint3(), c.scale}), crystal->getLocal());
    EXPECT_EQ((eSRP{eQuat::identity(), ePoint3(), c.scale}), crystal->getInitialSRP());
    EXPECT_TRUE(pickup->hasFlag(NF_ENABLED)) << "enabled as at the level's start";
    EXPECT_TRUE(adder(holder)->status(eString("isTargetVisible"), nullptr));

    // Moved away, then restarted: back under its node at its own size.
    crystal->_local.position = ePoint3(5, 5, 5);
    // Moved and no longer inheriting its parent's transform, so the reset below has both to undo.
    crystal->clearFlag(NF_SRP_INHERITANCE);
    holder->reset(nullptr);
    EXPECT_STREQ(c.parent, pickup->getParent()->getName().c_str());
    EXPECT_EQ((eSRP{eQuat::identity(), ePoint3(), c.scale}), crystal->getLocal());
    EXPECT_TRUE(crystal->hasFlag(NF_SRP_INHERITANCE));

    // Holds the pickup alive across leave, which takes it out of the tree, so pickup can still be
    // read afterwards.
    const eRef<eNode> keep = pickup;
    leave(holder);
    EXPECT_EQ(nullptr, pickup->getParent()) << "gone with the state";
    EXPECT_EQ(nullptr, adder(holder)->powerUp());
    EXPECT_FALSE(adder(holder)->status(eString("isTargetVisible"), nullptr));
    // Beginning again fetches the pickup from the cache anew and hangs it under the same parent.
    holder->begin();
    begun.push_back(holder);
    ASSERT_NE(nullptr, adder(holder)->powerUp()) << "entered again: loaded again";
    EXPECT_STREQ(c.parent, adder(holder)->powerUp()->getParent()->getName().c_str());
    leave(holder);
    holder->detachFromParent();
    // Cleared so the next case's cachePickup files a fresh node under the same name.
    Cache::clear();
  }
}

TEST_F(AddPowerUpTest, IsTargetVisibleOnlyWhenThePickupIsEnabledAndVisible) {
  PickupListener* crystal = cachePickup("crystal.def");
  Actor* holder = makeHolder("  prop add.powerUpName = \"crystal.def\"");
  const struct {
    uint32_t flags;
    bool visible;
  } cases[] = {{NF_ENABLED | NF_VISIBLE, true}, {NF_ENABLED, false}, {NF_VISIBLE, false}, {0, false}};
  // Visible only with both NF_ENABLED and NF_VISIBLE; either alone or none reads false.
  for (const auto& c : cases) {
    crystal->clearFlag(NF_ENABLED | NF_VISIBLE);
    crystal->setFlag(c.flags);
    EXPECT_EQ(c.visible, adder(holder)->status(eString("isTargetVisible"), nullptr)) << c.flags;
  }
}

TEST_F(AddPowerUpTest, PickupsAttachedToTheSceneRootShareOneGroup) {
  const struct {
    // groupIndex 1 in the first case is "y", the child just ahead of "$XRefEnv"; −1 marks cases
    // with no child ahead of it (no "$XRefEnv", or it comes first), where the group lands at index
    // before.size() + 1, that is 3.
    std::vector<const char*> before;  // the scene's children before the holders
    int32_t groupIndex;
  } cases[] = {{{"x", "y", "$XRefEnv"}, 1}, {{"x", "y"}, -1}, {{"$XRefEnv", "x"}, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.groupIndex);
    // Each case gets a new current scene so the listed children are the only ones before the
    // holders.
    scene = new eScene;
    eScene::setCurrent(scene);
    for (const char* name : c.before) new eGroup(eString(name), scene);
    cachePickup("crystal.def");
    cachePickup("medal.def");
    // nodeName "nothing" names no child, yet with attachToSceneRoot the begin goes on without a
    // fatal error and the pickups go to the shared group.
    const char* flags = "  prop add.attachToSceneRoot = true\n  prop add.nodeName = \"nothing\"\n";
    Actor* first = makeHolder(std::string(flags) + "  prop add.powerUpName = \"crystal.def\"", "first");
    Actor* second = makeHolder(std::string(flags) + "  prop add.powerUpName = \"medal.def\"", "second");
    eGroup* group = eKindCast<eGroup>(scene->findNodeByName(eString("eAddPowerUp group")));
    ASSERT_NE(nullptr, group);
    // Made by the first holder's begin: appended after that holder.
    const int32_t at = c.groupIndex < 0 ? int32_t(c.before.size()) + 1 : c.groupIndex;
    EXPECT_EQ(group, scene->childAt(at)) << "before the child ahead of \"$XRefEnv\", else appended";
    ASSERT_EQ(2, group->childCount());
    EXPECT_EQ(adder(first)->powerUp(), group->childAt(0));
    EXPECT_EQ(adder(second)->powerUp(), group->childAt(1));
    // The group and the pickups in it are enabled and carry the identity transform.
    EXPECT_TRUE(group->hasFlag(NF_ENABLED));
    for (eNode* pickup : {group->childAt(0), group->childAt(1)}) {
      EXPECT_EQ(eSRP::identity(), static_cast<eTransform*>(pickup)->getLocal());
      EXPECT_TRUE(pickup->hasFlag(NF_ENABLED));
    }
    // Ends every holder still running and clears the cache before the next scene.
    for (Actor* actor : begun) actor->end();
    begun.clear();
    Cache::clear();
  }
}

TEST_F(AddPowerUpTest, WithoutAPickupNameItOnlySaysSo) {
  // Captures what the gadget prints on cout during begin.
  StreamCapture out(std::cout);
  Actor* holder = makeHolder("  prop add.nodeName = \"hand\"");
  // Nothing is fatal here: the gadget prints that line and the actor's name, and then answers −1
  // to forward, enableAtXform and detach.
  EXPECT_EQ("b: nodeName or powerUpName not initialized correctly\nActor: holder\n", out.text());
  eAddPowerUp* add = adder(holder);
  EXPECT_EQ(nullptr, add->powerUp());
  EXPECT_FALSE(add->status(eString("isTargetVisible"), nullptr));
  const eRef<eMsg> forward = new eRefMsg(eString("forward"), new eString2(eString("ping")));
  EXPECT_EQ(-1, holder->handleMessage(forward));
  eRef<eTransform> place = new eTransform(eString("place"), nullptr);
  const eRef<eMsg> at = new eRefMsg(eString("enableAtXform"), place.get());
  EXPECT_EQ(-1, holder->handleMessage(at));
  const eRef<eMsg> detach = new eMsg(eString("detach"));
  EXPECT_EQ(-1, holder->handleMessage(detach));
}

TEST_F(AddPowerUpTest, MessagesReachOrMoveThePickup) {
  PickupListener* crystal = cachePickup("crystal.def");
  Actor* holder = makeHolder("  prop add.powerUpName = \"crystal.def\"");
  // A separate node sends the forward so the test can see whose name the pickup gets as sender.
  MailboxNode* caller = new MailboxNode("caller", scene);

  const eRef<eMsg> forward = new eRefMsg(eString("forward"), new eString2(eString("ping")));
  // The holder forwards the carried name "ping" to the pickup and returns the pickup's 7.
  EXPECT_EQ(7, caller->send(holder, forward)) << "the pickup's answer";
  ASSERT_EQ("ping", crystal->heard.back());
  EXPECT_EQ(caller, crystal->senders.back()) << "sent by whoever asked for the forwarding";

  eRef<eTransform> place = new eTransform(eString("place"), nullptr);
  // The place is turned, at (10, 20, 30) and scaled 3 in world space.
  place->_world = eSRP{eQuat(0, 0, 0.6f, 0.8f), ePoint3(10, 20, 30), 3};
  const eRef<eMsg> at = new eRefMsg(eString("enableAtXform"), place.get());
  EXPECT_EQ(1, holder->handleMessage(at));
  // Only the place's position is taken: rotation identity and scale 1, both locally and in the
  // world, after which the pickup is told "startActivity".
  const eSRP placed{eQuat::identity(), ePoint3(10, 20, 30), 1};
  EXPECT_EQ(placed, crystal->getLocal());
  EXPECT_EQ(placed, crystal->getWorld());
  EXPECT_EQ("startActivity", crystal->heard.back());

  // detach keeps the pickup's world rotation and position as its local transform but sets the
  // scale from 4 to 1.
  crystal->_world = eSRP{eQuat(0, 0, 0.6f, 0.8f), ePoint3(1, 2, 3), 4};
  const eRef<eMsg> detach = new eMsg(eString("detach"));
  EXPECT_EQ(1, holder->handleMessage(detach));
  EXPECT_EQ((eSRP{eQuat(0, 0, 0.6f, 0.8f), ePoint3(1, 2, 3), 1}), crystal->getLocal());
  EXPECT_FALSE(crystal->hasFlag(NF_SRP_INHERITANCE)) << "left in world space";

  for (const char* name : {"enableBillboarding", "disableBillboarding"}) {
    const eRef<eMsg> m = new eMsg(eString(name));
    EXPECT_EQ(1, holder->handleMessage(m));
    // The first letter tells the two names apart: 'e' for enable turns _billboarding on, 'd' turns
    // it off.
    EXPECT_EQ(name[0] == 'e', adder(holder)->_billboarding);
  }
}

// ---- in place of a transform

TEST_F(AddPowerUpTest, ReplacingATransformTakesItsPlaceAndAnimation) {
  // Only useXformScale brings the lamp's world scale 2 over; without it the pickup's scale is 1.
  const struct {
    const char* lines;
    float scale;
  } cases[] = {{"", 1}, {"  prop add.useXformScale = true", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    PickupListener* crystal = cachePickup("crystal.def", true);
    eTransform* platform = new eTransform(eString("platform"), scene);
    // The platform is raised 10, which the pickup's initial transform below is measured against.
    platform->_world = eSRP{eQuat::identity(), ePoint3(0, 0, 10), 1};
    // A child ahead of the holder, so "right after the actor" is index 2.
    new eNode(eString("before"), platform);
    eRef<eSRPCombineCtrl> combined = new eSRPCombineCtrl;
    Actor* holder = makeHolder(std::string("  prop add.powerUpName = \"crystal.def\"\n  prop add.nodeName = \"lamp\"\n"
                                    "  prop add.reattachToParentSpace = true\n") +
                            c.lines,
                        "holder", platform, [&](Actor* a) {
                          // The holder's own box is what keeps the pickup directly under the
                          // platform, with no wrapping group.
                          new eALBox(a, eBox3{{-20, -20, -20}, {20, 20, 20}});
                          eTransform* lamp = new eTransform(eString("lamp"), a);
                          // The lamp the pickup replaces: turned, at (10, 20, 30) and scaled 2,
                          // driven by combined.
                          lamp->_world = eSRP{eQuat(0, 0, 0.6f, 0.8f), ePoint3(10, 20, 30), 2};
                          lamp->setSRPCtrl(combined);
                        });
    EXPECT_EQ(nullptr, holder->findNodeByName(eString("lamp"))) << "the lamp leaves";
    ASSERT_EQ(platform, crystal->getParent()) << "the actor has a box: no group";
    EXPECT_EQ(2, platform->indexOfChild(crystal)) << "right after the actor";
    EXPECT_STREQ("targetPowerUp", crystal->getName().c_str());
    // Only the lamp's world position is taken, with identity rotation.
    const eSRP world{eQuat::identity(), ePoint3(10, 20, 30), c.scale};
    EXPECT_EQ(world, crystal->getWorld());
    // The initial transform is in the platform's space: (10, 20, 30) − (0, 0, 10) = (10, 20, 20),
    // the platform being unturned and of scale 1.
    EXPECT_EQ((eSRP{eQuat::identity(), ePoint3(10, 20, 20), c.scale}), crystal->getInitialSRP());
    eSRPCombineCtrl* follow = eKindCast<eSRPCombineCtrl>(crystal->getSRPCtrl());
    ASSERT_NE(nullptr, follow);
    // The pickup gets its own combined controller, not the lamp's, yet sharing the lamp's position
    // controller; the lamp's is kept as _sourceCtrl.
    EXPECT_NE(combined.get(), follow);
    EXPECT_EQ(combined->getPosCtrl(), follow->getPosCtrl());
    EXPECT_TRUE(crystal->hasFlag(NF_CTRL_AS_CHANGE));
    EXPECT_EQ(combined.get(), adder(holder)->_sourceCtrl.get());
    EXPECT_NE(nullptr, crystal->getALBox()) << "kept where the actor has its own box";
    leave(holder);
    // Leaving takes the pickup out of the platform.
    EXPECT_EQ(nullptr, crystal->getParent());
    platform->detachFromParent();
    Cache::clear();
  }
}

TEST_F(AddPowerUpTest, AnActorWithoutABoxIsWrappedInOneBoxWithThePickup) {
  PickupListener* crystal = cachePickup("crystal.def", true);
  eGroup* platform = new eGroup(eString("platform"), scene);
  Actor* holder = makeHolder(
      "  prop add.powerUpName = \"crystal.def\"\n  prop add.nodeName = \"lamp\"\n"
      "  prop add.reattachToParentSpace = true",
      "holder", platform, [&](Actor* a) {
        eTransform* lamp = new eTransform(eString("lamp"), a);
        lamp->_world.position = ePoint3(10, 20, 30);
        eNode* body = new eNode(eString("body"), a);
        new eALBox(body, eBox3{{-50, -40, 0}, {30, 40, 20}});
      });
  // No box on the holder: the platform's one child is a group holding the pickup first and then
  // the holder.
  ASSERT_EQ(1, platform->childCount());
  eGroup* group = eKindCast<eGroup>(platform->childAt(0));
  ASSERT_NE(nullptr, group);
  EXPECT_STREQ("#albox of holder", group->getName().c_str());
  ASSERT_EQ(2, group->childCount());
  EXPECT_EQ(crystal, group->childAt(0));
  EXPECT_EQ(holder, group->childAt(1));
  // Both boxes are taken off their nodes and merged into one box on the group.
  EXPECT_EQ(nullptr, crystal->getALBox());
  EXPECT_EQ(nullptr, holder->findNodeByName(eString("body"))->getALBox());
  ASSERT_NE(nullptr, group->getALBox());
  // The pickup's box of 10 went with it to (10, 20, 30).
  EXPECT_EQ(ePoint3(-50, -40, 0), group->getALBox()->getMin()) << "the body's box and the pickup's";
  // Max per axis: x max(30, 15) = 30, y max(40, 25) = 40, z max(20, 35) = 35; the minimum is the
  // body's, below the pickup's (5, 15, 25).
  EXPECT_EQ(ePoint3(30, 40, 35), group->getALBox()->getMax());
}

TEST_F(AddPowerUpTest, AnimationsItCannotFollowAreWarnedAbout) {
  // Two tracks of combined warn but still give the pickup a combined controller; one track is
  // quiet; a nested multi-track controller warns by its type and gives none.
  const struct {
    const char* what;
    int32_t tracks;  // of a multi-track controller
    bool combined;   // its tracks: the combined controller, else a multi-track one
    const char* warning;
  } cases[] = {
      {"two tracks", 2, true, "More than one track in multiCtrl : 2."},
      {"one track", 1, true, ""},
      {"an unsupported controller", 1, false, "reattachToParentSpace : unsupported controler : 'eMultiCtrl<eSRPCtrl>'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PickupListener* crystal = cachePickup("crystal.def", true);
    eRef<eSRPCombineCtrl> combined = new eSRPCombineCtrl;
    eRef<eMultiCtrl<eSRPCtrl>> multi = new eMultiCtrl<eSRPCtrl>;
    eRef<eMultiCtrl<eSRPCtrl>> nested = new eMultiCtrl<eSRPCtrl>;
    // The same controller is appended once per track.
    for (int32_t i = 0; i < c.tracks; ++i)
      multi->_ctrls.append(c.combined ? eRef<eSRPCtrl>(combined.get()) : eRef<eSRPCtrl>(nested.get()));
    eTransform* platform = new eTransform(eString("platform"), scene);
    StreamCapture out(std::cout);
    Actor* holder = makeHolder(
        "  prop add.powerUpName = \"crystal.def\"\n  prop add.nodeName = \"lamp\"\n"
        "  prop add.reattachToParentSpace = true",
        "holder", platform, [&](Actor* a) {
          new eALBox(a, eBox3{{-20, -20, -20}, {20, 20, 20}});
          eTransform* lamp = new eTransform(eString("lamp"), a);
          lamp->setSRPCtrl(multi);
        });
    // An empty warning means nothing at all may be printed during begin.
    if (c.warning[0])
      EXPECT_NE(std::string::npos, out.text().find(c.warning)) << out.text();
    else
      EXPECT_EQ("", out.text());
    EXPECT_EQ(c.combined, eKindCast<eSRPCombineCtrl>(crystal->getSRPCtrl()) != nullptr);
    leave(holder);
    platform->detachFromParent();
    Cache::clear();
  }
}

TEST_F(AddPowerUpTest, ReplacingTheActorItselfIsFatal) {
  // Without "nodeName" the node to replace would be the actor: it would leave
  // the level while its own state begins.
  cachePickup("crystal.def", true);
  // Fatal with or without a box on the actor.
  for (bool boxed : {true, false}) {
    SCOPED_TRACE(boxed);
    EXPECT_DEATH(makeHolder("  prop add.powerUpName = \"crystal.def\"\n  prop add.reattachToParentSpace = true",
                            "holder", new eGroup(eString("platform"), scene),
                            [&](Actor* a) {
                              if (boxed) new eALBox(a, eBox3{{-20, -20, -20}, {20, 20, 20}});
                            }),
                 "reattachToParentSpace needs a \"nodeName\" inside actor 'holder'");
  }
}

TEST_F(AddPowerUpTest, AMissingNodeANodeThatIsNoTransformOrAPickupWithoutBoxIsFatal) {
  cachePickup("crystal.def");
  // Each is fatal with its own message: a nodeName that matches no child, a child to replace that
  // is a plain node rather than a transform, and a replaced transform whose pickup has no box
  // (cachePickup without one).
  EXPECT_DEATH(makeHolder("  prop add.powerUpName = \"crystal.def\"\n  prop add.nodeName = \"nope\""),
               "Not such node 'nope'");
  EXPECT_DEATH(makeHolder("  prop add.powerUpName = \"crystal.def\"\n  prop add.nodeName = \"plain\"\n"
                          "  prop add.reattachToParentSpace = true",
                          "holder", nullptr, [](Actor* a) { new eNode(eString("plain"), a); }),
               "node : 'plain' is not transform\\.");
  EXPECT_DEATH(makeHolder("  prop add.powerUpName = \"crystal.def\"\n  prop add.nodeName = \"lamp\"\n"
                          "  prop add.reattachToParentSpace = true",
                          "holder", new eGroup(eString("platform"), scene),
                          [](Actor* a) { new eTransform(eString("lamp"), a); }),
               "target\\[holder\\]\"crystal.def\" has no ALBox\\.");
}

}  // namespace

namespace {

// An application whose camera the test places.
class BillboardApplication : public eApplication {
 public:
  // The billboarding update turns the pickup to this observer's rotation.
  eObserver* getObserver() override { return camera; }
  eRef<eObserver> camera = new eObserver;
};

TEST_F(AddPowerUpTest, ABillboardedReplacingPickupFacesTheCamera) {
  // The global application pointer is saved here and restored after the block, once the local
  // application is gone.
  eApplication* savedApplication = theApplication;
  {
    BillboardApplication application;
    eScene::setCurrent(scene);
    // A unit quaternion, 0.6² + 0.8² = 1, for the camera's turn; the platform has its own turn
    // about z so local and world rotations differ.
    const eQuat cameraTurn = eQuat(0.6f, 0, 0, 0.8f);
    application.camera->_world.rotation = cameraTurn;
    PickupListener* crystal = cachePickup("crystal.def", true);
    eTransform* platform = new eTransform(eString("platform"), scene);
    platform->_world.rotation = eQuat(0, 0, 0.6f, 0.8f);
    eRef<eSRPCombineCtrl> combined = new eSRPCombineCtrl;
    Actor* holder = makeHolder(
        "  prop add.powerUpName = \"crystal.def\"\n  prop add.nodeName = \"lamp\"\n"
        "  prop add.reattachToParentSpace = true",
        "holder", platform, [&](Actor* a) {
          new eALBox(a, eBox3{{-20, -20, -20}, {20, 20, 20}});
          new eTransform(eString("lamp"), a);
          static_cast<eTransform*>(a->childAt(0))->setSRPCtrl(combined);
        });
    eAddPowerUp* add = adder(holder);
    // Scale 5 with billboarding off: update must leave the local transform as it is.
    crystal->_local.scale = 5;
    const eSRP before = crystal->getLocal();
    add->update(*holder);
    EXPECT_EQ(before, crystal->getLocal()) << "not billboarding";

    const eRef<eMsg> on = new eMsg(eString("enableBillboarding"));
    holder->handleMessage(on);
    // With billboarding on, update turns the pickup to the camera in world space; locally that is
    // the camera's turn combined with the conjugate of the platform's, normalized.
    add->update(*holder);
    EXPECT_EQ(cameraTurn, crystal->getWorld().rotation);
    const eQuat expected = eQuat(cameraTurn).mulConjugate(platform->getWorld().rotation).normalize();
    const eQuat local = crystal->getLocal().rotation;
    EXPECT_NEAR(expected.x, local.x, 1e-6f);
    EXPECT_NEAR(expected.y, local.y, 1e-6f);
    EXPECT_NEAR(expected.z, local.z, 1e-6f);
    EXPECT_NEAR(expected.w, local.w, 1e-6f);
    EXPECT_EQ(1, crystal->getLocal().scale) << "the replaced transform's animated scale (none: 1)";
    // Billboarding leaves the position as it was.
    EXPECT_EQ(before.position, crystal->getLocal().position);
    holder->reset(nullptr);
    EXPECT_FALSE(add->_billboarding) << "a restart ends it";
    leave(holder);
    Cache::clear();
  }
  theApplication = savedApplication;
}

}  // namespace
