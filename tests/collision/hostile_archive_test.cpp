// Archives shaped as an attacker would shape them: each loads and frees
// everything, or ends in the reader's message naming the archive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "tests/collision/collision_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tools/HostileArchives.h"

namespace {

class HostileArchiveTest : public ::testing::Test {
 protected:
  void TearDown() override { eScene::setCurrent(_previous); }
  eScene* _previous = eScene::getCurrent();
};

// A million links, each holding the one before: the load and the release
// of the pivot must not recurse once per link.
TEST_F(HostileArchiveTest, AMillionLinkChainLoadsAndIsReleased) {
  const int32_t before = Object::IC;
  const ArchiveBytes bytes = hostile_archive::messageChain(1000000);
  EXPECT_EQ(Object::IC, before);
  eRef<ePivot> pivot = loadedRef<ePivot>(bytes);
  ASSERT_TRUE(pivot);
  ASSERT_EQ(pivot->_objects.count, 1000000);
  EXPECT_EQ(eKindCast<eRefMsg>(pivot->_objects[1].get())->_arg.get(), pivot->_objects[0].get());
  pivot = nullptr;
  EXPECT_EQ(Object::IC, before);
}

TEST_F(HostileArchiveTest, DamagedShapesEndInTheReadersMessage) {
  const struct {
    ArchiveBytes bytes;
    const char* message;
  } cases[] = {
      // The second box would take the first one's slot, and the first would
      // later clean up in a table that no longer lists it.
      {hostile_archive::twoBoxesOneSlot(), "<memory image>: collision box index 0 taken twice\\."},
      // A count on itself would keep the message alive for ever.
      {hostile_archive::selfHolder(), "archive <memory image>: an object of class eRefMsg holds itself\\."},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          dup2(2, 1);
          errno = 0;
          loaded(c.bytes);
        },
        ::testing::ExitedWithCode(1), c.message);
  }
}

// A stored sender that nothing holds goes with the load, counted or not; the
// leak checker of the test run sees the rest.
TEST_F(HostileArchiveTest, SendersThatNothingHoldsAreFreed) {
  for (const ArchiveBytes& bytes : {hostile_archive::lonelySender(), hostile_archive::looseSender()}) {
    const int32_t before = Object::IC;
    eRef<eRefMsg> message = loadedRef<eRefMsg>(bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->_sender, nullptr);
    EXPECT_EQ(Object::IC, before + 1);
  }
}

}  // namespace
