/*
 * Checks how an eAnimState advances its in-track and running times under each loop type, and how
 * eAnimate stacks states, fades newer ones in over older ones, glides its rate, resets and looks
 * tracks up by name. It also checks controller evaluation against a player's newest state, the
 * live controller count, and saving and loading the animate part at several versions. Players get
 * their tracks from playerWithTracks. Archive tests go through Holder, whose serialize writes only
 * the animate part, and through save and load, which write at a chosen version and read the bytes
 * back in the same quick or full mode.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim/AnimState.h"
#include "anim/Animate.h"
#include "anim/Ctrl.h"
#include "anim/Track.h"
#include "core/io/Archive.h"
#include "core/math/SRP.h"

namespace {

// Builds a fresh state on the given loop type and interval, with its first three constructor
// values at zero, and advances it once, so that no case depends on another.
eAnimState advanced(int32_t loop, float start, float end, float time) {
  eAnimState s(0, 0, 0, loop, start, end);
  s.advance(time);
  return s;
}

TEST(AnimStateTest, TimesByLoopType) {
  // Reading the rows: repeating over 10 to 20 and advanced by 25 gives in-track 15 and running 35;
  // a zero-length interval pins both at 10; an advance of -3 gives 7 for both, with no wrap below
  // the start; single looping holds the in-track time at the end, 20, while the running time
  // reaches 35, and an advance of 4 gives 14; LT_QUARTZ gives 25 for both.
  const struct {
    int32_t loop;
    float start, end, time, citt, cott;
  } cases[] = {
      {LT_REPEAT, 10, 20, 25, 15, 35}, {LT_REPEAT, 10, 10, 25, 10, 10}, {LT_REPEAT, 10, 20, -3, 7, 7},
      {LT_SINGLE, 10, 20, 25, 20, 35}, {LT_SINGLE, 10, 20, 4, 14, 14},  {LT_QUARTZ, 10, 20, 25, 25, 25},
  };
  for (const auto& c : cases) {
    const eAnimState s = advanced(c.loop, c.start, c.end, c.time);
    EXPECT_FLOAT_EQ(s.citt, c.citt) << c.loop << " " << c.time;
    EXPECT_FLOAT_EQ(s.cott, c.cott) << c.loop << " " << c.time;
    // The previous time stays at the interval start for every loop type.
    EXPECT_FLOAT_EQ(s.pott, c.start);
  }
}

// Appends n tracks named t0, t1, and so on, each spanning 0 to 100 with repeat looping, and
// returns the same player so that calls can be chained.
eAnimate* playerWithTracks(eAnimate& p, int n) {
  for (int i = 0; i < n; ++i) p._tracks.append(new eTrack(eString::format("t%i", i), 0, 100, LT_REPEAT));
  return &p;
}

TEST(AnimateTest, ConstructedPausedWithRateOne) {
  eAnimate p;
  EXPECT_TRUE(p._paused);
  EXPECT_TRUE(p._autoPlay);
  EXPECT_EQ(p.getRate(), 1);
  EXPECT_EQ(p.stateCount(), 0);
}

TEST(AnimateTest, FadeInDropsTheOlderStatesWhenComplete) {
  eAnimate p;
  playerWithTracks(p, 2);
  p.play(0, 0, 0);
  EXPECT_FALSE(p._paused);
  // The second argument works as the fade length: the new state starts at weight 0, has 5 / 10 =
  // 0.5 after advancing 5, and reaches 1 after 10, at which point the older state is dropped.
  p.play(1, 10, 0);
  EXPECT_EQ(p.stateCount(), 2);
  EXPECT_EQ(p.newestState()->w, 0);
  p.advance(5);
  EXPECT_FLOAT_EQ(p.newestState()->w, 0.5f);
  EXPECT_EQ(p.stateCount(), 2);
  p.advance(5);
  EXPECT_EQ(p.newestState()->w, 1);
  EXPECT_EQ(p.stateCount(), 1);
  EXPECT_EQ(p.newestState()->aID, 1);
  p.play(0, 0, 0);
  EXPECT_EQ(p.stateCount(), 1) << "no fade: the others go at once";
  p.play(1, -1, 0);
  EXPECT_EQ(p.stateCount(), 2);
  p.advance(1);
  EXPECT_EQ(p.stateCount(), 1) << "a negative fade is complete at the next advance";
}

TEST(AnimateTest, RateGlide) {
  eAnimate p;
  p.startTrackId(0, 0);
  // Gliding from rate 1 to 2 over 10: after 5 the rate is halfway, at 1.5, and the step just taken
  // is 5 × 1.5 = 7.5.
  p.setRate(2, 10);
  p.advance(5);
  EXPECT_FLOAT_EQ(p.getRate(), 1.5f);
  EXPECT_FLOAT_EQ(p._lastStep, 7.5f) << "the step is scaled by the rate at its end";
  p.advance(5);
  EXPECT_FLOAT_EQ(p.getRate(), 2);
  EXPECT_EQ(p._rateBlendDuration, 0);
  // A rate of 0 with no glide takes effect at once, so later advances leave the state's time
  // frozen.
  p.setRate(0, 0);
  const float before = p.newestState()->time;
  p.advance(3);
  EXPECT_EQ(p.newestState()->time, before);
}

TEST(AnimateTest, ResetRestartsTheNewestTrack) {
  eAnimate p;
  playerWithTracks(p, 2);
  p._startFrame = 4;
  p._autoPlay = false;
  p.play(1, 0, 0);
  p.advance(20);
  // With autoplay off, reset pauses the player, restarts the newest state's track at _startFrame
  // (4) and clears the running clock.
  p.reset();
  EXPECT_TRUE(p._paused);
  EXPECT_EQ(p.newestState()->aID, 1);
  EXPECT_EQ(p.newestState()->time, 4);
  EXPECT_EQ(p._time, 0);
  EXPECT_TRUE(p.isAwayFromStart()) << "a track other than 0";
  p.play(0, 0, 4);
  EXPECT_FALSE(p.isAwayFromStart());
  p.newestState()->time = 5;
  EXPECT_TRUE(p.isAwayFromStart());
  // While autoplay is on, isAwayFromStart is false whatever the track or time.
  p._autoPlay = true;
  EXPECT_FALSE(p.isAwayFromStart());
}

TEST(AnimateTest, FreeClockRunsForAnyTrackId) {
  eAnimate p;
  // With no tracks, a start on track id 3 still makes a state, and its clock runs without
  // wrapping, so after 1e6 the in-track time is 1e6 as well.
  p.startTrackId(3, 0);
  EXPECT_FALSE(p._paused);
  p.advance(1e6f);
  EXPECT_EQ(p.newestState()->aID, 3);
  EXPECT_EQ(p.newestState()->citt, 1e6f);
  p.reset();  // without tracks: the state starts again, the pause flag stays
  EXPECT_EQ(p.newestState()->time, 0);
  EXPECT_FALSE(p._paused);
}

TEST(AnimateTest, PlayingATrackThatIsNotThereChangesNothing) {
  eAnimate p;
  playerWithTracks(p, 1);
  p.startTrackId(4, 0);
  p.pause();
  p.reset();  // restarts the newest state's track 4, which does not exist
  EXPECT_EQ(p.newestState()->aID, 4);
  // The player holds one track, so ids 1 and -1 both lie outside the list and add no state.
  p.play(1, 0, 0);
  p.play(-1, 0, 0);
  EXPECT_EQ(p.stateCount(), 1);
}

TEST(AnimateTest, TrackLookupByName) {
  eAnimate p;
  playerWithTracks(p, 2);
  // A second track named t0 is appended at index 2, yet the lookup returns 0, the first match.
  p._tracks.append(new eTrack(eString("t0"), 0, 1, 0));
  EXPECT_EQ(p._tracks.indexOf("t0"), 0);
  EXPECT_EQ(p._tracks.indexOf("t1"), 1);
  EXPECT_EQ(p._tracks.indexOf("none"), -1);
}

// A holder so that the animate part can be archived as an object.
class Holder : public eRefCounter, public eAnimate {
 public:
  // serialize hands the archive only the animate part, through serializeAnimate.
  const eTypeInfo* getTypeInfo() const override { return &eTrack::typeInfo; }
  void serialize(eArchive& ar) override { serializeAnimate(ar); }
};

// Saves at the given version in quick or full mode and copies the finished bytes out of the
// archive.
std::vector<uint8_t> save(Holder& h, int32_t version, bool quick) {
  eArchive ar;
  ar.beginSave(version, quick);
  h.serialize(ar);
  ar.SaveClose();
  return std::vector<uint8_t>(ar.data(), ar.data() + ar.length());
}

// Reads the bytes back through an archive image; the quick flag selects the first bound passed to
// beginLoad.
void load(Holder& h, const std::vector<uint8_t>& bytes, bool quick) {
  eArchive ar;
  ar.openRead(eArchiveImage{bytes.data(), int32_t(bytes.size())});
  ar.beginLoad(quick ? 42 : 84, 137, quick);
  h.serialize(ar);
  ar.closeRead();
}

TEST(AnimateArchiveTest, StatesTracksAndFlagsRoundTrip) {
  // Versions on both sides of 111 and 89 cover the fields that only newer archives carry.
  for (int32_t version : {137, 124, 110, 88}) {
    Holder h;
    playerWithTracks(h, 2);
    h.play(0, 0, 0);
    h.play(1, 10, 2);
    h.advance(3);
    h._startFrame = 6;
    h._autoPlay = true;
    h._paused = true;
    Holder back;
    load(back, save(h, version, false), false);
    ASSERT_EQ(back.stateCount(), 2) << version;
    // The reloaded states are linked again, with the tail pointing back to the head.
    EXPECT_EQ(back.tail()->prev, back.head());
    EXPECT_EQ(back.newestState()->aID, 1);
    // Time 5 is the play's start of 2 plus the advance of 3.
    EXPECT_EQ(back.newestState()->time, 5);
    EXPECT_EQ(back.newestState()->cott, version >= 111 ? h.newestState()->cott : h.newestState()->citt);
    EXPECT_EQ(back._tracks.count, 2);
    EXPECT_STREQ(back._tracks[1]->_name.c_str(), "t1");
    EXPECT_TRUE(back._paused);
    EXPECT_EQ(back._startFrame, version >= 89 ? 6 : 0) << version;
    EXPECT_EQ(back._autoPlay, version >= 89) << "before 89: the opposite of paused";
  }
}

TEST(AnimateArchiveTest, QuickLoadsKeepTheTracks) {
  Holder h;
  playerWithTracks(h, 1);
  h.play(0, 0, 3);
  Holder back;
  playerWithTracks(back, 3);
  // A quick load of version 137 keeps the loading player's three tracks and restores only the
  // state, with its time of 3.
  load(back, save(h, 137, true), true);
  EXPECT_EQ(back._tracks.count, 3);
  EXPECT_EQ(back.newestState()->time, 3);
}

// A float controller with value 2t and a transform controller moving along x.
struct Linear : eCtrl<float> {
  float evaluate(float t) const override { return 2 * t; }
  using eCtrl<float>::evaluate;
};
struct Constant : eCtrl<eQuat> {
  eQuat evaluate(float) const override { return eQuat::identity(); }
  using eCtrl<eQuat>::evaluate;
};
struct Moving : eCtrl<eSRP> {
  eSRP evaluate(float t) const override {
    eSRP s = eSRP::identity();
    s.position = ePoint3(t, 0, 0);
    return s;
  }
  using eCtrl<eSRP>::evaluate;
};

// The player's newest state has advanced by 3 from 0, so Linear gives 2 × 3 = 6, and its change is
// 6 − 0 = 6.
TEST(CtrlTest, EvaluationAndChangesOverTheNewestState) {
  eAnimate p;
  p.startTrackId(0, 0);
  p.advance(3);
  eRef<Linear> f = new Linear;
  EXPECT_EQ(f->evaluate(&p), 6);
  EXPECT_EQ(f->evaluateDelta(&p), 6);
  eRef<Constant> q = new Constant;
  const eQuat dq = q->evaluateDelta(&p);
  EXPECT_EQ(dq, eQuat(0, 0, 0, 0)) << "a plain difference, not a rotation";
  eRef<Moving> m = new Moving;
  // The change in position is the x of 3 at the current time minus the 0 at the start.
  EXPECT_EQ(m->evaluateDelta(&p).position, ePoint3(3, 0, 0));
  EXPECT_EQ(m->evaluateDelta(static_cast<const eAnimState*>(nullptr)), eSRP::identity());
  EXPECT_EQ(f->signature(), 0x00009006u);
  EXPECT_TRUE(f->isSame(f));
  EXPECT_FALSE(f->isSame(m));
  EXPECT_FALSE(f->isAnimated());
}

TEST(CtrlTest, LiveCountFollowsConstruction) {
  // IC counts live controllers: it is two higher while both references are in scope and returns to
  // its old value once they are released.
  const int32_t before = eCtrlBase::IC;
  {
    eRef<Linear> a = new Linear;
    eRef<Moving> b = new Moving;
    EXPECT_EQ(eCtrlBase::IC, before + 2);
  }
  EXPECT_EQ(eCtrlBase::IC, before);
}

TEST(AnimateArchiveTest, QuickArchivesBefore45HoldTheTracks) {
  // tracks: the loading player's track count after a quick load into three.
  const struct {
    int32_t version, tracks;
  } cases[] = {{44, 1}, {45, 3}};
  // A quick archive at 44 replaces the loading player's three tracks with the one saved track,
  // named saved, while 45 keeps the three; in both cases the state time of 3 comes back.
  for (const auto& c : cases) {
    Holder h;
    playerWithTracks(h, 1);
    h._tracks[0]->_name = "saved";
    h.play(0, 0, 3);
    Holder back;
    playerWithTracks(back, 3);
    load(back, save(h, c.version, true), true);
    ASSERT_EQ(back._tracks.count, c.tracks) << c.version;
    EXPECT_STREQ(back._tracks[0]->_name.c_str(), c.tracks == 1 ? "saved" : "t0") << c.version;
    EXPECT_EQ(back.newestState()->time, 3) << c.version;
  }
}

TEST(AnimateArchiveTest, TracksFrom46To124CarryAnEmptyList) {
  // bytes: what a track's record holds beyond the one of version 45.
  const struct {
    int32_t version, bytes;
  } cases[] = {{45, 0}, {46, 4}, {124, 4}, {125, 0}};
  // Saves a single track named walk, spanning 2 to 9 with repeat looping, at the given version and
  // returns the bytes.
  auto saved = [](int32_t version) {
    eRef<eTrack> track = new eTrack(eString("walk"), 2, 9, LT_REPEAT);
    eArchive out;
    out.beginSave(version, false);
    track->serialize(out);
    out.SaveClose();
    return std::vector<uint8_t>(out.data(), out.data() + out.length());
  };
  const size_t base = saved(45).size();
  // Records from 46 to 124 are 4 bytes longer than those of 45 and 125, and each one reads back to
  // its exact end with its name, interval end and loop type intact.
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = saved(c.version);
    EXPECT_EQ(bytes.size(), base + size_t(c.bytes)) << c.version;
    eArchive in;
    in.openRead(eArchiveImage{bytes.data(), int32_t(bytes.size())});
    in.beginLoad(45, 137, false);
    eRef<eTrack> back = new eTrack;
    back->serialize(in);
    EXPECT_TRUE(in.isAtEnd()) << c.version;
    in.closeRead();
    EXPECT_STREQ(back->_name.c_str(), "walk");
    EXPECT_EQ(back->_interval[1], 9);
    EXPECT_EQ(back->LT, LT_REPEAT);
  }
}

}  // namespace
