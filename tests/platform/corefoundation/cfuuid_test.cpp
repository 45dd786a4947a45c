/*
 * Creates two UUIDs and checks that their bytes differ, their fixed bits and their retain
 * counting.
 */
#include "corefoundation/cfuuid.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CFUUID, CreatesDistinctVersion4UUIDs) {
    CFUUIDRef a = CFUUIDCreate(kCFAllocatorDefault);
    CFUUIDRef b = CFUUIDCreate(kCFAllocatorDefault);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    CFUUIDBytes ba = CFUUIDGetUUIDBytes(a), bb = CFUUIDGetUUIDBytes(b);
    EXPECT_NE(0, std::memcmp(&ba, &bb, sizeof(ba)));
    // The high four bits of byte 6 hold the version, 4; the top two of byte 8 hold the variant,
    // binary 10.
    EXPECT_EQ(0x40, ba.byte6 & 0xF0);
    EXPECT_EQ(0x80, ba.byte8 & 0xC0);
    EXPECT_EQ(1, CFGetRetainCount(a));
    CFRetain(a);
    EXPECT_EQ(2, CFGetRetainCount(a));
    CFRelease(a);
    CFRelease(a);
    CFRelease(b);
}
