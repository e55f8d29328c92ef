// Energy bars of actors other than the hero, bars shared by an object chain,
// and the power bar that shows the hero's speed-up.
#include "game/gadgets/Energy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/lang/Cloner.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"
#include "scene/TriMesh.h"
#include "tests/game/gadgets/powerup_fixture.h"
#include "tests/support/search_folders.h"

namespace {

class EnergyBarTest : public PowerUpTest {
 protected:
  void SetUp() override {
    PowerUpTest::SetUp();
    // What a power bar's begin needs: the overlay, the HUD's actor (the
    // fixture's) and the bar's pictures.
    ASSERT_TRUE(folders.enter("energy"));
    std::filesystem::create_directories(folders.root() + "misc/powerbars");
    for (const char* name : {"energy.tga", "powerBarRamka.tga", "beczka.tga"}) {
      eRef<eBitmap> picture = new eBitmap(4, 4, eBitmap::RGBA8);
      picture->clear(0xFF0000FFu);
      tgaSave((folders.root() + "misc/powerbars/" + name).c_str(), picture);
    }
    new eGroup(eString("OrthoNode"), scene);
  }
  void TearDown() override {
    // objectChainBuilding is a global that the chain test turns on. Clearing it here stops a
    // failed assertion in that test from leaving it on for later tests.
    objectChainBuilding = false;
    PowerUpTest::TearDown();
    folders.leave();
  }
  // makeBee overwrites energy with the new bee's bar. A test that needs an earlier bar must keep
  // its own pointer before the next call.
  PowerUpListener* makeBee(const char* name) {
    PowerUpListener* bee = makeListener(name, "?actor Bee { gadget eEnergy energy default state Idle { } }");
    energy = gadgetOf<eEnergy>(bee);
    return bee;
  }
  // A float message from the sender (none when null).
  static int32_t hit(eEnergy* bar, eObject* sender, const char* name, float value = 0) {
    const eRef<eMsg> m = new eRefMsg(eString(name), new eFloat(value));
    // Returns the handler's answer, 1 when the bar takes the message.
    return sender ? sender->send(bar, m) : bar->handleMessage(m);
  }

