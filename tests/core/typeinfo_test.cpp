/*
 * Checks the global type registry: lookup by id and by exact name, kind tests that walk parent
 * links, and how registerTypeInfo treats repeated records, ids and names. Tests that add records
 * or free the registry run inside EXPECT_EXIT, so the parent process keeps a registry holding only
 * real classes. The death tests send stdout to stderr and zero errno first, then match the full
 * error line.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include "tests/support/death_output.h"
#include "core/lang/Msg.h"
#include "core/lang/Object.h"
#include "core/lang/TArray.h"
#include "core/lang/TypeInfo.h"

namespace {


// Builds an abstract record with parent eObject and noHandler. The registry keeps the pointer it
// is given (getTypeInfo returns &a), so callers store these in static constinit variables.
constexpr eTypeInfo record(const char* name, uint32_t id) {
  return eTypeInfo(name, id, &eObject::typeInfo, eFactory<eObject, eCreation::abstract>, noHandler, false,
                   eCreation::abstract);
}

TEST(TypeRegistryTest, RootClassesAreRegisteredWithTheirValues) {
  // Id 1 is eObject, the root: no parent, dispatcher noHandler.
  const eTypeInfo* object = TypeInfo::getTypeInfo(1);
  ASSERT_EQ(object, &eObject::typeInfo);
  EXPECT_STREQ(object->name, "eObject");
  EXPECT_EQ(object->parent, nullptr);
  EXPECT_EQ(object->dispatcher, &noHandler);

  // Interface ids have the top bit set; eInterface has no dispatcher and its factory yields null.
  const eTypeInfo* iface = TypeInfo::getTypeInfo(0x80000001);
  EXPECT_STREQ(iface->name, "eInterface");
  EXPECT_EQ(iface->isInterface, 1);
  EXPECT_EQ(iface->factory(), nullptr);
  EXPECT_EQ(iface->dispatcher, nullptr);
  EXPECT_EQ(TypeInfo::getTypeInfo(0x80000002), &eSerializable::typeInfo);
  EXPECT_EQ(TypeInfo::getTypeInfo(0x0000200D)->parent, &eObject::typeInfo);
  EXPECT_EQ(eRefCounter::typeInfo.isInterface, 0);
}

TEST(TypeRegistryTest, FindByNameIsExactAndCaseSensitive) {
  EXPECT_EQ(eTypeInfo::findByName("eRefCounter"), &eRefCounter::typeInfo);
  // Lookup is exact: wrong case, a longer name and the empty string all find nothing.
  EXPECT_EQ(eTypeInfo::findByName("eobject"), nullptr);
  EXPECT_EQ(eTypeInfo::findByName("eObjectX"), nullptr);
  EXPECT_EQ(eTypeInfo::findByName(""), nullptr);
}

TEST(TypeRegistryTest, KindTestsFollowParents) {
  // isKindOf is true for the type itself and its ancestors, and false for null.
  EXPECT_TRUE(eMsg::typeInfo.isKindOf(&eObject::typeInfo));
  EXPECT_TRUE(eMsg::typeInfo.isKindOf(&eMsg::typeInfo));
  EXPECT_FALSE(eObject::typeInfo.isKindOf(&eRefCounter::typeInfo));
  EXPECT_FALSE(eMsg::typeInfo.isKindOf(nullptr));
  // eObject stands apart from the interfaces in the registered tree.
  EXPECT_FALSE(eObject::typeInfo.isKindOf(&eSerializable::typeInfo));
}

TEST(TypeRegistryTest, RegisteringARecordAgainWarnsAndKeepsOneEntry) {
  const int32_t before = theTypeRegistry->count;
  testing::internal::CaptureStdout();
  // Registering the same record again only prints a warning and returns its id, 0x1020F040; the
  // count stays the same.
  EXPECT_EQ(Object::registerTypeInfo(&eMsg::typeInfo), 0x1020F040u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "class eMsg registered multiple times...\n");
  EXPECT_EQ(theTypeRegistry->count, before);
}

// kNoClassId may be shared: both registrations succeed, getTypeInfo returns the first, and names
// still tell them apart.
TEST(TypeRegistryTest, TheNoIdValueMayRepeatAndTheFirstIsFound) {
  // Run in a child so that the global registry keeps only real classes.
  EXPECT_EXIT(
      {
        static constinit eTypeInfo a = record("TestA", kNoClassId);
        static constinit eTypeInfo b = record("TestB", kNoClassId);
        const bool ok = Object::registerTypeInfo(&a) == kNoClassId && Object::registerTypeInfo(&b) == kNoClassId &&
                        TypeInfo::getTypeInfo(kNoClassId) == &a && eTypeInfo::findByName("TestB") == &b;
        std::exit(ok ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

// Two distinct records with one id are fatal; the message names both and shows the id as four hex
// digits.
TEST(TypeRegistryDeathTest, DuplicatedIdIsFatal) {
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        static constinit eTypeInfo a = record("TestA", 7);
        static constinit eTypeInfo b = record("TestB", 7);
        Object::registerTypeInfo(&a);
        Object::registerTypeInfo(&b);
      },
      ::testing::ExitedWithCode(1),
      "^\nError\\[lang\\([0-9]+\\)\\]: Object::registerTypeInfo\\(\\): class/interface TestB has duplicated uid "
      "0x0007 \\(see class/interface TestA\\)\\.\n");
}

// A new record reusing a registered name is fatal even with an unused id.
TEST(TypeRegistryDeathTest, DuplicatedNameIsFatal) {
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        static constinit eTypeInfo copy = record("eMsg", 0x12345);
        Object::registerTypeInfo(&copy);
      },
      ::testing::ExitedWithCode(1),
      "^\nError\\[lang\\([0-9]+\\)\\]: Object::registerTypeInfo\\(\\): class/interface eMsg is duplicated\\.\n");
}

// An unregistered id is fatal and is printed as eight hex digits.
TEST(TypeRegistryDeathTest, UnknownIdIsFatal) {
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        TypeInfo::getTypeInfo(0x12345678);
      },
      ::testing::ExitedWithCode(1),
      "^\nError\\[lang\\([0-9]+\\)\\]: TypeInfo::getTypeInfo\\(\\): TypeInfo for Index 0x12345678 not found\\.\n");
}

// After freeTypeRegistry the registry pointer is null, name lookup finds nothing and any id lookup
// is fatal.
TEST(TypeRegistryDeathTest, FreedRegistryKnowsNothing) {
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        freeTypeRegistry();
        if (theTypeRegistry || eTypeInfo::findByName("eObject")) std::exit(2);
        TypeInfo::getTypeInfo(1);
      },
      ::testing::ExitedWithCode(1), "TypeInfo for Index 0x00000001 not found");
}

}  // namespace
