// The icon services' answer for a file: a program is its own bundle, whose
// picture lies in its support folder's "Resources"; everything else gets the
// icon of its kind.
#include "carbon/iconservices.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/temporaryfolder.h"

namespace {

using KestrovanTest::TemporaryFolder;

// A real PNG picture: a small filled square.
std::string pictureBytes() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.8, 0.3);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// The type of the icon the services give the file, 0 without one.
OSType iconTypeOf(const std::string& path) {
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr) != noErr)
        return 0;
    IconRef icon = nullptr;
    if (GetIconRefFromFileInfo(&ref, 0, nullptr, kFSCatInfoNone, nullptr,
                               kIconServicesNormalUsageFlag, &icon, nullptr) != noErr)
        return 0;
    OSType type = GetIconRefType(icon);
    ReleaseIconRef(icon);
    return type;
}

TEST(IconServices, AProgramShowsThePictureOfItsBundleAndEverythingElseItsKind) {
    const std::string png = pictureBytes();
    ASSERT_GT(png.size(), 8u);
    struct Case {
        const char* what;
        bool executable;
        bool contents;             // a "Contents" folder beside the program
        const char* picture;       // where its picture lies, relative to the folder
        const char* pictureBytes;  // null: the real picture
        OSType expected;
    } cases[] = {
        {"picture in Contents", true, true, "Contents/Resources/tool.png", nullptr,
         kGenericApplicationIcon},
        {"no Contents: picture in its own folder", true, false, "Resources/tool.png", nullptr,
         kGenericApplicationIcon},
        {"Contents wins over its own folder", true, true, "Resources/tool.png", nullptr,
         kGenericDocumentIcon},
        {"no picture", true, true, nullptr, nullptr, kGenericDocumentIcon},
        {"a picture that is no PNG", true, true, "Contents/Resources/tool.png", "not a picture",
         kGenericDocumentIcon},
        {"a file that is no program", false, true, "Contents/Resources/tool.png", nullptr,
         kGenericDocumentIcon},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        TemporaryFolder folder;
        ASSERT_TRUE(folder.write("tool", "#!/bin/sh\n"));
        ASSERT_EQ(chmod((folder / "tool").c_str(), each.executable ? 0755 : 0644), 0);
        mkdir((folder / "Resources").c_str(), 0755);
        if (each.contents) {
            ASSERT_EQ(mkdir((folder / "Contents").c_str(), 0755), 0);
            ASSERT_EQ(mkdir((folder / "Contents/Resources").c_str(), 0755), 0);
        }
        if (each.picture) {
            ASSERT_TRUE(folder.write(each.picture, each.pictureBytes ? each.pictureBytes : png));
        }
        EXPECT_EQ(iconTypeOf(folder / "tool"), each.expected);
    }
}

}  // namespace
