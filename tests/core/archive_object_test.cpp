// Object records: exact bytes, shared objects, cycles, damaged records.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/death_output.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "tests/support/archive_bytes.h"
#include "archive_test_classes.h"

namespace {

using Bytes = ArchiveBytes;


class ArchiveObjectTest : public ::testing::Test {
 protected:
  ScopedClasses classes{&TestLink::typeInfo, &TestSelf::typeInfo, &TestInline::typeInfo};
};
using ArchiveObjectDeathTest = ArchiveObjectTest;

TEST_F(ArchiveObjectTest, SelfReferenceGivesTheListed28Bytes) {
  eRef<TestSelf> self = new TestSelf;
  const Bytes expected = {0x62, 0x72, 0x69, 0x78, 0x89, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                          0x02, 0x00, 0x57, 0x7E, 5,    0, 0, 0, 2, 0, 0, 0};
  const Bytes b = saved(self);
  EXPECT_EQ(b, expected);

  eRef<TestSelf> back = eKindCast<TestSelf>(loaded(b));
  TestSelf* read = back.get();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->five, 5);
  EXPECT_EQ(read->self, read);
}

TEST_F(ArchiveObjectTest, EmptyBodyGives20BytesAndNullGives4) {
  eRef<eRefCounter> empty = new eRefCounter;
  Bytes expected = archiveHeader(137, 1);
  putInt(expected, 0);
  putInt(expected, 0x200D);
  EXPECT_EQ(saved(empty), expected);
  eRef<eRefCounter> back = eKindCast<eRefCounter>(loaded(expected));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(back->getTypeInfo(), &eRefCounter::typeInfo);

  Bytes null = archiveHeader(137, 0);
  putInt(null, 1);
  EXPECT_EQ(saved(nullptr), null);
  EXPECT_EQ(loaded(null), nullptr);
}

// Root -> a, b; a -> shared; b -> shared. Strings and objects share one
// numbering: the root's name block sits between the root and its children.
TEST_F(ArchiveObjectTest, SharedObjectIsWrittenOnceAndReadBackShared) {
  eRef<TestLink> root = new TestLink(1);
  root->name = "root";
  root->a = new TestLink(2);
  root->b = new TestLink(3);
  root->a->a = root->b->b = new TestLink(4);
  root->a->name = root->b->name = root->name;

  const Bytes b = saved(root);
  int32_t entries;
  std::memcpy(&entries, b.data() + 8, 4);
  EXPECT_EQ(entries, 6);  // four objects, the name block and the empty block
  // After the root's tag, id and value comes its name: tag 0 as entry 1.
  int32_t nameTag;
  std::memcpy(&nameTag, b.data() + 24, 4);
  EXPECT_EQ(nameTag, 0);

  eRef<TestLink> back = eKindCast<TestLink>(loaded(b));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(back->value, 1);
  EXPECT_EQ(back->a->value, 2);
  EXPECT_EQ(back->b->value, 3);
  EXPECT_EQ(back->a->a.get(), back->b->b.get());
  EXPECT_EQ(back->a->a->value, 4);
  EXPECT_EQ(back->a->a->refCount(), 2);
  EXPECT_EQ(back->a->name.block(), back->name.block());
  EXPECT_STREQ(back->b->name.c_str(), "root");
}

TEST_F(ArchiveObjectTest, CycleReadsBackClosed) {
  eRef<TestLink> x = new TestLink(1);
  x->a = new TestLink(2);
  x->a->a = x;
  const Bytes b = saved(x);
  x->a = nullptr;  // break the cycle so the objects go

  eRef<TestLink> back = eKindCast<TestLink>(loaded(b));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(back->a->a.get(), back.get());
  back->a = nullptr;
}

TEST_F(ArchiveObjectTest, AddReferenceNumbersBodiesWrittenWithoutRecords) {
  eRef<TestLink> first = new TestLink(7);
  eRef<TestLink> second = new TestLink(8);
  second->a = first;
  eArchive out;
  out.beginSave(137, true);
  out.addReference(first);
  out.addReference(second);
  first->serialize(out);
  second->serialize(out);
  out.SaveClose();
  const Bytes image(out.data(), out.data() + out.length());

  eRef<TestLink> first2 = new TestLink;
  eRef<TestLink> second2 = new TestLink;
  eArchive in;
  in.openRead(eArchiveImage{image.data(), int32_t(image.size())});
  in.beginLoad(42, 137, true);
  EXPECT_TRUE(in.isQuick());
  in.addReference(first2);
  in.addReference(second2);
  first2->serialize(in);
  second2->serialize(in);
  EXPECT_EQ(in.getReference(1), second2.get());
  EXPECT_TRUE(in.isAtEnd());
  in.closeRead();
  EXPECT_EQ(second2->value, 8);
  EXPECT_EQ(second2->a.get(), first2.get());
}

