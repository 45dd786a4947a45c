// A generated skin for the skin-loading and resource tests: "skin.xml"
// with bitmap resources of every kind over a generated picture, a
// collection, a shape, a bitmap font and an include, written into a folder
// and, on request, packed into a skin package.
#pragma once

#include <string>

#include "containers/iptr.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/udibitmap.h"
#include "storage/fnpath.h"
#include "storage/fresourcearchive.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

namespace KestrovanTest {

class SkinFixture {
public:
    static constexpr int32 kKnobWidth = 8;
    static constexpr int32 kKnobHeight = 4;

    // A picture of the size in one colour, saved as a BMP file.
    static bool writeBitmap(const std::string& posix, int32 width, int32 height,
                            uint32 rgb = 0x3366CC) {
        Kestrovan::Held<Kestrovan::UDIBitmap> bitmap(
            new Kestrovan::UDIBitmap(Kestrovan::Point(width, height), 32));
        Kestrovan::UColor colour(rgb);
        bitmap->fill(colour);
        PathPtr path = nativePath(posix);
        return Kestrovan::UDIBitmap::saveToFile(bitmap.get(), path.get(), false, nullptr);
    }

    // A description with one template and, when given, one include.
    static std::string chain(const std::string& include, const std::string& templateName) {
        std::string header =
            include.empty() ? "" : "<header><include file=\"" + include + "\"/></header>";
        return "<skin>" + header + "<templates><template name=\"" + templateName +
               "\"/></templates></skin>";
    }

    // The skin in the folder (made when missing): its picture, its include
    // "parts/more.xml" (with the template "Included" and the bitmap "deep")
    // and "skin.xml" with the header entries, the scheme section and more
    // resources given.
    bool writeSkin(const std::string& name,
                   const std::string& header = "<include file=\"parts/more.xml\"/>",
                   const std::string& scheme = "", const std::string& resources = "") {
        folder.makeFolder(name);
        folder.makeFolder(name + "/images");
        folder.makeFolder(name + "/parts");
        if (!writeBitmap(folder / (name + "/images/knob.bmp"), kKnobWidth, kKnobHeight) ||
            !writeBitmap(folder / (name + "/images/font.bmp"), 40, 10))
            return false;
        const std::string more =
            "<skin><resources><bitmap name=\"deep\" path=\"images/knob.bmp\"/></resources>"
            "<templates><template name=\"Included\"/></templates></skin>";
        const std::string skin =
            "<skin>\n<header>\n<info name=\"Skin-Name\" value=\"Fixture\"/>\n" + header +
            "\n</header>\n<resources>\n"
            "<bitmap name=\"knob\" path=\"images\\knob.bmp\" mask=\"#FF00FF\"/>\n"
            "<filmstrip name=\"strip\" path=\"knob\" framecount=\"2\" framealign=\"horizontal\"/>\n"
            "<dbitmap name=\"frame\" path=\"knob\" center=\"1,1,2,2\"/>\n"
            "<section name=\"part\" path=\"knob\" rect=\"0,0,4,2\" data=\"reference\"/>\n"
            "<collection name=\"set\"><bitmap name=\"c1\" path=\"images/knob.bmp\"/>"
            "<bitmap name=\"c2\" path=\"images/none.bmp\"/>"
            "<bitmap name=\"c3\" path=\"images/font.bmp\"/></collection>\n"
            "<shape name=\"outline\"><area bitmap=\"knob\" attach=\"right|bottom\" "
            "offset=\"-8,-4\"/></shape>\n"
            "<bitmap name=\"glyphs\" path=\"images/font.bmp\"/>\n"
            "<bitmapfont name=\"digits\" bitmap=\"glyphs\" chars=\"0123456789\" columns=\"10\" "
            "charwidth=\"1=2;[3-5]=0.5;\"/>\n" +
            resources + "\n</resources>\n" + scheme +
            "\n<templates>\n<template name=\"main\"/>\n</templates>\n</skin>\n";
        return folder.write(name + "/parts/more.xml", more) &&
               folder.write(name + "/skin.xml", skin);
    }

    // Packs the folder into a skin package of the name.
    bool pack(const std::string& name, const std::string& package) {
        PathPtr source = nativePath(folder / name, Kestrovan::FPath::kFolder);
        PathPtr target = nativePath(folder / package);
        auto* archive = new Kestrovan::FResourceArchive(*target);
        bool built = archive->buildFromFolder(
            source.get(), Kestrovan::FResourceArchive::kSubFolders, nullptr, nullptr);
        archive->close();
        archive->dropReference();
        return built;
    }

    TemporaryFolder folder;
};

}  // namespace KestrovanTest
