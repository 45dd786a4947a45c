// For checks of state that a process keeps once made (a set-up that happens
// once, a shared object that cannot be reset): the test runs them in a child
// started afresh, with the threadsafe death-test style, and the child ends
// with exitWithTheFailures, which writes the failures of its checks where the
// parent shows them and exits with 1 when there were any, else 0:
//
//     GTEST_FLAG_SET(death_test_style, "threadsafe");
//     EXPECT_EXIT({ checks(); KestrovanTest::exitWithTheFailures(); },
//                 testing::ExitedWithCode(0), "");
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace KestrovanTest {

[[noreturn]] inline void exitWithTheFailures() {
    const testing::TestResult* result =
        testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); i++) {
        const testing::TestPartResult& part = result->GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?",
                         part.line_number(), part.message());
    }
    std::exit(testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace KestrovanTest
