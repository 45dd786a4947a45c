// The kinds of bitmaps: delegated and animated bitmaps, sections, film
// strips, skin bitmaps, icon bitmaps and bitmap files; the bitmap component
// made by class ID.
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/classfactory.h"
#include "gui/graphics/uanimation.h"
#include "gui/graphics/ubitmapsection.h"
#include "gui/graphics/udelegatedbitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/uiconbitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "gui/graphics/uskinbitmap.h"
#include "storage/fnpath.h"
#include "support/bitmappixels.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The red and green of the pixels a drawing leaves at the target's (0, 0)
// and its bottom-right pixel.
struct Drawn {
    // Components are indexed alpha, red, green, blue, so index 0 tells whether something landed
    // and index 2 is the green that the film strip test reads.
    Pixel first, last;
};
// Runs draw on an offscreen over a fresh w x h target. The inner block destroys the offscreen
// before the pixels are read, so no drawing device is still at work on the target when the result
// is taken.
template <class F>
Drawn drawInto(int32 w, int32 h, F draw) {
    UDIBitmap target(Point(w, h), 32);
    {
        UOffscreen offscreen(&target);
        draw(offscreen);
    }
    return {pixelAt(target, 0, 0), pixelAt(target, w - 1, h - 1)};
}

TEST(UDelegatedBitmap, PassesOperationsToItsSource) {
    UBitmap* source = gradientBitmap(30, 20);
    UDelegatedBitmap delegated(source);
    EXPECT_EQ(delegated.getWidth(), 30);
    EXPECT_EQ(delegated.getHeight(), 20);
    EXPECT_EQ(delegated.getRect(), URect(0, 0, 30, 20));
    // Geometry and pixels come from the source, but there is no CGImage, and the source bitmap
    // reported is the delegating object itself, not the bitmap it wraps.
    EXPECT_EQ(delegated.getCGImage(), nullptr);
    EXPECT_EQ(delegated.getSourceBitmap(), &delegated);
    EXPECT_FALSE(delegated.refresh());
    EXPECT_TRUE(delegated.createPixels());
    UBitmapInfo info;
    // A null record is answered with 1 here, while UBitmapImp answers 2 to the same call.
    EXPECT_EQ(delegated.getBitmapInfo(nullptr), 1);
    ASSERT_EQ(delegated.getBitmapInfo(&info), 0);
    // pixels points at the source's first row, yet rowBytes is -1, so a caller cannot step from
    // row to row with this record.
    EXPECT_EQ(info.rowBytes, -1);
    EXPECT_EQ(info.pixels, source->getRow(0));
    EXPECT_EQ(info.width, 30);
    // The colour is set through the wrapper but lands on the shared source, so other users of that
    // bitmap see it too.
    delegated.setTransparentColor(UColor(uint32(0x0A0B0C)));
    EXPECT_TRUE(source->hasTransparency());
    // The source rectangle starts at (5, 6) and is 2 x 2, so target (0, 0) shows source pixel (5,
    // 6) and target (1, 1) shows (6, 7).
    Drawn d = drawInto(2, 2, [&](UDrawDevice& device) {
        delegated.draw(&device, URect(5, 6, 7, 8), URect(0, 0, 2, 2), 4);
    });
    EXPECT_EQ(d.first, (Pixel{255, 5, 6, 0}));
    EXPECT_EQ(d.last, (Pixel{255, 6, 7, 0}));
    source->dropReference();
}

// An animation that draws nothing or claims the drawing.
class FixedAnimation : public UAnimation {
public:
    explicit FixedAnimation(int32 answer) : UAnimation(nullptr, 10), answer(answer) {}
    // Draws nothing whatever the answer is. An answer of 0 lets the animated bitmap go on to draw
    // its source, 1 makes it stop there; calls shows that the animation was asked at all.
    int32 draw(UDrawDevice*, const URect&, const URect&) override {
        calls++;
        return answer;
    }
    int32 answer;
    int calls = 0;
};

