// The credits: the fixed list of rows, what begin hangs under the overlay
// (once, however often it begins), where a row starts, the timeline of rows and "finished", the backdrop's
// fade, the script interface and the fatal set-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Application.h"
#include "core/lang/EnumMsg.h"
#include "jix/CompileScript.h"
#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/TriMesh.h"
#include "tests/hud/credits_fixture.h"
#include "tests/support/death_output.h"

namespace {

TEST_F(CreditsTest, TheListHasItsEightyFourRowsInOrderWithTheirSizes) {
  beginCredits();
  // The texts and the sizes are kept in two lists of the same length, kRowCount.
  ASSERT_EQ(credits->_rows.count, eCredits::kRowCount);
  ASSERT_EQ(credits->_rowSizes.count, eCredits::kRowCount);
  // The first and last rows of every part and of some role blocks; "" is a spacer.
  const struct Row {
    int32_t index;
    const char* key;
    float size;
  } rows[] = {
      {0, "cr_digital_credits", 0.6f},
      {1, "", 0.5f},
      {2, "cr_digital_company", 0.6f},
      {3, "cr_digital_web", 0.6f},
      {6, "", 0.5f},
      {7, "cr_programmer", 0.6f},
      {8, "pr_programmer", 0.5f},
      {9, "", 0.5f},
      {10, "cr_executive_producer", 0.6f},
      {25, "cr_qa", 0.6f},
      {26, "pr_qa1", 0.5f},
      {27, "pr_qa2", 0.5f},
      {28, "", 0.5f},
      {29, "cr_thank_you_caption1", 0.6f},
      {30, "cr_thank_you_caption2", 0.6f},
      {31, "cr_thank_you_text1", 0.5f},
      {37, "cr_thank_you_text7", 0.5f},
      {38, "", 0.5f},
      {44, "", 0.5f},
      {45, "cr_original_credits", 0.6f},
      {47, "cr_original_company", 0.6f},
      {50, "", 0.5f},
      {51, "cr_lead_programmer", 0.6f},
      {52, "pr_lead_programmer", 0.5f},
      {54, "cr_programmers", 0.6f},
      {56, "pr_programmers2", 0.5f},
      {67, "cr_level_designers", 0.6f},
      {71, "pr_level_designers4", 0.5f},
      {72, "", 0.5f},
      {80, "cr_sound_and_music", 0.6f},
      {82, "pr_sound_and_music2", 0.5f},
      {83, "", 0.5f},
  };
  for (const Row& r : rows) {
    // Each key is compared with its text from the loaded language table, and an empty key stands
    // for a spacer, which is compared with an empty string.
    const eWString expected = *r.key ? theLang.convert(eString(r.key)) : eWString();
    EXPECT_TRUE(credits->_rows[r.index] == expected) << r.index << " " << r.key;
    EXPECT_EQ(credits->_rowSizes[r.index], r.size) << r.index;
  }
  // Rows are counted as big by kBigSize and as spacers by empty text: 23 big rows and 31 spacers
  // leave 30 small named rows of the 84.
  int32_t big = 0, spacers = 0;
  for (int32_t i = 0; i < credits->_rows.count; ++i) {
    big += credits->_rowSizes[i] == eCredits::kBigSize;
    spacers += credits->_rows[i].isEmpty();
    // Only spacers are empty: every key has a text.
    if (credits->_rows[i].isEmpty()) {
      EXPECT_EQ(credits->_rowSizes[i], eCredits::kSmallSize) << i;
    }
  }
  EXPECT_EQ(big, 23) << "captions, headings and company rows";
  EXPECT_EQ(spacers, 31);
}

TEST_F(CreditsTest, BeginHangsTheBackdropAndFifteenSlotsInAnEnvironmentAtTheOverlaysFront) {
  // The earlier child lets the test show that the environment is put in front of what the overlay
  // already held.
  eRef<eTransform> earlier = new eTransform(eString("earlier"), overlay);
  credits->begin(owner, nullptr);
  eEnvironment* environment = credits->_environment;
  ASSERT_TRUE(environment);
  EXPECT_EQ(overlay->childAt(0), environment);
  EXPECT_EQ(environment->getName(), eString("UntitledEnvironment"));
  EXPECT_EQ(environment->_lights.count, 0);
  // The environment holds the backdrop's transform followed by one transform per slot.
  ASSERT_EQ(environment->childCount(), 1 + eCredits::kSlotCount);

  eTransform* backdropTransform = credits->_transform;
  EXPECT_EQ(environment->childAt(0), backdropTransform);
  EXPECT_EQ(backdropTransform->_local.position, ePoint3(0, 100, 0));
  EXPECT_EQ(backdropTransform->_local.scale, -1);
  eTriMesh* backdrop = credits->_backdrop;
  ASSERT_EQ(backdrop->getParent(), backdropTransform);
  EXPECT_EQ(backdrop->getName(), eString("eAskYesNoBackground"));
  // The backdrop starts fully transparent and has no collision box.
  EXPECT_EQ(backdrop->_alpha, 0);
  EXPECT_FALSE(backdrop->_albox) << "drawn only, never collided with";
  const eGeoSet* set = backdrop->getGeoSet();
  ASSERT_TRUE(set->_colors);
  // Every vertex colour is (0, 0, 0.2, 0.5); the draw test reads the blue part of this back over
  // white.
  for (int32_t v = 0; v < set->_vertexCount; ++v) EXPECT_EQ(set->_colors->data[v], ePoint4(0, 0, 0.2f, 0.5f)) << v;
  // Half size 640 x 480: wider than the screen on every side of (0, 100).
  for (int32_t v = 0; v < set->_vertexCount; ++v) {
    const ePoint4 p = set->_positions[0]->data[v];
    EXPECT_EQ(std::abs(p.x), 640) << v;
    EXPECT_EQ(std::abs(p.y), 480) << v;
    EXPECT_EQ(p.z, 0) << v;
  }
  const eMaterial* material = credits->_backdropMaterial;
  EXPECT_EQ(backdrop->getMaterial(), material);
  // The backdrop is blended and two-sided, with a single 8 x 8 white map.
  EXPECT_EQ(material->getTransparencyMode(), eMaterial::TM_BLEND);
  EXPECT_TRUE(material->_flags & eMaterial::TWO_SIDED);
  ASSERT_EQ(material->getMapCount(), 1);
  const eBitmap* white = material->_maps[0]->_bitmap;
  EXPECT_EQ(white->_width, 8);
  EXPECT_EQ(white->_height, 8);
  EXPECT_EQ(white->_format, eBitmap::RGBX8);
  EXPECT_EQ(material->_maps[0]->sample(0.9f, 0.9f) & 0xFFFFFFu, 0xFFFFFFu);

  ASSERT_EQ(credits->_slots.count, eCredits::kSlotCount);
  for (int32_t i = 0; i < eCredits::kSlotCount; ++i) {
    const eCreditsText* slot = credits->_slots[i];
    // Each slot is a transform named CreditsTransform over one empty, disabled text field, in slot
    // order after the backdrop.
    EXPECT_EQ(environment->childAt(1 + i), slot->_transform.get()) << i;
    EXPECT_EQ(slot->_transform->getName(), eString("CreditsTransform"));
    ASSERT_EQ(slot->_transform->childCount(), 1);
    EXPECT_EQ(slot->_transform->childAt(0), slot->_field.get());
    EXPECT_EQ(slot->_field->getName(), eString("Credits"));
    EXPECT_EQ(slot->_field->capacity(), eCreditsText::kCapacity);
    EXPECT_EQ(slot->_field->glyphCount(), 0);
    EXPECT_FALSE(slot->_field->_flags & NF_ENABLED);
    EXPECT_FALSE(slot->_active);
  }

  // Nothing shows until "start"; a restart takes back what "start" gave.
  environment->_flags |= NF_ENABLED | NF_INIT_ENABLED;
  // restart clears both enable flags on the environment, including those set by hand.
  credits->restart();
  EXPECT_EQ(environment->_flags & (NF_ENABLED | NF_INIT_ENABLED), 0u);
  // start sets only NF_ENABLED, so a later restart begins hidden again.
  EXPECT_EQ(tell("start"), 1);
  EXPECT_TRUE(environment->_flags & NF_ENABLED);
  EXPECT_FALSE(environment->_flags & NF_INIT_ENABLED) << "a restart hides it again";
  // Thirty updates at step 1 pass update 26, where the first row goes out, so exactly one slot is
  // active.
  updates(30);
  ASSERT_EQ(activeSlots(), 1);
  // restart stops the credits, rewinds the row index and the timer, and empties every slot.
  credits->restart();
  EXPECT_FALSE(credits->_started);
  EXPECT_EQ(credits->_nextRow, 0);
  EXPECT_EQ(credits->_rowTimer, 0);
  EXPECT_EQ(activeSlots(), 0);
  EXPECT_EQ(credits->_slots[0]->_field->glyphCount(), 0);
  EXPECT_EQ(environment->_flags & (NF_ENABLED | NF_INIT_ENABLED), 0u);
}

TEST_F(CreditsTest, ASecondBeginReplacesWhatTheFirstBuilt) {
  credits->begin(owner, nullptr);
  const eRef<eEnvironment> first = credits->_environment;
  credits->begin(owner, nullptr);
  // The second begin detaches the first environment and drops its own references to it, so only
  // the test's reference is left.
  EXPECT_EQ(first->getParent(), nullptr) << "the first environment left the overlay";
  EXPECT_EQ(first->refCount(), 1) << "held by the test alone";
  // The overlay holds only the new environment, and the lists are rebuilt to the same counts, not
  // appended to.
  ASSERT_EQ(overlay->childCount(), 1);
  EXPECT_EQ(overlay->childAt(0), credits->_environment.get());
  EXPECT_EQ(credits->_rows.count, eCredits::kRowCount);
  EXPECT_EQ(credits->_rowSizes.count, eCredits::kRowCount);
  EXPECT_EQ(credits->_slots.count, eCredits::kSlotCount);
}

TEST_F(CreditsTest, ARowStartsBelowTheScreenCentredAndShrunkTo550) {
  beginCredits();
  eCreditsText* slot = credits->_slots[0];
  // x is 320 minus half the width. 300 wide gives 170 and 250 wide gives 195. 1200 wide at size 1
  // is over 550, so the size becomes 550/1200 and x is 45. A spacer has width 0 and sits at x 320.
  const struct Case {
    int32_t glyphs;  // 20 units each at size 1
    float requested, size, x;
    bool big;
  } cases[] = {
      {25, 0.6f, 0.6f, 170, true},                 // 300 wide
      {25, 0.5f, 0.5f, 195, false},                // 250 wide
      {60, 0.5f, 550.0f / 1200.0f, 45, false},     // 1200 at size 1: shrunk to 550
      {60, 0.6f, 550.0f / 1200.0f, 45, true},      // white by the size asked for
      {0, 0.5f, 0.5f, 320, false},                 // a spacer
  };
  for (const Case& c : cases) {
    const eWString text(std::string(size_t(c.glyphs), 'A').c_str());
    // show starts the row at y 500 and copies its position to the slot's transform.
    slot->show(text, c.requested);
    EXPECT_TRUE(slot->_active);
    EXPECT_TRUE(slot->_text == text);
    EXPECT_FLOAT_EQ(slot->_size, c.size) << c.glyphs;
    EXPECT_FLOAT_EQ(slot->_position.x, c.x) << c.glyphs;
    EXPECT_EQ(slot->_position.y, 500);
    EXPECT_EQ(slot->_position.z, 0);
    EXPECT_EQ(slot->_transform->_local.position, slot->_position);
    eTextField* field = slot->_field;
    EXPECT_TRUE(field->_flags & NF_ENABLED);
    // At (0, 0) inside the transform, glyphs 20 x size wide; at most capacity - 1 of them.
    const int32_t shown = c.glyphs < eCreditsText::kCapacity ? c.glyphs : eCreditsText::kCapacity - 1;
    ASSERT_EQ(field->glyphCount(), shown);
    if (shown > 0) {
      const TArray<ePoint4>& v = field->vertices(field->current());
      EXPECT_EQ(v[0].x, 0);
      EXPECT_EQ(v[0].y, 0);
      // The first glyph is 20·size wide and 48·size high; at 0.5 that is 10 by 24.
      EXPECT_FLOAT_EQ(v[1].x, 20 * c.size);
      EXPECT_FLOAT_EQ(v[2].y, 48 * c.size);
    }
    const ePoint4 colour = field->colors(field->current())[0];
    // The colour follows the requested size even when the row is shrunk: white for 0.6 and 0.9
    // grey for 0.5.
    EXPECT_EQ(colour, c.big ? ePoint4(1, 1, 1, 1) : ePoint4(0.9f, 0.9f, 0.9f, 0.9f)) << c.glyphs;
    // The last vertex of the full capacity gets the colour too, not only the glyphs that are
    // shown.
    EXPECT_EQ(field->colors(field->current())[4 * eCreditsText::kCapacity - 1], colour) << "the whole field";
  }

  // 1.5 units a tick; below y -50 the row is gone.
  slot->show(eWString("AB"), 0.5f);
  // 366 ticks at 1.5 units a tick come to 549 units, so the row moves from 500 to -49.
  slot->moveUp(366);
  EXPECT_EQ(slot->_position.y, -49);
  EXPECT_EQ(slot->_transform->_local.position.y, -49);
  EXPECT_TRUE(slot->_active);
  // One more tick reaches -50.5, which is below -50, so the slot clears its text and glyphs and
  // goes inactive.
  slot->moveUp(1);
  EXPECT_FALSE(slot->_active);
  EXPECT_EQ(slot->_field->glyphCount(), 0);
  EXPECT_TRUE(slot->_text.isEmpty());
}

// Rows started, in update numbers, and the update that brought "finished".
struct CreditsTimeline {
  // The update numbers at which each row was seen at y 500.
  std::vector<int32_t> starts;
  // Stays -1 until the owner hears finished.
  int32_t finishedAt = -1;
  int32_t finishedCount = 0;
  // The most slots found active after any one update.
  int32_t mostActive = 0;
};

TEST_F(CreditsTest, RowsStartAtLeast25TicksApartAndFinishedComesOnceTheLastShownRowIsGone) {
  const struct Case {
    float dt;
    int32_t gap;       // updates between row starts
    int32_t crossing;  // updates from a row's start until it is gone
    int32_t mostActive;
  } cases[] = {{1, 26, 367, 15}, {4, 7, 92, 14}, {0.7f, 36, 524, 15}};
  // A row starts on the first update that takes its timer past 25 ticks: dt 1 needs 26 updates, 4
  // needs 7 (28 ticks), and 0.7 needs 36 (25.2). A row needs more than 550 units to get gone: 367,
  // 92 and 524 updates at 1.5·dt a tick. Most slots in use at once come to crossing/gap rounded
  // up: 15, 14 and 15.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    credits = new eCredits;
    owner->finished = 0;
    beginCredits();
    tell("start");
    player._lastStep = c.dt;
    CreditsTimeline t;
    // 6000 updates outlast the slowest case, which finishes near update 3512.
    for (int32_t update = 1; update <= 6000; ++update) {
      credits->update(player);
      // A row shown in this update still stands at y 500.
      for (const eRef<eCreditsText>& slot : credits->_slots)
        if (slot->_active && slot->_position.y == 500) t.starts.push_back(update);
      t.mostActive = std::max(t.mostActive, activeSlots());
      if (owner->finished > t.finishedCount) {
        t.finishedCount = owner->finished;
        t.finishedAt = update;
      }
    }
    // Every row but the final spacer, one every gap updates; 15 slots are enough.
    ASSERT_EQ(t.starts.size(), size_t(eCredits::kRowCount - 1));
    for (size_t k = 0; k < t.starts.size(); ++k) ASSERT_EQ(t.starts[k], int32_t(k + 1) * c.gap) << k;
    EXPECT_EQ(t.mostActive, c.mostActive);
    EXPECT_EQ(t.finishedCount, 1);
    // finished comes a full crossing after the last row that was counted.
    EXPECT_EQ(t.finishedAt, t.starts.back() + c.crossing);
    // Finishing stops the credits and rewinds the row index.
    EXPECT_FALSE(credits->_started);
    EXPECT_EQ(credits->_nextRow, 0);
  }
  player._lastStep = 1;
}

