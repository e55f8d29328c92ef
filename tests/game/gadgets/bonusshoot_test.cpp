// The bonus shooting score: its panel on the overlay, the score and the best
// score kept in a persistent float, and the panel gone at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/ProgramMain.h"
#include "core/Lang.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/BonusShooting.h"
#include "jix/Actor.h"
#include "hud/Font.h"
#include "hud/TextField.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/bmpio.h"
#include "scene/GeoSet.h"
#include "scene/Group.h"
#include "scene/TriMesh.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/language_file.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"
#include "tools/mkfont/FontMaker.h"
#include "zib2/game/LevelList.h"

namespace {

// The overlay, the frame's picture, labels of known widths in the solid test
// font (glyphs 20 wide, the space 10) as the default font, and a fresh
// progress record; all of it put back afterwards.
class BonusShootTest : public GadgetSceneTest {
 protected:
  // Each global this fixture replaces (the progress record, the language, the default font) is
  // saved first and put back by TearDown. The base SetUp runs first so the scene exists before the
  // overlay group is added to it.
  void SetUp() override {
    GadgetSceneTest::SetUp();
    savedGame = theGame;
    // A fresh record: every persistent float starts at 0, which the slot-1 checks below rely on.
    theGame = eLevelList();
    savedLang = theLang;
    // The panel's labels come from these keys, so their widths in the solid font are known:
    // "SCORE" is 5 glyphs and "HITS TODAY" is 9 glyphs and a space.
    const std::string file =
        englishLanguageFile({{"race_best_time", "BEST"}, {"race_place", "SCORE"}, {"hits", "HITS TODAY"}});
    theLang.loadMemory("lang.ini", file.data(), int32_t(file.size()));
    savedFont = defaultFont;
    defaultFont = fontmaker::makeSolidFont();
    // A failed ASSERT here stops SetUp, so no test runs without the search root that holds the
    // frame's picture.
    ASSERT_TRUE(folders.enter("bonus"));
    std::filesystem::create_directories(folders.root() + "misc/powerbars");
    // One colour over the whole 4x4 picture, so sampling the frame's texture anywhere must give
    // 0xFF00FF00.
    eRef<eBitmap> picture = new eBitmap(4, 4, eBitmap::RGBA8);
    picture->clear(0xFF00FF00u);
    tgaSave((folders.root() + "misc/powerbars/ramka_prawa.tga").c_str(), picture);
    // The gadget's frame and text fields show up as children of this group; the last test detaches
    // it to show that a gadget works without one.
    overlay = new eGroup(eString("OrthoNode"), scene);
  }
  // The base teardown runs first so begun actors end and take their panels along. labelWidth is
  // static and keeps the widest label seen, so it is reset or later tests would inherit it.
  void TearDown() override {
    GadgetSceneTest::TearDown();
    eBonusShooting::resetLabelWidth();
    folders.leave();
    defaultFont = savedFont;
    theLang = savedLang;
    theGame = savedGame;
  }
  // The props text goes inside the actor's body, e.g. "prop score.floatID = 4", and addresses the
  // gadget by its name "score".
  eBonusShooting* makeShooting(const char* name = "range", const std::string& props = "") {
    return gadgetOf<eBonusShooting>(
        makeActor(name, "?actor Range { gadget eBonusShooting score " + props + " default state Idle { } }"));
  }
  // Returns handleMessage's result: 1 when the number was taken; a message without a number gives
  // -1.
  static int32_t incScore(eBonusShooting* s, float n) {
    return s->handleMessage(eRef<eMsg>(new eRefMsg(eString("incScore"), new eFloat(n))));
  }
  static int32_t setBestScore(eBonusShooting* s) {
    eMsg m{eString("setBestScore")};
    return s->handleMessage(&m);
  }
  static bool isBest(eBonusShooting* s) { return s->status(eString("isBestScore"), nullptr); }
  // The characters a field draws (spaces take no glyph), read back from its
  // glyphs' places in the atlas.
  static std::string shown(eTextField* field) {
    const eFont* font = field->getFont();
    std::string text;
    for (int32_t g = 0; g < field->glyphCount(); ++g) {
      const ePoint2& uv = field->texCoords(field->current())[4 * g];
      const int32_t column = int32_t(std::lround(uv.x * eFont::kAtlasWidth / eFont::kCell));
      // Each glyph has 4 texture coordinates; the first one, scaled to atlas pixels and divided by
      // the cell size, gives the glyph's column and row. The v coordinate is shifted back half a
      // pixel before dividing, and rounding absorbs float error.
      const int32_t row = int32_t(std::lround((uv.y * eFont::kAtlasHeight - 0.5f) / eFont::kCell));
      text += char(font->_glyphCodes[row * eFont::kColumns + column]);
    }
    return text;
  }
  static ePoint2 at(eTextField* field) {
    // The first vertex of the field's first glyph, used as the line's place.
    const ePoint4& v = field->vertices(field->current())[0];
    return ePoint2(v.x, v.y);
  }