TEST(UAnimatedBitmap, DrawsLikeItsSourceUnlessTheAnimationDrew) {
    UBitmap* source = gradientBitmap(4, 4);
    UAnimatedBitmap animated(source);
    auto draw = [&] {
        return drawInto(4, 4, [&](UDrawDevice& device) {
            animated.draw(&device, URect(0, 0, 4, 4), URect(0, 0, 4, 4), 4);
        });
    };
    EXPECT_EQ(draw().last, (Pixel{255, 3, 3, 0}));
    FixedAnimation silent(0), drawing(1);
    animated.setAnimation(&silent);
    EXPECT_EQ(draw().last, (Pixel{255, 3, 3, 0}));
    EXPECT_EQ(silent.calls, 1);
    animated.setAnimation(&drawing);
    // The animation claimed the drawing without touching the target, so a pixel still at zero
    // proves that the source was not drawn.
    EXPECT_EQ(draw().last, (Pixel{0, 0, 0, 0}));
    // Both animations are declared after the animated bitmap and are therefore destroyed before
    // it. Detaching here keeps it from pointing at a dead object.
    animated.setAnimation(nullptr);
    source->dropReference();
}

TEST(UBitmapSection, MapsEveryRectangleOntoItsSource) {
    UBitmap* source = gradientBitmap(100, 100);
    // Right and bottom are exclusive: 50 - 20 gives the width 30 and 30 - 10 the height 20. Seen
    // from outside, the section's own coordinates start at (0, 0).
    UBitmapSection section(source, URect(20, 10, 50, 30));
    UBitmapSection other(source, URect(0, 0, 10, 10));
    EXPECT_EQ(section.getWidth(), 30);
    EXPECT_EQ(section.getHeight(), 20);
    EXPECT_EQ(section.getRect(), URect(0, 0, 30, 20));
    EXPECT_TRUE(section.isOfClass("UDelegatedBitmap", true));
    // Rectangles are given in section coordinates and shifted by (20, 10): (0, 0) reads source
    // (20, 10), and the last pixel (29, 19) reads (49, 29).
    Drawn d = drawInto(30, 20, [&](UDrawDevice& device) {
        section.draw(&device, URect(0, 0, 30, 20), URect(0, 0, 30, 20), 4);
    });
    EXPECT_EQ(d.first, (Pixel{255, 20, 10, 0}));
    EXPECT_EQ(d.last, (Pixel{255, 49, 29, 0}));
    // The rectangle is again relative to the section, not to the source, so the copy's pixel (9,
    // 9) is source (29, 19). The result is a bitmap of its own that the caller must release.
    UBitmap* copy = section.createSection(URect(0, 0, 10, 10));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidth(), 10);
    EXPECT_EQ(pixelAt(*copy, 0, 0), (Pixel{255, 20, 10, 0}));
    EXPECT_EQ(pixelAt(*copy, 9, 9), (Pixel{255, 29, 19, 0}));
    copy->dropReference();
    // The transparent colour is the source's: every section is keyed.
    section.setTransparentColor(UColor(uint32(0x010203)));
    EXPECT_TRUE(other.hasTransparency());
    // Cloning keeps the section's rectangle and shares the source bitmap; the pixels are not
    // duplicated.
    auto* clone = static_cast<UBitmapSection*>(section.clone());
    EXPECT_EQ(clone->getSection(), URect(20, 10, 50, 30));
    EXPECT_EQ(clone->getSource(), source);
    clone->dropReference();
    source->dropReference();
}

