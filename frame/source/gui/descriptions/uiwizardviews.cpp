// The view builder's construction of one element: the entry (the bound
// value, the row of the element's tag), the rows of the view and layout
// elements and of 'control', and the settings every built view receives
// before it is added to its parent.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "containers/itranslator.h"
#include "edit/commands/gcommand.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/controls/ualternateview.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextdisplay.h"
#include "gui/controls/utextview.h"
#include "gui/core/translatedtext.h"
#include "gui/core/uapplication.h"
#include "gui/core/uelementmakers.h"
#include "gui/descriptions/fcontainernodes.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fdisplaynodes.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/ftextdisplaynodes.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/descriptions/ucustomviewsettings.h"
#include "gui/descriptions/ugraphicsview.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/descriptions/uiwizardelement.h"
#include "gui/descriptions/uiwizardtext.h"
#include "gui/graphics/uanimation.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/ufont.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvalue.h"
#include "gui/views/ualignview.h"
#include "gui/views/ucursor.h"
#include "gui/views/uframe.h"
#include "gui/views/uimage.h"
#include "gui/views/urowcolumn.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"

namespace Kestrovan {

using WizardText::splitList;
using WizardText::utf8;
using WizardText::wide;

namespace WizardElements {

namespace {

// The element's name holds its expanded text while it lives; the text as
// read comes back when it goes.
class ExpandedName {
public:
    // The text as read is kept in asRead first and expanded from there. expandText returns a
    // pointer either to its argument or to the wizard's one shared buffer, which the next
    // expansion overwrites, so the result is copied into the node at once.
    ExpandedName(UIWizard& wizard, FViewNode* node) : node(node), asRead(node->name) {
        node->name = *wizard.expandText(asRead, false);
    }
    // Runs on every way out of the building method, so the next build of the same node, perhaps
    // with other variable values, expands the original text and not this build's result.
    ~ExpandedName() { node->name = asRead; }
    ExpandedName(const ExpandedName&) = delete;
    ExpandedName& operator=(const ExpandedName&) = delete;
    std::string text() const { return utf8(node->name); }

private:
    FViewNode* node;
    String asRead;
};

// The controller of 'data': the sub-controller it names, else the given one.
IController* dataController(ElementBuild& build) {
    // The name in 'data' is used as written, without expansion. An empty name, or one the
    // controller does not know, falls back to the given controller, which may itself be null.
    const String& data = build.node()->data;
    if (build.controller && !data.isEmpty())
        if (IController* sub = build.controller->getController(utf8(data).c_str()))
            return sub;
    return build.controller;
}

// Tries the sources of a 'view' element in a fixed order and takes the first that yields a view:
// the controller, a template of the expanded name, a registered view class of that name, then a
// plain view. Because of the last step a name that nothing knows still gives a view, so this row
// does not return null.
UView* buildNamedView(ElementBuild& build) {
    // Must live until the method returns: createView and the class record are handed the element
    // itself, and read the expanded name from its node only while this object holds it there.
    ExpandedName name(build.wizard, build.node());
    std::string text = name.text();
    if (build.controller)
        if (UView* own = build.controller->createView(build.element))
            return own;
    if (FTagNode* found = build.description()->findTemplate(text.c_str())) {
        // The parent is null because buildView adds the finished view to its parent later; passing
        // the parent here would attach the view before its settings are applied. If the template
        // yields nothing, the search goes on with the registered classes.
        UView* view = build.wizard.instantiateTemplate(static_cast<FTemplateNode*>(found),
                                                       dataController(build), nullptr);
        if (view) {
            // An extent the element leaves out comes from the template's own view, each direction
            // by itself. An element at 10, 20 with no width but a height of 30, over a template
            // view of 200 by 50, becomes 10, 20, 210, 50: the width is taken over, the height
            // stays 30.
            URect r(build.rect);
            const URect& frame = view->getFrame();
            if (r.getWidth() <= 0)
                r.right = saturatedSum(r.left, frame.getWidth());
            if (r.getHeight() <= 0)
                r.bottom = saturatedSum(r.top, frame.getHeight());
            // Both sides are cast to Rect so that only that base is compared. An unchanged frame
            // skips setFrame.
            if (!(static_cast<const Rect&>(frame) == static_cast<const Rect&>(r)))
                view->setFrame(r, true);
            return view;
        }
    }
    if (UViewClass* record = UViewClass::lookup(text.c_str())) {
        UView* view = record->create(build.element, build.controller);
        // Zero means the element states no attachment, and then the flags the class record gave
        // its view stay as they are.
        if (view && build.node()->attach)
            view->setAttachFlags(build.node()->attach);
        if (view)
            return view;
    }
    auto* plain = new UView(build.rect, nullptr);
    if (build.titleOrNull())
        plain->setTitle(build.titleText());
    return plain;
}

// Follows the order of buildNamedView, but looks the class up by the element's control class name,
// and ends with the application's own maker in place of a plain view. The result can therefore be
// null, and buildView then makes nothing for the element.
UView* buildCustomControl(ElementBuild& build) {
    // Keeps the expanded name in the node for all three makers below, since each is given the
    // element and not the text.
    ExpandedName name(build.wizard, build.node());
    if (build.controller)
        if (UView* own = build.controller->createView(build.element))
            return own;
    String className;
    if (static_cast<FControlNode*>(build.element)->getControlClassName(className))
        if (UControlClass* record = UControlClass::lookup(className.chars8())) {
            UView* control = record->create(build.element, build.controller);
            if (control && build.node()->attach)
                control->setAttachFlags(build.node()->attach);
            if (control)
                return control;
        }
    // Reached when the controller made nothing and no registered class produced a control.
    // Whatever the application returns, null included, is passed on.
    if (UApplication* application = getApplication())
        return application->createCustomControl(build.element, build.controller);
    return nullptr;
}

// Builds the image from its single bitmap first, then changes its bitmap list from the collection
// and from the extra "bitmap" properties, and sets up the animation last. The bitmap and
// collection names are expanded, so a template variable can choose the picture.
UView* buildImage(ElementBuild& build) {
    auto* node = static_cast<FImageNode*>(build.element);
    UIDescription* description = build.description();
    UBitmap* bitmap = build.bitmap(node->bitmap, true);
    UBitmapCollection* collection =
        node->collection.isEmpty()
            ? nullptr
            : description->getCollection(build.expanded8(node->collection, false).c_str());
    // The result may be a UAnimatedImage, which is why the animation settings below ask for that
    // class with a cast and not by the element's tag.
    UImage* image = UImage::create(build.rect, bitmap, node->style, URect(node->margins));
    if (!image)
        return nullptr;
    if (build.titleOrNull())
        image->setTitle(build.titleText());
    // Run after each change to the bitmap list, so that the value is set on the image once the
    // bitmaps it has to work with are in. Without a controller the image's value is left alone.
    auto rebind = [&] {
        if (!build.controller)
            return;
        // Asks the controller directly, so the reference that build.value holds is not involved
        // here.
        UValue* value = build.controller->getValue(build.expanded8(node->name, false).c_str());
        image->setValue(value);
    };
    // The collection's bitmaps replace the image's own, in their order.
    if (collection && collection->getCount() > 0) {
        image->clearBitmaps();
        // Null entries are skipped without leaving a gap: a collection of A, null, B gives the
        // image A and B, so B stands at position 1 and not 2.
        for (int32 i = 0; i < collection->getCount(); i++)
            if (UBitmap* entry = collection->at(i))
                image->addBitmap(entry);
        rebind();
    }
    // These bitmaps are added to what is there and replace nothing. A collection of three followed
    // by two properties that both resolve makes five bitmaps; a name that resolves to no bitmap is
    // passed over.
    int32 count = node->countProperties("bitmap");
    if (count > 0) {
        for (int32 i = 0; i < count; i++)
            if (const String* name = node->findProperty("bitmap", i))
                if (UBitmap* extra = build.bitmap(*name, true))
                    image->addBitmap(extra);
        rebind();
    }
    if (auto* animated = dynamic_cast<UAnimatedImage*>(image);
        animated && animated->getAnimation()) {
        // Bound to a value, it runs only while the value is not zero.
        animated->setAnimationValue(build.value);
        // Auto start is turned off only for a bound image; an unbound one keeps the setting it was
        // created with.
        if (build.value)
            animated->setAutoStart(false);
        if (const String* mode = node->findProperty("animation-mode", 0)) {
            uint16 bits = UAnimatedImage::parseAnimationMode(utf8(*mode).c_str());
            // A mode text that parses to 0 leaves the animation's flags untouched.
            if (bits != 0) {
                UAnimation* animation = animated->getAnimation();
                // Replaces bits 4 to 7 and keeps the others. With flags 0x0113 and mode bits
                // 0x0020, the mask leaves 0x0103 and the result is 0x0123. Mode bits outside 0xF0
                // are ignored.
                animation->setFlags(uint16((animation->getFlags() & ~0xF0u) | (bits & 0xF0u)));
            }
        }
    }
    return image;
}

// The label's text is the expanded and translated title, unless a value is bound: then the value's
// text replaces it, even when that text is empty.
UView* buildLabel(ElementBuild& build) {
    auto* node = static_cast<FLabelNode*>(build.element);
    // Has to come before the label is made, since the constructor takes build.rect as its frame.
    build.defaultSize(kDataFieldWidth, kDataFieldHeight);
    String text = build.expanded16(node->title, true);
    if (build.value) {
        String valueText;
        build.value->toString(valueText);
        // The value's text goes in as it is, neither expanded nor translated; it is only widened,
        // because the label takes 16-bit text.
        text = wide(valueText);
    }
    return new ULabel(build.rect, text.isEmpty() ? u"" : text.chars16(), int32(node->just),
                      int32(node->style));
}

UView* buildRowColumn(ElementBuild& build) {
    auto* node = static_cast<FRowColumnNode*>(build.element);
    auto* frame = new URowColumn(build.rect, node->style);
    frame->setTitle(build.titleText());
    const FViewSpacing& spacing = node->spacing;
    // The four numbers of the element's spacing are passed in the order left, top, right, bottom;
    // a rack (tag 72) is given its spacing in the same way.
    frame->setMarginsAndLayout(spacing.leftTop.h, spacing.leftTop.v, spacing.rightBottom.h,
                               spacing.rightBottom.v);
    frame->setLineSize(node->rowheight);
    return frame;
}

UView* buildDecor(ElementBuild& build) {
    auto* node = static_cast<FFrameDecorNode*>(build.element);
    auto* frame = new UFrame(build.rect, node->style, nullptr);
    UColor colour;
    // The brush is set only when the colour name resolves. An empty or unknown name leaves the
    // frame with the brush it was created with.
    if (!node->bgcolor.isEmpty() &&
        build.wizard.getColorByName(utf8(node->bgcolor).c_str(), colour))
        frame->setBrush(UBrush(colour));
    if (build.titleOrNull())
        frame->setTitle(build.titleText());
    if (node->attach)
        frame->setAttachFlags(node->attach);
    return frame;
}

// Settles the target before the text: 'href' counts unless the controller has a value of the
// element's name, whose text then replaces it. Only afterwards is the title looked at, since it
// may ask for the target itself.
UView* buildLink(ElementBuild& build) {
    auto* node = static_cast<FLinkViewNode*>(build.element);
    std::string link = utf8(node->href);
    if (!node->name.isEmpty() && build.controller)
        if (UValue* value =
                build.controller->getValue(build.expanded8(node->name, false).c_str())) {
            String text;
            value->toString(text);
            link = utf8(text);
        }
    if (!UElementMakers::linkView)
        return nullptr;
    String text = build.title;
    // The title has to be exactly "%url"; the mark is not looked for inside a longer title. With
    // 'href' "help/index" and no bound value the link then shows "help/index".
    if (utf8(text) == "%url")
        text = wide(String(link.c_str()));
    UView* view = nullptr;
    if (!text.isEmpty())
        view = UElementMakers::linkView(build.freshRect, text.chars16(), link.c_str());
    // The second try, without a text, serves both an empty text and a maker that returned nothing
    // for the text given.
    if (!view)
        view = UElementMakers::linkView(build.freshRect, nullptr, link.c_str());
    return view;
}

// Finds the settings object first at the sub-controller of the element's name, then in the
// description, and hands it to the custom view maker. The name is used as written, unlike the
// names of 'view' and 'control'.
UView* buildCustomView(ElementBuild& build) {
    auto* node = static_cast<FCustomViewNode*>(build.element);
    UCustomViewSettings* settings = nullptr;
    std::string name = utf8(node->name);
    if (build.controller)
        if (IController* sub = build.controller->getController(name.c_str())) {
            // The query hands over a reference. An object of the wanted class keeps it as settings
            // until the end of the method; one of another class is dropped here, and the
            // description is asked instead.
            if (auto* object = queryInterface<FObject>(sub)) {
                // The class check has to come before the cast, which does not test anything
                // itself.
                if (object->isOfClass("UCustomViewSettings", true))
                    settings = static_cast<UCustomViewSettings*>(object);
                else
                    object->dropReference();
            }
        }
    if (!settings)
        settings = build.description()->getCustomSettings(name.c_str());
    if (!settings)
        return nullptr;
    UView* view = nullptr;
    // Without a maker the view stays null, but the method still goes on to the end so that the
    // settings are released.
    if (UElementMakers::customView) {
        const FViewSpacing& spacing = node->spacing;
        view = UElementMakers::customView(settings, build.controller, build.rect,
                                          Rect(spacing.leftTop.h, spacing.leftTop.v,
                                               spacing.rightBottom.h, spacing.rightBottom.v));
    }
    // One reference is held here whichever source the settings came from, so one drop is right for
    // both.
    settings->dropReference();
    return view;
}

UView* buildScrollDisplay(ElementBuild& build) {
    auto* node = static_cast<FScrollDisplayNode*>(build.element);
    UValue* mode = nullptr;
    if (!node->modeval.isEmpty() && build.controller)
        mode = build.controller->getValue(utf8(node->modeval).c_str());
    CmObject* font =
        node->bitmapfont.isEmpty()
            ? nullptr
            : build.description()->loadBitmapFont(build.expanded8(node->bitmapfont, false).c_str());
    if (!UElementMakers::scrollDisplay)
        return nullptr;
    UFont enclosing;
    // The enclosing font is looked up only when no bitmap font was loaded, so the maker receives
    // at most one of the two.
    bool hasFont = !font && build.enclosingFont(enclosing);
    // The enclosing font is a local variable, so its address holds only for the length of this
    // call.
    return UElementMakers::scrollDisplay(build.rect, build.value, font, mode, build.titleOrNull(),
                                         hasFont ? &enclosing : nullptr, node->step, node->distance,
                                         node->rate);
}

// The matrix maker needs a bound value. Without a value or a maker, or when the maker returns
// nothing, the controller is asked to create the view for the element.
UView* buildMatrix(ElementBuild& build) {
    UView* view = nullptr;
    if (build.value && UElementMakers::matrixView)
        view = UElementMakers::matrixView(build.wizard, build.element, build.controller,
                                          build.value, build.freshRect);
    if (!view && build.controller)
        view = build.controller->createView(build.element);
    return view;
}

UView* buildExtensible(ElementBuild& build) {
    auto* node = static_cast<FExtensibleViewNode*>(build.element);
    FTagNode* found = build.description()->findTemplate(utf8(node->base).c_str());
    // Everything the maker needs is tested before the template is built, so that no child view is
    // made that nobody would take.
    if (!build.value || !found || !UElementMakers::extensibleView)
        return nullptr;
    // The sub-controller of 'data' serves both the child and the extensible view, while
    // build.value was looked up earlier through the element's own controller.
    IController* controller = dataController(build);
    UView* child =
        build.wizard.instantiateTemplate(static_cast<FTemplateNode*>(found), controller, nullptr);
    if (!child)
        return nullptr;
    return UElementMakers::extensibleView(build.rect, build.value, int32(node->style), child,
                                          controller, utf8(node->extension).c_str());
}

}  // namespace

// Chooses the row by the element's tag; each cast to a node type relies on its case label. Many
// rows go through UElementMakers, whose entries may be unset, and such a row returns null. Null
// from here makes buildView give up the element.
UView* constructViewElement(ElementBuild& build) {
    FTagNode* element = build.element;
    switch (build.tag) {
        case FTagNode::kView:
            return buildNamedView(build);
        case FTagNode::kControl:
            return buildCustomControl(build);
        case 48: {
            auto* node = static_cast<FAlignViewNode*>(element);
            return new UAlignView(build.rect, node->style, utf8(node->group).c_str());
        }
        case 49:
            return new UAlternateView(build.rect, build.value,
                                      int32(static_cast<FAlternateViewNode*>(element)->style));
        case 67:
            return buildImage(build);
        case 68:
            return buildLabel(build);
        case 69: {
            auto* node = static_cast<FTextViewNode*>(element);
            auto* view = new UTextView(build.rect, build.titleOrNull(), int32(node->just),
                                       build.value, node->maxwidth);
            UFont font;
            if (build.enclosingFont(font))
                view->setFont(font);
            return view;
        }
        case 70: {
            auto* node = static_cast<FExpandViewNode*>(element);
            if (!UElementMakers::expandView)
                return nullptr;
            return UElementMakers::expandView(build.rect, int32(node->style), build.titleOrNull(),
                                              build.value, utf8(node->expandtemplate).c_str(),
                                              build.controller, utf8(node->id).c_str());
        }
        case 71:
            return buildRowColumn(build);
        case 72: {
            if (!UElementMakers::rackView)
                return nullptr;
            UView* view = UElementMakers::rackView(build.rect, build.value);
            // The cast gives null both for a null view and for a rack of another class, so no
            // separate test is needed before the margins are set.
            if (auto* rack = dynamic_cast<URowColumn*>(view)) {
                const FViewSpacing& spacing = static_cast<FRackViewNode*>(element)->spacing;
                rack->setMarginsAndLayout(spacing.leftTop.h, spacing.leftTop.v,
                                          spacing.rightBottom.h, spacing.rightBottom.v);
            }
            return view;
        }
        case 73: {
            auto* node = static_cast<FBitmapScaleNode*>(element);
            UBitmap* bitmap = build.bitmap(node->bitmap, false);
            UBitmap* background = build.bitmap(node->background, false);
            // Both bitmaps are required, and their names are taken without expansion; if either
            // does not resolve, the element gives no view.
            if (!bitmap || !background || !UElementMakers::bitmapScale)
                return nullptr;
            UValue* maximum = nullptr;
            if (!node->maximum.isEmpty() && build.controller)
                maximum = build.controller->getValue(utf8(node->maximum).c_str());
            UView* view =
                UElementMakers::bitmapScale(build.rect, build.value, maximum, int32(node->style),
                                            bitmap, background, node->offset, node->segmentsize);
            if (view)
                view->setTitle(build.titleText());
            return view;
        }
        case 74: {
            auto* node = static_cast<FBitmapDisplayNode*>(element);
            UBitmap* bitmap = build.bitmap(node->bitmap, false);
            if (!bitmap || !UElementMakers::bitmapDisplay)
                return nullptr;
            UView* view =
                UElementMakers::bitmapDisplay(build.rect, build.value, bitmap, int32(node->style));
            if (view)
                view->setTitle(build.titleText());
            return view;
        }
        case 75:
            return buildDecor(build);
        case 76: {
            auto* node = static_cast<FMultiPaneNode*>(element);
            // Bit 3 of the style decides: style 9 (binary 1001) takes the tab view, style 7
            // (binary 0111) the multi-pane view. Both makers share one signature, so the call
            // below serves either. If the chosen one is unset, the other is not tried.
            UElementMakers::PaneView maker =
                (node->style & 8) ? UElementMakers::tabView : UElementMakers::multiPane;
            if (!maker)
                return nullptr;
            UView* view = maker(build.rect, int32(node->style), build.value, node->tabwidth);
            if (view && build.titleOrNull())
                view->setTitle(build.titleText());
            return view;
        }
        case 77: {
            // The controller comes first, so it can supply a list of its own. That view still
            // passes through the common settings like any other.
            if (build.controller)
                if (UView* own = build.controller->createView(element))
                    return own;
            if (!UElementMakers::listBox)
                return nullptr;
            auto* node = static_cast<FListBoxNode*>(element);
            // The mask keeps the low 32 bits of the style: 0x100000003 would reach the maker as 3.
            return UElementMakers::listBox(build.freshRect, int32(node->style & 0xFFFFFFFFu),
                                           build.titleOrNull(), build.value);
        }
        case 78:
            return build.schemeControl(kProgressBarKind, build.freshRect,
                                       int32(static_cast<FProgressBarNode*>(element)->style),
                                       nullptr);
        case 80: {
            auto* node = static_cast<FGraphicsViewNode*>(element);
            // Without a script context no script compiles and no view is made.
            UIScript* script = build.description()->getScript(utf8(node->script).c_str());
            if (!script)
                return nullptr;
            return new UGraphicsView(build.freshRect, build.titleOrNull(), script);
        }
        case 81:
            return buildLink(build);
        case 82:
            return buildCustomView(build);
        case 83:
            return buildScrollDisplay(build);
        case 84: {
            auto* node = static_cast<FTextEditorNode*>(element);
            if (!UElementMakers::textEditorView)
                return nullptr;
            UFont font;
            bool hasFont = build.enclosingFont(font);
            return UElementMakers::textEditorView(build.rect, build.value, int32(node->style),
                                                  node->bgcolor.get(), hasFont ? &font : nullptr);
        }
        case 85: {
            auto* node = static_cast<FPathSelectorNode*>(element);
            if (!UElementMakers::pathSelectorView)
                return nullptr;
            return UElementMakers::pathSelectorView(build.rect, int32(node->style),
                                                    build.titleOrNull(),
                                                    translatedText(u"Browse..."), build.value);
        }
        case 87:
            return buildMatrix(build);
        case 90:
            return buildExtensible(build);
        case FTagNode::kSizeHandle:
            return UElementMakers::sizeHandle ? UElementMakers::sizeHandle(build.rect, 1, 1)
                                              : nullptr;
        case FTagNode::kHoverPad:
            return UElementMakers::hoverPad
                       ? UElementMakers::hoverPad(
                             build.rect, build.value,
                             int32(static_cast<FHoverPadNode*>(element)->style))
                       : nullptr;
        default:
            return nullptr;
    }
}

// --- The common settings -------------------------------------------------------------

namespace {

// Decides mostly by the class of the finished view and not by the tag, so a view that came from
// the controller or a class record gets the same treatment as one built here. The order matters at
// the end: fonts are set before sizeToFit, so that the size is worked out with the final font.
void applyCommonSettings(ElementBuild& build, UView* view) {
    FViewNode* node = build.node();
    int32 tag = build.tag;

    // Text displays: the enclosing font, and the background of the text
    // display elements and of 'control'.
    if (auto* display = dynamic_cast<UTextDisplay*>(view)) {
        UFont font;
        if (build.enclosingFont(font))
            display->setFont(font);
        UColor colour;
        // The tag range is what makes the cast to FTextDisplayNode valid; a 'control' has another
        // node type, and its background colour is read from the attributes kept with it, if there
        // are any.
        if (tag >= FTagNode::kText && tag <= 66) {
            const String& bgcolor = static_cast<FTextDisplayNode*>(build.element)->bgcolor;
            if (!bgcolor.isEmpty() && build.wizard.getColorByName(utf8(bgcolor).c_str(), colour))
                display->setBackground(UBrush(colour));
        } else if (tag == FTagNode::kControl) {
            CmArray* kept = static_cast<FControlNode*>(build.element)->keptAttributes;
            if (kept && getXmlColorAttribute(kept, "bgcolor", colour))
                display->setBackground(UBrush(colour));
        }
    }

    // The default control of a 'control' element.
    if (auto* control = dynamic_cast<UControl*>(view))
        if (build.element->isTag(FTagNode::kControl) && control->isDefaultControlCandidate() &&
            static_cast<FControlNode*>(build.element)->hasDefaultStyle())
            control->setDefaultControl(true);

    // Label and check-box fonts.
    if (auto* label = dynamic_cast<ULabel*>(view)) {
        UFont font;
        if (build.enclosingFont(font))
            label->setFont(font);
    } else if (auto* box = dynamic_cast<UCheckBoxBase*>(view)) {
        UFont font;
        if (build.enclosingFont(font))
            box->setFont(font);
    }

    // The test is on the text as written. A tip that expands to nothing still sets the tooltip, to
    // an empty text.
    if (!node->tip.isEmpty()) {
        String tip = build.expanded16(node->tip, true);
        view->setTooltip(tip.isEmpty() ? u"" : tip.chars16());
    }

    // A command "category|name" that the command manager knows.
    if (!node->command.isEmpty()) {
        std::vector<String> parts = splitList(node->command);
        // Exactly two parts are needed. " Edit | Undo " and "Edit||Undo" both give "Edit" and
        // "Undo", since splitList strips white space and drops empty parts; "Edit" or "A|B|C" sets
        // nothing.
        if (parts.size() == 2)
            if (GCommandManager* manager = GCommandManager::instance())
                if (GCommand* command =
                        manager->findCommand(parts[0].chars8(), parts[1].chars8())) {
                    // The names stored on the view are those of the command found and not the
                    // element's spelling. The local strings keep the texts alive during the two
                    // calls.
                    std::string category = utf8(command->getCategory());
                    std::string name = utf8(command->getName());
                    view->setString8("commandCategory", category.c_str());
                    view->setString8("commandName", name.c_str());
                }
    }

    if (node->attach)
        view->setAttachFlags(uint16(node->attach));
    // One missing extent is enough: 10, 10, 110, 10 has a width of 100 but no height, and the view
    // is fitted. The test reads the element's rectangle and not the view's frame, so it also
    // applies to a view that took its size from a template.
    if (build.freshRect.right <= build.freshRect.left ||
        build.freshRect.bottom <= build.freshRect.top)
        view->sizeToFit(0, 0);
    // Focus is only ever taken away here; without the mark the view keeps its own setting.
    if (node->hasNoFocus())
        view->setWantsFocus(false);
}

}  // namespace

}  // namespace WizardElements

// --- The entry -----------------------------------------------------------------------------

UView* UIWizard::buildView(UView* parent, FTagNode* element, IController* controller) {
    using namespace WizardElements;
    // Made before the first test, so that it spans the whole build, including the name lookups and
    // the calls to the controller, and ends on every return.
    BuildScope scope(*this);
    if (!element)
        return nullptr;
    int32 tag = element->getTagId();
    // Lets through only elements that one of the two construct methods may handle. The last test
    // also guards build.node(), through which the element is used as an FViewNode from here on.
    if (tag < FTagNode::kView || tag > FTagNode::kHoverPad || tag == FTagNode::kTemplate ||
        tag == 86 || tag == 88 || tag == 89 || !element->isTag(FTagNode::kView))
        return nullptr;
    ElementBuild build(*this, element, controller, parent);
    FViewNode* node = build.node();
    // For the tags left out the name is not a value's name: a 'view' uses it for a template or
    // class and a custom view (82) for its settings. For the others getValue expands the name
    // itself, and its reference is released with the build.
    if (tag != FTagNode::kView && tag != FTagNode::kControl && tag != 48 && tag != 82 &&
        !node->name.isEmpty())
        build.value = getValue(utf8(node->name).c_str(), controller);

    // Tags 50 to 66 and 79 are the control elements. The rest, including tags without a row, go to
    // constructViewElement, which returns null for those.
    UView* view = ((tag >= 50 && tag <= 66) || tag == 79) ? constructControlElement(build)
                                                          : constructViewElement(build);
    if (!view)
        return nullptr;

    // Comes before viewCreated, so the controller is shown a view with its fonts, tooltip and size
    // already set.
    applyCommonSettings(build, view);

    // The controller may put another view in its place (it then owns the
    // one it was shown) or drop the element; a dropped view is released.
    if (controller) {
        UView* shown = controller->viewCreated(view, element);
        if (!shown) {
            view->dropReference();
            return nullptr;
        }
        // A replacement from the controller does not go through the common settings again; it is
        // added as the controller made it.
        view = shown;
    }
    if (parent) {
        // The cursor view is made this late because it copies the area of the final view, after
        // fitting and after any replacement by the controller. It is added before the view itself,
        // and only where there is a parent.
        if (!node->cursor.isEmpty())
            if (UCursor* cursor = build.description()->getCursor(utf8(node->cursor).c_str()))
                parent->addView(new UCursorView(view->getFrame(), cursor, 0));
        parent->addView(view);
    }
    // Without a parent the view is returned unattached, and placing it is left to the caller, as
    // buildExtensible does with its child.
    return view;
}

}  // namespace Kestrovan
