// The footstep table: variants by material, the registry loading them with
// their base, and emitters playing them.
#include <gtest/gtest.h>

#include "tests/audio/sndgadget_fixture.h"

namespace {

// A sample of that name that the registry does not hold.
eRef<eSample> footstepLooseSample(const char* name) {
  // Four 16-bit mono frames at 22050 Hz are enough for a sample. The name is assigned after
  // fromMemory because fromMemory gives every wave the same fixed name, and the sample is created
  // with new rather than through eAudio::getSample.
  const int16_t frames[4] = {1, 2, 3, 4};
  eWave wave;
  wave.fromMemory(frames, makeWaveFormat(22050, 16, 1), sizeof frames, 0, 0);
  wave.name = eString(name);
  return new eSample(wave, false, false);
}

using FootstepTest = SndGadgetTest;

TEST_F(FootstepTest, EveryBuiltInEntryGivesItsVariant) {
  const struct {
    const char* base;
    int32_t material;
    const char* variant;
  } entries[] = {
      {"zib\\stepSoft1.wav", 0x8000, "zib\\stepSnow1.wav"},
      {"zib\\stepSoft2.wav", 0x8000, "zib\\stepSnow2.wav"},
      {"zib\\stepSoft1.wav", 0x1000, "zib\\stepWood1.wav"},
      {"zib\\stepSoft2.wav", 0x1000, "zib\\stepWood2.wav"},
      {"zib\\stepSoft1.wav", 0x4000, "zib\\stepStone1.wav"},
      {"zib\\stepSoft2.wav", 0x4000, "zib\\stepStone2.wav"},
      {"zib\\stepSoft1.wav", 1, "zib\\stepSand1.wav"},
      {"zib\\stepSoft2.wav", 1, "zib\\stepSand2.wav"},
      {"zib\\stepSoft1.wav", 0x2000, "zib\\stepMetal1.wav"},
      {"zib\\stepSoft2.wav", 0x2000, "zib\\stepMetal2.wav"},
      {"zib\\landingSoft.wav", 0x1000, "zib\\landingWood.wav"},
      {"zib\\landingSoft.wav", 0x4000, "zib\\landingStone.wav"},
      {"zib\\landingSoft.wav", 0x8000, "zib\\landingSnow.wav"},
      {"zib\\landingSoft.wav", 1, "zib\\landingSand.wav"},
      {"zib\\landingSoft.wav", 0x2000, "zib\\landingMetal.wav"},
      {"characters\\pelikan\\stepSoft1.wav", 1, "zib\\stepSand1.wav"},
      {"characters\\pelikan\\stepSoft2.wav", 1, "zib\\stepSand2.wav"},
      {"characters\\pelikan\\stepSoft1.wav", 0x4000, "zib\\stepStone1.wav"},
      {"characters\\pelikan\\stepSoft2.wav", 0x4000, "zib\\stepStone2.wav"},
      {"characters\\pelikan\\stepSoft1.wav", 0x1000, "characters\\pelikan\\step1.wav"},
      {"characters\\pelikan\\stepSoft2.wav", 0x1000, "characters\\pelikan\\step2.wav"},
      {"zib\\stepSoftSlow1.wav", 0x4000, "zib\\stepStone1.wav"},
      {"zib\\stepSoftSlow2.wav", 0x4000, "zib\\stepStone2.wav"},
      {"zib\\stepSoftSlow1.wav", 0x1000, "zib\\stepWood1.wav"},
      {"zib\\stepSoftSlow2.wav", 0x1000, "zib\\stepWood2.wav"},
      {"zib\\stepSoftSlow1.wav", 0x8000, "zib\\stepSnow1.wav"},
      {"zib\\stepSoftSlow2.wav", 0x8000, "zib\\stepSnow2.wav"},
  };
  const eTranslationTable& table = footstepTable();
  // The table keeps one item per base and material pair, 27 in all, and item i must match row i.
  // The loop reads both by the same index, so any change to the table needs the same change to
  // entries and to both counts here.
  ASSERT_EQ(table._items.count, 27);
  for (int32_t i = 0; i < 27; ++i) {
    SCOPED_TRACE(entries[i].base + std::string(" on ") + std::to_string(entries[i].material));
    EXPECT_STREQ(table._items[i]->_names[0].c_str(), entries[i].base);
    // Getting the base registers it together with its variants. The final check relies on
    // translate returning that registered variant itself, not a new sample.
    eSample* base = eAudio::getSample(entries[i].base);
    ASSERT_NE(base, nullptr);
    // Materials act as single bits here, as the rows pair them with variant names: 0x1000 wood,
    // 0x2000 metal, 0x4000 stone, 0x8000 snow and 1 sand.
    eSample* variant = table.translate(base, entries[i].material);
    ASSERT_NE(variant, nullptr);
    EXPECT_STREQ(variant->getName().c_str(), entries[i].variant);
    EXPECT_EQ(variant, eAudio::getSample(entries[i].variant)) << "the registered variant";
  }
}

TEST_F(FootstepTest, MaterialsWithoutAVariantAndSamplesWithoutAnItemPlayThemselves) {
  const struct {
    const char* sample;  // null: an unnamed sample
    bool registered;
    int32_t material;
    const char* result;  // null: the sample itself
  } cases[] = {
      {"zib\\stepSoft1.wav", true, 0, nullptr},
      {"zib\\stepSoft1.wav", true, 0x18000, "zib\\stepSnow1.wav"},  // only the low 16 bits count
      {"zib\\stepSoft1.wav", true, 0x10000, nullptr},
      {"zib\\landingSoft.wav", true, 0, nullptr},
      {"zib\\landingSoft.wav", true, 1, "zib\\landingSand.wav"},
      {"ZIB\\STEPSOFT2.WAV", false, 0x1000, "zib\\stepWood2.wav"},
      {"characters\\pelikan\\stepSoft1.wav", true, 0x2000, nullptr},
      {"characters\\pelikan\\stepSoft2.wav", true, 0x8000, nullptr},
      {"zib\\stepSoftSlow1.wav", true, 1, nullptr},
      {nullptr, false, 0x1234, nullptr},
      {"zib\\stepSnow1.wav", true, 0x1234, nullptr},  // a variant is no base
  };
  // The rows trace the matching rule. 0x18000 keeps its low 16 bits, 0x8000, and gives snow, while
  // 0x10000 keeps 0 and plays the base. Base names match regardless of case, as the upper-case
  // loose sample shows. A base without an item for the material, such as the pelican on metal or
  // snow or the slow step on sand, plays itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sample ? c.sample : "(unnamed)") + " on " + std::to_string(c.material));
    // Registered rows take the registry's own sample, so the comparison with the sample itself
    // holds by pointer. The unnamed row builds a loose sample with an empty name.
    eRef<eSample> sample = c.registered ? eRef<eSample>(eAudio::getSample(c.sample)) : footstepLooseSample(c.sample ? c.sample : "");
    // Material 0x1234, which is fatal for a base, only returns the sample here, because neither
    // the unnamed sample nor a variant name is the base of any item.
    eSample* result = footstepTable().translate(sample, c.material);
    if (c.result)
      EXPECT_STREQ(result->getName().c_str(), c.result);
    else
      EXPECT_EQ(result, sample.get());
  }
}

