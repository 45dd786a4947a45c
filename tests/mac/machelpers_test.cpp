// The colour, string, image and date helpers of the platform layer: colours
// of the window system and back, the colour panel, framework strings as
// string objects, pictures at an opacity, and file dates as framework times.
#include "frame/mac/machelpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include "appkit/nscolor.h"
#include "appkit/nscolorpanel.h"
#include "appkit/nscursor.h"
#include "appkit/nsimage.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nsstringobject.h"
#include "carbon/carbonevents.h"
#include "components/fmessage.h"
#include "containers/cmtime.h"
#include "coregraphics/cgimage.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoaeventhandler.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/ucrosshairpreference.h"
#include "gui/core/ucolorselectorface.h"
#include "gui/graphics/ucolorselector.h"
#include "gui/values/ufurthervalues.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;

namespace {

TEST(MacColorObjects, ChannelsGoOutAndComeBackScaledBy65534) {
    NSAutoreleasePool pool;
    UColor white;
    // 0xFFFE is 65534, the full value of a channel, and so becomes exactly 1.0.
    white.setChannels(0xFFFE, 0xFFFE, 0xFFFE);
    NSColor* colour = makeNSColor(white, 0.25f);
    EXPECT_EQ(colour->redComponent(), 1.0);
    EXPECT_EQ(colour->retainCount(), 2u);  // the caller's and the pool's
    UColor back;
    float alpha = 0;
    EXPECT_TRUE(convertNSColor(colour, back, &alpha));
    EXPECT_EQ(back.red, 65534);
    EXPECT_EQ(back.blue, 65534);
    EXPECT_FLOAT_EQ(alpha, 0.25f);
    // Gives back only the caller's reference; the pool drops its own when it goes out of scope.
    colour->release();

    UColor some;
    some.setChannels(0x1234, 0x8000, 0x0101);
    colour = makeNSColor(some, 1);
    EXPECT_TRUE(convertNSColor(colour, back, nullptr));
    // Uneven values have to survive the division and the multiplication back: 0x1234 is 4660,
    // which becomes about 0.0711 and has to return as 4660, not one less.
    EXPECT_EQ(back.red, 0x1234);
    EXPECT_EQ(back.green, 0x8000);
    EXPECT_EQ(back.blue, 0x0101);
    colour->release();

    // A pattern has no RGB form: nothing changes.
    UColor kept = some;
    EXPECT_FALSE(convertNSColor(NSColor::patternColor(), kept, &alpha));
    EXPECT_EQ(kept.red, some.red);
    EXPECT_FALSE(convertNSColor(nullptr, kept, nullptr));
    // A grey colour does have an RGB form: white 1 fills all three channels with 65534.
    EXPECT_TRUE(convertNSColor(NSColor::colorWithDeviceWhite(1, 1), back, nullptr));
    EXPECT_EQ(back.green, 65534);
}

// Runs the colour panel without a user. The backend is set before the event handler is created,
// and TearDown goes the other way round, so the handler never outlives the backend it was made
// under.
class ColorPanelTest : public testing::Test {
protected:
    void SetUp() override {
        NSSetWindowBackend(&backend);
        handler = new CocoaEventHandler;
    }
    void TearDown() override {
        handler->dropReference();
        NSSetWindowBackend(nullptr);
    }
    // What the user does in the panel once it runs: picks a colour, then
    // presses OK (or closes the panel without it).
    void userPicks(NSColor* colour, bool ok = true) {
        NSColorPanel* panel = NSColorPanel::sharedColorPanel();
        // The closure holds a bare pointer and runs later, so the colour is retained here and
        // released there once the panel has taken it.
        colour->retain();
        // Has to be scheduled before the panel is opened: the call that opens it does not return
        // until the panel closes, and this step, run from inside that wait, is what closes it.
        NSPerformAfterDelay(
            panel,
            [panel, colour, ok] {
                EXPECT_TRUE(panel->isVisible());
                panel->setColor(colour);
                colour->release();
                if (ok)
                    panel->ok();
                else
                    panel->performClose();
            },
            0.02);
    }
    NSOffscreenBackend backend;
    CocoaEventHandler* handler = nullptr;
};

TEST_F(ColorPanelTest, ThePanelRunsUntilClosedAndHandsBackTheChosenColour) {
    UColor colour;
    colour.setChannels(0xFFFE, 0, 0);
    userPicks(NSColor::colorWithCalibratedRed(0, 0.5, 1, 1));
    // Half of 65534 gives the 32767 expected for green, and a full 1 gives 65534 for blue.
    EXPECT_TRUE(pickColor(colour));
    EXPECT_EQ(colour.red, 0);
    EXPECT_EQ(colour.green, 32767);
    EXPECT_EQ(colour.blue, 65534);
    EXPECT_FALSE(NSColorPanel::sharedColorPanel()->isVisible());

    userPicks(NSColor::patternColor());
    // OK was pressed, but a pattern cannot be turned into RGB, so it counts as nothing chosen.
    EXPECT_FALSE(pickColor(colour));
    EXPECT_EQ(colour.green, 32767);  // unchanged

    // Closed without OK: nothing chosen.
    userPicks(NSColor::colorWithCalibratedRed(1, 1, 1, 1), false);
    EXPECT_FALSE(pickColor(colour));
    // White was set in the panel before it closed; had it been taken, red would be 65534 here.
    EXPECT_EQ(colour.red, 0);
    EXPECT_EQ(colour.green, 32767);
    EXPECT_FALSE(NSColorPanel::sharedColorPanel()->isVisible());
}

// The cross-hair preference's colour cells ask for the platform's panel:
// the cell's colour value takes what the user picks there.
TEST_F(ColorPanelTest, ACrossHairColourCellPicksItsColourInThePanel) {
    auto* preference = new UCrossHairPreference;
    auto* colour = static_cast<UColorValue*>(preference->getValue("lineColor"));
    // Starts from a colour that differs from the expected one in each channel, so that an
    // unchanged value cannot pass.
    colour->setColor(UColor(uint32(0x102030)));
    auto* cell = new UControl(URect(0, 0, 10, 10), nullptr, colour, 0);
    FMessage message("ColorCell Selected");
    message.setObject("ColorCell", cell, FMessage::kBorrow);
    // The dialog hook is shared by the whole program. It is replaced by one that fails the test,
    // which proves that the panel is used instead, and it is put back afterwards for other tests.
    auto* savedDialog = ColorSelectorFace::runDialog;
    ColorSelectorFace::runDialog = [](UColorSelector&) { ADD_FAILURE() << "the dialog ran"; };

    userPicks(NSColor::colorWithCalibratedRed(0, 0.5, 1, 1));
    EXPECT_EQ(preference->handleMessage(message), 1);
    // The value packs eight bits per channel as red, green, blue. Green 32767 keeps its upper byte
    // 0x7F, and blue 65534 gives 0xFF.
    EXPECT_EQ(colour->getValue(), 0x007FFF);  // red 0, green 0.5, blue 1
    EXPECT_FALSE(NSColorPanel::sharedColorPanel()->isVisible());

    ColorSelectorFace::runDialog = savedDialog;
    cell->dropReference();
    preference->dropReference();
}

TEST(MacStrings, FrameworkTextBecomesAStringObjectNeverNull) {
    NSAutoreleasePool pool;
    // Empty text gives an empty object and not null, so callers can pass the result on without a
    // check.
    NSStringObject* empty = toNSString(String());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length(), 0u);
    String text;
    text.assignText16(u"Grüße ✓");
    NSStringObject* made = toNSString(text);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->characters(), u"Grüße ✓");
    EXPECT_EQ(made->UTF8String(), "Grüße ✓");
    // Pairs become one code point; a lone half of a pair becomes U+FFFD.
    EXPECT_EQ(NSUTF8FromUTF16(u"\U0001F3B9 a"), "\xF0\x9F\x8E\xB9 a");
    // The first half is followed by a letter and the second has no first half before it. Each is
    // replaced on its own by the three bytes EF BF BD, and the letter between them is kept.
    const char16_t lone[] = {u'x', char16_t(0xD83C), u'y', char16_t(0xDFB9), 0};
    EXPECT_EQ(NSUTF8FromUTF16(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

TEST(MacImages, APictureIsDrawnAtTheOpacity) {
    const uint8_t pixel[4] = {255, 255, 0, 0};  // opaque red, alpha first
    // The provider refers to the pixel array without copying it, so the array has to stay alive as
    // long as the image.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixel, 4, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(1, 1, 8, 32, 4, space, kCGImageAlphaFirst, provider, nullptr,
                                     false, kCGRenderingIntentDefault);
    // The image holds its own references to the colour space and the provider, so the test can
    // give up both here.
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    ASSERT_NE(image, nullptr);
    NSImage* picture = makeNSImage(image, 0.5f);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size().width, 1);
    NSCursor cursor(picture, {0, 0});
    int width = 0, height = 0;
    auto pixels = cursor.imagePixels(width, height);
    ASSERT_EQ(pixels.size(), 1u);
    // Opacity 0.5 of 255 is 127.5, so the tolerance of 2 leaves room for rounding. Red comes out
    // the same, as it is multiplied by the alpha.
    EXPECT_NEAR(double(pixels[0] >> 24), 128, 2);
    EXPECT_NEAR(double((pixels[0] >> 16) & 0xFF), 128, 2);  // premultiplied red
    EXPECT_EQ(pixels[0] & 0xFFFF, 0u);
    picture->release();
    CGImageRelease(image);
    EXPECT_EQ(makeNSImage(nullptr, 1), nullptr);
}

