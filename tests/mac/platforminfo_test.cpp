// The platform information over configured screens, and the names of the
// machine as the system gives them.
#include "frame/mac/platforminfo.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <string>

#include "appkit/nsoffscreenbackend.h"

using namespace Kestrovan;

namespace {

class PlatformInfoTest : public testing::Test {
protected:
    void SetUp() override { NSSetWindowBackend(&backend); }
    void TearDown() override { NSSetWindowBackend(nullptr); }
    static std::string text(const String& s) { return String(s).chars8(); }

    NSOffscreenBackend backend;
    IPlatformInfo* info = getPlatformInfo();
};

void expectRect(const Rect& r, int32 left, int32 top, int32 right, int32 bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST_F(PlatformInfoTest, OneScreen) {
    EXPECT_EQ(info->getScreenCount(), 1);
    EXPECT_EQ(info->getMainScreenIndex(), 0);
    Rect r(9, 9, 9, 9);
    EXPECT_TRUE(info->getScreenRect(0, false, r));
    expectRect(r, 0, 0, 1440, 900);
    EXPECT_FALSE(info->getScreenRect(1, false, r));
    EXPECT_FALSE(info->getScreenRect(-1, false, r));
    expectRect(r, 0, 0, 1440, 900);  // untouched
    EXPECT_TRUE(info->getDesktopRect(r));
    expectRect(r, 0, 0, 1440, 900);
    // The 22-pixel menu bar is left out.
    EXPECT_TRUE(info->getMainScreenWorkArea(r));
    expectRect(r, 0, 22, 1440, 900);
    EXPECT_EQ(info->getBitsPerPixel(5), 0);
}

TEST_F(PlatformInfoTest, WorkAreasAreDeliberatelyInScreenCoordinatesLikeEveryOtherRectangle) {
    // Work areas are turned into y-down coordinates too, so callers need no second kind.
    // A menu bar of 22 pixels and a dock of 50 at the bottom.
    NSScreenInfo main{CGRectMake(0, 0, 1440, 900), CGRectMake(0, 50, 1440, 828)};
    main.bitsPerPixel = 16;
    // A second screen to the right, top-aligned.
    NSScreenInfo second = NSOffscreenBackend::screenOfSize(1440, 132, 1024, 768, 0);
    backend.setScreens({main, second});

    EXPECT_EQ(info->getScreenCount(), 2);
    Rect r;
    EXPECT_TRUE(info->getScreenRect(0, true, r));
    expectRect(r, 0, 22, 1440, 850);
    EXPECT_TRUE(info->getMainScreenWorkArea(r));
    expectRect(r, 0, 22, 1440, 850);
    EXPECT_TRUE(info->getScreenRect(1, false, r));
    expectRect(r, 1440, 0, 2464, 768);
    EXPECT_TRUE(info->getScreenRect(1, true, r));
    expectRect(r, 1440, 0, 2464, 768);
    EXPECT_TRUE(info->getDesktopRect(r));
    expectRect(r, 0, 0, 2464, 900);
    EXPECT_EQ(info->getBitsPerPixel(-1), 32);
    EXPECT_EQ(info->getBitsPerPixel(0), 16);
}

TEST_F(PlatformInfoTest, NamesIncludingTheOSNameComeFromTheSystemOnPurpose) {
    utsname system;
    ASSERT_EQ(uname(&system), 0);
    String name;
    // The OS name is the running system's own, not a fixed name.
    EXPECT_TRUE(info->getOSName(name));
    EXPECT_EQ(text(name), system.sysname);
    EXPECT_TRUE(info->getMachineName(name));
    EXPECT_EQ(text(name), system.machine);
    int32 major = -1, minor = -1, bugFix = -1;
    EXPECT_TRUE(info->getOSVersion(major, minor, bugFix));
    EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor),
              std::string(system.release)
                  .substr(0, std::to_string(major).size() + 1 + std::to_string(minor).size()));
    EXPECT_GE(bugFix, 0);

    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_TRUE(info->getComputerName(name));
    EXPECT_EQ(text(name), host);
    EXPECT_TRUE(info->getUserName(name));
    EXPECT_FALSE(name.isEmpty());

    auto* object = static_cast<PlatformInfo*>(info);
    EXPECT_STREQ(object->getClassName(), "PlatformInfo");
    void* part = nullptr;
    EXPECT_EQ(object->getInterface(IPlatformInfo::iid, &part), kResultOk);
    EXPECT_EQ(part, info);
    object->dropReference();
}

}  // namespace
