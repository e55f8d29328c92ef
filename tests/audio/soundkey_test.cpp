/*
 * Checks which sound keys an eSoundCtrl plays as an animation moves from one time to another,
 * including repetition before and after its range under the none, loop and ping-pong rules. Two
 * helpers build a controller from key times and collect the times of the keys one fire played.
 * Further tests cover the warning for repeating ranges of zero length, a single looped-sample key
 * becoming a thirty-unit loop, old and current archive records with their dump, and random walks
 * that must still end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>

#include "scene/LevelHooks.h"
#include "tests/audio/emitter_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/stream_capture.h"

namespace {

// Keys at the times, all naming one sample, over the range with one type on both sides.
eRef<eSoundCtrl> soundKeyCtrl(std::initializer_list<float> times, int32_t type, float start, float end,
                              const char* name = "step.wav") {
  eRef<eSoundCtrl> ctrl = new eSoundCtrl;
  for (float t : times) {
    eSoundKey key;
    key.time = t;
    key.sampleName = name;
    ctrl->addKey(key);
  }
  // Both out-of-range sides get the same rule; tests that need different sides overwrite _before
  // or _after afterwards.
  ctrl->_before = ctrl->_after = type;
  ctrl->_start = start;
  ctrl->_end = end;
  return ctrl;
}

// The times of the keys one fire played, in order; the sounds are dropped.
std::vector<float> soundKeysFired(eSoundCtrl* ctrl, float previous, float current, eSndEmiter* emitter) {
  ctrl->fire(previous, current, emitter);
  std::vector<float> times;
  // Each sound the fire left on the emitter carries its key, so the key times come back in play
  // order.
  for (int32_t i = 0; i < emitter->soundCount(); ++i) times.push_back(emitter->soundAt(i)->getKey()->time);
  // Clearing the emitter stops one fire's sounds from being counted again by the next call on the
  // same emitter.
  emitter->reset(nullptr);
  return times;
}

}  // namespace

// Keys sit at 0, 10 and 20 in a range of 0 to 30, so one cycle lasts 30. The rows show that a key
// plays when previous ≤ time < current: 0→5 plays key 0, while −5→0 and 10→10 play nothing.
// Looping maps 30 back to 0, so 25→65 passes 30, 40, 50 and 60 and plays 0, 10, 20, 0. Ping-pong
// runs the second cycle backwards, so 40 plays key 20.
TEST_F(EmitterSoundTest, SoundKeysFireWhereTheAnimationPassesThem) {
  sample("step.wav");
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    int32_t type;
    float previous, current;
    std::vector<float> keys;
  } cases[] = {
      {OORT_NONE, 0, 5, {0}},
      {OORT_NONE, 5, 25, {10, 20}},
      {OORT_NONE, 25, 30, {}},
      {OORT_NONE, 28, 32, {}},  // past the last key the first is not played again
      {OORT_NONE, 31, 40, {}},
      {OORT_NONE, -5, 0, {}},
      {OORT_NONE, -5, 0.5f, {0}},
      {OORT_NONE, 10, 10, {}},
      {OORT_LOOP, 28, 32, {0}},  // at 30
      {OORT_LOOP, 25, 65, {0, 10, 20, 0}},
      {OORT_LOOP, -12, -5, {20}},  // at -10
      {OORT_LOOP, 0, 10000, {0, 10, 20, 0}},  // only the last two cycles: 9960 .. 9990
      {OORT_LOOP, -1e9f, 1e9f, {0, 10, 20, 0}},
      {OORT_PINGPONG, 30, 60, {20, 10}},  // at 40 and 50
      {OORT_PINGPONG, 59, 61, {0, 0}},    // the turning key, from both cycles
      {OORT_PINGPONG, 60, 75, {0, 10}},
      {OORT_PINGPONG, 45, 55, {10}},
      {OORT_PINGPONG, -45, -15, {20, 20}},  // at -40 forwards, at -20 backwards
      {OORT_LOOP, nan, 5, {}},
      {OORT_LOOP, 0, inf, {}},
  };
  // Long walks such as 0→10000 still yield only four keys, those of the last cycles, and a NaN or
  // infinite end yields none.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << outOfRangeName(c.type) << " " << c.previous << " -> " << c.current);
    const eRef<eSoundCtrl> ctrl = soundKeyCtrl({0, 10, 20}, c.type, 0, 30);
    EXPECT_EQ(c.keys, soundKeysFired(ctrl, c.previous, c.current, emitter));
  }
}

// A looping range from 5 to 5 has no length. Prepare warns once however often it runs, the keys
// never play, and a loaded copy warns again on its own.
TEST_F(EmitterSoundTest, SoundKeyRangesWithoutLengthAreRefusedOnce) {
  sample("step.wav");
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  const eRef<eSoundCtrl> ctrl = soundKeyCtrl({5}, OORT_LOOP, 5, 5);
  {
    StreamCapture out(std::cout);
    ctrl->prepare();
    ctrl->prepare();
    EXPECT_EQ("WARN: eSoundCtrl: repeating range (5, 5) has no length; its keys never play\n", out.text());
  }
  EXPECT_TRUE(soundKeysFired(ctrl, 0, 100, emitter).empty());
  {
    StreamCapture out(std::cout);
    // Saving and loading builds a new controller, and its load reports the same warning.
    const eRef<eSoundCtrl> back = loadedRef<eSoundCtrl>(saved(ctrl));
    ASSERT_TRUE(back);
    EXPECT_EQ("WARN: eSoundCtrl: repeating range (5, 5) has no length; its keys never play\n", out.text());
    EXPECT_TRUE(soundKeysFired(back, 0, 100, emitter).empty());
  }
  // Without repetition such a range is fine.
  const eRef<eSoundCtrl> once = soundKeyCtrl({5}, OORT_NONE, 5, 5);
  StreamCapture quiet(std::cout);
  once->prepare();
  EXPECT_EQ("", quiet.text());
  EXPECT_EQ(std::vector<float>{5}, soundKeysFired(once, 0, 6, emitter));
}

// fetchEmitterSamples turns a lone key on a looped sample into a loop that starts at the key:
// range 7 to 37, looping on both sides. Firing one unit at a time over 0..100, the emitter holds
// exactly one sound from time 7 on, the same started one, even though the loop passes the key
// again at 37, 67 and 97.
TEST_F(EmitterSoundTest, SoundKeyOfOneLoopedSampleBecomesAThirtyUnitLoopThatStartsOnce) {
  sample("hum.wav", true);
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  const eRef<eSoundCtrl> ctrl = soundKeyCtrl({7}, OORT_NONE, 0, 100, "hum.wav");
  emitter->addController(ctrl);
  theLevelHooks.fetchEmitterSamples(emitter);
  EXPECT_EQ(OORT_LOOP, ctrl->_before);
  EXPECT_EQ(OORT_LOOP, ctrl->_after);
  EXPECT_EQ(7, ctrl->_start);
  EXPECT_EQ(37, ctrl->_end);
  eSound* loop = nullptr;
  for (int t = 0; t < 100; ++t) {
    ctrl->fire(float(t), float(t + 1), emitter);
    emitter->update(nullptr, 1, 0, nullptr, false);
    if (t >= 7) {
      ASSERT_EQ(1, emitter->soundCount()) << t;
      if (!loop) loop = emitter->soundAt(0);
      EXPECT_EQ(loop, emitter->soundAt(0)) << t;
      EXPECT_TRUE(loop->isStarted()) << t;
    }
  }
  // A one-shot key, or two keys, keep their range.
  sample("step.wav");
  const eRef<eSoundCtrl> plain = soundKeyCtrl({7}, OORT_NONE, 0, 100);
  // A sample that does not loop leaves the key's range and out-of-range rules as they were.
  plain->prepare();
  EXPECT_EQ(OORT_NONE, plain->_before);
  EXPECT_EQ(100, plain->_end);
}

// A hand-written version 90 archive checks old key records. The test then checks a save and load
// of the current record, a version 95 record, the dump text and the deprecated adder.
TEST_F(EmitterSoundTest, SoundKeyRecordsOldAndNewAndTheirDump) {
  sample("step.wav");
  // Version 90: a controller whose two keys each skip two words and take an
  // entry, an empty controller (entry 3) and a back-reference to it (tag 5).
  ArchiveBytes b = archiveHeader(90, 8);
  const float zero = 0, ten = 10, thirty = 30, one = 1;
  auto putFloat = [&b](float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putInt(b, v);
  };
  // Words that come before the first controller's range, which is 0 to 30 and is followed by the
  // key count 2.
  for (uint32_t v : {0u, 0x44444555u, 0u, 0u}) putInt(b, v);
  putFloat(zero);
  putFloat(thirty);
  putInt(b, 2);
  for (float t : {zero, ten}) {
    // Each key: two words the loader skips, its time, a 1 for no name, and volume 1.
    putInt(b, 0);
    putInt(b, 0);
    putFloat(t);
    putInt(b, 1);  // no name
    putFloat(one);
  }
  // The second controller's record with no keys, then tag 5 for the third object, which refers
  // back to the second.
  for (uint32_t v : {0u, 0x44444555u, 0u, 0u, 0u, 0u, 0u}) putInt(b, v);
  putInt(b, 5);
  eArchive ar;
  ASSERT_TRUE(ar.openRead(eArchiveImage{b.data(), int32_t(b.size())}));
  ar.beginLoad(84, 137, false);
  eObject *first = nullptr, *second = nullptr, *third = nullptr;
  ar.serializeObject(&first);
  ar.serializeObject(&second);
  ar.serializeObject(&third);
  ar.closeRead();
  const eRef<eSoundCtrl> old = eKindCast<eSoundCtrl>(first);
  const eRef<eSoundCtrl> empty = eKindCast<eSoundCtrl>(second);
  ASSERT_TRUE(old && empty);
  // The back-reference yields the very object loaded second.
  EXPECT_EQ(second, third);
  ASSERT_EQ(2, old->_keys.count);
  EXPECT_EQ(10, old->_keys[1].time);
  // Version 90 records carry no random flag, so it loads as 0.
  EXPECT_EQ(0, old->_keys[1].random);

  // The current record keeps the random flag; version 95 has none.
  const eRef<eSoundCtrl> ctrl = soundKeyCtrl({0, 2.5f}, OORT_PINGPONG, 0, 30);
  ctrl->_keys[1].random = 1;
  ctrl->_keys[1].volume = 0.5f;
  ctrl->_before = OORT_NONE;
  const eRef<eSoundCtrl> back = loadedRef<eSoundCtrl>(saved(ctrl));
  ASSERT_TRUE(back);
  EXPECT_EQ(1, back->_keys[1].random);
  EXPECT_EQ(0.5f, back->_keys[1].volume);
  EXPECT_STREQ("step.wav", back->_keys[1].sampleName.c_str());
  // Saved as version 95, the key has no random flag, so random comes back 0 although it was saved
  // as 1.
  const eRef<eSoundCtrl> older = loadedRef<eSoundCtrl>(saved(ctrl, 95), 84, 137);
  ASSERT_TRUE(older);
  EXPECT_EQ(0, older->_keys[1].random);

  std::ostringstream dump;
  // The dump gives _before, then _after with the range, then a count and one line per key.
  back->dump(dump, 0);
  EXPECT_EQ(
      "SoundCtrl: OORT_NONE OORT_PINGPONG(0, 30)\n2 items\n"
      "#0: key.time: 0, sampleName: step.wav, key.volume: 1\n"
      "#1: key.time: 2.5, sampleName: step.wav, key.volume: 0.5\n",
      dump.str());
  // The value 1 names no rule, so the dump prints it as <invalid>.
  back->_after = 1;
  std::ostringstream invalid;
  back->dump(invalid, 0);
  EXPECT_EQ(0u, invalid.str().find("SoundCtrl: OORT_NONE OORT_<invalid>(0, 30)\n"));

  StreamCapture out(std::cout);
  eSoundKey key;
  key.sampleName = "step.wav";
  // One call prints the warning twice and still appends the key, which makes three.
  back->addKeyDeprecated(key);
  EXPECT_EQ(
      "WARN: eSoundCtrl::addKey: deprecated. memleaks friendly...\n"
      "WARN: eSoundCtrl::addKey: deprecated. memleaks friendly...\n",
      out.text());
  EXPECT_EQ(3, back->_keys.count);
}

// Any range, keys and step: the walk ends and covers at most three cycles.
TEST_F(EmitterSoundTest, SoundKeyWalksEndWhateverTheNumbers) {
  sample("step.wav");
  eSndEmiterAmb* emitter = keep(new eSndEmiterAmb);
  // A fixed seed makes the 2000 draws repeat from run to run, so the trace index points to one
  // case.
  g_randomSeed = 1234;
  const float scales[] = {0.001f, 1, 30, 1e6f, 1e30f};
  const int32_t types[] = {OORT_NONE, 1, OORT_LOOP, OORT_PINGPONG};
  auto pick = [](float scale) { return (nextRandom() * 2 - 1) * scale; };
  for (int i = 0; i < 2000; ++i) {
    const float scale = scales[int(nextRandom() * 5)];
    // The range ends are drawn separately, so start may equal or exceed end.
    const eRef<eSoundCtrl> ctrl = soundKeyCtrl({}, OORT_NONE, pick(scale), pick(scale));
    ctrl->_before = types[int(nextRandom() * 4)];
    ctrl->_after = types[int(nextRandom() * 4)];
    const int32_t n = 1 + int32_t(nextRandom() * 4);
    std::vector<float> times;
    for (int32_t k = 0; k < n; ++k) times.push_back(pick(scale));
    std::sort(times.begin(), times.end());
    for (float t : times) {
      eSoundKey key;
      key.time = t;
      key.sampleName = "step.wav";
      // Keys go straight into slots after the sort, so they stay in ascending time order.
      new (ctrl->_keys.addSlot()) eSoundKey(key);
    }
    // previous lies within ten scales of zero and the step can reach a hundred scales, so a walk
    // may span many cycles.
    const float previous = pick(scale * 10), current = previous + std::fabs(pick(scale * 100));
    SCOPED_TRACE(testing::Message() << i << ": " << ctrl->_start << " .. " << ctrl->_end << ", " << previous
                                    << " -> " << current);
    // Each key may play at most three times, once for each cycle the walk covers.
    EXPECT_LE(int32_t(soundKeysFired(ctrl, previous, current, emitter).size()), 3 * n);
  }
}
