// Stand-ins of the view builder's construction of 'rowcol', 'button',
// 'checkbox' and 'textview' elements, for the tests of dialogs built from
// templates: each is installed only where no builder of that tag is
// registered, and the ones installed are taken away at the end. A row or
// column lays its children out with the element's spacing; a button or check
// box is the scheme's control bound to the controller's value of the
// element's name ("style" "default" marks the default button); a text view
// is the controller's own view for the element, else one showing the
// element's title.
#pragma once

#include <vector>

#include "gui/controls/ucontrol.h"
#include "gui/controls/utextview.h"
#include "gui/descriptions/fcontainernodes.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/fcontroller.h"
#include "gui/views/urowcolumn.h"
#include "gui/views/uscheme.h"

namespace KestrovanTest {

class ScopedTemplateControls {
public:
    static constexpr int32_t kButton = 50, kCheckBox = 53, kTextView = 69, kRowColumn = 71;

    ScopedTemplateControls() {
        install(kRowColumn, &makeRowColumn);
        install(kButton, &makeButton);
        install(kCheckBox, &makeCheckBox);
        install(kTextView, &makeTextView);
    }
    ~ScopedTemplateControls() {
        for (int32_t tag : installed) Kestrovan::UIWizard::setTagBuilder(tag, nullptr);
    }
    ScopedTemplateControls(const ScopedTemplateControls&) = delete;
    ScopedTemplateControls& operator=(const ScopedTemplateControls&) = delete;

private:
    void install(int32_t tag, Kestrovan::UIWizard::TagBuilder builder) {
        if (Kestrovan::UIWizard::getTagBuilder(tag))
            return;
        Kestrovan::UIWizard::setTagBuilder(tag, builder);
        installed.push_back(tag);
    }
    static Kestrovan::URect rectOf(Kestrovan::FTagNode* element) {
        Kestrovan::URect rect;
        if (Kestrovan::URect* r = static_cast<Kestrovan::FViewNode*>(element)->getRect()) {
            rect = *r;
            r->dropReference();
        }
        return rect;
    }
    static Kestrovan::UValue* valueOf(Kestrovan::FTagNode* element,
                                      Kestrovan::IController* controller) {
        Kestrovan::String name(element->name);
        name.narrow(0);
        return controller && name.chars8() ? controller->getValue(name.chars8()) : nullptr;
    }
    static Kestrovan::UView* makeRowColumn(Kestrovan::UIWizard&, Kestrovan::FTagNode* element,
                                           Kestrovan::IController*) {
        auto* node = static_cast<Kestrovan::FRowColumnNode*>(element);
        node->spacing.resolve(node);
        uint32_t orientation = (node->style & Kestrovan::FRowColumnNode::kVertical) ? 2 : 1;
        auto* row = new Kestrovan::URowColumn(rectOf(element), orientation);
        const Kestrovan::FViewSpacing& s = node->spacing;
        row->setMarginsAndLayout(s.leftTop.h, s.leftTop.v, s.rightBottom.h, s.rightBottom.v);
        return row;
    }
    static Kestrovan::UView* makeControl(int32_t kind, Kestrovan::FTagNode* element,
                                         Kestrovan::IController* controller) {
        Kestrovan::UScheme* scheme = Kestrovan::UScheme::getCurrent(Kestrovan::UScheme::mainScheme);
        if (!scheme)
            return nullptr;
        Kestrovan::String title(static_cast<Kestrovan::FViewNode*>(element)->title);
        title.widen(0);
        Kestrovan::UView* made = scheme->createControl(
            kind, rectOf(element), 0, valueOf(element, controller), title.chars16());
        if (made && kind == 0 && static_cast<Kestrovan::FButtonNode*>(element)->defaultButton)
            static_cast<Kestrovan::UControl*>(made)->setDefaultControl(true);
        if (made && rectOf(element).isEmpty())
            made->sizeToFit(0, 0);
        return made;
    }
    static Kestrovan::UView* makeButton(Kestrovan::UIWizard&, Kestrovan::FTagNode* element,
                                        Kestrovan::IController* controller) {
        return makeControl(0, element, controller);
    }
    static Kestrovan::UView* makeCheckBox(Kestrovan::UIWizard&, Kestrovan::FTagNode* element,
                                          Kestrovan::IController* controller) {
        return makeControl(2, element, controller);
    }
    // The controller is asked first, as for every element.
    static Kestrovan::UView* makeTextView(Kestrovan::UIWizard&, Kestrovan::FTagNode* element,
                                          Kestrovan::IController* controller) {
        if (controller)
            if (Kestrovan::UView* own = controller->createView(element))
                return own;
        Kestrovan::String title(static_cast<Kestrovan::FViewNode*>(element)->title);
        title.widen(0);
        return new Kestrovan::UTextView(rectOf(element), title.chars16(), 0x4000, nullptr, 0);
    }

    std::vector<int32_t> installed;
};

}  // namespace KestrovanTest
