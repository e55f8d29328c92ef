// The ring sequence: numbered rings of the scene, one active at a time, and
// the arrow in front of the camera that points at the current one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "anim/Animate.h"
#include "anim/ComponentCtrl.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "game/gadgets/WhaleRingManager.h"
#include "render/Observer.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/search_folders.h"

namespace {

// Names the messages a node is sent, as "name<sender's class>" when the
// sender is not the ring manager.
std::string ringMailText(eObject* sender, const eMsg* message) {
  std::string text = message->getName().c_str();
  if (!sender || sender->getTypeInfo() != &eWhaleRingManager::typeInfo) text += "<other>";
  return text;
}

// A ring: a transform that notes what it is sent.
class RingNode : public eTransform {
 public:
  RingNode(const char* name, eGroup* parent, const ePoint3& at = ePoint3()) : eTransform(eString(name), parent) {
    _local.position = _world.position = at;
  }
  int32_t handleMessage(eMsg* message) override {
    mail.push_back(ringMailText(message->_sender, message));
    return eTransform::handleMessage(message);
  }
  std::vector<std::string> mail;
};

// The manager's owner, which notes the events it hears.
class RingOwner : public Actor {
 public:
  explicit RingOwner(eGroup* parent) : Actor(eString("whale"), parent) {}
  int32_t handleMessage(eMsg* message) override {
    if (message->getTypeInfo() == &eMsg::typeInfo) mail.push_back(ringMailText(message->_sender, message));
    return Actor::handleMessage(message);
  }
  std::vector<std::string> mail;
};

eObserver* ringTestCamera = nullptr;
eObserver* ringCameraHook() { return ringTestCamera; }

class RingTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    ASSERT_TRUE(folders.enter("rings", "save/", "media/"));
    savedHook = getApplicationObserver;
    getApplicationObserver = ringCameraHook;
  }
  void TearDown() override {
    getApplicationObserver = savedHook;
    ringTestCamera = nullptr;
    GadgetSceneTest::TearDown();
    folders.leave();
  }
  // The arrow file: a plain node whose name has the arrow's prefix (not a
  // transform, so passed over), then the arrow transform with a controller
  // and a child; without the bone only the plain node.
  static void writeArrowFile(const char* name = "orka_strzalka.ar", bool withBone = true) {
    eRef<eGroup> top = new eGroup(eString("arrowFile"), nullptr);
    new eNode(eString("+strzalka_tip"), top);
    if (withBone) {
      eTransform* arrow = new eTransform(eString("+strzalka01"), top);
      arrow->setSRPCtrl(new eSRPCombineCtrl);
      new eNode(eString("shaft"), arrow);
    }
    ASSERT_TRUE(eArchive::saveObject((getBuildPath() + name).c_str(), top, kSceneFileVersion, false));
  }
  RingOwner* makeOwner(const std::string& props = "") {
    RingOwner* owner = new RingOwner(scene);
    eRef<eRefCounter> compiled =
        compileScript(("?actor Whale {\n  gadget eWhaleRingManager rings\n" + props + "\n  default state Ride { }\n}\n").c_str());
    owner->bindScript(eKindCast<Namespace>(compiled.get()));
    owner->begin();
    begun.push_back(owner);
    manager = gadgetOf<eWhaleRingManager>(owner);
    return owner;
  }
  std::vector<std::string> mailOf(std::initializer_list<RingNode*> rings) {
    std::vector<std::string> all;
    for (RingNode* ring : rings) {
      for (const std::string& m : ring->mail) all.push_back(std::string(ring->getName().c_str()) + ":" + m);
      ring->mail.clear();
    }
    return all;
  }
  void showNext() { manager->handleMessage(eRef<eMsg>(new eMsg(eString("showNext")))); }

  SearchFolders folders;
  eObserver* (*savedHook)() = nullptr;
  eWhaleRingManager* manager = nullptr;
};

