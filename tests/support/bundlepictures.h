// BundlePictureFiles: picture files in the main bundle's resources folder
// (the test program's own), where bitmap resources are looked up by number;
// every file written is removed again when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corefoundation/cfbundle.h"
#include "corefoundation/cfurl.h"
#include "gui/graphics/ubitmapresource.h"
#include "gui/graphics/udibitmap.h"
#include "storage/fnpath.h"

namespace KestrovanTest {

class BundlePictureFiles {
public:
    BundlePictureFiles() {
        CFURLRef support = CFBundleCopySupportFilesDirectoryURL(CFBundleGetMainBundle());
        char buffer[4096] = {};
        bool found = support && CFURLGetFileSystemRepresentation(
                                    support, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer);
        if (support)
            CFRelease(support);
        EXPECT_TRUE(found);
        folder = std::string(buffer) + "/Resources";
        std::string command = "mkdir -p '" + folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }
    ~BundlePictureFiles() {
        for (const std::string& file : written) std::remove(file.c_str());
    }
    BundlePictureFiles(const BundlePictureFiles&) = delete;
    BundlePictureFiles& operator=(const BundlePictureFiles&) = delete;

    // The path of the resource file of the number with the extension.
    std::string file(int32 number, const char* extension) {
        std::string path = folder + "/" +
                           Kestrovan::UBitmapResource::makeBundleName(number).chars8() + "." +
                           extension;
        written.push_back(path);
        return path;
    }
    // A w x h BMP file of one colour (0xRRGGBB), written by the program's
    // own writer.
    void writeBmp(int32 number, int w, int h, uint32 rgb) {
        Kestrovan::UDIBitmap picture(Kestrovan::Point(w, h), 24);
        picture.fill(Kestrovan::UColor(rgb));
        Kestrovan::String text;
        Kestrovan::FNPath::decodeNativeText(file(number, "bmp").c_str(), text);
        auto* path = new Kestrovan::FNPath(text, Kestrovan::FPath::kFile);
        EXPECT_TRUE(Kestrovan::UDIBitmap::saveToFile(&picture, path, false, nullptr));
        path->dropReference();
    }

    std::string folder;

private:
    std::vector<std::string> written;
};

}  // namespace KestrovanTest