TEST(UFilmStrip, FrameGeometryAndFrameChoice) {
    UBitmap* vertical = gradientBitmap(32, 320);
    // Ten frames share a height of 320, so each is 32 high and frame 3 covers rows 96 to 128. The
    // strip reports the size of one frame as its own, and unlike a plain delegated bitmap it names
    // the real source.
    UFilmStrip strip(vertical, 10, UFilmStrip::kVertical, 100, 0);
    URect frame;
    strip.getFrameRect(frame, 3);
    EXPECT_EQ(frame, URect(0, 96, 32, 128));
    EXPECT_EQ(strip.getRect(), URect(0, 0, 32, 32));
    EXPECT_EQ(strip.getSourceBitmap(), vertical);
    // The chosen frame shifts what draw reads: source rectangle (0, 0, 16, 16) starts at strip row
    // 2 * 32 = 64.
    strip.setFrame(2);
    Drawn d = drawInto(16, 16, [&](UDrawDevice& device) {
        strip.draw(&device, URect(0, 0, 16, 16), URect(0, 0, 16, 16), 4);
    });
    EXPECT_EQ(d.first[2], 64);  // strip row 64 = frame 2's first
    // drawFrameAt: fraction -> frame, clamped, not scaled to the rectangle.
    const struct {
        // 0.05 and 0.06 straddle the change from frame 0 to frame 1. This fits rounding over the
        // nine steps between ten frames: 0.45 goes to 0 and 0.54 to 1, where truncating would give
        // 0 for both. The last two entries lie outside 0 to 1 and end at the last and first frame.
        double fraction;
        int32 frame;
    } choices[] = {{0.05, 0}, {0.06, 1}, {1.5, 9}, {-0.2, 0}};
    for (auto c : choices) {
        SCOPED_TRACE(c.fraction);
        Drawn at = drawInto(40, 40, [&](UDrawDevice& device) {
            strip.drawFrameAt(&device, c.fraction, URect(0, 0, 40, 40), 4);
        });
        // Green holds eight bits, so frame 9 at row 288 shows up as 288 - 256 = 32.
        EXPECT_EQ(at.first[2], uint8(c.frame * 32));  // green: the strip row, mod 256
        EXPECT_EQ(at.last[0], 0);                     // the 32 x 32 frame leaves the corner
    }
    vertical->dropReference();

    UBitmap* horizontal = gradientBitmap(100, 20);
    // 100 / 3 is cut to 33, so frame 2 spans 66 to 99 and the last column belongs to no frame.
    UFilmStrip across(horizontal, 3, UFilmStrip::kHorizontal, 100, 0);
    across.getFrameRect(frame, 2);
    EXPECT_EQ(frame, URect(66, 0, 99, 20));
    EXPECT_EQ(across.getWidth(), 33);
    // A frame count of 0 is taken as 1, which makes the whole bitmap the single frame.
    UFilmStrip single(horizontal, 0, UFilmStrip::kHorizontal, 100, 0);
    EXPECT_EQ(single.getFrameCount(), 1);
    EXPECT_EQ(single.getRect(), URect(0, 0, 100, 20));
    horizontal->dropReference();
}

TEST(UBitmapFile, LoadsOnlyThePixelsItWasGiven) {
    UBitmapFile file;
    EXPECT_EQ(file.load(), nullptr);
    EXPECT_EQ(file.getRow(0), nullptr);  // nothing allocated
    UBitmap* source = gradientBitmap(3, 2);
    // Built from a bitmap, the file object has pixels to offer, so load succeeds without a file
    // being named.
    UBitmapFile copy(source);
    EXPECT_NE(copy.load(), nullptr);
    EXPECT_EQ(copy.getWidth(), 3);
    EXPECT_EQ(pixelAt(copy, 2, 1), (Pixel{255, 2, 1, 0}));
    source->dropReference();
}

// The current skin of these tests: a name and the bitmaps it has.
struct TestSkin {
    // Shared by the lookups below: changing it changes what the skin offers, but a skin bitmap
    // notices only when it looks its name up again.
    static inline int32 size = 0;  // 0: the skin lacks "knob"
    // Each hit makes a new bitmap and keeps no pointer to it, so its reference passes to the
    // caller.
    static UBitmap* find(const char* name) {
        if (std::strcmp(name, "knob") != 0 || size == 0)
            return nullptr;
        auto* bitmap = new UBitmap(Point(size, size));
        bitmap->fill(UColor(uint32(0x00FF00)));
        return bitmap;
    }
};