TEST_F(RingTest, TheRingsRunFromOneToTheFirstMissingNumberAndOnlyTheFirstStaysOn) {
  writeArrowFile();
  RingNode* r1 = new RingNode("ring01", scene);
  RingNode* r2 = new RingNode("ring02", scene);
  RingNode* r4 = new RingNode("ring04", scene);
  r1->_flags &= ~NF_ENABLED;
  makeOwner();
  ASSERT_EQ(2u, manager->_rings.size()) << "ring04 lies beyond the gap";
  EXPECT_EQ(r1, manager->_rings[0].get());
  EXPECT_EQ(r2, manager->_rings[1].get());
  EXPECT_FALSE(r2->_flags & NF_ENABLED);
  EXPECT_TRUE(r4->_flags & NF_ENABLED);
  EXPECT_FALSE(r1->_flags & NF_ENABLED) << "the first ring comes on with the first update";
  EXPECT_TRUE(mailOf({r1, r2, r4}).empty());

  eAnimate player;
  manager->update(player);
  EXPECT_TRUE(r1->_flags & NF_ENABLED);
  r1->_flags &= ~NF_ENABLED;
  manager->update(player);
  EXPECT_FALSE(r1->_flags & NF_ENABLED) << "once only";

  // The arrow: the first transform of the file with the prefix, without its
  // controller, in the scene; the rest of the file is gone.
  eTransform* arrow = manager->_arrow;
  ASSERT_NE(nullptr, arrow);
  EXPECT_STREQ("+strzalka01", arrow->getName().c_str());
  EXPECT_EQ(scene.get(), arrow->getParent());
  EXPECT_EQ(nullptr, arrow->getSRPCtrl());
  EXPECT_EQ(1, arrow->childCount());
  EXPECT_EQ(scene.get(), manager->registeredIn());

  // Ending takes the arrow and the callback out of the scene.
  begun.back()->end();
  EXPECT_EQ(nullptr, arrow->getParent());
  EXPECT_EQ(nullptr, manager->registeredIn());
  EXPECT_EQ(nullptr, scene->findNodeByName(eString("+strzalka01")));
}

TEST_F(RingTest, NamesUseTwoDigitsUpToNineAndThePlainNumberFromTen) {
  writeArrowFile("arrow.ar");
  struct Case {
    const char* names;
    size_t rings;
  };
  // Ring names per case, space-separated, with the prefix "gate".
  const Case cases[] = {
      {"gate01 gate02 gate03 gate04 gate05 gate06 gate07 gate08 gate09 gate10 gate11", 11},
      {"gate01 gate2 gate3", 1},
      {"gate01 gate02 gate03 gate04 gate05 gate06 gate07 gate08 gate09 gate010", 9},
  };
  for (const Case& c : cases) {
    const std::string names = c.names;
    for (size_t at = 0; at < names.size();) {
      const size_t end = std::min(names.find(' ', at), names.size());
      new RingNode(names.substr(at, end - at).c_str(), scene);
      at = end + 1;
    }
    makeOwner("  prop rings.coreName = \"gate\"\n  prop rings.arName = \"arrow.ar\"");
    EXPECT_EQ(c.rings, manager->_rings.size()) << c.names;
    begun.back()->end();
    begun.pop_back();
    scene->detachAll();
  }
}

