// Power bars without drawing: the value messages and the event, the
// statuses, the picture's run towards the value, the slide of an own
// transform, the place on the HUD's energy item and the fatal set-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AchievementWatcher.h"
#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "hud/PowerBar.h"
#include "scene/TriMesh.h"
#include "tests/hud/hud_fixture.h"
#include "tests/support/death_output.h"

namespace {

// An owner that counts "decreasedToZero" and notes the target it met.
class BarOwner : public Actor {
 public:
  using Actor::Actor;
  // Counts the zero event and notes the bar's stored target at that moment. The value test uses
  // this to prove the event comes before the new target is written.
  int32_t handleMessage(eMsg* message) override {
    if (message->is("decreasedToZero")) {
      ++events;
      targetAtEvent = bar ? bar->_fill->_target : -1;
    }
    return Actor::handleMessage(message);
  }
  int32_t events = 0;
  float targetAtEvent = -1;
  // Set by the fixture. While it is null, targetAtEvent records -1.
  ePowerBar* bar = nullptr;
};

class PowerBarTest : public HudTest {
 protected:
  // The UI must exist before the bar begins, since begin looks up the overlay and UI. The name
  // "meter" later shows up in the bar's own transform name.
  void SetUp() override {
    HudTest::SetUp();
    beginUI();
    owner->bar = bar;
    bar->setName(eString("meter"));
  }
  // Guarded by the bar's owner, so a bar that was never begun is left alone.
  void TearDown() override {
    if (bar->_owner) bar->end(owner, nullptr);
    HudTest::TearDown();
  }
  // Properties are applied after begin; every test that needs a built bar uses this pair.
  void beginBar() {
    bar->begin(owner, nullptr);
    bar->applyProperties(nullptr);
  }
  int32_t tell(const char* name) {
    eMsg m{eString(name)};
    return bar->handleMessage(&m);
  }
  int32_t tell(const char* name, float argument) {
    eRefMsg m(eString(name), new eFloat(argument));
    return bar->handleMessage(&m);
  }
  bool holds(const char* name, float argument) {
    eRef<eFloat> a = new eFloat(argument);
    return bar->status(eString(name), a);
  }
  // A mesh counts as shown only with both the visible and the enabled flag. One mesh missing
  // either makes the whole bar count as not shown.
  bool meshesShown() {
    for (eTriMesh* mesh : {bar->_barMesh.get(), bar->_frameMesh.get(), bar->_iconMesh.get()})
      if (!(mesh->_flags & NF_VISIBLE) || !(mesh->_flags & NF_ENABLED)) return false;
    return true;
  }
  // The value the bar is heading for, as distinct from _shown, the value currently drawn.
  float target() const { return bar->_fill->_target; }