TEST(USkinBitmap, FollowsTheSkinAndResizesItsPicture) {
    // The lookup hook is static and outlives this test, so the old value is kept and put back at
    // the end.
    USkinBitmap::FindSkinBitmap previous = USkinBitmap::findSkinBitmap;
    USkinBitmap::findSkinBitmap = TestSkin::find;
    TestSkin::size = 0;
    USkinBitmap knob("knob");
    EXPECT_FALSE(knob.isValid());
    EXPECT_EQ(knob.getWidth(), 0);
    EXPECT_EQ(knob.load(), nullptr);
    EXPECT_FALSE(knob.resize(UPoint(10, 10)));
    // Drawing an empty skin bitmap draws nothing (no outline).
    EXPECT_EQ(drawInto(4, 4,
                       [&](UDrawDevice& device) {
                           knob.draw(&device, URect(0, 0, 4, 4), URect(0, 0, 4, 4), 4);
                       })
                  .first,
              (Pixel{0, 0, 0, 0}));

    TestSkin::size = 8;
    // The new size reaches the existing object through this notification, which makes it look up
    // its name again.
    ISkinDependent::notifySkinChanged();
    EXPECT_TRUE(knob.isValid());
    EXPECT_EQ(knob.getWidth(), 8);
    UBitmap* held = knob.getSourceBitmap();
    // Asking for the size it already has answers false and keeps the same bitmap object, so
    // pointers to the picture stay good.
    EXPECT_FALSE(knob.resize(UPoint(8, 8)));
    EXPECT_EQ(knob.getSourceBitmap(), held);
    EXPECT_TRUE(knob.resize(UPoint(16, 4)));
    EXPECT_EQ(knob.getWidth(), 16);
    EXPECT_EQ(knob.getHeight(), 4);
    EXPECT_EQ(knob.getDepth(), 32);
    // The bottom-right pixel of the 16 x 4 result is opaque green, so the 8 x 8 picture was
    // stretched to the new size and not just placed in a larger bitmap.
    EXPECT_EQ(pixelAt(*knob.getSourceBitmap(), 15, 3), (Pixel{255, 0, 255, 0}));

    auto* clone = static_cast<USkinBitmap*>(knob.clone());
    EXPECT_STREQ(clone->getName().chars8(), "knob");
    // The clone must be registered in its own right, or it would miss later skin changes.
    EXPECT_TRUE(ISkinDependent::isRegistered(clone));
    clone->dropReference();
    TestSkin::size = 0;
    // The hook goes back before the notification, so the last lookup already runs through the
    // previous hook and the knob lets go of the test's picture.
    USkinBitmap::findSkinBitmap = previous;
    ISkinDependent::notifySkinChanged();
    EXPECT_FALSE(knob.isValid());
}

TEST(UIconBitmap, AlertIconsAndIconsOfFiles) {
    // The first three kinds are the class's own constants, each mapped to a system icon type. The
    // last passes an icon type directly as the kind.
    const struct {
        int32 kind;
        OSType type;
    } kinds[] = {{UIconBitmap::kCaution, kAlertCautionIcon},
                 {UIconBitmap::kStop, kAlertStopIcon},
                 {UIconBitmap::kNote, kAlertNoteIcon},
                 {int32(kGenericFolderIcon), kGenericFolderIcon}};
    for (auto k : kinds) {
        UIconBitmap icon(k.kind);
        EXPECT_EQ(GetIconRefType(icon.getIcon()), k.type);
        EXPECT_EQ(icon.getWidth(), 128);
        EXPECT_EQ(icon.getHeight(), 128);
    }
    // The stop icon centred in 200 x 200 (at 36, 36): red above its white
    // bar, white in the bar, nothing at the corners.
    UIconBitmap stop(UIconBitmap::kStop);
    UDIBitmap target(Point(200, 200), 32);
    {
        UOffscreen offscreen(&target);
        // Source and target sizes differ, but the icon is not scaled: (200 - 128) / 2 = 36 on each
        // side, so target (100, 60) is icon pixel (64, 24).
        stop.draw(&offscreen, URect(0, 0, 128, 128), URect(0, 0, 200, 200), 4);
    }
    Pixel red = pixelAt(target, 100, 60);
    EXPECT_EQ(red[0], 255);
    EXPECT_GT(red[1], 180);
    EXPECT_LT(red[2], 60);
    EXPECT_EQ(pixelAt(target, 100, 100), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(target, 30, 30)[0], 0);
    EXPECT_EQ(pixelAt(target, 50, 100)[0], 255);
    // This point is inside the icon's square, at its column 2, so alpha 0 here shows that the
    // icon's transparent parts leave the target untouched.
    EXPECT_EQ(pixelAt(target, 38, 100)[0], 0);  // left of the octagon

    // An unknown type: no icon, size 0, outline drawing.
    UIconBitmap unknown(int32(0x7a7a7a7a));
    EXPECT_EQ(unknown.getIcon(), nullptr);
    EXPECT_EQ(unknown.getWidth(), 0);
    // Giving a size does not help an unknown type: there is still no icon.
    UIconBitmap sized(UPoint(32, 32), int32(0x7a7a7a7a));
    EXPECT_EQ(sized.getIcon(), nullptr);

    KestrovanTest::TemporaryFolder folder;
    std::string file = folder.path() + "/notes.txt";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const struct {
        std::string path;
        OSType type;
    } files[] = {{file, kGenericDocumentIcon},
                 {folder.path(), kGenericFolderIcon},
                 {"/", kGenericHardDiskIcon}};
    for (const auto& entry : files) {
        SCOPED_TRACE(entry.path);
        FNPath path;
        ASSERT_TRUE(path.setFromPosixPath(entry.path.c_str()));
        UIconBitmap icon(path);
        EXPECT_EQ(GetIconRefType(icon.getIcon()), entry.type);
        EXPECT_EQ(icon.getWidth(), 128);
    }
    FNPath missing;
    missing.setFromPosixPath((folder.path() + "/missing").c_str());
    UIconBitmap none(missing);
    EXPECT_EQ(none.getIcon(), nullptr);
    EXPECT_EQ(none.getWidth(), 0);
    UIconBitmap sizedNone(UPoint(48, 48), missing);
    EXPECT_EQ(sizedNone.getIcon(), nullptr);
    // A clone holds its own acquisition of the icon.
    auto* clone = static_cast<UIconBitmap*>(stop.clone());
    EXPECT_EQ(clone->getIcon(), stop.getIcon());
    clone->dropReference();
    // Checked after the clone is gone, so its release must not have taken the icon away from the
    // original.
    EXPECT_EQ(GetIconRefType(stop.getIcon()), kAlertStopIcon);
}

