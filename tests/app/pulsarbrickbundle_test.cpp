// The program as built carries its own icon in its bundle, so that its
// alert boxes show it rather than the stop sign.
#include <gtest/gtest.h>

#include "carbon/iconservices.h"

namespace {

TEST(PulsarbrickBundle, TheBuiltProgramHasItsOwnIcon) {
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(UPLOADER_PROGRAM), &ref, nullptr),
              noErr);
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRefFromFileInfo(&ref, 0, nullptr, kFSCatInfoNone, nullptr,
                                     kIconServicesNormalUsageFlag, &icon, nullptr),
              noErr);
    EXPECT_EQ(GetIconRefType(icon), OSType(kGenericApplicationIcon));
    ReleaseIconRef(icon);
}

}  // namespace
