/*
 * Tests the mixer's packet ring and sound stream. ePacketsBox receives 800-frame input packets one
 * commit at a time and take hands eight of them out as one 6400-frame output packet; the mixer
 * fills the ring through its players' render calls and saturates the summed 32-bit accumulators to
 * 16 bits. Stream tests drive start, stop and restart, and death tests cover sizes that do not fit
 * and writes past the buffer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "tests/audio/stream_fixture.h"
#include "tests/support/death_output.h"

namespace {

// Fills packet k of a commit with the value k + 1 (right: -(k + 1)).
void mixerCommitNumbered(ePacketsBox& box, int32_t count, int32_t& next) {
  // next runs on across calls, so values keep counting through the ring's wrap and each take shows
  // exactly which packets it copied.
  for (int32_t n = 0; n < count; ++n, ++next) {
    eSoundPacket& p = box.writeSlot();
    for (int32_t i = 0; i < p.length; ++i) {
      p.left[i] = int16_t(next + 1);
      p.right[i] = int16_t(-next - 1);
    }
    box.commit();
  }
}

// Writes fixed accumulator values, so the saturation shows in the packet.
class MixerConstantPlayer : public eMixerPlayer {
 public:
  explicit MixerConstantPlayer(std::vector<int32_t> values) : _values(std::move(values)) {}
  void render(eMixBlock& block) override {
    EXPECT_EQ(800, block.count);
    EXPECT_EQ(44100, block.rate);
    for (int32_t i = 0; i < block.count; ++i) {
      // Left adds and right subtracts the same cycle of values, so each side's clamp shows at both
      // ends.
      block.left[i] += _values[size_t(i) % _values.size()];
      block.right[i] -= _values[size_t(i) % _values.size()];
    }
  }

 private:
  std::vector<int32_t> _values;
};

}  // namespace

TEST(MixerPacketsBox, PacketsToMixKeepsNineToTwentySevenQueued) {
  // The rule these rows show: below 9 filled, enough to reach 9; from 9 to 26, one more; at 27 or
  // above, none.
  const struct {
    int32_t filled, toMix;
  } cases[] = {{0, 9}, {1, 8}, {8, 1}, {9, 1}, {26, 1}, {27, 0}, {30, 0}};
  for (const auto& c : cases) {
    ePacketsBox box(6400, 800, 30);
    int32_t next = 0;
    mixerCommitNumbered(box, c.filled, next);
    EXPECT_EQ(c.filled, box.filled());
    EXPECT_EQ(c.toMix, box.packetsToMix()) << c.filled << " filled";
  }
}

TEST(MixerPacketsBox, TakeCopiesEightInOrderOrHandsOutSilence) {
  ePacketsBox box(6400, 800, 30);
  int32_t next = 0;
  // 29 of 30 slots filled, so the write position sits at 29.
  mixerCommitNumbered(box, 29, next);
  // Three takes bring the read position to 24; the fourth finds 5.
  for (int32_t take = 0; take < 3; ++take) {
    const eSoundPacket& out = box.take();
    ASSERT_EQ(6400, out.length);
    for (int32_t k = 0; k < 6400; k += 799) {
      // Take t copies packets 8t to 8t + 7, and packet j holds j + 1; stepping by 799 frames
      // samples every one of the eight 800-frame packets.
      EXPECT_EQ(take * 8 + k / 800 + 1, out.left[k]) << k;
      EXPECT_EQ(-(take * 8 + k / 800 + 1), out.right[k]) << k;
    }
  }
  EXPECT_EQ(5, box.filled());
  EXPECT_EQ(24, box.readPos());
  mixerCommitNumbered(box, 2, next);  // the write position wraps to 1
  EXPECT_EQ(1, box.writePos());
  // Fewer than eight queued: take returns a silent packet and moves neither the read position nor
  // the count.
  const eSoundPacket& silent = box.take();  // 7 filled
  for (int32_t k = 0; k < 6400; ++k) ASSERT_TRUE(silent.left[k] == 0 && silent.right[k] == 0) << k;
  EXPECT_EQ(7, box.filled());
  EXPECT_EQ(24, box.readPos());

  mixerCommitNumbered(box, 1, next);
  // The eighth commit makes the take possible and it reads across the wrap: packet 24 gives 25,
  // packet 29 (offset 5 * 800) gives 30, packets 0 and 1 give 31 and 32.
  const eSoundPacket& wrapped = box.take();  // packets 24..29, 0, 1
  EXPECT_EQ(0, box.filled());
  EXPECT_EQ(2, box.readPos());
  EXPECT_EQ(25, wrapped.left[0]);
  EXPECT_EQ(30, wrapped.left[5 * 800]);
  EXPECT_EQ(31, wrapped.left[6 * 800]);
  EXPECT_EQ(-32, wrapped.right[7 * 800 + 799]);

  // Clearing silences the packets and leaves the positions and the count.
  mixerCommitNumbered(box, 3, next);
  box.clearData();
  EXPECT_EQ(3, box.filled());
  EXPECT_EQ(5, box.writePos());
  EXPECT_EQ(2, box.readPos());
  mixerCommitNumbered(box, 5, next);
  const eSoundPacket& cleared = box.take();
  for (int32_t k = 0; k < 3 * 800; ++k) ASSERT_TRUE(cleared.left[k] == 0 && cleared.right[k] == 0) << k;
  // The three cleared packets come first; the fourth is the first of the five new ones, committed
  // when next was next - 5, so it holds next - 4.
  EXPECT_EQ(next - 4, cleared.left[3 * 800]);
}

TEST(MixerPacketsBox, SizesThatDoNotFitAreFatal) {
  ePacketsBox fits(6400, 800, 30);
  EXPECT_EQ(0, fits.filled());
  // 6400 / 700 leaves a rest, so the constructor dies.
  EXPECT_DEATH(
      {
        prepareToDie();
        ePacketsBox box(6400, 700, 30);
      },
      escaped("_outputPacketSize must be divided without rest by the  _inputPacketSize"));
  EXPECT_DEATH(
      {
        prepareToDie();
        ePacketsBox box(6400, 800, 0);
      },
      escaped("numPackets == 0 !!"));
  // A packet size of 0 divided by zero.
  for (const auto& [output, input] : {std::pair{6400, 0}, std::pair{0, 800}, std::pair{6400, -800}}) {
    EXPECT_DEATH(
        {
          prepareToDie();
          ePacketsBox box(output, input, 30);
        },
        escaped("packet sizes must be above 0 (" + std::to_string(output) + ", " + std::to_string(input) + ")"));
  }
}

TEST_F(StreamTest, MixSaturatesTheSumOfItsPlayers) {
  eMixer mixer;
  // Index by index: 40000 and 32768 clamp to 32767, -40000 and -32769 to -32768; on the right,
  // negated 32767 stays -32767 while negated -32768 clamps to 32767. Index 8 sums 20000 from both
  // players to 40000, which clamps though neither value alone would.
  MixerConstantPlayer first({40000, -40000, 32767, 32768, -32768, -32769, 0, 1234, 20000, -20000});
  MixerConstantPlayer second({0, 0, 0, 0, 0, 0, 0, 0, 20000, -20000});
  mixer.addPlayer(&first);
  mixer.mix();  // before start: nothing
  EXPECT_EQ(nullptr, mixer.packets());
  mixer.start(44100, 0);
  mixer.addPlayer(&second);
  mixer.mix();
  ePacketsBox* packets = mixer.packets();
  // An empty ring asks for 9 packets, so one mix renders nine 800-frame blocks.
  ASSERT_EQ(9, packets->filled());
  const int16_t left[] = {32767, -32768, 32767, 32767, -32768, -32768, 0, 1234, 32767, -32768};
  const int16_t right[] = {-32768, 32767, -32767, -32768, 32767, 32767, 0, -1234, -32768, 32767};
  const eSoundPacket& out = packets->take();
  for (int32_t k = 0; k < 6400; ++k) {
    ASSERT_EQ(left[k % 10], out.left[k]) << k;
    ASSERT_EQ(right[k % 10], out.right[k]) << k;
  }
}

TEST_F(StreamTest, PlayersJoinAndLeaveAndASecondStartChangesNothing) {
  eMixer mixer;
  StreamTestPlayer a, b, c, absent;
  mixer.addPlayer(&a);
  mixer.addPlayer(&b);
  mixer.addPlayer(&c);
  // Removing a player not in the list changes nothing.
  mixer.removePlayer(&absent);
  EXPECT_EQ((std::vector<eMixerPlayer*>{&a, &b, &c}), mixer.players());
  mixer.removePlayer(&a);
  // Removal moves the last player into the gap, so order is not kept.
  EXPECT_EQ((std::vector<eMixerPlayer*>{&c, &b}), mixer.players());
  mixer.removePlayer(&b);
  EXPECT_EQ((std::vector<eMixerPlayer*>{&c}), mixer.players());

  mixer.start(44100, 0);
  eSoundStream* stream = mixer.stream();
  ePacketsBox* packets = mixer.packets();
  EXPECT_TRUE(mixer.playing());
  EXPECT_TRUE(stream->playing());
  // A second start keeps the first rate, stream and ring.
  mixer.start(22050, 1);
  EXPECT_EQ(44100, mixer.rate());
  EXPECT_EQ(stream, mixer.stream());
  EXPECT_EQ(packets, mixer.packets());
}

TEST_F(StreamTest, StopSilencesAndRestartPlaysAgain) {
  eMixer mixer;
  StreamTestPlayer player;
  mixer.addPlayer(&player);
  mixer.start(44100, 0);
  eSoundStream* stream = mixer.stream();
  mixer.mix();
  // fillHalf takes eight packets, leaving one, and the next mix tops the ring back up to nine.
  mixer.fillHalf();  // music in the second half
  mixer.mix();
  const int32_t writePos = mixer.packets()->writePos();
  ASSERT_EQ(9, mixer.packets()->filled());

  // Stopping resets the play position and silences both stream buffers but leaves the ring's count
  // and write position.
  mixer.stopStream();
  EXPECT_FALSE(mixer.playing());
  EXPECT_FALSE(stream->playing());
  EXPECT_EQ(0u, stream->playPosition());
  EXPECT_TRUE(silentBetween(samplesOf(stream->left()), 0, 12800));
  EXPECT_TRUE(silentBetween(samplesOf(stream->right()), 0, 12800));
  EXPECT_EQ(9, mixer.packets()->filled());
  EXPECT_EQ(writePos, mixer.packets()->writePos());
  mixer.fillHalf();  // eight silenced packets
  EXPECT_TRUE(silentBetween(samplesOf(stream->left()), 0, 12800));

  mixer.restartStream();
  EXPECT_TRUE(mixer.playing());
  EXPECT_TRUE(stream->playing());
  EXPECT_EQ(4u, stream->playPosition());
}

TEST_F(StreamTest, WritePastTheEndIsFatal) {
  // The second write's values add to more than the stream buffer's length, which the stream treats
  // as fatal.
  EXPECT_DEATH(
      {
        prepareToDie();
        eMixer mixer;
        mixer.start(44100, 0);
        const std::vector<uint8_t> bytes(12802);
        mixer.stream()->write(bytes.data(), 12800, 12800, 1);  // fits
        mixer.stream()->write(bytes.data(), 12800, 12802, 0);
      },
      escaped("(size + offset > length)"));
}

TEST_F(StreamTest, MixerTracesItsMakingAndEnd) {
  // The trace goes to stdout: one constructor line, then the destructor's trace six times on one
  // line.
  testing::internal::CaptureStdout();
  {
    eMixer mixer;
    mixer.start(44100, 0);
  }
  EXPECT_EQ(
      "Emixer ctor \n"
      "eMixer::~eMixer eMixer::~eMixer eMixer::~eMixer eMixer::~eMixer eMixer::~eMixer eMixer::~eMixer \n",
      testing::internal::GetCapturedStdout());
}