// The framework time of a moment, made the way the framework makes one from
// the local wall clock.
uint32 localFrameworkSeconds(time_t moment) {
    // Uses the time zone of the machine, so the expected times hold wherever the tests run.
    tm local{};
    localtime_r(&moment, &local);
    // The C library counts months from 0 and years from 1900, hence the two additions.
    CmTime expected(CmDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900), local.tm_hour,
                    local.tm_min, local.tm_sec);
    return expected.getSeconds();
}

TEST(MacDates, UTCMomentsBecomeLocalFrameworkTimes) {
    // 15 July 2021 10:20:30 UTC (summer) and 3 January 2000 00:00:00 UTC.
    for (time_t moment : {time_t(1626344430), time_t(946857600)}) {
        // Moves the start of counting from 1970 to 1904, which lies 2082844800 seconds earlier.
        const double since1904 = double(moment) + 2082844800.0;
        // The seconds are split into the upper 16 and lower 32 bits; both moments stay below
        // 4294967296, so the upper part is 0. The fraction 0x8000 is half a second and must not
        // round the time up.
        UTCDateTime utc{uint16_t(uint64_t(since1904) >> 32), uint32_t(uint64_t(since1904)), 0x8000};
        CmTime time;
        EXPECT_TRUE(convertUTCToCmTime(time, utc));
        // The offset from UTC has to be the one in force at the moment itself, not today's, or one
        // of the two dates would be an hour off in zones with summer time.
        EXPECT_EQ(time.getSeconds(), localFrameworkSeconds(moment)) << moment;
    }
}

TEST(MacDates, AFilesDatesComeFromTheLinkItself) {
    KestrovanTest::TemporaryFolder folder;
    const std::string file = folder.path() + "/firmware.syx";
    int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    // The first entry is the access time, the second the modification time.
    const timespec times[2] = {{1626344430, 0}, {1626344430, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    CmTime created, modified;
    EXPECT_TRUE(getFileDates(file.c_str(), &created, &modified));
    EXPECT_EQ(modified.getSeconds(), localFrameworkSeconds(1626344430));
    // The file was created only now, yet its creation date is expected to match the earlier
    // modification date set above.
    EXPECT_EQ(created.getSeconds(), modified.getSeconds());
    CmTime untouched;
    // The 7 is a marker: a missing file has to leave the caller's time as it was. The date that is
    // not wanted may be null.
    untouched.setSeconds(7);
    EXPECT_FALSE(getFileDates((folder.path() + "/missing").c_str(), &untouched, nullptr));
    EXPECT_EQ(untouched.getSeconds(), 7u);
}

}  // namespace
