// A stand-in for the main scheme as the graphics library sees it: while it
// lives it answers UMainSchemeColors with a key colour and skin colours of
// its own, and puts the previous answers back when it goes.
#pragma once

#include <map>
#include <string>

#include "gui/graphics/ucolor.h"
#include "gui/graphics/umainschemecolors.h"

namespace KestrovanTest {

using namespace Kestrovan;

class SchemeColorsDouble {
public:
    SchemeColorsDouble()
        : previousKey(UMainSchemeColors::keyColorGetter),
          previousFinder(UMainSchemeColors::skinColorFinder),
          previousCurrent(current()) {
        current() = this;
        UMainSchemeColors::keyColorGetter = [] {
            return static_cast<const UColor*>(&current()->key);
        };
        UMainSchemeColors::skinColorFinder = [](const char* name, UColor& out) {
            auto found = current()->skins.find(name);
            if (found == current()->skins.end())
                return false;
            out.setChannels(found->second.red, found->second.green, found->second.blue);
            return true;
        };
    }
    ~SchemeColorsDouble() {
        UMainSchemeColors::keyColorGetter = previousKey;
        UMainSchemeColors::skinColorFinder = previousFinder;
        current() = previousCurrent;
    }
    SchemeColorsDouble(const SchemeColorsDouble&) = delete;
    SchemeColorsDouble& operator=(const SchemeColorsDouble&) = delete;

    // White until set, as a scheme's.
    void setKeyColor(const UColor& colour) {
        key.setChannels(colour.red, colour.green, colour.blue);
    }
    void setSkinColor(const char* name, const UColor& colour) {
        skins[name].setChannels(colour.red, colour.green, colour.blue);
    }

private:
    static SchemeColorsDouble*& current() {
        static SchemeColorsDouble* double_ = nullptr;
        return double_;
    }

    UColor key{uint32(0xFFFFFF)};
    std::map<std::string, UColor> skins;
    UMainSchemeColors::KeyColorGetter previousKey;
    UMainSchemeColors::SkinColorFinder previousFinder;
    SchemeColorsDouble* previousCurrent;
};

}  // namespace KestrovanTest
