#pragma once
// Loads of damaged archives, each of which must end the process with the
// reader's own message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/support/archive_bytes.h"

// One record after a header for one entry, as 32-bit words, and the fatal
// message (a regular expression) its load must end in.
struct DamagedRecord {
  std::vector<uint32_t> body;
  const char* message;
};

// Each load runs as a death test, its standard output joined to the error stream.
inline void expectLoadsDie(std::initializer_list<DamagedRecord> cases) {
  for (const DamagedRecord& c : cases) {
    SCOPED_TRACE(c.message);
    ArchiveBytes b = archiveHeader(137, 1);
    for (uint32_t v : c.body) putInt(b, v);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          errno = 0;
          loaded(b);
        },
        ::testing::ExitedWithCode(1), c.message);
  }
}
