// Forwarding a named message to every actor of one script below the owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/GroupMsgForward.h"
#include "tests/game/gadgets/gadgets_fixture.h"

namespace {

// A node sender by its name, another by its class.
std::string senderName(const eObject* sender) {
  if (!sender) return "none";
  if (sender->isKindOf(&eNode::typeInfo)) return eNode::nodeName(sender);
  return sender->getTypeInfo()->name;
}

// An actor that notes every plain message it is sent as "actor:message:sender".
class ForwardListener : public Actor {
 public:
  ForwardListener(const char* name, eGroup* parent, std::vector<std::string>& log)
      : Actor(eString(name), parent), _log(log) {}
  int32_t handleMessage(eMsg* message) override {
    if (message->getTypeInfo() == &eMsg::typeInfo)
      _log.push_back(std::string(getName().c_str()) + ":" + message->getName().c_str() + ":" +
                     senderName(message->_sender));
    return Actor::handleMessage(message);
  }

 private:
  std::vector<std::string>& _log;
};

class ForwardTest : public GadgetSceneTest {
 protected:
  ForwardListener* listener(const char* name, eGroup* parent, const char* script) {
    ForwardListener* actor = new ForwardListener(name, parent, log);
    eRef<eRefCounter> compiled = compileScript(script);
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    return actor;
  }
  void begin(Actor* actor) {
    actor->begin();
    begun.push_back(actor);
  }
  // "forward" with the name, sent by sender (none: handled directly).
  static int32_t forward(eGroupMsgForward* forwarder, const char* name, eObject* sender) {
    eRef<eMsg> m = new eRefMsg(eString("forward"), new eString2(eString(name)));
    return sender ? sender->send(forwarder, m) : forwarder->handleMessage(m);
  }

  std::vector<std::string> log;
};

const char kPrad[] = "?actor prad { default state Idle { } }";

TEST_F(ForwardTest, EveryActorOfTheScriptBelowTheOwnerHearsItFromTheSender) {
  // boss (prad, the forwarder's owner) holds a (prad), rock (stone), and a
  // group with c (prad); d (prad) stands beside boss.
  ForwardListener* boss =
      listener("boss", scene, "?actor prad { gadget eGroupMsgForward fwd default state Idle { } }");
  ForwardListener* a = listener("a", boss, kPrad);
  listener("rock", boss, "?actor stone { default state Idle { } }");
  eGroup* group = new eGroup(eString("group"), boss);
  listener("c", group, kPrad);
  listener("d", scene, kPrad);
  begin(boss);
  eGroupMsgForward* forwarder = gadgetOf<eGroupMsgForward>(boss);
  EXPECT_EQ("prad", std::string(forwarder->actorType.c_str()));
  ASSERT_EQ(3u, forwarder->_actors.size());

  MailboxNode* caller = new MailboxNode("caller", scene);
  EXPECT_EQ(1, forward(forwarder, "wake", caller));
  EXPECT_EQ((std::vector<std::string>{"boss:wake:caller", "a:wake:caller", "c:wake:caller"}), log)
      << "the owner first, then in tree order; each sees the caller as the sender";

  // Without a sender the gadget sends it itself.
  log.clear();
  forward(forwarder, "wake", nullptr);
  EXPECT_EQ((std::vector<std::string>{"boss:wake:eGroupMsgForward", "a:wake:eGroupMsgForward",
                                      "c:wake:eGroupMsgForward"}),
            log);

  // An actor that dies is passed over; one made later joins at the next begin.
  boss->detachChild(a);
  listener("e", group, kPrad);
  log.clear();
  forward(forwarder, "wake", caller);
  EXPECT_EQ((std::vector<std::string>{"boss:wake:caller", "c:wake:caller"}), log);
  forwarder->begin(boss, nullptr);
  log.clear();
  forward(forwarder, "wake", caller);
  EXPECT_EQ((std::vector<std::string>{"boss:wake:caller", "c:wake:caller", "e:wake:caller"}), log);

  // Ending forgets them all.
  forwarder->end(boss, nullptr);
  EXPECT_EQ(0u, forwarder->_actors.size());
  log.clear();
  forward(forwarder, "wake", caller);
  EXPECT_EQ(0u, log.size());
  EXPECT_EQ(-1, forwarder->handleMessage(eRef<eMsg>(new eMsg(eString("forward"))))) << "no name, not taken";
}

TEST_F(ForwardTest, NoMatchingActorMeansNothingAndReceiversMayEndTheOwner) {
  ForwardListener* boss = listener("boss", scene,
                                   "?actor boss { gadget eGroupMsgForward fwd prop fwd.actorType = \"nobody\"\n"
                                   "  default state Idle { } }");
  listener("a", boss, kPrad);
  begin(boss);
  eGroupMsgForward* forwarder = gadgetOf<eGroupMsgForward>(boss);
  EXPECT_EQ(0u, forwarder->_actors.size());
  EXPECT_EQ(1, forward(forwarder, "wake", nullptr));
  EXPECT_EQ(0u, log.size());

  // A receiver whose handler takes the owner out of the level (its last
  // reference) ends the forwarding cleanly.
  class Remover : public ForwardListener {
   public:
    using ForwardListener::ForwardListener;
    int32_t handleMessage(eMsg* message) override {
      const int32_t answer = ForwardListener::handleMessage(message);
      if (message->is("leave") && victim) {
        eGroup* parent = victim->getParent();
        victim = nullptr;
        parent->detachChild(parent->childAt(0));
      }
      return answer;
    }
    Actor* victim = nullptr;
  };
  eGroup* holder = new eGroup(eString("holder"), scene);
  ForwardListener* chief =
      listener("chief", holder, "?actor prad { gadget eGroupMsgForward fwd default state Idle { } }");
  Remover* first = new Remover("first", chief, log);
  first->bindScript(eKindCast<Namespace>(compileScript(kPrad).get()));
  first->victim = chief;
  listener("second", chief, kPrad);
  chief->begin();  // not in begun: it dies during the test
  eGroupMsgForward* doomed = gadgetOf<eGroupMsgForward>(chief);
  forward(doomed, "leave", nullptr);
  EXPECT_EQ((std::vector<std::string>{"chief:leave:eGroupMsgForward", "first:leave:eGroupMsgForward"}), log);
  EXPECT_EQ(0, holder->childCount());
}

}  // namespace