  eRef<BarOwner> owner = new BarOwner(eString("thrower"), scene);
  eRef<ePowerBar> bar = new ePowerBar;
};

// Begin puts the bar, frame and icon meshes on the overlay, hidden, blended and with clamped
// textures, and makes the fill the bar's geometry modifier. The icon's x of 187 is (640 - 266) /
// 2. End must take all three back off the overlay.
TEST_F(PowerBarTest, BeginBuildsThreeHiddenMeshesOnTheOverlay) {
  const int32_t before = overlay->childCount();
  beginBar();
  EXPECT_EQ(bar->_parent, overlay.get());
  EXPECT_EQ(bar->_ui.get(), ui.get());
  const struct Mesh {
    eTriMesh* mesh;
    const char* name;
  } meshes[] = {{bar->_barMesh, "PowerBarRangersSmile"},
                {bar->_frameMesh, "PowerBarRangersRamka"},
                {bar->_iconMesh, "PowerBarRangersIcon"}};
  for (const Mesh& m : meshes) {
    EXPECT_EQ(m.mesh->getName(), eString(m.name));
    EXPECT_EQ(m.mesh->getParent(), overlay.get()) << m.name;
    EXPECT_FALSE(m.mesh->_flags & NF_VISIBLE) << m.name;
    EXPECT_EQ(m.mesh->getALBox(), nullptr) << m.name;
    const eMaterial* material = m.mesh->getMaterial();
    EXPECT_EQ(material->getTransparencyMode(), eMaterial::TM_BLEND) << m.name;
    EXPECT_TRUE(material->_maps[0]->_flags & eTexture::CLAMP_S) << m.name;
    EXPECT_TRUE(material->_maps[0]->_flags & eTexture::CLAMP_T) << m.name;
  }
  EXPECT_EQ(bar->_barMesh->getGeoSet()->_modifier.get(), bar->_fill.get());
  EXPECT_EQ(bar->_frame->_target, 100);
  EXPECT_EQ(bar->_frame->_step, 200);
  EXPECT_EQ(bar->_icon->_offset, ePoint4(187, 350, 0, 0)) << "centred: (640 - 266) / 2";
  bar->end(owner, nullptr);
  EXPECT_EQ(overlay->childCount(), before);
}

// With the owner's step at 2, the "T" messages scale their argument by it. decValueT 20 from 40
// gives 40 - 40 = 0 and fires the event; incValueT 5 from 40 gives 50. Results clamp to 0..100. A
// decrease that ends at 0 tells the owner even from 0, while setValue 0 does not.
TEST_F(PowerBarTest, ValuesAreClampedAndReachingZeroByADecreaseTellsTheOwner) {
  beginBar();
  owner->_lastStep = 2;
  const struct Case {
    float start;
    const char* message;
    float argument;
    float target;
    int32_t events;
  } cases[] = {
      {50, "setValue", 150, 100, 0},  {50, "setValue", -5, 0, 0},  {40, "incValue", 70, 100, 0},
      {0, "incValue", 0, 0, 0},       {40, "decValue", 60, 0, 1},  {0, "decValue", 5, 0, 1},
      {40, "decValue", 10, 30, 0},    {40, "decValueT", 20, 0, 1}, {40, "decValueT", 5, 30, 0},
      {40, "incValueT", 5, 50, 0},    {0, "setValue", 0, 0, 0},
  };
  for (const Case& c : cases) {
    bar->_fill->_target = c.start;
    owner->events = 0;
    EXPECT_EQ(tell(c.message, c.argument), 1);
    EXPECT_EQ(target(), c.target) << c.message << " " << c.argument << " from " << c.start;
    EXPECT_EQ(owner->events, c.events) << c.message << " " << c.argument << " from " << c.start;
    if (c.events) {
      EXPECT_EQ(owner->targetAtEvent, c.start) << "told before the target is stored";
    }
  }
  // A step of 250 is stored as 100.
  tell("setPerFramInterpolationStep", 250);
  EXPECT_EQ(bar->_fill->_step, 100);
}

// The target is 50 while the drawn value is still 0, and every comparison uses the target.
// Half-unit arguments show that the comparisons are exact, with no rounding.
TEST_F(PowerBarTest, StatusesCompareTheTargetWhileThePictureMoves) {
  beginBar();
  tell("setValue", 50);
  ASSERT_EQ(bar->_fill->_shown, 0);
  const struct Case {
    const char* name;
    float a;
    bool result;
  } cases[] = {{"lt", 50, false}, {"lt", 50.5f, true}, {"le", 50, true},   {"le", 49.5f, false},
               {"gt", 49.5f, true}, {"gt", 50, false}, {"ge", 50, true},   {"ge", 50.5f, false},
               {"eq", 50, true},    {"eq", 0, false}};
  for (const Case& c : cases) EXPECT_EQ(holds(c.name, c.a), c.result) << c.name << " " << c.a;
}

// Each apply moves the drawn value 3 per unit of step. From 0 to 100, 33 draws reach 99 and the
// 34th clamps to 100. With step 2, one draw goes from 100 to 94.
TEST_F(PowerBarTest, ThePictureRunsThreeATickAndOnlyWhileDrawn) {
  beginBar();
  tell("setValue", 100);
  eGeoSet* set = bar->_barMesh->getGeoSet();
  int32_t draws = 0;
  while (bar->_fill->_shown < 100 && draws < 100) {
    bar->_fill->apply(set);
    ++draws;
  }
  EXPECT_EQ(draws, 34);
  // A longer tick moves further.
  tell("setValue", 0);
  scene->_lastStep = 2;
  bar->_fill->apply(set);
  EXPECT_EQ(bar->_fill->_shown, 94);

  // The hero's energy bar starts full, with no run.
  tell("attachZibEnergy");
  EXPECT_EQ(bar->_fill->_shown, 100);
  EXPECT_EQ(target(), 100);
  EXPECT_EQ(ui->_energyBar, bar.get());
  EXPECT_EQ(theAchievementWatcher.energyBar, bar.get());
  tell("setValue", 60);
  EXPECT_EQ(thePresentationHooks.getEnergyBarValue(bar), 60);
  // The HUD writes its energy unclamped.
  send("setEnergy", 130);
  EXPECT_EQ(target(), 130);
  bar->end(owner, nullptr);
  EXPECT_EQ(ui->_energyBar, nullptr);
  EXPECT_EQ(theAchievementWatcher.energyBar, nullptr);
}

// The hero's energy bar, told a new energy by the HUD, slides to it three
// a tick as it is drawn: each draw's quad shows the value before that
// draw's move, from the full bar down to the new energy.
TEST_F(PowerBarTest, TheHerosEnergyBarSlidesToANewEnergy) {
  // Once showing, the hero's bar is told 40 by the HUD. The drawn value only changes when apply
  // runs, and each draw's quad is built before that draw's move.
  beginBar();
  tell("attachZibEnergy");
  tell("showBar");
  send("setEnergy", 40);
  EXPECT_EQ(bar->_fill->_shown, 100) << "not before it is drawn";
  eGeoSet* set = bar->_barMesh->getGeoSet();
  // The fill's length on the screen, as the quad's two left corners part.
  const auto filled = [&] { return set->positions()->data[0].x - set->positions()->data[1].x; };
  // The quad's full width. Dividing the measured width by it gives the percentage drawn.
  const float full = bar->_fill->_scale * bar->_fill->_length;
  std::vector<float> shown;
  for (int32_t draw = 0; draw < 22; ++draw) {
    bar->_fill->apply(set);
    shown.push_back(filled() / full * 100);
  }
  // Draw 0 shows 100, draw 1 shows 97, and draw 19 shows 100 - 19 * 3 = 43. Draw 20 clamps at 40
  // and stays there.
  EXPECT_FLOAT_EQ(shown[0], 100);
  EXPECT_FLOAT_EQ(shown[1], 97);
  EXPECT_FLOAT_EQ(shown[2], 94);
  EXPECT_FLOAT_EQ(shown[19], 43);
  EXPECT_FLOAT_EQ(shown[20], 40);
  EXPECT_FLOAT_EQ(shown[21], 40);
  EXPECT_EQ(bar->_fill->_shown, 40);
}

// With its own transform the bar starts 100 above its place. Fifteen updates bring it halfway (y
// -50), so the slide takes 30 updates. A second showBar while sliding keeps the time. hideBar
// slides back up over 30 updates; the meshes and the transform are disabled only on the update
// after that.
TEST_F(PowerBarTest, AnOwnTransformSlidesDownIntoPlaceAndUpBeforeHiding) {
  bar->_allowXformCreation = true;
  beginBar();
  eTransform* xform = bar->_xform;
  ASSERT_NE(xform, nullptr);
  EXPECT_EQ(xform->getName(), eString("xform_meter"));
  EXPECT_EQ(xform->getParent(), overlay.get());
  EXPECT_EQ(bar->_barMesh->getParent(), xform);
  EXPECT_EQ(xform->getLocal().position, ePoint3(0, -100, 0));
  tell("showBar");
  EXPECT_TRUE(meshesShown());
  for (int32_t i = 0; i < 15; ++i) bar->update(player);
  EXPECT_FLOAT_EQ(xform->getLocal().position.y, -50);
  tell("showBar");
  EXPECT_EQ(bar->_animTime, 15) << "a second show does not restart the slide";
  for (int32_t i = 0; i < 15; ++i) bar->update(player);
  EXPECT_FLOAT_EQ(xform->getLocal().position.y, 0);
  tell("hideBar");
  EXPECT_TRUE(meshesShown()) << "first it slides up";
  for (int32_t i = 0; i < 30; ++i) bar->update(player);
  EXPECT_FLOAT_EQ(xform->getLocal().position.y, -100);
  EXPECT_TRUE(meshesShown());
  bar->update(player);
  EXPECT_FALSE(meshesShown());
  EXPECT_FALSE(xform->_flags & NF_ENABLED);
  // A restart hides it above its place; the value stays.
  tell("setValue", 70);
  tell("showBar");
  bar->update(player);
  // restart hides the bar and puts the transform back at -100 above its place, but the target of
  // 70 set before is kept.
  bar->restart();
  EXPECT_FALSE(meshesShown());
  EXPECT_EQ(xform->getLocal().position, ePoint3(0, -100, 0));
  EXPECT_EQ(target(), 70);
}

// Without a transform there is no slide, so hideBar hides the meshes immediately.
TEST_F(PowerBarTest, WithoutOwnTransformHideBarHidesAtOnce) {
  beginBar();
  tell("showBar");
  EXPECT_TRUE(meshesShown());
  tell("hideBar");
  EXPECT_FALSE(meshesShown());
}

// A kept actor's restart, after the scene's own has set every mesh's
// enabling back to another time's (the opposite here): a shown bar is drawn
// again, on its own transform too, its value kept; a hidden one is not.
TEST_F(PowerBarTest, AKeptRestartDrawsTheBarAgainOnlyWhenItWasShown) {
  bar->_allowXformCreation = true;
  beginBar();
  // Stands in for the scene's restart by setting each node's enabled flag to the opposite of what
  // the bar needs. keepOverRestart must then put back the state the bar itself was in.
  const auto sceneRestart = [&](bool wasShown) {
    for (eNode* node : {static_cast<eNode*>(bar->_barMesh.get()), static_cast<eNode*>(bar->_frameMesh.get()),
                        static_cast<eNode*>(bar->_iconMesh.get()), static_cast<eNode*>(bar->_xform.get())})
      node->_flags = wasShown ? node->_flags & ~NF_ENABLED : node->_flags | NF_ENABLED;
  };
  tell("setValue", 40);
  tell("showBar");
  // 31 updates finish the 30-update slide, so the bar is fully in place before the restart.
  for (int32_t i = 0; i < 31; ++i) bar->update(player);
  sceneRestart(true);
  bar->keepOverRestart();
  EXPECT_TRUE(meshesShown());
  EXPECT_TRUE(bar->_xform->_flags & NF_ENABLED);
  EXPECT_EQ(target(), 40);
  EXPECT_EQ(bar->_xform->getLocal().position, ePoint3(0, 0, 0)) << "in place";

  tell("hideBar");
  for (int32_t i = 0; i < 31; ++i) bar->update(player);
  sceneRestart(false);
  bar->keepOverRestart();
  for (eTriMesh* mesh : {bar->_barMesh.get(), bar->_frameMesh.get(), bar->_iconMesh.get()})
    EXPECT_FALSE(mesh->_flags & NF_ENABLED);
  EXPECT_FALSE(bar->_xform->_flags & NF_ENABLED);
}

// Centred at scale 1, x is (640 - 266) / 2 = 187; at scale 2 it is (640 - 532) / 2 = 54.
// Uncentred, x is 80. The hero's energy bar hangs on the energy item's transform at (0, -20). The
// fill, frame and icon all share the offset and scale. The bar is ended after each row so the next
// row begins it afresh.
TEST_F(PowerBarTest, PlacesOnTheScreenAndOnTheEnergyItem) {
  const struct Case {
    bool heroEnergy, centre;
    float scale;
    ePoint4 offset;
  } cases[] = {{false, true, 1, {187, 350, 0, 0}},
               {false, false, 1, {80, 350, 0, 0}},
               {false, true, 2, {54, 350, 0, 0}},
               {true, true, 2, {0, -20, 0, 0}}};
  for (const Case& c : cases) {
    bar->_isHeroEnergy = c.heroEnergy;
    bar->_center = c.centre;
    bar->_scale = c.scale;
    beginBar();
    eGroup* parent = c.heroEnergy ? static_cast<eGroup*>(ui->_items[eUI::kEnergy]->_transform.get()) : overlay.get();
    EXPECT_EQ(bar->_parent, parent);
    for (ePowerBarModyfier* m : {bar->_fill.get(), bar->_frame.get(), static_cast<ePowerBarModyfier*>(bar->_icon.get())}) {
      EXPECT_EQ(m->_offset, c.offset) << c.heroEnergy << c.centre << c.scale;
      EXPECT_EQ(m->_scale, c.scale);
    }
    bar->end(owner, nullptr);
  }
}

// A second bar is begun on the energy item while the hero's bar is attached and showing, and the
// HUD sets energy 40. Attaching the second bar hides the hero's bar mesh and pins the item.
// Detaching shows the hero's bar again because energy is above 0, and the item slides out.
TEST_F(PowerBarTest, ABarOnTheEnergyItemBorrowsItsPlace) {
  eRef<ePowerBar> energy = new ePowerBar;
  energy->begin(owner, nullptr);
  energy->applyProperties(nullptr);
  eMsg attach{eString("attachZibEnergy")};
  energy->handleMessage(&attach);
  eMsg show{eString("showBar")};
  energy->handleMessage(&show);
  bar->_isHeroEnergy = true;
  beginBar();
  send("endUpdateMode");
  send("setEnergy", 40);
  tell("attachToUI");
  EXPECT_FALSE(energy->_barMesh->_flags & NF_VISIBLE) << "the hero's bar makes room";
  EXPECT_TRUE(ui->_items[eUI::kEnergy]->_pinned);
  tell("detachFromUI");
  EXPECT_TRUE(energy->_barMesh->_flags & NF_VISIBLE) << "energy above 0: back";
  EXPECT_TRUE(ui->_items[eUI::kEnergy]->_slidingOut);
  energy->end(owner, nullptr);
}

TEST_F(PowerBarTest, MissingPartsAreFatal) {
  // Each set-up runs in its own death test, so the fixture's bar stays unbegun in the parent
  // process.
  const auto dies = [&](auto prepare, const std::string& text) {
    EXPECT_DEATH(
        {
          prepareToDie();
          prepare();
          beginBar();
        },
        escaped(text));
  };
  // Each step breaks one lookup begin needs: the overlay's name, the energy item's transform with
  // the UI ended, the UI actor's name, or the icon bitmap's file. Each must die with the message
  // matched.
  dies([&] { overlay->setName(eString("Overlay")); }, "Cannot find ortho node in actor thrower");
  dies(
      [&] {
        ui->end(actor, nullptr);
        bar->_isHeroEnergy = true;
      },
      "EnergyIconXForm transform nto found in actor thrower");
  dies([&] { actor->setName(eString("hud")); }, "Not ui found");
  dies([&] { bar->_iconName = eString("tonne.tga"); }, "cannot open bitmap misc//powerbars//tonne.tga");
  // The comma sequences the two calls inside the lambda. Only the unknown status "between" is
  // fatal.
  dies([&] { tell("setValue", 1), holds("between", 0); }, "Undefined status between");
  // A loaded mesh whose set cannot hold the quad is refused.
  eRef<eTriMesh> mesh = new eTriMesh;
  mesh->setName(eString("short"));
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS);
  set->setVertexCount(3);
  // checkLoaded refuses a set that has positions, colours and texture coordinates but only 3
  // vertices. The message starts with the mesh's name.
  dies([&] { bar->_fill->checkLoaded(set, mesh); },
       "short: a power bar quad needs 4 positions, colours and texture coordinates.");
}

