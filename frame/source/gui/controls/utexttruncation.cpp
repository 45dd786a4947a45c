#include "gui/controls/utexttruncation.h"

#include <string>

#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"

namespace Kestrovan {

bool truncateTextToWidth(String& text, const UFont& font, int32 width) {
    const char16* chars = text.chars16();
    if (!chars || measureStringWidth(font, chars) <= width)
        return false;
    std::u16string whole(chars);
    // The longest prefix that fits with the ellipsis: a binary search over
    // the prefix length, since the width grows with it.
    size_t low = 0, high = whole.size();
    while (low < high) {
        size_t middle = (low + high + 1) / 2;
        std::u16string candidate = whole.substr(0, middle) + u"...";
        if (measureStringWidth(font, candidate.c_str()) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    std::u16string result = whole.substr(0, low) + u"...";
    text = String(result.c_str());
    return true;
}

}  // namespace Kestrovan
