// Views built from a GUI description read from a skin: every template of
// the description is built for a controller that answers conditions by the
// shape of their names, each element into the view its tag calls for (scroll
// views and split bars plain), so that frames, variants, loops, text
// variables, sub-controllers, the elements' own attributes, scroll views and
// split bars all run. Nothing is read outside the input and every build
// ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/app/ubaseview.h"
#include "gui/core/uelementmakers.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/fcontroller.h"

using namespace Kestrovan;

namespace {

class ShapedController : public FController {
public:
    bool testCondition(const ConstString& condition) override {
        const char* text = condition.chars8();
        return text && (std::char_traits<char>::length(text) % 2) == 1;
    }
    IController* getController(const char* name) override {
        return name && name[0] == 's' ? this : nullptr;
    }
};

void installMakers() {
    static bool done = false;
    if (done)
        return;
    done = true;
    UIWizard::baseViewMaker = [](const URect& frame, const char16* title) -> UView* {
        return new UBaseView(frame, 0, title);
    };
    UElementMakers::scrollView = [](const URect& frame, uint64, UView* content, int32, UValue*,
                                    UValue*, const UColor*) -> UView* {
        auto* scroller = new UView(frame, nullptr);
        scroller->addView(content);
        return scroller;
    };
    UElementMakers::separatorView = [](UView*, UView*, uint32, UBitmap*, int32, int32) -> UView* {
        return new UView;
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    installMakers();
    std::string text(reinterpret_cast<const char*>(data), size);
    UIWizard wizard;
    wizard.addDescription(text.c_str());
    UIDescription* description = wizard.peekDescription();
    if (!description)
        return 0;
    std::vector<std::string> names;
    FTagNode* templates = description->getTemplatesNode();
    for (int32 i = 0; i < templates->getChildCount() && i < 16; i++) {
        FTagNode* element = templates->getChild(i);
        if (element->getTagId() == FTagNode::kTemplate && !element->name.isEmpty() &&
            !element->name.isWideText())
            names.emplace_back(element->name.chars8());
    }
    auto* controller = new ShapedController;
    for (const std::string& name : names)
        if (UView* view = wizard.createView(name.c_str(), controller, nullptr))
            view->dropReference();
    controller->dropReference();
    return 0;
}
