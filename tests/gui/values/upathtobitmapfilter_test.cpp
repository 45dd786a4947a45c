// The path-to-bitmap converter: which names it accepts, the bitmap it makes
// from a BMP file, and the classes it converts to.
#include "gui/values/upathtobitmapfilter.h"

#include <gtest/gtest.h>

#include "containers/ffiletype.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugraphicfilehandler.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

FUnknown* unknown(FObject* object) {
    return object;
}

// A handler for a format the system has none for.
class StubHandler : public UGraphicFileHandler {
public:
    bool load(UDIBitmap*, FStream*, int32, int32, FIntAttributeList*) override { return false; }
    using UGraphicFileHandler::load;
};

TEST(PPathToUDIBitmapFilter, AcceptsNamesWithAHandlerAndMakesBitmaps) {
    static FFileType jpeg("JPEG Picture", "JPEG", "jpeg");
    static FFileType layered("Layered Picture", "8BPS", "psd");
    FFileType::registerType(&jpeg);
    FFileType::registerType(&layered);
    UGraphicFileHandler::registerHandler(layered, new StubHandler);

    PPathToUDIBitmapFilter filter;
    TemporaryFolder folder;
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {{"a.bmp", true},  {"a.BMP", true},
                 {"a.txt", false}, {"a.jpg", false},  // the jpeg type, but no handler for it
                 {"a.psd", false},                    // refused by name, handler or not
                 {"a.PSD", true}};
    for (const Case& c : cases) {
        PathPtr path = nativePath(folder / c.name);
        EXPECT_EQ(PPathToUDIBitmapFilter::isSupportedImagePath(path.get()), c.accepted) << c.name;
        EXPECT_EQ(filter.canConvert(unknown(path.get()), "UBitmap") == 0, c.accepted) << c.name;
    }
    PathPtr jpg = nativePath(folder / "b.JPG");
    PPathToUDIBitmapFilter::isSupportedImagePath(jpg.get());
    EXPECT_EQ(text8(jpg->getFileType().getExtension()), "jpeg");

    // A BMP file becomes a bitmap for the bitmap classes only.
    UDIBitmap picture(Point(3, 2), 24);
    picture.fill(UColor(0xFF0000u));
    PathPtr file = nativePath(folder / "red.bmp");
    ASSERT_TRUE(UDIBitmap::saveToFile(&picture, file.get(), false, nullptr));
    EXPECT_EQ(filter.canConvert(unknown(file.get()), "CmString"), 1);
    EXPECT_EQ(filter.convert(unknown(file.get()), "FPath"), nullptr);
    for (const char* className : {"UDIBitmap", "UBitmap", "CmObject"}) {
        FUnknown* made = filter.convert(unknown(file.get()), className);
        ASSERT_NE(made, nullptr) << className;
        auto* bitmap = static_cast<UDIBitmap*>(objectOfClass(made, "UDIBitmap"));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->getWidth(), 3);
        EXPECT_EQ(bitmap->getRow(1)[1], 255);  // red
        made->dropReference();
    }
    // Something that is no path converts to nothing.
    EXPECT_EQ(filter.canConvert(unknown(&picture), "UBitmap"), 1);
}

}  // namespace
