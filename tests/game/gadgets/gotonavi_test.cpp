/*
 * Tests the eGotoNavi gadget on a hero actor. MailboxNode issuers send it "goto", "run" and
 * "breakGoto" orders, and the test calls notifyReached in place of the walking code. The issuers'
 * mailboxes then show who was told "heroNaviReached". Only the issuer of the latest order is told.
 * breakGoto, restart and begin each drop the order, and dead issuers and targets drop out of it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/lang/TypedMsg.h"
#include "game/gadgets/GotoNavi.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/gadgets_fixture.h"

namespace {

class GotoNaviTest : public GadgetSceneTest {
 protected:
  // The actor and the nodes are children of the fixture's scene, so the raw pointers stay valid
  // until a test detaches a node.
  void SetUp() override {
    GadgetSceneTest::SetUp();
    navi = gadgetOf<eGotoNavi>(makeActor("hero", "?actor Hero { gadget eGotoNavi navi default state Idle { } }"));
    ASSERT_NE(nullptr, navi);
    first = new MailboxNode("first", scene);
    second = new MailboxNode("second", scene);
    bench = new eTransform(eString("bench"), scene);
    well = new eTransform(eString("well"), scene);
  }
  // An order from the issuer, sent as scripts send it.
  int32_t order(MailboxNode* issuer, const char* name, eTransform* target) {
    // A target travels as an eRefMsg payload; with no target a plain eMsg is sent, which is how
    // breakGoto is given.
    const eRef<eMsg> m = target ? eRef<eMsg>(new eRefMsg(eString(name), target)) : eRef<eMsg>(new eMsg(eString(name)));
    // Sending through the issuer makes it the message's sender, and that sender is the one the
    // gadget later reports the arrival to.
    return issuer->send(navi, m);
  }
  static std::string mailOf(const MailboxNode* node) {
    std::string names;
    for (const MailboxNode::Mail& m : node->mail) names += (names.empty() ? "" : " ") + m.name;
    return names;
  }

  eGotoNavi* navi = nullptr;
  // Children of the scene.
  MailboxNode* first = nullptr;
  MailboxNode* second = nullptr;
  eTransform* bench = nullptr;
  eTransform* well = nullptr;
};

TEST_F(GotoNaviTest, TheLastOrderWinsAndOnlyItsIssuerHearsOfTheArrival) {
  EXPECT_EQ(1, order(first, "goto", bench));
  EXPECT_EQ(bench, navi->getTarget());
  EXPECT_FALSE(navi->isRun());
  // The second order replaces both the target and the issuer, and "run" sets the run flag that
  // "goto" left false.
  EXPECT_EQ(1, order(second, "run", well));
  EXPECT_EQ(well, navi->getTarget());
  EXPECT_TRUE(navi->isRun());

  navi->notifyReached();
  EXPECT_EQ("", mailOf(first)) << "the replaced order is not reported";
  ASSERT_EQ("heroNaviReached", mailOf(second));
  // The report's sender is the gadget itself, not its owner actor.
  EXPECT_EQ(navi, second->mail[0].sender);
  EXPECT_EQ(nullptr, navi->getTarget());
  EXPECT_TRUE(navi->isRun()) << "only a restart clears the run flag";
}

TEST_F(GotoNaviTest, BreakGotoDropsTheOrderSilently) {
  order(first, "run", bench);
  // breakGoto clears the target but leaves the run flag set.
  EXPECT_EQ(1, order(second, "breakGoto", nullptr));
  EXPECT_EQ(nullptr, navi->getTarget());
  EXPECT_TRUE(navi->isRun());
  navi->notifyReached();  // the walking mode would not call it, and nobody hears of it
  EXPECT_EQ("", mailOf(first));
  EXPECT_EQ("", mailOf(second));

  order(first, "run", bench);
  // Unlike breakGoto, restart clears the run flag as well as the target.
  navi->restart();
  EXPECT_EQ(nullptr, navi->getTarget());
  EXPECT_FALSE(navi->isRun());
  order(first, "run", bench);
  // begin drops the pending order, so the following notifyReached reaches nobody.
  navi->begin(navi->_owner, nullptr);
  EXPECT_EQ(nullptr, navi->getTarget());
  navi->notifyReached();
  EXPECT_EQ("", mailOf(first)) << "begin forgets the issuer too";

  Actor* owner = navi->_owner;
  navi->end(owner, nullptr);
  EXPECT_EQ(owner, navi->_owner) << "ending changes nothing";
}

// A node that orders the hero on to the next target when it hears of an arrival.
class RelayNode : public MailboxNode {
 public:
  // Answers 1 to every message. Each arrival it hears makes it issue a new "goto" to next.
  RelayNode(eGroup* parent, eGotoNavi* navi, eTransform* next) : MailboxNode("relay", parent), navi(navi), next(next) {}
  int32_t handleMessage(eMsg* message) override {
    MailboxNode::handleMessage(message);
    if (message->is("heroNaviReached")) {
      const eRef<eMsg> onward = new eRefMsg(eString("goto"), next);
      // This new order is given from inside notifyReached, yet it survives the report. The target
      // becomes well and relay is again the issuer, so the second notifyReached reports to relay a
      // second time.
      send(navi, onward);
    }
    return 1;
  }
  eGotoNavi* navi;
  eTransform* next;
};

TEST_F(GotoNaviTest, OrdersOutliveNeitherTheirIssuerNorTheirTarget) {
  // An order given while the arrival is reported stands.
  RelayNode* relay = new RelayNode(scene, navi, well);
  order(relay, "goto", bench);
  navi->notifyReached();
  EXPECT_EQ(well, navi->getTarget());
  navi->notifyReached();
  EXPECT_EQ("heroNaviReached heroNaviReached", mailOf(relay));

  // A node that dies drops out of the order.
  order(first, "goto", bench);
  // After the issuer dies, notifyReached has nobody to report to.
  scene->detachChild(first);  // its last reference: it dies
  first = nullptr;
  navi->notifyReached();
  order(second, "goto", bench);
  // Removing the target from the scene makes getTarget return null without any message to the
  // gadget.
  scene->detachChild(bench);
  bench = nullptr;
  EXPECT_EQ(nullptr, navi->getTarget());
}

}  // namespace