// The record as a plug-in built against the interface reads it.
struct PlugInBitmapInfo {
    // The order and widths of these fields are a binary contract. With 8-byte pointers, for
    // example, depth sits at 8, padding follows and data starts at 16, so moving or resizing a
    // field would make plug-ins read wrong values.
    int32_t width;
    int32_t height;
    int16_t depth;
    void* data;
    void* pixels;
    int32_t rowBytes;
};

TEST(UBitmapInfo, KeepsTheLayoutPlugInsReadAndEveryKindFillsIt) {
    // Checked at compile time. Width and height have no offset check here; their distinct values 3
    // and 2 are compared at run time below.
    static_assert(sizeof(UBitmapInfo) == sizeof(PlugInBitmapInfo));
    static_assert(offsetof(UBitmapInfo, depth) == offsetof(PlugInBitmapInfo, depth));
    static_assert(offsetof(UBitmapInfo, data) == offsetof(PlugInBitmapInfo, data));
    static_assert(offsetof(UBitmapInfo, pixels) == offsetof(PlugInBitmapInfo, pixels));
    static_assert(offsetof(UBitmapInfo, rowBytes) == offsetof(PlugInBitmapInfo, rowBytes));

    // A device-independent bitmap hands out its picture and its pixels.
    UDIBitmap bitmap(Point(3, 2), 32);
    UBitmapInfo info;
    ASSERT_EQ(bitmap.getBitmapInfo(&info), 0);
    PlugInBitmapInfo seen;
    // Copying the bytes reads the record as a plug-in would, without accessing it through a
    // pointer to an unrelated type. The equal sizes asserted above keep the copy in bounds.
    std::memcpy(&seen, &info, sizeof seen);
    EXPECT_EQ(seen.width, 3);
    EXPECT_EQ(seen.height, 2);
    EXPECT_EQ(seen.depth, 32);
    EXPECT_NE(seen.data, nullptr);
    EXPECT_EQ(seen.data, static_cast<void*>(bitmap.load()));
    EXPECT_EQ(seen.pixels, bitmap.getRow(0));
    EXPECT_EQ(seen.rowBytes, bitmap.getRowBytes());
}