  eLevelList savedGame;
  eLang savedLang;
  eRef<eRefCounter> savedFont;
  SearchFolders folders;
  eGroup* overlay = nullptr;
};

TEST_F(BonusShootTest, ThePanelIsAFrameAndTwoLabelledLines) {
  eBonusShooting* s = makeShooting();
  ASSERT_NE(nullptr, s);
  // The frame plus four text fields: the best and score labels and their two values.
  ASSERT_EQ(5, overlay->_children.count);
  eTriMesh* frame = eKindCast<eTriMesh>(overlay->_children[0].get());
  ASSERT_EQ(s->_frameMesh.get(), frame);
  EXPECT_STREQ("RamkaSrodkowa", frame->getName().c_str());
  EXPECT_EQ(uint32_t(NF_VISIBLE | NF_ENABLED), frame->_flags & (NF_VISIBLE | NF_ENABLED));
  const eGeoSet* set = frame->getGeoSet();
  ASSERT_EQ(4, set->_vertexCount);
  ASSERT_EQ(1, set->stripCount());
  EXPECT_EQ(4, set->_stripLengths->data[0]);
  // A strip of 4 corners over 410..590 by 22..72, a frame 180 wide and 50 high, with the texture
  // spread once across it.
  const ePoint4 corners[4] = {{410, 22, 0, 1}, {590, 22, 0, 1}, {410, 72, 0, 1}, {590, 72, 0, 1}};
  const ePoint2 uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int32_t v = 0; v < 4; ++v) {
    EXPECT_EQ(corners[v], set->_positions[0]->data[v]) << v;
    EXPECT_EQ(uvs[v], set->_texCoords[0]->data[v]) << v;
    EXPECT_EQ(ePoint4(1, 1, 1, 1), set->_colors->data[v]) << v;
  }
  const eMaterial* material = frame->getMaterial();
  // << binds tighter than |, so this is TWO_SIDED | (TM_BLEND << 1).
  EXPECT_EQ(eMaterial::TWO_SIDED | eMaterial::TM_BLEND << 1, material->_flags);
  ASSERT_EQ(1, material->getMapCount());
  EXPECT_EQ(eTexture::CLAMP_S | eTexture::CLAMP_T, material->_maps[0]->_flags & 3);
  EXPECT_EQ(0xFF00FF00u, material->_maps[0]->sample(0.5f, 0.5f)) << "the frame's picture";

