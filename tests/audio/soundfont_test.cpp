/*
 * Checks the SoundFont 2 bank reader on banks described with the sf2 writer tool and loaded from
 * memory through the fixture. It covers how global zones are merged and removed, how each
 * generator's amount is limited, how loop offsets add up, and how sample headers become samples
 * with zero guards and relative loops. It also covers how presets are found and layers counted,
 * how long a release may last, which damaged banks are refused with which failure, and that
 * loading through the file layer or clearing starts afresh. A refused bank keeps no samples,
 * instruments or presets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "tests/audio/soundfont_fixture.h"
#include "tests/support/search_folders.h"

namespace {

// A shared sine tone of 400 samples; the truncation test reads its clamped loop end of 399 as
// length − 1.
const std::vector<int16_t> bankTestTone = sf2::wave(sf2::kSine, 100, 4, 10000);

}  // namespace

TEST(BankReader, GlobalZonesFillWhatZonesLeaveUnsetAndLeaveTheList) {
  sf2::Bank b;
  b.samples.push_back({"tone", bankTestTone, 100, 300, 44100, 60, 0});
  // The first zone names no sample, which makes it the global zone; the third zone sets its own
  // attack of 0 to show that an explicit value wins over the global -1200.
  b.instruments.push_back(
      {"inst",
       {{{sf2::gen(sf2::kAttackVolEnv, -1200), sf2::gen(sf2::kCoarseTune, 3), sf2::range(sf2::kKeyRange, 10, 20)}},
        {{sf2::gen(sf2::kSampleId, 0)}},
        {{sf2::gen(sf2::kAttackVolEnv, 0), sf2::gen(sf2::kSampleId, 0)}}}});
  b.instruments.push_back({"other", {{{sf2::gen(sf2::kSampleId, 0)}}}});
  b.presets.push_back({"layered",
                       0,
                       0,
                       {{{sf2::gen(sf2::kPan, -200)}},
                        {{sf2::range(sf2::kKeyRange, 0, 59), sf2::gen(sf2::kInstrument, 0)}},
                        {{sf2::range(sf2::kKeyRange, 60, 127), sf2::gen(sf2::kInstrument, 1)}}}});
  eSoundFont bank;
  bankLoad(bank, b);
  ASSERT_TRUE(bank.isLoaded());

  // Removing the global zone puts the last zone into its place, so [global, 0–59, 60–127] becomes
  // [60–127, 0–59]; the instrument's zones are reordered the same way.
  const eSfPreset* preset = bank.presets()[0];
  ASSERT_EQ(2u, preset->_zones.size()) << "the global zone is gone";
  EXPECT_EQ(60, preset->_zones[0]->_keyLow) << "the last zone moved into the first place";
  EXPECT_EQ(bank.instruments()[1], preset->_zones[0]->instrument());
  EXPECT_EQ(0, preset->_zones[1]->_keyLow);
  EXPECT_EQ(-200, preset->_zones[1]->_effects.pan.value);
  EXPECT_TRUE(preset->_zones[1]->_effects.pan.set) << "a preset zone adds what its global zone set";

  const std::vector<eSfZone*>& zones = bank.instruments()[0]->_zones;
  ASSERT_EQ(2u, zones.size());
  EXPECT_EQ(0, zones[0]->_volEnv.attack.value) << "a zone's own 0 stays";
  EXPECT_EQ(-1200, zones[1]->_volEnv.attack.value);
  EXPECT_EQ(3, zones[1]->_pitch.coarse.value);
  EXPECT_EQ(0, zones[1]->_keyLow) << "ranges are not taken from the global zone";
  EXPECT_EQ(127, zones[1]->_keyHigh);
  EXPECT_EQ(bank.samples()[0], zones[1]->sample());
  EXPECT_FALSE(zones[1]->_volEnv.delay.set) << "unset in both stays unset";
}

TEST(BankReader, StoresGeneratorsWithinTheirLimits) {
  // Generator, amount, and the value read back from the instrument zone.
  const struct {
    uint16_t number;
    int32_t amount;
    int32_t (*read)(const eSfZone&);
    int32_t expected;
  } rows[] = {
      {43, 36 | 59 << 8, [](const eSfZone& z) { return z._keyLow * 1000 + z._keyHigh; }, 36059},
      {44, 1 | 100 << 8, [](const eSfZone& z) { return z._velLow * 1000 + z._velHigh; }, 1100},
      {34, -13000, [](const eSfZone& z) { return int32_t(z._volEnv.attack.value); }, -12000},
      {37, 1500, [](const eSfZone& z) { return int32_t(z._volEnv.sustain.value); }, 1000},
      {37, -1500, [](const eSfZone& z) { return int32_t(z._volEnv.sustain.value); }, -1000},
      {39, 2000, [](const eSfZone& z) { return int32_t(z._volEnv.keynumToHold.value); }, 1200},
      {48, -5, [](const eSfZone& z) { return int32_t(z._volEnv.attenuation.value); }, 0},
      {48, 1441, [](const eSfZone& z) { return int32_t(z._volEnv.attenuation.value); }, 1440},
      {56, 1300, [](const eSfZone& z) { return int32_t(z._pitch.scale.value); }, 1200},
      {51, -300, [](const eSfZone& z) { return int32_t(z._pitch.coarse.value); }, -300},
      {7, 1300, [](const eSfZone& z) { return int32_t(z._modEnv.toPitch.value); }, 1200},
      {26, -20000, [](const eSfZone& z) { return int32_t(z._modEnv.attack.value); }, -20000},
      {29, 1001, [](const eSfZone& z) { return int32_t(z._modEnv.sustain.value); }, 1000},
      {13, 13, [](const eSfZone& z) { return int32_t(z._modLfo.toVolume.value); }, 12},
      {5, 500, [](const eSfZone& z) { return int32_t(z._modLfo.toPitch.value); }, 500},
      {6, 40, [](const eSfZone& z) { return int32_t(z._vibLfo.toPitch.value) * 100 + z._modLfo.toPitch.value; }, 4000},
      {9, 961, [](const eSfZone& z) { return int32_t(z._effects.filterQ.value); }, 960},
      {17, -600, [](const eSfZone& z) { return int32_t(z._effects.pan.value); }, -600},
      {54, 7, [](const eSfZone& z) { return z._loop.mode; }, 3},
      {58, 40, [](const eSfZone& z) { return int32_t(z._rootKey); }, 40},
      {58, -2, [](const eSfZone& z) { return int32_t(z._rootKey); }, -1},
  };
  // Each row gets a bank of its own so no generator carries over. Ranges pack the low bound in the
  // low byte and the high bound in the high byte, so 36 | 59 << 8 reads as 36 and 59, shown as
  // 36059. Other rows show amounts held to limits: an attack of -13000 is raised to -12000, a
  // sustain of 1500 is cut to 1000, an attenuation of -5 is raised to 0, and a sample mode of 7
  // comes back as 3.
  for (const auto& row : rows) {
    eSoundFont bank;
    // Generator 6 sets the vibrato LFO's pitch depth: the read-back 40 × 100 + 0 = 4000 shows that
    // the modulation LFO's pitch depth stays 0.
    bankLoad(bank, bankOfOneZone(bankTestTone, {sf2::gen(row.number, row.amount)}));
    EXPECT_EQ(row.expected, row.read(*bank.instruments()[0]->_zones[0])) << "generator " << row.number;
  }
}

TEST(BankReader, LoopOffsetsAddUpAndPresetZonesIgnoreThem) {
  eSoundFont bank;
  bankLoad(bank, bankOfOneZone(bankTestTone,
                               {sf2::gen(sf2::kStartLoopCoarseOffset, 1), sf2::gen(sf2::kStartLoopOffset, -10),
                                sf2::gen(sf2::kEndLoopCoarseOffset, -2), sf2::gen(sf2::kEndLoopOffset, 5)},
                               {sf2::gen(sf2::kStartLoopOffset, 7)}));
  const eSfZone& zone = *bank.instruments()[0]->_zones[0];
  // Coarse offsets count in units of 32768 frames: start 1 × 32768 − 10 = 32758 and end −2 × 32768
  // + 5 = −65531; the preset zone's start offset of 7 is not added to the instrument zone's.
  EXPECT_EQ(32758, zone._loop.loopStart);
  EXPECT_EQ(-65531, zone._loop.loopEnd);
  const eSfZone& presetZone = *bank.presets()[0]->_zones[0];
  EXPECT_EQ(0, presetZone._loop.loopStart) << "a preset zone has no addresses";
}

TEST(BankReader, SampleRecordsBecomeSamplesWithGuardsRelativeLoopsAndDefaults) {
  sf2::Bank b;
  // Fields in order: name, data, loop start, loop end, rate, recorded key, pitch correction.
  b.samples.push_back({"Piano C#4", {1, 2, 3, 4, 5, 6, 7, 8}, 2, 6, 22050, 255, -5});
  b.samples.push_back({"flat", bankTestTone, 50, 50, 44100, 127, 3});
  b.instruments.push_back({"i", {{{sf2::gen(sf2::kSampleId, 1)}}}});
  sf2::Records r = sf2::records(b);
  r.shdr[1].name = "a-name-of-twenty-chars";  // cut at 20, no terminating zero
  eSoundFont bank;
  bankLoadRecords(bank, r);
  ASSERT_EQ(2u, bank.samples().size());
  const SfSample& piano = *bank.samples()[0];
  // Characters other than letters and digits become underscores, so "Piano C#4" reads "Piano_C_4"
  // and the hyphens of the long name turn into underscores too.
  EXPECT_STREQ("Piano_C_4", piano._sampleName);
  EXPECT_EQ(8u, piano._length);
  EXPECT_EQ(2u, piano._loopStart) << "relative to the sample's start";
  EXPECT_EQ(6u, piano._loopEnd);
  EXPECT_EQ(22050u, piano._sampleRate);
  EXPECT_EQ(60, piano._recordedKey) << "255 marks an unpitched sample";
  EXPECT_EQ(-5, piano._pitchCorrection);
  EXPECT_EQ(44100, piano._outputRate);
  const std::vector<int16_t> data(piano._data.begin(), piano._data.end());
  // Eight zeros follow the sample's own eight values as a guard.
  EXPECT_EQ((std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}), data);
  const SfSample& flat = *bank.samples()[1];
  EXPECT_STREQ("a_name_of_twenty_cha", flat._sampleName);
  EXPECT_EQ(0u, flat._loopStart) << "start loop = end loop: no loop";
  EXPECT_EQ(0u, flat._loopEnd);
  EXPECT_EQ(127, flat._recordedKey);
  EXPECT_EQ(bankTestTone[123], flat._data[123]) << "the second sample's own data, after the first's 46 zeros";
}

TEST(BankReader, TruncatesALoopEndPastTheSampleWithAWarning) {
  sf2::Records r = sf2::records(bankOfOneZone(bankTestTone, {}, {}, 10, 20));
  // The loop end is set one past the sample's end, so the reader warns and cuts it to the last
  // frame.
  r.shdr[0].loopEnd = r.shdr[0].end + 1;
  eSoundFont bank;
  testing::internal::CaptureStdout();
  bankLoadRecords(bank, r);
  EXPECT_EQ("Warning: Sample loop end > size. Truncated \n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(10u, bank.samples()[0]->_loopStart);
  EXPECT_EQ(399u, bank.samples()[0]->_loopEnd) << "length - 1";
}

TEST(BankReader, FindsPresetsByProgramAndBank) {
  eSoundFont bank;
  bankLoad(bank, sf2::projectBank(20));
  const eSfPreset* kit = bank.findPreset(0, 128);
  ASSERT_NE(nullptr, kit);
  EXPECT_STREQ("Drum Kit", kit->_name.c_str());
  // findPreset takes the program, then the bank; bank 128 holds the drum kit, and a program
  // missing from a bank gives null.
  EXPECT_EQ(bank.presets()[0], bank.findPreset(0, 0));
  EXPECT_EQ(bank.presets()[3], bank.findPreset(3, 0));
  EXPECT_EQ(nullptr, bank.findPreset(9, 0));
  EXPECT_EQ(nullptr, bank.findPreset(3, 128));
  EXPECT_EQ(2, sf2::mostZonesPerNote(bank)) << "the game's bank stays within the player's limit";
}

TEST(BankReader, ZoneLimitCheckCountsLayersOfANote) {
  sf2::Bank b = sf2::projectBank(20);
  // Three sine zones over key 60, twice: six zones a note.
  b.instruments[0].zones = {{{sf2::range(sf2::kKeyRange, 50, 70), sf2::gen(sf2::kSampleId, 0)}},
                            {{sf2::range(sf2::kKeyRange, 60, 60), sf2::gen(sf2::kSampleId, 1)}},
                            {{sf2::range(sf2::kKeyRange, 55, 65), sf2::gen(sf2::kSampleId, 2)}}};
  // Key 60 lies in all three instrument zones, and both preset zones name that instrument, the
  // second only for velocities 64–127, so a loud note at key 60 layers 3 × 2 = 6 zones.
  b.presets[0].zones = {{{sf2::gen(sf2::kInstrument, 0)}},
                        {{sf2::range(sf2::kVelRange, 64, 127), sf2::gen(sf2::kInstrument, 0)}}};
  eSoundFont bank;
  bankLoad(bank, b);
  EXPECT_EQ(6, sf2::mostZonesPerNote(bank));
}

// How long a released note may sound: the longest release of any voice, the
// instrument zone's with the preset zone's added and held to 8000 timecents.
TEST(BankReader, LongestReleaseIsTheLongestAnyVoicePlays) {
  const std::vector<int16_t> wave(100, 1000);
  const struct {
    std::vector<sf2::Gen> zone, presetZone;
    float seconds;
  } rows[] = {
      {{}, {}, 1.0f / 1024},  // unset: -12000 timecents
      {{sf2::gen(sf2::kReleaseVolEnv, 1200)}, {}, 2},
      {{sf2::gen(sf2::kReleaseVolEnv, 1200)}, {sf2::gen(sf2::kReleaseVolEnv, 1200)}, 4},
      {{sf2::gen(sf2::kReleaseVolEnv, 7000)}, {sf2::gen(sf2::kReleaseVolEnv, 7000)}, std::exp2(8000.0f / 1200)},
  };
  // Timecents turn into seconds as 2 to the power of value / 1200: the unset -12000 gives 1/1024,
  // 1200 gives 2, 1200 + 1200 = 2400 gives 4, and 7000 + 7000 = 14000 is held to 8000.
  for (const auto& row : rows) {
    eSoundFont bank;
    bankLoad(bank, bankOfOneZone(wave, row.zone, row.presetZone));
    EXPECT_FLOAT_EQ(row.seconds, bank.longestRelease()) << row.seconds;
  }
  // The longest of several presets.
  eSoundFont game;
  bankLoad(game, sf2::projectBank(20));
  // Across all presets of the project's bank, the longest release is half a second.
  EXPECT_FLOAT_EQ(0.5f, game.longestRelease());
  EXPECT_EQ(0, eSoundFont().longestRelease()) << "no voice";
}

TEST(BankReader, RefusesBanksThatBreakTheFormatAndKeepsNothing) {
  const struct {
    const char* label;
    void (*damage)(sf2::Records&);
    const char* failure;
  } rows[] = {
      {"no pgen", [](sf2::Records& r) { r.omit.push_back("pgen"); }, "a chunk is missing or runs past the file"},
      {"no smpl", [](sf2::Records& r) { r.omit.push_back("smpl"); }, "a chunk is missing or runs past the file"},
      {"no EOS", [](sf2::Records& r) { r.shdr.pop_back(); }, "no terminal sample record"},
      {"no EOI", [](sf2::Records& r) { r.inst.pop_back(); }, "no terminal instrument record"},
      {"no EOP", [](sf2::Records& r) { r.phdr.pop_back(); }, "no terminal preset record"},
      {"instrument past its chunk", [](sf2::Records& r) { r.pgen[0].amount = 1; },
       "an instrument index lies outside the instruments"},
      {"sample past its chunk", [](sf2::Records& r) { r.igen[0].amount = 1; },
       "a sample index lies outside the sample headers"},
      {"bag past its chunk", [](sf2::Records& r) { r.inst.back().bagIndex = 2; },
       "a zone index lies outside its bag chunk"},
      {"bags backwards", [](sf2::Records& r) { r.phdr[0].bagIndex = 2; }, "a zone index lies outside its bag chunk"},
      {"generator past its chunk", [](sf2::Records& r) { r.ibag.back().genIndex = 9; },
       "a generator index lies outside its chunk"},
      {"end before start", [](sf2::Records& r) { r.shdr[0].start = r.shdr[0].end + 1; },
       "a sample range lies outside the sample data"},
      {"sample past smpl", [](sf2::Records& r) { r.shdr[0].end = uint32_t(r.smpl.size()) + 1; },
       "a sample range lies outside the sample data"},
      {"headers naming the same data again and again",
       [](sf2::Records& r) {
         // Three copies of a header spanning the whole sample data go in front; each range is
         // valid alone, but together they claim more than the data holds.
         auto whole = r.shdr[0];
         whole.start = 0;
         whole.end = uint32_t(r.smpl.size());
         r.shdr.insert(r.shdr.begin(), 3, whole);
       },
       "the sample ranges overlap beyond the sample data"},
  };
  // Each row starts from a valid one-zone bank, damages one record and expects the load to be
  // refused with the exact failure text.
  for (const auto& row : rows) {
    sf2::Records r = sf2::records(bankOfOneZone(bankTestTone, {}));
    row.damage(r);
    const std::vector<uint8_t> image = sf2::bytes(r);
    eSoundFont bank;
    EXPECT_EQ(eSoundFont::kBankMalformed, bank.loadImage(image.data(), uint32_t(image.size()), "bad.sf2", 44100))
        << row.label;
    EXPECT_STREQ(row.failure, bank.failure()) << row.label;
    EXPECT_FALSE(bank.isLoaded()) << row.label;
    // A refused load leaves all three lists empty, not partly filled.
    EXPECT_TRUE(bank.samples().empty() && bank.instruments().empty() && bank.presets().empty()) << row.label;
  }
  const uint8_t notRiff[] = {'R', 'I', 'F', 'X', 0, 0, 0, 0, 's', 'f', 'b', 'k'};
  eSoundFont bank;
  EXPECT_EQ(eSoundFont::kBankNotRiff, bank.loadImage(notRiff, sizeof notRiff, "x.sf2", 44100));
  std::vector<uint8_t> cut = sf2::bytes(bankOfOneZone(bankTestTone, {}));
  cut.resize(cut.size() - 50);  // "shdr" now runs past the file
  EXPECT_EQ(eSoundFont::kBankMalformed, bank.loadImage(cut.data(), uint32_t(cut.size()), "cut.sf2", 44100));
}

TEST(BankReader, LoadsThroughTheFileLayerAndAgainAfterClear) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("bank", "", "media/"));
  std::filesystem::create_directories(folders.root() + "media/music");
  ASSERT_TRUE(sf2::writeFile(folders.root() + "media/music/game.sf2", sf2::bytes(sf2::projectBank(20))));
  eSoundFont bank;
  // The bank is found by its relative name under the scratch folder's media directory, and that
  // name is kept as the bank's name.
  EXPECT_EQ(eSoundFont::kBankLoaded, bank.load("music/game.sf2", 44100));
  EXPECT_STREQ("music/game.sf2", bank.name().c_str());
  EXPECT_EQ(5u, bank.presets().size());
  EXPECT_EQ(4u, bank.instruments().size());
  EXPECT_EQ(4u, bank.samples().size());
  // A second load replaces the bank instead of adding to it, and its samples take the new output
  // rate of 22050.
  EXPECT_EQ(eSoundFont::kBankLoaded, bank.load("music/game.sf2", 22050)) << "a second load starts afresh";
  EXPECT_EQ(5u, bank.presets().size());
  EXPECT_EQ(22050, bank.samples()[0]->_outputRate);
  // clear empties the bank and marks it unloaded.
  bank.clear();
  EXPECT_FALSE(bank.isLoaded());
  EXPECT_TRUE(bank.presets().empty());
  folders.leave();
}