// The credits that roll, counted for the game flow: from "start" (twice
// counts once) until they finish, restart, end or go.
TEST_F(CreditsTest, TheRollingCountHoldsStartedCreditsUntilTheyStop) {
  ASSERT_EQ(eCredits::rolling(), 0);
  beginCredits();
  tell("start");
  tell("start");
  EXPECT_EQ(eCredits::rolling(), 1);
  eRef<eCredits> other = new eCredits;
  // start is called without begin and still counts.
  other->start();
  EXPECT_EQ(eCredits::rolling(), 2);
  other = nullptr;
  EXPECT_EQ(eCredits::rolling(), 1) << "destroyed";
  credits->restart();
  EXPECT_EQ(eCredits::rolling(), 0) << "restarted";
  // A second restart does not take the count below 0.
  credits->restart();
  EXPECT_EQ(eCredits::rolling(), 0);
  tell("start");
  credits->end(owner, nullptr);
  EXPECT_EQ(eCredits::rolling(), 0) << "ended";
  beginCredits();
  tell("start");
  // 83 gaps of 26 plus the 367-update crossing is the update at which the timeline test found
  // finished at step 1.
  updates(83 * 26 + 367);
  EXPECT_EQ(owner->finished, 1);
  EXPECT_EQ(eCredits::rolling(), 0) << "finished";
}

