/*
 * Checks the object linker gadget with a crate on a shelf and a carrier actor. An "attachAndHide"
 * sent to the carrier takes effect only at the carrier's next update: the crate moves under the
 * bone named by boneName, or under the actor itself when none is set, the carrier's "env" node is
 * hidden, and the crate's no-collide flags become 255. "unlinkObject" sends "detachFromActor" to
 * the crate at once and, at the next update, puts it back on its old parent at the carrier's
 * position, with its world rotation at that moment and the world scale it had when taken. A
 * restart while linked gives the crate back at once with an identity local placement. Each
 * makeCarrier call overwrites the fixture's carrier, hand, env and linker pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/gadgets/ObjectLinker.h"
#include "jix/ScriptWarnings.h"
#include "tests/game/gadgets/gadgets_fixture.h"

namespace {

// The carried object: notes what it hears.
class LinkerCrate : public eTransform {
 public:
  LinkerCrate(eGroup* parent) : eTransform(eString("crate"), parent) {}
  int32_t handleMessage(eMsg* message) override {
    heard.push_back(message->getName().c_str());
    // Passing the message on to eTransform after noting it keeps the crate's normal handling.
    return eTransform::handleMessage(message);
  }
  std::vector<std::string> heard;
};

class LinkerTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    eScene::setCurrent(scene);
    shelf = new eTransform(eString("shelf"), scene);
    // Both frames are set by hand: the shelf sits at (0, 0, 100) with no turn and scale 1, the
    // frame in which the crate's restored placement is measured.
    shelf->_world = shelf->_local = eSRP{eQuat::identity(), ePoint3(0, 0, 100), 1};
    crate = new LinkerCrate(shelf);
    // The crate's world placement equals the shelf's combined with its local one. Its turn and
    // scale 1.5 are what the linker must give back.
    crate->_world = eSRP{kCrateTurn, ePoint3(0, 0, 100), 1.5f};
    crate->_local = eSRP{kCrateTurn, ePoint3(), 1.5f};
    // 3 is the flag value the crate must get back after carrying has set it to 255.
    crate->setNoCollideFlags(3);
  }
  // The carrier at (100, 0, 0), of world scale 2, with the bone "hand" and
  // the node "env" as withBone and withEnv say.
  Actor* makeCarrier(const std::string& properties, bool withBone = true, bool withEnv = true) {
    carrier = new Actor(eString("carrier"), scene);
    // World scale 2 makes the crate's local scale under the actor differ from its own.
    carrier->_local = carrier->_world = eSRP{eQuat::identity(), ePoint3(100, 0, 0), 2};
    if (withBone) hand = new eTransform(eString("hand"), carrier);
    if (withEnv) env = new eNode(eString("env"), carrier);
    eRef<eRefCounter> compiled =
        compileScript(("?actor Carrier {\n  gadget eObjectLinker link\n" + properties + "\n  default state Idle { }\n}\n").c_str());
    carrier->bindScript(eKindCast<Namespace>(compiled.get()));
    carrier->begin();
    begun.push_back(carrier);
    linker = gadgetOf<eObjectLinker>(carrier);
    return carrier;
  }
  // The crate asks to be carried; the carrier updates.
  void attach() {
    const eRef<eMsg> m = new eMsg(eString("attachAndHide"));
    // The crate is the sender, and the sender is the object the linker takes.
    crate->send(carrier, m);
    linker->update(*carrier);
  }
  void unlink() {
    const eRef<eMsg> m = new eMsg(eString("unlinkObject"));
    carrier->handleMessage(m);
  }

  // A turn other than identity, so restoring a rotation can be told apart from resetting it.
  static inline const eQuat kCrateTurn{0, 0, 0.6f, 0.8f};
  eTransform* shelf = nullptr;
  LinkerCrate* crate = nullptr;
  Actor* carrier = nullptr;
  eTransform* hand = nullptr;
  eNode* env = nullptr;
  eObjectLinker* linker = nullptr;
};

TEST_F(LinkerTest, TheObjectHangsOnTheBoneFromTheNextUpdateAndComesBackAtTheActor) {
  makeCarrier("  prop link.boneName = \"hand\"");
  const eRef<eMsg> m = new eMsg(eString("attachAndHide"));
  crate->send(carrier, m);
  EXPECT_EQ(shelf, crate->getParent()) << "not before the update";
  linker->update(*carrier);
  EXPECT_EQ(hand, crate->getParent());
  EXPECT_TRUE(linker->_linked);
  EXPECT_FALSE(env->hasFlag(NF_VISIBLE));
  EXPECT_EQ(255, crate->_noCollide);
  // A local scale of 0.5 undoes the carrier's world scale of 2.
  EXPECT_EQ((eSRP{eQuat::identity(), ePoint3(), 0.5f}), crate->getLocal()) << "its own size under the scaled actor";

  unlink();
  EXPECT_EQ(std::vector<std::string>{"detachFromActor"}, crate->heard);
  EXPECT_EQ(hand, crate->getParent()) << "not before the update";
  // Where the bone turned it.
  const eQuat turned{0.6f, 0, 0, 0.8f};
  // Setting the world rotation between unlink and update shows that the rotation is read at the
  // update.
  crate->_world.rotation = turned;
  linker->update(*carrier);
  EXPECT_EQ(shelf, crate->getParent());
  EXPECT_FALSE(linker->_linked);
  EXPECT_EQ(nullptr, linker->_object.get());
  EXPECT_TRUE(env->hasFlag(NF_VISIBLE));
  EXPECT_EQ(3, crate->_noCollide);
  // The carrier's position (100, 0, 0) relative to the shelf's (0, 0, 100) gives (100, 0, -100),
  // under the shelf's identity turn and scale 1.
  EXPECT_EQ(ePoint3(100, 0, -100), crate->getLocal().position) << "at the actor, in the shelf's frame";
  EXPECT_EQ(turned, crate->getLocal().rotation) << "with its own rotation";
  EXPECT_EQ(1.5f, crate->getLocal().scale) << "its world scale when it was taken";

  linker->update(*carrier);
  EXPECT_EQ(shelf, crate->getParent()) << "nothing more to do";
}

TEST_F(LinkerTest, ARestartWhileLinkedGivesTheObjectBackUnplaced) {
  makeCarrier("");
  attach();
  EXPECT_EQ(carrier, crate->getParent()) << "no bone name: the actor itself";
  linker->restart();
  EXPECT_EQ(shelf, crate->getParent());
  // Restart gives identity rotation, zero position and the taken scale 1.5, and sends no
  // detachFromActor.
  EXPECT_EQ((eSRP{eQuat::identity(), ePoint3(), 1.5f}), crate->getLocal());
  EXPECT_TRUE(env->hasFlag(NF_VISIBLE));
  EXPECT_EQ(3, crate->_noCollide);
  EXPECT_TRUE(crate->heard.empty());
  // A second restart, with nothing linked, changes nothing.
  linker->restart();
  EXPECT_EQ(shelf, crate->getParent());
}

TEST_F(LinkerTest, WithoutItsBoneOrEnvNodeTheLinkerCarriesNothing) {
  const struct {
    bool bone, env;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bone) + std::to_string(c.env));
    makeCarrier("  prop link.boneName = \"hand\"", c.bone, c.env);
    // With the bone or the env node missing, attaching is refused, and unlinking plus an update
    // leaves the crate where it was.
    attach();
    EXPECT_EQ(shelf, crate->getParent());
    EXPECT_FALSE(linker->_linked);
    unlink();
    linker->update(*carrier);
    EXPECT_EQ(shelf, crate->getParent());
  }
}

TEST_F(LinkerTest, TheActorIsNeverHungOnItsOwnBone) {
  for (const char* bone : {"", "hand"}) {
    SCOPED_TRACE(bone);
    makeCarrier(std::string("  prop link.boneName = \"") + bone + "\"");
    // The global warning count is read before and put back after, so the one warning from a
    // refused self-attach does not reach other tests.
    const int32_t warnings = scriptWarningCount;
    const eRef<eMsg> m = new eMsg(eString("attachAndHide"));
    carrier->send(carrier, m);
    linker->update(*carrier);
    EXPECT_EQ(warnings + 1, scriptWarningCount);
    scriptWarningCount = warnings;
    // The carrier stays under the scene, and its env node stays visible.
    EXPECT_EQ(scene.get(), carrier->getParent());
    EXPECT_FALSE(linker->_linked);
    EXPECT_TRUE(env->hasFlag(NF_VISIBLE));
  }
}

}  // namespace