  SearchFolders folders;
  eEnergy* energy = nullptr;
};

TEST_F(EnergyBarTest, DecreasesReportDieAtZeroEveryTime) {
  PowerUpListener* bee = makeBee("bee");
  ASSERT_NE(nullptr, energy);
  // The bar's mesh starts with NF_VISIBLE clear.
  EXPECT_EQ(0u, energy->_barMesh->_flags & NF_VISIBLE);
  energy->restart();
  EXPECT_EQ(100, energy->getValue());
  PowerUpListener* wasp = makeListener("wasp", "?actor Wasp { default state Idle { } }");
  // 100 - 30 leaves 70. The next blow of 80 stops at 0 instead of -10, and a further 5 at 0 sends
  // "die" a second time. The wasp, as the sender, hears nothing because this bar has no
  // _dieToSender.
  EXPECT_EQ(1, hit(energy, wasp, "decreaseEnergy", 30));
  EXPECT_EQ(70, energy->_value);
  EXPECT_EQ(70, energy->getValue()) << "the bar shows it";
  EXPECT_FALSE(energy->status(eString("isDead"), nullptr));
  hit(energy, wasp, "decreaseEnergy", 80);
  EXPECT_EQ(0, energy->_value);
  EXPECT_TRUE(energy->status(eString("isDead"), nullptr));
  hit(energy, wasp, "decreaseEnergy", 5);
  EXPECT_EQ("die die", bee->joined()) << "every decrease at 0 dies again";
  EXPECT_EQ("", wasp->joined());
  EXPECT_EQ(1, hit(energy, wasp, "restartEnergy"));
  EXPECT_EQ(100, energy->_value);
  EXPECT_EQ(100, energy->getValue());
  // A negative decrease would raise the value to 120, but it stays at the cap of 100.
  hit(energy, wasp, "decreaseEnergy", -20);
  EXPECT_EQ(100, energy->_value) << "clamped";

  // While the 'y' debug key count is 1, a decrease is still answered with 1 but changes nothing.
  // The count goes back to 0 so the lines below it see normal decreases.
  setDebugKeyCount('y', 1);
  EXPECT_EQ(1, hit(energy, wasp, "decreaseEnergy", 100));
  EXPECT_EQ(100, energy->_value) << "debug key 'y'";
  setDebugKeyCount('y', 0);

  // The bar's own messages and statuses still work; its value is apart.
  EXPECT_EQ(1, hit(energy, wasp, "setValue", 40));
  EXPECT_EQ(40, energy->getValue());
  EXPECT_EQ(100, energy->_value);
  const eRef<eFloat> thirty = new eFloat(30);
  EXPECT_TRUE(energy->status(eString("gt"), thirty));
  // restart refills both _value and the shown value to 100, here from 0.
  energy->_value = 0;
  energy->restart();
  EXPECT_EQ(100, energy->_value);
  EXPECT_EQ(100, energy->getValue());
}

TEST_F(EnergyBarTest, AChainSharesOneBarThatTellsTheSenderOfTheLastBlow) {
  PowerUpListener* loose = makeBee("loose");
  eEnergy* own = energy;
  // A bar made while objectChainBuilding is on gets _dieToSender set. While the flag stays on,
  // cloning that bar hands back the same object; with the flag off, cloning makes a new eEnergy.
  objectChainBuilding = true;
  PowerUpListener* link = makeBee("link");
  eEnergy* shared = energy;
  {
    eCloner cloner(1);
    EXPECT_EQ(shared, cloner.clone(shared)) << "not copied while the chain is built";
  }
  objectChainBuilding = false;
  {
    eCloner cloner(1);
    const eRef<eRefCounter> copy = static_cast<eRefCounter*>(cloner.clone(shared));
    EXPECT_NE(shared, copy.get());
    EXPECT_EQ(&eEnergy::typeInfo, copy->getTypeInfo());
  }
  EXPECT_FALSE(own->_dieToSender);
  EXPECT_TRUE(shared->_dieToSender);

  PowerUpListener* head = makeListener("head", "?actor Head { default state Idle { } }");
  // At 0 the shared bar sends "die" to the blow's sender, head, not to its own actor, link. The
  // loose bar sends it to its own actor, so head keeps a single "die".
  hit(shared, head, "decreaseEnergy", 100);
  EXPECT_EQ("die", head->joined({"die"}));
  EXPECT_EQ("", link->joined({"die"}));
  hit(own, head, "decreaseEnergy", 100);
  EXPECT_EQ("die", loose->joined({"die"}));
  EXPECT_EQ("die", head->joined({"die"}));

  // Without a sender nobody hears it.
  hit(shared, nullptr, "decreaseEnergy", 1);
  EXPECT_EQ(0, shared->_value);
  EXPECT_EQ("die", head->joined({"die"}));
  EXPECT_EQ("", link->joined({"die"}));
}

TEST_F(EnergyBarTest, TheSpeedBarShowsTheSpeedUpWhileSpeeding) {
  makeHero();
  PowerUpListener* meter = makeListener("meter", "?actor Meter { gadget ePowerBar bar default state Idle { } }");
  ePowerBar* bar = gadgetOf<ePowerBar>(meter);
  // setSpeedBar stores the bar in the hero manager's _speedBar.
  EXPECT_EQ(1, tell(hero, "setSpeedBar", bar));
  // A _speedUp of 50 without beginSpeedUp leaves the bar at 0.
  manager->_speedUp = 50;
  frames(1);
  EXPECT_EQ(0, bar->getValue()) << "filling by itself is not shown on it";
  tell(hero, "beginSpeedUp");
  frames(2);
  // After beginSpeedUp and two frames, the bar shows 49.7.
  EXPECT_FLOAT_EQ(50.1f - 0.4f, bar->getValue());
  manager->restart();
  manager->_speedUp = 50;
  tell(hero, "beginSpeedUp");
  frames(1);
  // One frame after the restart and a new beginSpeedUp, the bar still shows the old 49.7. This
  // means it was not updated after the restart.
  EXPECT_FLOAT_EQ(50.1f - 0.4f, bar->getValue()) << "a restart lets the bar go";

  tell(hero, "setSpeedBar", bar);
  // The meter is ended by hand and removed from begun. Then it is detached from the scene, and one
  // frame later the manager's _speedBar is null.
  meter->end();
  std::erase(begun, meter);
  scene->detachChild(meter);
  frames(1);
  EXPECT_EQ(nullptr, manager->_speedBar.get()) << "it went with its actor";
}

}  // namespace
