/*
 * Creates and releases power assertions and compares the identifiers and status codes with the
 * list of assertions held at that moment. The list is shared by the whole process, so the counts
 * are right only if nothing is held at the start, and the test releases all it creates.
 */
#include "iokit/iopmlib.h"

#include <gtest/gtest.h>

namespace {

TEST(IOPMAssertion, IsHeldFromCreationToReleaseAndRefusesBadArguments) {
    IOPMAssertionID first = 7, second = 7;
    ASSERT_EQ(IOPMAssertionCreate(kIOPMAssertionTypeNoDisplaySleep, kIOPMAssertionLevelOn, &first),
              kIOReturnSuccess);
    ASSERT_EQ(IOPMAssertionCreate(kIOPMAssertionTypeNoDisplaySleep, kIOPMAssertionLevelOn, &second),
              kIOReturnSuccess);
    EXPECT_NE(first, kIOPMNullAssertionID);
    EXPECT_NE(first, second);
    EXPECT_EQ(IOPMHeldAssertions().size(), 2u);

    EXPECT_EQ(IOPMAssertionRelease(first), kIOReturnSuccess);
    // An identifier works for one release only. The repeated one fails and leaves the second
    // assertion held.
    EXPECT_EQ(IOPMAssertionRelease(first), kIOReturnNotFound);
    ASSERT_EQ(IOPMHeldAssertions().size(), 1u);
    EXPECT_EQ(IOPMHeldAssertions()[0].id, second);
    EXPECT_EQ(IOPMAssertionRelease(second), kIOReturnSuccess);

    IOPMAssertionID id = 7;
    EXPECT_EQ(IOPMAssertionCreate("NoSleepAtAll", kIOPMAssertionLevelOn, &id),
              kIOReturnBadArgument);
    // The identifier was 7 before the call, so this shows that a refused creation resets it.
    EXPECT_EQ(id, kIOPMNullAssertionID);
    EXPECT_EQ(IOPMAssertionCreate(nullptr, kIOPMAssertionLevelOn, &id), kIOReturnBadArgument);
    EXPECT_EQ(IOPMAssertionCreate(kIOPMAssertionTypeNoDisplaySleep, 17, &id), kIOReturnBadArgument);
    EXPECT_EQ(IOPMAssertionCreate(kIOPMAssertionTypeNoDisplaySleep, kIOPMAssertionLevelOn, nullptr),
              kIOReturnBadArgument);
    EXPECT_TRUE(IOPMHeldAssertions().empty());
}

}  // namespace