// The same 3-vertex set, passed straight to apply, must come through untouched. The marker written
// in vertex 2 proves that neither the fill nor the icon wrote there.
TEST_F(PowerBarTest, ASetTooShortForTheQuadIsLeftAlone) {
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLORS | eGeoSet::HAS_TEXCOORDS);
  set->setVertexCount(3);
  set->positions()->data[2] = ePoint4(7, 7, 7, 1);
  bar->_fill->_target = 100;
  bar->_fill->apply(set);
  bar->_icon->apply(set);
  EXPECT_EQ(set->positions()->data[2], ePoint4(7, 7, 7, 1));
}

// The dispatcher lists messages, statuses, fields and events in declaration order. Statuses that
// take an argument get "(f)", string fields show their value, and the one event is marked with
// "!".
TEST_F(PowerBarTest, ItDeclaresItsInterfaceInTheScriptsOrder) {
  struct Names : eEnumMsg {
    void enumMessage(const char* name, const eTypeInfo*) override { all += std::string(name) + " "; }
    void enumStatus(const char* name, const eTypeInfo* arg) override {
      all += std::string(name) + (arg ? "(f) " : " ");
    }
    void enumEvent(const char* name, const eTypeInfo*) override { all += std::string("!") + name + " "; }
    void enumBoolField(const char* name, eBoolField, bool) override { all += std::string(name) + " "; }
    void enumFloatField(const char* name, eFloatField, float) override { all += std::string(name) + " "; }
    void enumStringField(const char* name, eStringField, const char* value) override {
      all += std::string(name) + "=" + value + " ";
    }
    std::string all;
  } names;
  ePowerBar::dispatcher(nullptr, &names);
  EXPECT_EQ(names.all,
            "hideBar showBar incValue decValue setValue attachToUI attachZibEnergy detachFromUI "
            "setPerFramInterpolationStep lt(f) le(f) gt(f) ge(f) eq(f) decValueT incValueT print mirror "
            "screenOffset.x screenOffset.y scale iconName=beczka.tga barName=energy.tga center isHeroEnergy "
            "allowXformCreation maxAnimTime !decreasedToZero ");
}

}  // namespace
