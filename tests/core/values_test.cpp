/*
 * Tests eFloatPair and eFloatTriple: archive round trips that store only their numbers, empty
 * construction through the type factory, and cloning into separate objects. It also checks the
 * order of the enum item category headings.
 */
#include "core/lang/Values.h"

#include <gtest/gtest.h>

#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "tests/support/archive_bytes.h"

namespace {

TEST(ValuesTest, PairAndTripleRoundTripTheirNumbersOnly) {
  eRef<eFloatPair> pair = new eFloatPair(0.5f, -30);
  eRef<eFloatTriple> triple = new eFloatTriple(1, -2.25f, 3e7f);
  eRef<eFloat> one = new eFloat(4);
  // The records beside a lone float's: 4 and 8 bytes more.
  const size_t base = saved(one).size();
  // Measured against a lone eFloat, each extra float adds 4 bytes: one more for the pair, two more
  // for the triple.
  EXPECT_EQ(saved(pair).size(), base + 4);
  EXPECT_EQ(saved(triple).size(), base + 8);

  eRef<eFloatPair> readPair = loadedRef<eFloatPair>(saved(pair));
  ASSERT_NE(readPair.get(), nullptr);
  EXPECT_EQ(readPair->_first, 0.5f);
  EXPECT_EQ(readPair->_second, -30);
  eRef<eFloatTriple> readTriple = loadedRef<eFloatTriple>(saved(triple));
  ASSERT_NE(readTriple.get(), nullptr);
  EXPECT_EQ(readTriple->getPoint(), ePoint3(1, -2.25f, 3e7f));

  // Archives create them empty.
  eRef<eFloatTriple> made = static_cast<eFloatTriple*>(eFloatTriple::typeInfo.factory());
  EXPECT_EQ(made->getPoint(), ePoint3(0, 0, 0));
  eRef<eFloatPair> madePair = static_cast<eFloatPair*>(eFloatPair::typeInfo.factory());
  EXPECT_EQ(madePair->_first + madePair->_second, 0);
}

TEST(ValuesTest, CopiesAreNewObjectsWithTheSameNumbers) {
  eRef<eFloatPair> pair = new eFloatPair(1, 2);
  eRef<eFloatTriple> triple = new eFloatTriple(3, 4, 5);
  eCloner cloner(1);
  // cloneAs returns a new object of the same type with the same values, not the original pointer.
  eRef<eFloatPair> pairCopy = cloner.cloneAs(pair.get());
  eRef<eFloatTriple> tripleCopy = cloner.cloneAs(triple.get());
  ASSERT_NE(pairCopy.get(), pair.get());
  ASSERT_NE(tripleCopy.get(), triple.get());
  EXPECT_EQ(pairCopy->getTypeInfo(), &eFloatPair::typeInfo);
  EXPECT_EQ(pairCopy->_first, 1);
  EXPECT_EQ(pairCopy->_second, 2);
  EXPECT_EQ(tripleCopy->getPoint(), ePoint3(3, 4, 5));
}

TEST(ValuesTest, EnumItemCategoryHeadings) {
  // Only the first seven entries are read, and they must appear in this exact order.
  const std::vector<std::string> names(kEnumItemCategoryNames, kEnumItemCategoryNames + 7);
  EXPECT_EQ(names, (std::vector<std::string>{"Properties", "String properties", "Events", "Messages", "Names",
                                             "Status", "Constans"}));
}

}  // namespace
