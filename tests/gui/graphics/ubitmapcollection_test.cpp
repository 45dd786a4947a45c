// Bitmap collections and bitmaps found by number in the main bundle.
#include "gui/graphics/ubitmapcollection.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/graphics/ubitmapresource.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "support/bundlepictures.h"
#include "support/jpegtestencoder.h"

using namespace Kestrovan;

namespace {

// Picture files in the main bundle's resources folder, removed again at the
// end. Each test uses numbers of its own.
class BundlePictures : public testing::Test {
protected:
    std::string file(int32 number, const char* extension) { return bundle.file(number, extension); }
    // A w x h picture of one colour (0xRRGGBB) in the format of the
    // extension: BMP through the program's writer, PNG through cairo.
    void writePicture(int32 number, const char* extension, int w, int h, uint32 rgb) {
        if (std::string(extension) == "bmp")
            return bundle.writeBmp(number, w, h, rgb);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                             (rgb & 255) / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        EXPECT_EQ(CAIRO_STATUS_SUCCESS,
                  cairo_surface_write_to_png(s, file(number, extension).c_str()));
        cairo_surface_destroy(s);
    }
    // A w x h JPEG of one grey level.
    void writeJPEG(int32 number, int w, int h, uint8 grey) {
        std::vector<uint8_t> bytes =
            KestrovanTest::encodeTestJPEG(std::vector<uint8_t>(size_t(w * h) * 3, grey), w, h);
        FILE* out = std::fopen(file(number, "jpg").c_str(), "wb");
        ASSERT_TRUE(out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    void writeText(int32 number, const char* extension, const char* text) {
        FILE* out = std::fopen(file(number, extension).c_str(), "wb");
        ASSERT_TRUE(out);
        std::fputs(text, out);
        std::fclose(out);
    }
    // Red, green and blue of the bitmap's pixel drawn into an offscreen.
    static uint32 pixel(UBitmap* bitmap, int32 x, int32 y) {
        UDIBitmap target(Point(bitmap->getWidth(), bitmap->getHeight()), 32);
        {
            UOffscreen offscreen(&target);
            URect all(0, 0, bitmap->getWidth(), bitmap->getHeight());
            offscreen.drawBitmapRect(bitmap, all, all, 4);
        }
        const uint8* p = target.getRow(y) + x * 4;
        return uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3];
    }

    KestrovanTest::BundlePictureFiles bundle;
};

TEST_F(BundlePictures, ABitmapResourceReadsTheBmpFileFirstFoundThroughItsHandler) {
    EXPECT_EQ("bmp00007", std::string(UBitmapResource::makeBundleName(7).chars8()));
    writePicture(31007, "bmp", 6, 4, 0xFF0000);
    writePicture(31007, "png", 9, 9, 0x00FF00);
    UBitmapResource both(31007, 0);
    EXPECT_FALSE(both.wasTried());
    EXPECT_EQ(6, both.getWidth());
    EXPECT_EQ(4, both.getHeight());
    EXPECT_EQ(0xFF0000u, pixel(&both, 2, 2));

    // The system reads BMP only: a PNG or JPEG found alone stays empty.
    writePicture(31008, "png", 5, 3, 0x0000FF);
    UBitmapResource png(31008, 0);
    EXPECT_EQ(0, png.getWidth());
    EXPECT_TRUE(png.wasTried());
    writeJPEG(31009, 5, 3, 0x80);
    UBitmapResource jpeg(31009, 0);
    EXPECT_EQ(0, jpeg.getWidth());
}

TEST_F(BundlePictures, AMissingOrUndecodableResourceStaysEmptyAndIsNeverLookedForAgain) {
    UBitmapResource missing(31020, 0);
    EXPECT_EQ(0, missing.getWidth());
    EXPECT_TRUE(missing.wasTried());
    writePicture(31020, "bmp", 4, 4, 0x00FF00);  // too late: the first attempt counts
    EXPECT_EQ(0, missing.getHeight());
    // Drawing an empty one draws the outline placeholder and does not crash.
    UDIBitmap target(Point(10, 10), 32);
    {
        UOffscreen offscreen(&target);
        missing.draw(&offscreen, URect(0, 0, 10, 10), URect(0, 0, 10, 10), 4);
    }
    // A broken BMP is not passed over for the picture behind it: it is the
    // file found, and it does not read.
    writeText(31021, "bmp", "BM not a picture");
    writePicture(31021, "png", 4, 4, 0x202020);
    UBitmapResource broken(31021, 0);
    EXPECT_EQ(0, broken.getWidth());
    // A clone of a loaded resource has the pixels too.
    writePicture(31023, "bmp", 3, 2, 0x0000FF);
    UBitmapResource loaded(31023, 0);
    EXPECT_EQ(3, loaded.getWidth());
    auto* copy = static_cast<UBitmapResource*>(loaded.clone());
    EXPECT_TRUE(copy->wasTried());
    EXPECT_EQ(0x0000FFu, pixel(copy, 1, 1));
    copy->dropReference();
}

TEST(UBitmapCollection, SelectAtAndTheNumberedConstructors) {
    UBitmapCollection numbered(100, 3, 0);
    ASSERT_EQ(3, numbered.getCount());
    for (int32 i = 0; i < 3; i++) {
        ASSERT_TRUE(numbered.at(i)->isOfClass("UBitmapResource", false));
        EXPECT_EQ(100 + i, static_cast<UBitmapResource*>(numbered.at(i))->getId());
    }
    EXPECT_EQ(numbered.at(0), numbered.getCurrent());
    EXPECT_EQ(1, numbered.select(2));
    EXPECT_EQ(numbered.at(2), numbered.getCurrent());
    numbered.select(3);
    EXPECT_EQ(nullptr, numbered.getCurrent());
    EXPECT_EQ(nullptr, numbered.at(3));
    EXPECT_EQ(nullptr, numbered.at(-1));
    EXPECT_EQ(0, UBitmapCollection(5, 0, 0).getCount());
    EXPECT_EQ(nullptr, UBitmapCollection(5, -2, 0).getCurrent());

    const int32 list[] = {40, 41, 0};
    UBitmapCollection listed(list, 0);
    EXPECT_EQ(2, listed.getCount());
    EXPECT_EQ(41, static_cast<UBitmapResource*>(listed.at(1))->getId());

    // The collection points to its entries without references; add never
    // changes the current entry.
    UBitmap first(Point(2, 2)), second(Point(3, 3));
    UBitmapCollection plain(&first);
    plain.add(&second);
    EXPECT_EQ(1, first.getReferenceCount());
    EXPECT_EQ(&first, plain.getCurrent());
    plain.select(1);
    auto* copy = static_cast<UBitmapCollection*>(plain.clone());
    EXPECT_EQ(2, copy->getCount());
    EXPECT_EQ(&second, copy->getCurrent());
    copy->dropReference();
    EXPECT_EQ(nullptr, UBitmapCollection(nullptr).getCurrent());
    EXPECT_EQ(0, UBitmapCollection(nullptr).getCount());
}

TEST(USkinBitmapCollection, AnswersNothingUntilReloadedThenFollowsTheSkin) {
    static UBitmapCollection* skin = nullptr;
    UBitmap entry(Point(2, 2));
    auto* found = new UBitmapCollection(&entry);
    skin = found;
    USkinBitmapCollection::findSkinCollection = [](const char* name) {
        return std::string(name) == "arrows" ? skin : nullptr;
    };
    {
        USkinBitmapCollection standIn("arrows");
        EXPECT_TRUE(ISkinDependent::isRegistered(&standIn));
        EXPECT_FALSE(standIn.isValid());
        EXPECT_EQ(0, standIn.getCount());
        EXPECT_EQ(0, standIn.add(&entry));
        EXPECT_EQ(0, standIn.select(0));
        EXPECT_EQ(nullptr, standIn.at(0));
        ISkinDependent::notifySkinChanged();
        EXPECT_TRUE(standIn.isValid());
        EXPECT_EQ(1, standIn.getCount());
        EXPECT_EQ(&entry, standIn.getCurrent());
        EXPECT_EQ(2, found->getReferenceCount());
        skin = nullptr;  // the next skin has no such collection
        standIn.reload();
        EXPECT_EQ(0, standIn.getCount());
        EXPECT_EQ(1, found->getReferenceCount());
    }
    USkinBitmapCollection::findSkinCollection = nullptr;
    found->dropReference();
}

}  // namespace