TEST(UBitmapImp, MadeByClassIdAndAnsweringItsInterface) {
    for (const FUID* id :
         {&UBitmapImp::kClassID1, &UBitmapImp::kClassID2, &UBitmapImp::kClassID3}) {
        FObject* made = ClassFactory::instance()->createByCID(id);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isOfClass("UBitmapImp", true));
        made->dropReference();
    }
    auto* component = new UBitmapImp;
    // The interface pointer carries a reference of its own, so the test releases both face and
    // component at the end.
    IBitmap* face = queryInterface<IBitmap>(static_cast<CmObject*>(component));
    ASSERT_NE(face, nullptr);
    auto* three = static_cast<IBitmap3*>(face);
    UBitmapInfo info;
    // A value set beforehand shows that an empty component clears the record instead of leaving it
    // as it was.
    info.width = 7;
    EXPECT_EQ(three->getBitmapInfo(nullptr), 2);
    EXPECT_EQ(three->getBitmapInfo(&info), 0);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.pixels, nullptr);
    EXPECT_EQ(info.rowBytes, 0);
    EXPECT_EQ(three->getRow(0), nullptr);
    UBitmap* held = nullptr;
    // The answers differ by cause: 2 for a bad argument such as a null pointer or a size that is
    // not positive, 1 when there is no bitmap to hand out.
    EXPECT_EQ(three->getBitmap(nullptr), 2);
    EXPECT_EQ(three->getBitmap(&held), 1);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(three->unusedSlot4(), 3);
    EXPECT_EQ(three->create(0, 5, 32), 2);
    EXPECT_EQ(three->create(5, -1, 32), 2);
    EXPECT_EQ(three->load(nullptr, 32), 2);
    ASSERT_EQ(three->create(4, 3, 32), 0);
    ASSERT_EQ(three->getBitmapInfo(&info), 0);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.depth, 32);
    // Four pixels of 4 bytes need 16 bytes, but a row takes 64, so rows must be stepped by
    // rowBytes and never by width * 4.
    EXPECT_EQ(info.rowBytes, 64);
    EXPECT_EQ(info.pixels, three->getRow(0));
    // The bitmap handed out comes with a reference that the caller has to drop.
    ASSERT_EQ(three->getBitmap(&held), 0);
    EXPECT_EQ(held->getWidth(), 4);
    held->dropReference();
    face->dropReference();
    component->dropReference();
}

// A component made by class ID loads a BMP file through IBitmap, read by
// the file's graphic handler; files the system has no reader for answer 1.
TEST(UBitmapImp, LoadsBmpFilesThroughIBitmapAndAnswersOneForOthers) {
    KestrovanTest::TemporaryFolder folder;
    std::string bmp = folder.path() + "/picture.bmp";
    {
        // Blue is told apart from red by the pixel check at the end, which would catch swapped
        // channels. The block ends the picture's life before the file is loaded, so the pixels
        // must come from disk.
        UDIBitmap picture(Point(5, 3), 24);
        picture.fill(UColor(uint32(0x0000FF)));
        FNPath file;
        file.setFromPosixPath(bmp.c_str());
        ASSERT_TRUE(UDIBitmap::saveToFile(&picture, &file, false, nullptr));
    }
    std::string png = folder.path() + "/picture.png";
    // The surface is written as a valid PNG, so its refusal below is about the format and not
    // about damaged data.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 5, 3);
    ASSERT_EQ(cairo_surface_write_to_png(surface, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    std::string text = folder.path() + "/picture.txt";
    std::FILE* f = std::fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("no picture", f);
    std::fclose(f);

    FObject* made = ClassFactory::instance()->createByCID(&UBitmapImp::kClassID1);
    ASSERT_NE(made, nullptr);
    IBitmap* component = queryInterface<IBitmap>(made);
    ASSERT_NE(component, nullptr);
    FNPath path;
    for (const std::string& other : {text, png, folder.path() + "/missing.bmp"}) {
        path.setFromPosixPath(other.c_str());
        EXPECT_EQ(component->load(static_cast<IPath*>(&path), 32), 1) << other;
    }
    // The failed loads must leave the component empty, with no half-made bitmap behind.
    EXPECT_EQ(static_cast<UBitmapImp*>(made)->getHeldBitmap(), nullptr);
    path.setFromPosixPath(bmp.c_str());
    ASSERT_EQ(component->load(static_cast<IPath*>(&path), 24), 0);
    UBitmapInfo info;
    ASSERT_EQ(component->getBitmapInfo(&info), 0);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    // The last pixel of the 5 x 3 picture reads back blue, with alpha 255 although the file was
    // saved from 24-bit pixels.
    EXPECT_EQ(pixelAt(*static_cast<UBitmapImp*>(made)->getHeldBitmap(), 4, 2),
              (Pixel{255, 0, 0, 255}));
    component->dropReference();
    made->dropReference();
}

}  // namespace