  for (int32_t i = 0; i < 4; ++i) {
    eTextField* field = s->_textFields[i];
    ASSERT_EQ(overlay->_children[i + 1].get(), field) << i;
    EXPECT_STREQ("ShootingTextField", field->getName().c_str());
    EXPECT_EQ(30, field->capacity());
  }
  // "SCORE" is the wider label: 5 glyphs of 20 at 0.35 make 35.
  EXPECT_EQ(35, eBonusShooting::labelWidth);
  const struct {
    int32_t field;
    const char* text;
    ePoint2 place;
  } lines[] = {
      {eBonusShooting::kBestLabel, "BEST", {430, 30}},
      {eBonusShooting::kScoreLabel, "SCORE", {430, 50}},
      {eBonusShooting::kBestValue, ":0", {475, 30}},
      {eBonusShooting::kScoreValue, ":0", {475, 50}},
  };
  // The values sit at 475: the labels' 430 plus the label width 35 plus 10. The two lines are 20
  // apart.
  for (const auto& line : lines) {
    SCOPED_TRACE(line.text);
    EXPECT_EQ(line.text, shown(s->_textFields[line.field]));
    EXPECT_EQ(line.place, at(s->_textFields[line.field]));
  }
  // Glyphs drawn at 0.4: 8 apart, 19.2 high.
  const ePoint4& second = s->_textFields[0]->vertices(s->_textFields[0]->current())[4];
  // Vertex 4 opens the second glyph; 438 is 430 plus one glyph of 20 at 0.4.
  EXPECT_FLOAT_EQ(438, second.x);
}

TEST_F(BonusShootTest, ABetterScoreIsTheBestUntilTheNextRestart) {
  // Slot 1 is written before the gadget is made, since the best is read when it begins.
  theGame.setPersistentFloat(1, 10);
  eBonusShooting* s = makeShooting();
  EXPECT_EQ(10, s->_bestScore);
  EXPECT_FALSE(isBest(s));
  EXPECT_EQ(":10", shown(s->_textFields[eBonusShooting::kBestValue]));

  EXPECT_EQ(1, incScore(s, 12));
  EXPECT_EQ(":12", shown(s->_textFields[eBonusShooting::kScoreValue]));
  EXPECT_EQ(1, setBestScore(s));
  EXPECT_EQ(12, s->_bestScore);
  EXPECT_TRUE(isBest(s));
  EXPECT_EQ(12, theGame.getPersistentFloat(1));
  EXPECT_EQ(":12", shown(s->_textFields[eBonusShooting::kBestValue]));

  // A lower score leaves the best and the flag.
  incScore(s, -4);
  EXPECT_EQ(8, s->_score);
  setBestScore(s);
  EXPECT_EQ(12, s->_bestScore);
  EXPECT_TRUE(isBest(s));
  EXPECT_EQ(12, theGame.getPersistentFloat(1));

  // Restart clears the score and the flag but keeps the best and its stored copy.
  s->restart();
  EXPECT_EQ(0, s->_score);
  EXPECT_FALSE(isBest(s));
  EXPECT_EQ(12, s->_bestScore);
  EXPECT_EQ(":0", shown(s->_textFields[eBonusShooting::kScoreValue]));
  EXPECT_EQ(":12", shown(s->_textFields[eBonusShooting::kBestValue]));

  // An equal score is no new best.
  incScore(s, 12);
  // 12 equals the best of 12, so it is not a new best.
  setBestScore(s);
  EXPECT_FALSE(isBest(s));
}