TEST_F(ArchiveObjectTest, ClassPointerIsItsId) {
  const eTypeInfo* type = &TestLink::typeInfo;
  const eTypeInfo* none = nullptr;
  eArchive out;
  out.beginSave(137, false);
  out.serializeTypeInfo(type);
  out.serializeTypeInfo(none);
  out.SaveClose();
  Bytes expected = archiveHeader(137, 0);
  putInt(expected, 0x7E570001);
  putInt(expected, 0);
  ASSERT_EQ(Bytes(out.data(), out.data() + out.length()), expected);

  const eTypeInfo* a = nullptr;
  const eTypeInfo* b = &eObject::typeInfo;
  eArchive in;
  in.openRead(eArchiveImage{expected.data(), int32_t(expected.size())});
  in.beginLoad(84, 137, false);
  in.serializeTypeInfo(a);
  in.serializeTypeInfo(b);
  EXPECT_EQ(a, &TestLink::typeInfo);
  EXPECT_EQ(b, nullptr);
}

// A chain of n TestLink records, each the first link of the one before.
Bytes chain(int32_t n) {
  Bytes b = archiveHeader(137, n);
  for (int32_t i = 0; i < n; ++i) {
    putInt(b, 0);
    putInt(b, 0x7E570001);
    putInt(b, uint32_t(i));
    putInt(b, 1);  // name: null entry
  }
  putInt(b, 1);  // the last link's a
  for (int32_t i = 0; i < n; ++i) putInt(b, 1);
  return b;
}

TEST_F(ArchiveObjectTest, InlineRecordsHaveNoClassIdAndShareLikeObjects) {
  eRef<TestInline> holder = new TestInline;
  holder->first = new TestLink(7);
  holder->second = holder->first;
  const Bytes b = saved(holder);
  // Holder: tag 0 at 12, its id at 16; the null reference at 20; the first
  // link's tag 0 at 24 and, with no id, its value at 28.
  ASSERT_GE(b.size(), 32u);
  EXPECT_EQ(Bytes(b.begin() + 20, b.begin() + 32), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}));
  eRef<TestInline> back = eKindCast<TestInline>(loaded(b));
  ASSERT_NE(back.get(), nullptr);
  ASSERT_NE(back->first.get(), nullptr);
  EXPECT_EQ(back->first->value, 7);
  EXPECT_EQ(back->second.get(), back->first.get());
}

TEST_F(ArchiveObjectTest, DeepButBoundedNestingLoads) {
  eRef<TestLink> back = eKindCast<TestLink>(loaded(chain(eArchive::kMaxDepth)));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(back->a->a->value, 2);
}

TEST_F(ArchiveObjectDeathTest, DamagedRecords) {
  struct Case {
    std::vector<uint32_t> body;
    const char* message;
  };
  const Case cases[] = {
      {{0, 0x80000001}, "abstract object deserialization \\[TypeInfo: 0x80000001 - eInterface\\]\\."},
      {{0, 0x12345678}, "archive <memory image>: TypeInfo for Index 0x12345678 not found\\."},
      {{0, 0x7E570001, 0, 1, 9}, "archive <memory image>: reference to entry 7 of 1 at offset 28\\."},
      {{0, 0x7E570001, 0, 1, 0xFFFFFFFF}, "archive <memory image>: invalid record tag -1 at offset 28\\."},
      {{0, 0x7E570001, 0, 1, 0x80000000}, "archive <memory image>: invalid record tag -2147483648 at offset 28\\."},
      // The name block is entry 1; a link may not resolve to it.
      {{0, 0x7E570001, 0, 0, 0, 3}, "archive <memory image>: entry 1 is not an object\\."},
      {{0, 0x7E570001, 0, 1, 0, 0x200D}, "archive <memory image>: object of class eRefCounter where TestLink is expected\\."},
      {{0, 0x7E570001, 0, 1}, "archive <memory image> failed to read\\."},
      // An inline link whose back-reference names another class's object.
      {{0, 0x7E570004, 0, 0x200D, 1, 3}, "archive <memory image>: entry 1 of class eRefCounter where TestLink is expected\\."},
  };
  for (const Case& c : cases) {
    Bytes b = archiveHeader(137, 1);
    for (uint32_t v : c.body) putInt(b, v);
    EXPECT_EXIT(
        {
          prepareToDie();
          loaded(b);
        },
        ::testing::ExitedWithCode(1), c.message);
  }
  EXPECT_EXIT(
      {
        prepareToDie();
        loaded(chain(eArchive::kMaxDepth + 1));
      },
      ::testing::ExitedWithCode(1), "archive <memory image>: objects nested deeper than 2000\\.");
}

}  // namespace

