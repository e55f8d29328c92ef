/*
 * Tests the reference-counted strings eString and eWString by reading their shared blocks through
 * block(), count and capacity. Empty texts point at one static block whose count tracks its users;
 * copies share a block until one is written, and then the writer gets its own. Private growth
 * doubles the capacity or jumps to the exact need, while concatenation gives exact-fit blocks.
 * Other cases fix the reading helpers' edge results, unsigned byte comparison, formatting's
 * 1023-character bound, and narrowing between the wide and byte forms.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/lang/String.h"

namespace {

// Number of strings sharing the block; the capacity below counts units including the terminator.
int32_t countOf(const eString& s) { return s.block()->count; }
int32_t capacityOf(const eString& s) { return s.block()->capacity; }

TEST(StringTest, EmptyTextsShareTheStaticBlock) {
  // Other live strings may already hold the static block, so only the difference from this
  // starting count is checked.
  const int32_t before = eString::emptyBlock()->count;
  {
    eString a, b(""), c("xyz", 0), d('q', 0);
    EXPECT_EQ(a.block(), eString::emptyBlock());
    EXPECT_EQ(b.block(), eString::emptyBlock());
    EXPECT_EQ(c.block(), eString::emptyBlock());
    EXPECT_EQ(d.block(), eString::emptyBlock());
    // Each of the four empty strings adds one to the count, and leaving the scope gives all four
    // back.
    EXPECT_EQ(eString::emptyBlock()->count, before + 4);
    EXPECT_EQ(a.length(), 0);
    EXPECT_EQ(a.c_str()[0], 0);
    EXPECT_EQ(capacityOf(a), 1);
  }
  EXPECT_EQ(eString::emptyBlock()->count, before);
}

TEST(StringTest, ConstructionForms) {
  EXPECT_STREQ(eString(-42).c_str(), "-42");
  EXPECT_STREQ(eString('x', 3).c_str(), "xxx");
  eString withZero("a\0b", 3);
  EXPECT_EQ(withZero.length(), 3);
  // The embedded zero counts in the length, and the capacity is the length plus the terminator: 3
  // gives 4.
  EXPECT_EQ(capacityOf(withZero), 4);
  EXPECT_STREQ(eString::format("%s=%i", "x", 5).c_str(), "x=5");
}

TEST(StringTest, FormatIsBoundedTo1023Characters) {
  const std::string big(5000, 'y');
  eString s = eString::format("%s", big.c_str());
  // A 5000-character argument is cut to 1023 characters in both the byte and the wide form.
  EXPECT_EQ(s.length(), 1023);
  eWString w = eWString::format("%s", big.c_str());
  EXPECT_EQ(w.length(), 1023);
}

TEST(StringTest, ReadingEdgeCasesOnAbc) {
  const eString abc("abc");
  EXPECT_TRUE(abc.right(5).isEmpty());
  EXPECT_TRUE(abc.right(-1).isEmpty());
  EXPECT_STREQ(abc.right(3).c_str(), "abc");
  EXPECT_STREQ(abc.right(1).c_str(), "c");
  EXPECT_TRUE(abc.mid(3, 1).isEmpty());
  EXPECT_STREQ(abc.mid(1, 2).c_str(), "bc");
  EXPECT_STREQ(abc.left(2).c_str(), "ab");
  // Searching for the zero character finds the terminator at index 3, the length.
  EXPECT_EQ(abc.findChar(0, 0), 3);
  // A start index equal to the length finds nothing.
  EXPECT_EQ(abc.findChar('c', 3), -1);
  EXPECT_EQ(abc.findChar('c', 0), 2);
  EXPECT_FALSE(abc.startsWith("abcd"));
  EXPECT_TRUE(abc.startsWith(""));
  EXPECT_TRUE(abc.startsWith(eString("ab")));
  EXPECT_FALSE(abc.startsWith(eString("abcd")));
  // The empty needle matches at index 0.
  EXPECT_EQ(abc.find(eString()), 0);
  EXPECT_EQ(abc.find(eString("bc")), 1);
  EXPECT_EQ(abc.find(eString("cd")), -1);
}

TEST(StringTest, ComparisonIsUnsignedAndCaseSensitive) {
  EXPECT_LT(eString("a").compareText("\xE9"), 0);  // 0xE9 is above 'a' as unsigned
  EXPECT_LT(eString("ab").compareText("abc"), 0);
  EXPECT_GT(eString("abc").compareText("ab"), 0);
  EXPECT_EQ(eString("abc").compareText("abc"), 0);
  EXPECT_FALSE(eString("Show") == eString("show"));
  EXPECT_TRUE(eString("show").equalsText("show"));
}

TEST(StringTest, ReplaceOnBanana) {
  eString s("banana");
  eString shared(s);
  // Replacing a character with itself reports 0 and leaves the block shared; a real replacement
  // returns the count, 3 here, and only the changed string detaches.
  EXPECT_EQ(s.replace('a', 'a'), 0);
  EXPECT_EQ(s.block(), shared.block());  // still shared
  EXPECT_EQ(s.replace('a', 'b'), 3);
  EXPECT_STREQ(s.c_str(), "bbnbnb");
  EXPECT_STREQ(shared.c_str(), "banana");
}

TEST(StringTest, CopyOnWriteFitsAndPrivateGrowthDoubles) {
  eString a("abc");
  eString b(a);
  EXPECT_EQ(countOf(a), 2);
  // Appending to a shared block copies into an exact fit: length 4 needs capacity 5, and the other
  // string's count falls back to 1.
  b += "d";
  EXPECT_STREQ(a.c_str(), "abc");
  EXPECT_STREQ(b.c_str(), "abcd");
  EXPECT_EQ(countOf(a), 1);
  EXPECT_EQ(capacityOf(b), 5);

  eString p("abc");  // private, length 3, capacity 4
  ASSERT_EQ(capacityOf(p), 4);
  p += 'd';  // needs 5: doubles to 8
  EXPECT_EQ(capacityOf(p), 8);
  const auto* blockBefore = p.block();
  p += "";  // private: nothing changes
  EXPECT_EQ(p.block(), blockBefore);
  p += "efg";  // length 7 of 8: still fits
  EXPECT_EQ(p.block(), blockBefore);
  p += 'h';  // needs 9: 16
  EXPECT_EQ(capacityOf(p), 16);
  p += eString('i', 30);  // needs 39, more than twice 16: exactly that
  EXPECT_EQ(capacityOf(p), 39);
  EXPECT_EQ(p.length(), 38);
  EXPECT_STREQ(p.left(9).c_str(), "abcdefghi");
  eWString w(u"ab");
  w += u'c';  // the wide string grows the same way, in units
  // Three units plus the terminator need 4, more than the private capacity 3, which doubles to 6.
  EXPECT_EQ(w.block()->capacity, 6);

  // A loop of a million appends moves the text 20 times, not a million.
  eString joined;
  int32_t moves = 0;
  for (int32_t i = 0; i < (1 << 20); ++i) {
    const auto* before = joined.block();
    joined += 'x';
    moves += joined.block() != before;
  }
  EXPECT_EQ(joined.length(), 1 << 20);
  EXPECT_EQ(capacityOf(joined), 1 << 21);
  // The 21 moves are the first one off the shared empty block plus the doublings that end at 2^21,
  // the first capacity above the need of 2^20 + 1.
  EXPECT_EQ(moves, 21);

  eString q("xyz");
  eString r(q);
  r += "";  // shared: a private copy of capacity length + 1
  EXPECT_NE(r.block(), q.block());
  EXPECT_EQ(capacityOf(r), 4);
  EXPECT_STREQ(r.c_str(), "xyz");
}

TEST(StringTest, AppendAndAssignFromOwnTextReadNoFreedMemory) {
  eString s("abcdef");
  s += s.c_str() + 3;  // the block is reallocated by this append
  EXPECT_STREQ(s.c_str(), "abcdefdef");
  // Appending a string to itself doubles its text: 9 units become 18.
  s += s;
  EXPECT_STREQ(s.c_str(), "abcdefdefabcdefdef");
  // Assigning from a pointer into the string's own text keeps the tail that starts at index 9.
  s = s.c_str() + 9;
  EXPECT_STREQ(s.c_str(), "abcdefdef");
  const eString& same = s;
  s = same;  // self-assignment changes nothing
  // Self-assignment leaves the count at 1 rather than adding a reference to its own block.
  EXPECT_EQ(countOf(s), 1);
}

TEST(StringTest, ConcatenationsGiveExactFitBlocks) {
  const eString a("ab");
  eString r = a + eString("cd");
  EXPECT_STREQ(r.c_str(), "abcd");
  // Two units plus two give capacity 5, the length plus the terminator, with no doubling slack.
  EXPECT_EQ(capacityOf(r), 5);
  EXPECT_STREQ((a + "x").c_str(), "abx");
  EXPECT_STREQ((a + 'y').c_str(), "aby");
  EXPECT_STREQ(("z" + a).c_str(), "zab");
  EXPECT_STREQ(('w' + a).c_str(), "wab");
  // None of the temporaries leaves an extra reference on the operand's block.
  EXPECT_EQ(countOf(a), 1);
}

TEST(StringTest, CaseMapping) {
  eString s("MiXeD");
  s.toLower();
  EXPECT_STREQ(s.c_str(), "mixed");
  s.toUpper();
  EXPECT_STREQ(s.c_str(), "MIXED");
}

TEST(StringTest, StreamWritesUpToTheFirstZero) {
  std::ostringstream os;
  // A length of 5 keeps the zero inside the string, but the stream output stops at it.
  os << eString("ab\0cd", 5);
  EXPECT_EQ(os.str(), "ab");
}

struct NarrowCase {
  char16_t unit;
  unsigned char byte;
};

TEST(WStringTest, NarrowingAndWidening) {
  // Each case pairs a wide unit with the byte its narrowing must give; the loop narrows one-unit
  // strings and compares the byte read as unsigned.
  const NarrowCase cases[] = {{u'\u2019', 0x27}, {u'\u00E9', 0xE9}, {u'\u0141', 0x41}, {u'A', 'A'}};
  for (const auto& c : cases) {
    const char16_t text[] = {c.unit, 0};
    eString narrow = eWString(text).toString();
    ASSERT_EQ(narrow.length(), 1);
    EXPECT_EQ(static_cast<unsigned char>(narrow.c_str()[0]), c.byte) << int(c.unit);
  }
  // Widening gives each byte the unit of the same unsigned value, so a high byte never becomes a
  // negative or sign-extended unit.
  eWString wide("\xE9");
  EXPECT_EQ(wide.c_str()[0], u'\u00E9');
  eWString fromString(eString("a\xFF"));
  EXPECT_EQ(fromString.c_str()[1], u'\u00FF');
}

TEST(WStringTest, SameRulesAsByteStrings) {
  eWString w(u"banana");
  EXPECT_EQ(w.replace(u'a', u'b'), 3);
  EXPECT_EQ(w.toString().equalsText("bbnbnb"), true);
  EXPECT_TRUE(eWString(u"abc").right(5).isEmpty());
  EXPECT_EQ(eWString(u"abc").findChar(0, 0), 3);
  EXPECT_EQ(eWString(7).toString().equalsText("7"), true);
  eWString a(u"x");
  eWString b(a);
  b += u"yz";
  EXPECT_EQ(a.length(), 1);
  EXPECT_EQ((b + u'!').length(), 4);
  // The sum of 20 means the wide block header alone takes 12 bytes.
  EXPECT_EQ(sizeof(eWString::Block) + 2 * 4, 12u + 2 * 4);
}

TEST(WStringTest, CompareWideToBytes) {
  EXPECT_EQ(compareWideToBytes(u"abc", "abd", 2), 0);
  // A difference returns the two units' difference, here 'c' minus 'd'.
  EXPECT_EQ(compareWideToBytes(u"abc", "abd", 3), 'c' - 'd');
  // The count only limits the comparison; equal texts stop at their terminator and give 0 even
  // with a larger count.
  EXPECT_EQ(compareWideToBytes(u"ab", "ab", 10), 0);
  EXPECT_EQ(compareWideToBytes(u"\u00E9", "\xE9", 1), 0);
  // Units compare by value and not through narrowing, which would turn this unit into 'A' and give
  // 0.
  EXPECT_GT(compareWideToBytes(u"\u0141", "A", 1), 0);
}

}  // namespace
