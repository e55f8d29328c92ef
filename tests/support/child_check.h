#pragma once
// A check that leaves objects with the process (class registrations, loaded
// trees) runs in a child, so the other tests of the binary never see them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// `check` answers "" when it holds, else what went wrong; the child prints
// `passText` on success and that answer otherwise, so a failure names itself.
template <class Check>
void expectCheckInChild(Check check, const char* passText) {
  EXPECT_EXIT(
      {
        const std::string failure = check();
        std::fprintf(stderr, "%s\n", failure.empty() ? passText : failure.c_str());
        std::exit(failure.empty() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), passText);
}