TEST_F(RingTest, ShowNextWalksTheRingsThenCompletesEveryTimeAndRestartBeginsAgain) {
  writeArrowFile();
  RingNode* r1 = new RingNode("ring01", scene);
  RingNode* r2 = new RingNode("ring02", scene);
  RingOwner* owner = makeOwner();

  showNext();
  EXPECT_EQ((std::vector<std::string>{"ring01:deactivate", "ring02:activate"}), mailOf({r1, r2}));
  EXPECT_TRUE(owner->mail.empty());
  showNext();
  EXPECT_EQ((std::vector<std::string>{"ring02:deactivate"}), mailOf({r1, r2}));
  EXPECT_EQ((std::vector<std::string>{"sequenceComplete"}), owner->mail);
  showNext();
  EXPECT_TRUE(mailOf({r1, r2}).empty()) << "past the list no ring hears anything";
  EXPECT_EQ((std::vector<std::string>{"sequenceComplete", "sequenceComplete"}), owner->mail);
  EXPECT_EQ(3, manager->_current);

  // Restart from past the end: only the first ring hears; it comes on with
  // the next update.
  r1->_flags &= ~NF_ENABLED;
  manager->restart();
  EXPECT_EQ((std::vector<std::string>{"ring01:activate"}), mailOf({r1, r2}));
  EXPECT_EQ(0, manager->_current);
  eAnimate player;
  manager->update(player);
  EXPECT_TRUE(r1->_flags & NF_ENABLED);
  // Restart from a ring in the list deactivates it first.
  showNext();
  mailOf({r1, r2});
  manager->restart();
  EXPECT_EQ((std::vector<std::string>{"ring01:activate", "ring02:deactivate"}), mailOf({r1, r2}));
}

TEST_F(RingTest, ASingleRingCompletesAtTheFirstShowNext) {
  writeArrowFile();
  RingNode* r1 = new RingNode("ring01", scene);
  RingOwner* owner = makeOwner();
  showNext();
  EXPECT_EQ((std::vector<std::string>{"ring01:deactivate"}), mailOf({r1}));
  EXPECT_EQ((std::vector<std::string>{"sequenceComplete"}), owner->mail);
}

TEST_F(RingTest, AfterEachSceneUpdateTheArrowHangsBeforeTheCameraAndPointsAtTheRing) {
  writeArrowFile();
  // The ring lies 1000 to the -x side of where the arrow will hang.
  new RingNode("ring01", scene, ePoint3(110, 1110, -50));
  makeOwner();
  eRef<eObserver> camera = new eObserver(ePoint3(1110, 0, 0), 0);  // looking along +y, up +z
  camera->_world = camera->_local;
  ringTestCamera = camera;
  scene->update(1, 1);
  eTransform* arrow = manager->_arrow;
  EXPECT_EQ(ePoint3(1110, 1110, 415), arrow->getLocal().position) << "415 up, 1110 ahead";
  // The arrow's +y tilts 20 degrees up about x, then the heading (1000, 0)
  // turns it a quarter to +x.
  const ePoint3 nose = arrow->getLocal().rotation.rotate(ePoint3(0, 1, 0));
  EXPECT_NEAR(0.9397f, nose.x, 1e-3f);
  EXPECT_NEAR(0, nose.y, 1e-3f);
  EXPECT_NEAR(0.3420f, nose.z, 1e-3f);

  // Past the last ring the heading is the arrow's own position: 45 degrees.
  showNext();
  scene->update(1, 2);
  const ePoint3 turned = arrow->getLocal().rotation.rotate(ePoint3(0, 1, 0));
  EXPECT_NEAR(0.6645f, turned.x, 1e-3f);
  EXPECT_NEAR(0.6645f, turned.y, 1e-3f);
  EXPECT_NEAR(0.3420f, turned.z, 1e-3f);

  // Other offsets; without a camera the arrow stays.
  manager->_yOffset = 10;
  manager->_zOffset = 20;
  scene->update(1, 3);
  EXPECT_EQ(ePoint3(1110, -20, 10), arrow->getLocal().position);
  ringTestCamera = nullptr;
  manager->_yOffset = 0;
  scene->update(1, 4);
  EXPECT_EQ(ePoint3(1110, -20, 10), arrow->getLocal().position);
}

TEST_F(RingTest, NoRingOrNoArrowBoneStopsTheProgram) {
  writeArrowFile("plain.ar", false);
  writeArrowFile();
  EXPECT_DEATH(makeOwner(), " no rings named : 'ringXX' on scene\\.");
  new RingNode("ring01", scene);
  EXPECT_DEATH(makeOwner("  prop rings.arName = \"plain.ar\""), "could not find bone '\\+strzalka'");
}

}  // namespace