TEST_F(CreditsTest, WithEverySlotBusyTheNextRowWaitsForTheFirstFreeOne) {
  beginCredits();
  tell("start");
  // Every one of the 15 slots is made busy.
  for (const eRef<eCreditsText>& slot : credits->_slots) slot->show(eWString("B"), 0.5f);
  // While no slot is free, the timer keeps counting past 25 and the row index stays at 0.
  updates(30);
  EXPECT_EQ(credits->_nextRow, 0);
  EXPECT_EQ(credits->_rowTimer, 30) << "still counting";
  // With slots 4 and 9 freed, the next update puts row 0 into slot 4, the lower index, and resets
  // the timer.
  credits->_slots[4]->clear();
  credits->_slots[9]->clear();
  updates(1);
  EXPECT_EQ(credits->_nextRow, 1);
  EXPECT_EQ(credits->_rowTimer, 0);
  EXPECT_TRUE(credits->_slots[4]->_active) << "the first free slot";
  EXPECT_TRUE(credits->_slots[4]->_text == credits->_rows[0]);
  EXPECT_FALSE(credits->_slots[9]->_active);
}

TEST_F(CreditsTest, TheBackdropFadesInTo07AndStaysThere) {
  beginCredits();
  eTriMesh* backdrop = credits->_backdrop;
  // The hand-set 0.7 shows that start begins the fade from 0 whatever the mesh held before.
  backdrop->setAlpha(0.7f);
  tell("start");
  EXPECT_EQ(credits->_backdropAlpha, 0);
  updates(1);
  // The mesh is given the alpha the gadget held before this update's step, so it lags one step
  // behind.
  EXPECT_EQ(backdrop->_alpha, 0) << "the alpha of the previous update";
  updates(9);
  // Ten steps of 0.005 give the gadget 0.05, while the mesh shows the nine steps before that.
  EXPECT_FLOAT_EQ(backdrop->_alpha, 0.045f);
  EXPECT_FLOAT_EQ(credits->_backdropAlpha, 0.05f);
  // Fifty steps of 0.005 in single precision come a little short of 0.25.
  updates(40);
  EXPECT_NEAR(credits->_backdropAlpha, 0.25f, 1e-6f);
  EXPECT_NEAR(backdrop->_alpha, 0.245f, 1e-6f);
  float most = 0;
  for (int32_t i = 0; i < 400; ++i) {
    updates(1);
    most = std::max(most, backdrop->_alpha);
  }
  // The fade is held at 0.7 and never goes above it.
  EXPECT_EQ(most, 0.7f);
  EXPECT_EQ(backdrop->_alpha, 0.7f);
  // A second start fades in again from nothing.
  tell("start");
  updates(2);
  EXPECT_FLOAT_EQ(backdrop->_alpha, 0.005f);
}