TEST_F(BonusShootTest, ScoresAreTruncatedAndOnlyAStoredBestAboveZeroCounts) {
  eBonusShooting* s = makeShooting();
  const struct {
    float n;
    int32_t score;
  } steps[] = {{2.9f, 2}, {0.99f, 2}, {-1.9f, 1}, {10, 11},
               // held to the int range, NaN as 0
               {3e9f, INT32_MAX}, {1, INT32_MAX}, {NAN, INT32_MAX}, {-3e9f, -1}};
  // Traced: 2.9 gives 2; 2 + 0.99 stays 2; 2 - 1.9 gives 1; 3e9 saturates to 2147483647; adding 1
  // or NaN leaves it there; -3e9 clamps to -2147483648, and the sum is -1.
  for (const auto& step : steps) {
    incScore(s, step.n);
    EXPECT_EQ(step.score, s->_score) << step.n;
  }
  EXPECT_EQ(-1, s->handleMessage(eRef<eMsg>(new eMsg(eString("incScore"))))) << "without a number";

  const struct {
    float stored;
    int32_t best;
  } cases[] = {{0, 0}, {-1, 0}, {-5.5f, 0}, {0.5f, 0}, {7.9f, 7}, {3e9f, INT32_MAX}, {INFINITY, INT32_MAX}, {NAN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Slot 4 is rewritten before each new gadget begins, so each case starts from its own stored
    // value.
    theGame.setPersistentFloat(4, c.stored);
    eBonusShooting* other = makeShooting("other", "prop score.floatID = 4");
    EXPECT_EQ(c.best, other->_bestScore);
    EXPECT_EQ(float(c.best), theGame.getPersistentFloat(4)) << "begin stores the best it starts with";
    // Slot 1 still holds 0, the best the first gadget stored when it began.
    EXPECT_EQ(0, theGame.getPersistentFloat(1)) << "the first gadget's slot";
  }
}

TEST_F(BonusShootTest, BeginsAndEndsLeaveNoPanelBehind) {
  eBonusShooting* first = makeShooting("first");
  // The actor the fixture began last; `begun` is cleared after each end so the fixture does not
  // end it twice.
  Actor* owner = begun.back();
  first->begin(owner, nullptr);
  EXPECT_EQ(5, overlay->_children.count) << "begun again: one panel";
  owner->end();
  begun.clear();
  EXPECT_EQ(0, overlay->_children.count);
  owner->begin();
  begun.push_back(owner);
  EXPECT_EQ(5, overlay->_children.count);
  owner->end();
  begun.clear();
  EXPECT_EQ(0, overlay->_children.count);

  // A gadget that goes without an end takes its panel along.
  {
    // A gadget dropped without an end still takes its panel off the overlay when its last
    // reference goes.
    eRef<eBonusShooting> loose = new eBonusShooting;
    loose->begin(owner, nullptr);
    EXPECT_EQ(5, overlay->_children.count);
  }
  EXPECT_EQ(0, overlay->_children.count);
}

TEST_F(BonusShootTest, TheLabelColumnIsSharedAndAnOverlayIsOptional) {
  eBonusShooting* first = makeShooting("first");
  makeShooting("second", "prop score.scoreName = \"hits\"");
  // "HITS TODAY": 9 glyphs and a space at 0.35.
  EXPECT_FLOAT_EQ(66.5f, eBonusShooting::labelWidth);
  EXPECT_EQ(ePoint2(475, 30), at(first->_textFields[eBonusShooting::kBestValue])) << "placed at its own begin";

  overlay->detachFromParent();
  overlay = nullptr;
  // With no overlay there is no frame and no fields, yet scoring, the flag and the stored best
  // still work.
  eBonusShooting* bare = makeShooting("bare");
  EXPECT_EQ(nullptr, bare->_frameMesh.get());
  EXPECT_EQ(nullptr, bare->_textFields[0].get());
  incScore(bare, 3);
  setBestScore(bare);
  EXPECT_TRUE(isBest(bare));
  EXPECT_EQ(3, theGame.getPersistentFloat(1));
}

TEST_F(BonusShootTest, AFloatIDOutsideTheTableIsRefused) {
  // IDs 40 and -1 both fall outside [0..32>; the message also names the gadget.
  EXPECT_DEATH(makeShooting("range", "prop score.floatID = 40"),
               "floatID <40> out of range\\. Valid range is \\[0\\.\\.32>(.|\n)*gadget: eBonusShooting score");
  EXPECT_DEATH(makeShooting("range", "prop score.floatID = -1"), "floatID <-1> out of range");
}

}  // namespace
