/*
 * Checks the static class table against itself and against the live type registry. Each row must
 * have a unique name and id, and its parent and dispatch target must resolve through findClassRow;
 * the number of rows of each creation kind is fixed. Registered classes are then compared with
 * their rows, every factory is called and its product checked and freed, and id and name lookups
 * are spot-checked. Death tests cover loading an archive that names an abstract class, and a child
 * process that registers records disagreeing with the table so the check's report can be matched
 * without touching the parent's registry.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <set>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

namespace {

TEST(ClassTableTest, TableIsConsistent) {
  std::set<std::string> names;
  std::set<uint32_t> ids;
  // One slot for each eCreation value cast to int, so every creation kind in the table must fit in
  // these four slots.
  int counts[4] = {};
  int noId = 0;
  // insert().second is false when the name or id was already present, so each duplicate fails and
  // names its row.
  for (const eClassRow& row : kClassTable) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    // Rows with kNoClassId are exempt from the id check and counted instead; exactly four are
    // expected below.
    if (row.id == kNoClassId)
      ++noId;
    else
      EXPECT_TRUE(ids.insert(row.id).second) << row.name;
    // An empty parent string marks a root row; only non-empty parents must resolve to another row.
    if (*row.parent) {
      EXPECT_NE(findClassRow(row.parent), nullptr) << row.name;
    }
    // A row that dispatches as another class must name, in dispatchAs, a class that has its own
    // row.
    if (row.dispatch == eTableDispatch::asClass) {
      EXPECT_NE(findClassRow(row.dispatchAs), nullptr) << row.name;
    }
    ++counts[int(row.creation)];
  }
  EXPECT_EQ(noId, 4);
  EXPECT_EQ(counts[int(eCreation::abstract)], 33);
  EXPECT_EQ(counts[int(eCreation::zeroFilled)], 129);
  EXPECT_EQ(counts[int(eCreation::plain)], 287);
  EXPECT_EQ(findClassRow("eGeoArray<ushort>")->id, 0xEEEEEEE0u);
  EXPECT_EQ(findClassRow("Parser")->id, 0x07EA0200u);
  // Lookup matches the full name, so the qualified spelling finds nothing even though "Parser" has
  // a row.
  EXPECT_EQ(findClassRow("ejix_parser::Parser"), nullptr);
  EXPECT_STREQ(findClassRow("eKalmar")->parent, "Gadget");
}

TEST(ClassTableTest, EveryRegisteredClassMatchesItsRow) {
  TArray<eString> problems;
  // Each mismatch becomes its own failure so all of them are shown, not only the false result.
  const bool ok = checkRegisteredClasses(problems);
  for (const eString& p : problems) ADD_FAILURE() << p.c_str();
  EXPECT_TRUE(ok);
  // Every registered class must have a row, so the count found must equal the registry size.
  EXPECT_EQ(countRegisteredClasses(), theTypeRegistry->count);
}

TEST(ClassTableTest, FactoriesMakeTheirOwnClass) {
  for (const eTypeInfo* t : *theTypeRegistry) {
    eObject* object = t->factory();
    // Abstract records must build nothing; every other factory must build an object that reports
    // this very record.
    if (t->creation == eCreation::abstract) {
      EXPECT_EQ(object, nullptr) << t->name;
      continue;
    }
    ASSERT_NE(object, nullptr) << t->name;
    EXPECT_EQ(object->getTypeInfo(), t) << t->name;
    // Counted objects are released rather than deleted so their own counter decides when they die.
    if (eRefCounter* counted = eKindCast<eRefCounter>(object))
      counted->release();
    else
      delete object;
  }
}

TEST(ClassTableTest, CoreLookups) {
  EXPECT_EQ(TypeInfo::getTypeInfo(0x1020F043), eTypeInfo::findByName("eEnumMsg"));
  // The record with this id, which the death test below names eInterface, has a factory that makes
  // nothing.
  EXPECT_EQ(TypeInfo::getTypeInfo(0x80000001)->factory(), nullptr);
  EXPECT_EQ(eTypeInfo::findByName("eobject"), nullptr);
}

// An archive naming the interface class stops: its factory makes nothing.
TEST(ClassTableDeathTest, ArchivedInterfaceIdIsAbstract) {
  const uint8_t bytes[] = {'b', 'r', 'i', 'x', 137, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0x80};
  // dup2 sends standard output, where the fatal text goes, to standard error, which the death test
  // matches; errno is cleared so no because line is added.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        eArchive::loadObject(eArchiveImage{bytes, int32_t(sizeof bytes)}, 84, 137);
      },
      ::testing::ExitedWithCode(1), "abstract object deserialization \\[TypeInfo: 0x80000001 - eInterface\\]\\.");
}

// Registers wrong and unknown classes and prints the check's report.
[[noreturn]] void reportMismatches() {
  // A class of a later subsystem, never registered in this binary.
  static constinit eTypeInfo wrongId("eZib2Gamelet", 0xCA027A7F, &eObject::typeInfo,
                                     eFactory<eObject, eCreation::zeroFilled>, noHandler, false,
                                     eCreation::zeroFilled);
  // Not in the table at all, so the check reports it as registered but unknown.
  static constinit eTypeInfo unknown("eNoSuchClass", 0x7E570030, &eObject::typeInfo,
                                     eFactory<eObject, eCreation::abstract>, noHandler, false,
                                     eCreation::abstract);
  // This record and the next share kNoClassId; the report shows that lookup by that id finds the
  // first one registered.
  static constinit eTypeInfo multi("eMultiBlockIndexCtrl", kNoClassId, &eRefCounter::typeInfo,
                                   eFactory<eObject, eCreation::zeroFilled>, noHandler, false,
                                   eCreation::zeroFilled);
  static constinit eTypeInfo property("Property", kNoClassId, &eRefCounter::typeInfo,
                                      eFactory<eObject, eCreation::zeroFilled>, noHandler, false,
                                      eCreation::zeroFilled);
  for (const eTypeInfo* t : {&wrongId, &unknown, &multi, &property}) Object::registerTypeInfo(t);
  TArray<eString> problems;
  checkRegisteredClasses(problems);
  for (const eString& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  // The expected report has four lines: two for eZib2Gamelet (id and dispatcher), one for
  // eNoSuchClass, one for the shared id. Any other count exits with 2 and fails the test.
  std::exit(problems.count == 4 ? 0 : 2);
}

// Wrong registrations are reported; run in a child so the registry stays clean.
TEST(ClassTableTest, MismatchesAreReported) {
  // The .* lets other output sit between the first two lines; the rest must follow in this order.
  EXPECT_EXIT(reportMismatches(), ::testing::ExitedWithCode(0),
      "eZib2Gamelet: id 0xCA027A7F, the table has 0xCA027A7E\n.*eZib2Gamelet: dispatcher differs from the table\n"
      "eNoSuchClass: registered but not in the class table\n"
      "id 0xFFFFFFFF finds eMultiBlockIndexCtrl before Property\n");
}

}  // namespace