// An application that counts what it is told.
class CreditsApplication : public eApplication {
 public:
  int32_t handleMessage(eMsg* message) override {
    // The offer is counted and then still passed on to the application.
    if (message->is("enableBackToHubInMenu")) ++offers;
    return eApplication::handleMessage(message);
  }
  int32_t offers = 0;
};

TEST_F(CreditsTest, StartOffersTheWayBackToTheHubAndScriptsCannotAddRows) {
  struct Names : eEnumMsg {
    void enumMessage(const char* name, const eTypeInfo* arg) override {
      all += std::string(name) + (arg ? std::string("(") + arg->name + ") " : " ");
    }
    void enumEvent(const char* name, const eTypeInfo*) override { all += std::string("!") + name + " "; }
    std::string all;
  } names;
  // With no object, the dispatcher only lists the declared messages and events.
  eCredits::typeInfo.dispatcher(nullptr, &names);
  // There are three messages, two of them taking an eString2, and one event, finished.
  EXPECT_EQ(names.all, "start addText(eString2) addBigText(eString2) !finished ");

  {
    CreditsApplication application;
    eScene::setCurrent(scene);
    beginCredits();
    // Once they start the overlay draws the credits alone, until a restart.
    EXPECT_EQ(overlay->_alone.get(), nullptr);
    EXPECT_EQ(tell("start"), 1);
    EXPECT_EQ(application.offers, 1);
    EXPECT_TRUE(credits->_started);
    EXPECT_EQ(overlay->_alone.get(), credits->_environment.get());
    credits->restart();
    EXPECT_EQ(overlay->_alone.get(), nullptr);
  }
  // Without an application the credits still run.
  EXPECT_EQ(tell("start"), 1);

  // Both add messages answer 1, but the list keeps kRowCount rows.
  EXPECT_EQ(tell("addText", "cr_qa"), 1);
  EXPECT_EQ(tell("addBigText", "cr_qa"), 1);
  EXPECT_EQ(credits->_rows.count, eCredits::kRowCount);

  // The same from a script: its sends are accepted and the list stays.
  const char* script =
      "?actor CreditsRoll {\n  gadget eCredits credits\n  default state Idle {\n"
      "    enter credits.addText(\"cr_missing\")\n    when me.poke() credits.addBigText(\"cr_qa\")\n  }\n}\n";
  // A script sends addText on entering its state and addBigText on poke; its own credits end up
  // with the same rows as the fixture's.
  eRef<Actor> roll = new Actor(eString("roll"), scene);
  roll->bindScript(eKindCast<Namespace>(compileScript(script).get()));
  roll->begin();
  eCredits* scripted = eKindCast<eCredits>(roll->findGadget(&eCredits::typeInfo));
  ASSERT_TRUE(scripted);
  eMsg poke{eString("poke")};
  roll->handleMessage(&poke);
  ASSERT_EQ(scripted->_rows.count, eCredits::kRowCount);
  for (int32_t i = 0; i < eCredits::kRowCount; ++i) EXPECT_TRUE(scripted->_rows[i] == credits->_rows[i]) << i;
  roll->end();
}

TEST_F(CreditsTest, FatalSetUps) {
  // A text key the language table lacks, when the rows are built.
  const std::string file = [] {
    // Each character is widened to two bytes, the character followed by a zero byte, before
    // loadMemory reads the table.
    std::string text = "[lang/settings]\r\ncount = 1\r\nlang1 = en\r\n[cr_digital_credits]\r\nen = \"A\"\r\n";
    std::string bytes;
    for (char ch : text) bytes += {ch, '\0'};
    return bytes;
  }();
  // The table holds only cr_digital_credits, so building the rows dies at the next key.
  EXPECT_DEATH(
      {
        prepareToDie();
        theLang.loadMemory("lang.ini", file.data(), int32_t(file.size()));
        credits->begin(owner, nullptr);
      },
      escaped("eLang::convert(): tag <cr_digital_company> not found."));
  // No overlay to hang under: the gadget's error names the actor.
  EXPECT_DEATH(
      {
        prepareToDie();
        overlay->detachFromParent();
        credits->begin(owner, nullptr);
      },
      escaped("No 2D overlay in the scene for the credits of actor creditsRoll.\n\nactor:  "));
}

}  // namespace