TEST_F(FootstepTest, LoadingABaseLoadsItsVariantsByMaterial) {
  // Wood, metal, stone, snow, sand: the order of the materials, not of the table.
  beginOrderRecording();
  // The request uses a forward slash, yet the read is recorded with a backslash under the sound/
  // prefix. The base is read before any of its variants.
  eAudio::getSample("zib/stepSoft1.wav");
  EXPECT_EQ(endOrderRecording(),
            "sound/zib\\stepSoft1.wav\nsound/zib\\stepWood1.wav\nsound/zib\\stepMetal1.wav\n"
            "sound/zib\\stepStone1.wav\nsound/zib\\stepSnow1.wav\nsound/zib\\stepSand1.wav\n");
  // One base plus five variants gives 6 registered samples.
  EXPECT_EQ(eAudio::registeredSampleCount(), 6);
  // The pelican's steps: wood its own, stone and sand shared and already in
  // memory, so only the wood file is read.
  beginOrderRecording();
  eAudio::getSample("characters\\pelikan\\stepSoft1.wav");
  EXPECT_EQ(endOrderRecording(), "sound/characters\\pelikan\\stepSoft1.wav\nsound/characters\\pelikan\\step1.wav\n");
  // 6 + 2 = 8: the pelican's base and its own wood step are added, and the shared zib variants add
  // no entry.
  EXPECT_EQ(eAudio::registeredSampleCount(), 8);
}

TEST_F(FootstepTest, AnEmitterPlaysTheVariantOfItsMaterial) {
  eSample* soft = eAudio::getSample("zib\\stepSoft1.wav");
  const struct {
    int32_t material;
    const char* played;
  } cases[] = {{0, "zib\\stepSoft1.wav"}, {0x8000, "zib\\stepSnow1.wav"}, {1, "zib\\stepSand1.wav"}};
  for (const auto& c : cases) {
    eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
    emitter->setMaterial(c.material);
    // play, playKey with a key naming the base, and playWithCallback each go through the emitter's
    // material. All three sounds must hold the translated sample, and material 0 keeps the base.
    EXPECT_EQ(emitter->play(soft), nullptr);
    eSoundKey key;
    key.sampleName = "zib\\stepSoft1.wav";
    emitter->playKey(soft, key);
    emitter->playWithCallback(soft, nullptr);
    // Each pass uses a fresh emitter, so the count is three, one per play call.
    ASSERT_EQ(emitter->soundCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_STREQ(emitter->soundAt(i)->getSample()->getName().c_str(), c.played);
  }
}

TEST_F(FootstepTest, AnUnknownMaterialIsFatalOnlyForAFootstep) {
  eSample* soft = eAudio::getSample("zib\\stepSoft1.wav");
  // 4660 is 0x1234 written in decimal, the form the message prints. The exit comes only when the
  // sample is a base with no item for that material, and the emitter's play reaches the same check
  // through its own material.
  EXPECT_DEATH(footstepTable().translate(soft, 0x1234), "Unrecognized material type !!! 4660 ");
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  emitter->setMaterial(0x1234);
  EXPECT_DEATH(emitter->play(soft), "Unrecognized material type !!! 4660 ");
}

}  // namespace
