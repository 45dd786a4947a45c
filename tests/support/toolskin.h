// A small skin for the tools' tests: the default view builder's description
// gets the button backgrounds "bmOnOffButtonJoinedM" (32 x 128),
// "bmOnOffButtonJoinedMO" (32 x 128, the same size) and "bmOnOffButtonToolBox" (41 x 121),
// each four states stacked (off, off pressed, on, on pressed, in the colours
// below), and the tool icons "bmArrowIcon", "bmTrimIcon", "bmDrawIcon",
// "bmLineIcon" (12 x 12, one colour each). The skin lives while the object
// does; afterwards the names answer no bitmap.
#pragma once

#include <string>
#include <vector>

#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/udibitmap.h"

namespace KestrovanTest {

class ToolSkin {
public:
    // The four states' colours (0xRRGGBB).
    static constexpr uint32_t kStates[4] = {0x404040, 0x606060, 0x2060c0, 0x4080e0};
    // The icons' colours, in the order of kIcons.
    static constexpr const char* kIcons[4] = {"bmArrowIcon", "bmTrimIcon", "bmDrawIcon",
                                              "bmLineIcon"};
    static constexpr uint32_t kIconColours[4] = {0xff0000, 0x00c000, 0xffff00, 0xff00ff};

    ToolSkin() {
        Kestrovan::UIWizard* wizard = Kestrovan::UIWizard::getDefault();
        if (!wizard->getDescription() ||
            !wizard->getDescription()->findBitmapNode("bmOnOffButtonToolBox")) {
            std::string xml = "<skin><resources>";
            for (const char* name : kNames)
                xml += "<bitmap name=\"" + std::string(name) + "\" path=\"" + name + ".png\"/>";
            xml += "</resources></skin>";
            wizard->addDescription(xml.c_str());
        }
        set("bmOnOffButtonJoinedM", states(32, 128));
        set("bmOnOffButtonJoinedMO", states(32, 128));
        set("bmOnOffButtonToolBox", states(41, 121));
        for (int i = 0; i < 4; i++) set(kIcons[i], filled(12, 12, kIconColours[i]));
    }
    ~ToolSkin() {
        for (const char* name : kNames) node(name)->forgetBitmapObject();
    }
    ToolSkin(const ToolSkin&) = delete;
    ToolSkin& operator=(const ToolSkin&) = delete;

    // Takes the bitmap away (a skin without it).
    void remove(const char* name) { node(name)->forgetBitmapObject(); }

private:
    static constexpr const char* kNames[7] = {"bmOnOffButtonJoinedM",
                                              "bmOnOffButtonJoinedMO",
                                              "bmOnOffButtonToolBox",
                                              "bmArrowIcon",
                                              "bmTrimIcon",
                                              "bmDrawIcon",
                                              "bmLineIcon"};

    static Kestrovan::FBitmapNode* node(const char* name) {
        return static_cast<Kestrovan::FBitmapNode*>(
            Kestrovan::UIWizard::getDefault()->getDescription()->findBitmapNode(name));
    }
    static void set(const char* name, Kestrovan::UDIBitmap* bitmap) {
        node(name)->setBitmapObject(bitmap);
        bitmap->dropReference();
    }
    static void paint(Kestrovan::UDIBitmap* bitmap, int32_t y, int32_t width, uint32_t colour) {
        uint8_t* row = bitmap->getRow(y);
        for (int32_t x = 0; x < width; x++) {
            row[x * 4 + 0] = 0xff;
            row[x * 4 + 1] = uint8_t(colour >> 16);
            row[x * 4 + 2] = uint8_t(colour >> 8);
            row[x * 4 + 3] = uint8_t(colour);
        }
    }
    static Kestrovan::UDIBitmap* states(int32_t width, int32_t height) {
        auto* bitmap = new Kestrovan::UDIBitmap(Kestrovan::Point(width, height), 32);
        int32_t quarter = height / 4;
        for (int32_t y = 0; y < height; y++)
            paint(bitmap, y, width, kStates[y / quarter < 4 ? y / quarter : 3]);
        return bitmap;
    }
    static Kestrovan::UDIBitmap* filled(int32_t width, int32_t height, uint32_t colour) {
        auto* bitmap = new Kestrovan::UDIBitmap(Kestrovan::Point(width, height), 32);
        for (int32_t y = 0; y < height; y++) paint(bitmap, y, width, colour);
        return bitmap;
    }
};

}  // namespace KestrovanTest
