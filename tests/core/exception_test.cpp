/*
 * Checks eFileNotFoundException's message text, its type record, and that a copy shares the file
 * name's storage.
 */
#include <gtest/gtest.h>

#include "core/lang/Exception.h"

namespace {

TEST(ExceptionTest, FileNotFoundMessage) {
  try {
    throw eFileNotFoundException("a.wav");
  } catch (const eException& e) {
    EXPECT_STREQ(e.message().c_str(), "File not found: a.wav");
    // Not registered: the family answers eObject's record.
    EXPECT_EQ(e.getTypeInfo(), &eObject::typeInfo);
  }
}

TEST(ExceptionTest, CopySharesTheNameAndTheMessage) {
  const eFileNotFoundException e("levels/x.ar");
  const eFileNotFoundException copy(e);
  // Equal blocks mean the copy points at the same storage, not a new buffer.
  EXPECT_EQ(copy._fileName.block(), e._fileName.block());
  EXPECT_EQ(copy.message(), e.message());
}

}  // namespace
