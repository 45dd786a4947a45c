// skipPrivilegedSetUp: a test whose set-up needs rights an ordinary user
// lacks (root's chown and setuid, a user, mount or other namespace, a mount,
// /proc hidden, a FAT file system mounted) skips where it cannot make that
// set-up, saying why. Where KESTROVAN_TEST_PRIVILEGED=1 (CI's stages as root)
// every such set-up must be possible: the test fails there with the reason
// instead. Call it as the test's last statement,
//     if (geteuid() != 0)
//         return KestrovanTest::skipPrivilegedSetUp("... is made as root (chown)");
// or, where only some cases of a table need the rights, after the other cases.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <source_location>
#include <string>

namespace KestrovanTest {

inline bool privilegedSetUpsRequired() {
    const char* value = std::getenv("KESTROVAN_TEST_PRIVILEGED");
    return value && std::strcmp(value, "1") == 0;
}

inline void skipPrivilegedSetUp(const std::string& reason,
                                std::source_location where = std::source_location::current()) {
    if (privilegedSetUpsRequired())
        GTEST_MESSAGE_AT_(where.file_name(), static_cast<int>(where.line()), "",
                          ::testing::TestPartResult::kNonFatalFailure)
            << reason << " (KESTROVAN_TEST_PRIVILEGED=1: this set-up must be possible here)";
    else
        GTEST_MESSAGE_AT_(where.file_name(), static_cast<int>(where.line()), "",
                          ::testing::TestPartResult::kSkip)
            << reason;
}

}  // namespace KestrovanTest