namespace {

class ArchiveHoldTest : public ::testing::Test {
 protected:
  ScopedClasses classes{&TestLink::typeInfo, &TestSelf::typeInfo, &TestDrop::typeInfo};
};

// Root link 1 with a as a new link 2 (dropped by the reader below) and b a
// back-reference to link 2: the dropped object must still be alive then.
TEST_F(ArchiveHoldTest, ObjectDroppedDuringTheLoadStaysValidForBackReferences) {
  Bytes b = archiveHeader(137, 2);
  for (uint32_t v : {0u, 0x7E570001u, 1u, 1u}) putInt(b, v);  // root: value 1, no name
  for (uint32_t v : {0u, 0x7E570001u, 2u, 1u, 1u, 1u}) putInt(b, v);  // a: value 2, no links
  putInt(b, 3);  // b: back-reference to entry 1
  eRef<TestLink> root = new TestLink;
  eArchive in;
  in.openRead(eArchiveImage{b.data(), int32_t(b.size())});
  in.beginLoad(84, 137, false);
  int32_t tag = 0, id = 0;
  in.serialize(tag);
  in.serialize(id);
  in.addReference(root);
  in.serialize(root->value);
  in.serializeString(root->name);
  in.serializeRef(root->a);
  root->a = nullptr;  // the first holder lets go
  in.serializeRef(root->b);
  in.closeRead();
  ASSERT_NE(root->b.get(), nullptr);
  EXPECT_EQ(root->b->value, 2);
  EXPECT_EQ(root->b->refCount(), 1);
}

// Counts after a load are those of the objects' holders; an object that
// nobody counted (the root) is handed out uncounted.
TEST_F(ArchiveHoldTest, CountsAfterTheLoadAreTheHolders) {
  eRef<TestLink> x = new TestLink(1);
  x->a = x->b = new TestLink(2);
  const Bytes b = saved(x);
  eObject* loadedRoot = loaded(b);
  auto* root = eKindCast<TestLink>(loadedRoot);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->refCount(), 0);
  EXPECT_EQ(root->a->refCount(), 2);
  eRef<TestLink> hold = root;
}

// What a reader drops during the load is freed when the load ends, with what
// only it held; the root stays, handed out uncounted.
TEST_F(ArchiveHoldTest, RecordsDroppedDuringTheLoadAreFreedAtTheEnd) {
  eRef<TestDrop> x = new TestDrop;
  x->link = new TestLink(1);
  x->link->a = new TestLink(2);
  const Bytes b = saved(x);
  const int32_t before = Object::IC;
  eRef<TestDrop> back = eKindCast<TestDrop>(loaded(b));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(back->refCount(), 1);
  EXPECT_EQ(Object::IC, before + 1);
  back = nullptr;
  EXPECT_EQ(Object::IC, before);
}

// A stored sender that nothing else holds is freed at the end of the load and
// the message's sender cleared; one that something holds stays named.
TEST_F(ArchiveHoldTest, StoredSendersLiveOnlyWhileSomethingHoldsThem) {
  eRef<TestLink> sender = new TestLink(7);
  eRef<eRefMsg> message = new eRefMsg(eString("go"), nullptr);
  message->_sender = sender;
  const int32_t before = Object::IC;
  {
    eRef<eRefMsg> back = eKindCast<eRefMsg>(loaded(saved(message)));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(back->_sender, nullptr);
    EXPECT_EQ(Object::IC, before + 1);
  }
  message->_arg = sender.get();
  {
    eRef<eRefMsg> back = eKindCast<eRefMsg>(loaded(saved(message)));
    ASSERT_NE(back.get(), nullptr);
    auto* backSender = eKindCast<TestLink>(back->_sender);
    ASSERT_NE(backSender, nullptr);
    EXPECT_EQ(backSender, back->_arg.get());
    EXPECT_EQ(backSender->value, 7);
    EXPECT_EQ(backSender->refCount(), 1);
    EXPECT_EQ(Object::IC, before + 2);
  }
  EXPECT_EQ(Object::IC, before);
}

// A long chain of objects, each holding the one before, is released without
// recursing once per link.
TEST_F(ArchiveHoldTest, AMillionLinkChainIsReleasedWithoutRecursion) {
  const int32_t before = Object::IC;
  {
    eRef<TestLink> head = new TestLink(0);
    for (int32_t i = 1; i < 1000000; ++i) {
      eRef<TestLink> next = new TestLink(i);
      next->a = head;
      head = next;
    }
  }
  EXPECT_EQ(Object::IC, before);
}

// A discarded record is released when the load ends, with what it holds.
TEST_F(ArchiveHoldTest, DiscardedRecordIsReleasedAtTheEnd) {
  eRef<TestLink> x = new TestLink(1);
  x->a = new TestLink(2);
  const Bytes b = saved(x);
  const int32_t before = Object::IC;
  {
    eArchive in;
    in.openRead(eArchiveImage{b.data(), int32_t(b.size())});
    in.beginLoad(84, 137, false);
    in.discardObject();
    EXPECT_EQ(Object::IC, before + 2);
    in.closeRead();
  }
  EXPECT_EQ(Object::IC, before);
}

}  // namespace
