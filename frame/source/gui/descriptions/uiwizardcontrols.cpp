// The view builder's construction of the control elements (buttons,
// switches, check boxes, radio buttons and groups, scroll bars, sliders,
// knobs, the text display family, the rational and up-down boxes), and what
// every element build holds.
#include <string>

#include "base/tarray.h"
#include "containers/cmcontainer.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/uiconswitch.h"
#include "gui/controls/uswitch.h"
#include "gui/controls/utextdisplay.h"
#include "gui/controls/utextedit.h"
#include "gui/controls/utextswitch.h"
#include "gui/controls/utransparentbutton.h"
#include "gui/core/uelementmakers.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/ftextdisplaynodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiscript.h"
#include "gui/descriptions/uiscriptcontext.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/descriptions/uiwizardelement.h"
#include "gui/descriptions/uiwizardtext.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/graphics/udelegatedbitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/graphics/ufont.h"
#include "gui/values/fcontroller.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/uieventcollection.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"

namespace Kestrovan {

using WizardText::utf8;
using WizardText::wide;

namespace WizardElements {

// --- The element build ----------------------------------------------------------------

URect rectOf(const FViewNode& node) {
    // getRect hands over a reference, so the rectangle is copied to a local before that reference
    // is dropped; reading made afterwards could touch a freed object.
    URect* made = node.getRect();
    URect rect(*made);
    made->dropReference();
    return rect;
}

// The element must really be an FViewNode, because the casts here are unchecked. freshRect copies
// rect, so rect has to be declared before it in the class: members are initialised in declaration
// order. The builders below adjust rect alone, which leaves freshRect holding the rectangle as it
// was read from the node.
ElementBuild::ElementBuild(UIWizard& wizard, FTagNode* element, IController* controller,
                           UView* parent)
    : wizard(wizard),
      element(element),
      controller(controller),
      parent(parent),
      tag(element->getTagId()),
      rect(rectOf(*static_cast<FViewNode*>(element))),
      freshRect(rect),
      title(wide(static_cast<FViewNode*>(element)->title)) {}

// The build owns one reference to value and gives it up here, so code that sets value must hand
// over a reference of its own. A build without a value leaves the pointer null.
ElementBuild::~ElementBuild() {
    if (value)
        value->dropReference();
}

FViewNode* ElementBuild::node() const {
    return static_cast<FViewNode*>(element);
}

UIDescription* ElementBuild::description() const {
    return wizard.getDescription();
}

// The main scheme is looked up afresh on each call and can be null, so metric and schemeControl
// both test it before use.
UScheme* ElementBuild::scheme() {
    return UScheme::getCurrent(UScheme::mainScheme);
}

// Without a scheme the metric is 0, and defaultSize then leaves an empty side empty.
int32 ElementBuild::metric(int32 index) {
    UScheme* current = scheme();
    return current ? current->getMetric(index) : 0;
}

// Each side is filled in on its own, and only when it is exactly zero. With a width metric of 80,
// a rectangle of left 10, top 20, right 10, bottom 50 gets right 90 and keeps its height of 30. A
// builder has to call this before it creates the control, since the control receives rect at
// construction.
void ElementBuild::defaultSize(int32 widthMetric, int32 heightMetric) {
    if (rect.right == rect.left)
        rect.right = rect.left + metric(widthMetric);
    if (rect.bottom == rect.top)
        rect.bottom = rect.top + metric(heightMetric);
}

// Passes the build's value along with the caller's frame, style and text. The result is null when
// there is no scheme, and callers treat null as a control that could not be made.
UView* ElementBuild::schemeControl(int32 kind, const URect& frame, int32 style,
                                   const char16* text) const {
    UScheme* current = scheme();
    return current ? current->createControl(kind, frame, style, value, text) : nullptr;
}

// An empty name yields null without a lookup, which the builders read as "no picture given". With
// expand set, the name first goes through the wizard's text expansion, untranslated because it
// names a resource and is not shown to the user. The builders do not drop a reference on the
// result.
UBitmap* ElementBuild::bitmap(const String& name, bool expand) const {
    if (name.isEmpty())
        return nullptr;
    std::string text = expand ? expanded8(name, false) : utf8(name);
    return description()->getBitmapResource(text.c_str());
}

// Callers pass translating as true for text that is displayed, such as titles and units, and false
// for names of bitmaps, fonts and values, which must match their keys whatever the language.
String ElementBuild::expanded16(const String& text, bool translating) const {
    return wide(*wizard.expandText(text, translating));
}

std::string ElementBuild::expanded8(const String& text, bool translating) const {
    return utf8(*wizard.expandText(text, translating));
}

bool ElementBuild::enclosingFont(UFont& font) const {
    return element->getEnclosingFont(font);
}

// --- The control rows ---------------------------------------------------------------

namespace {

// Style bit by which a switch node asks for the scheme's own control before any bitmap or title is
// considered. The slider builder sets the same bit number in its own style for a different
// purpose.
constexpr uint32 kSchemeSwitch = 0x8000;

// Runs text as the handler of event index of the view: a script of the
// description, an inline script, or an animation of the animated bitmap.
void setEventHandler(ElementBuild& build, UView* view, int32 index, const std::string& text,
                     UAnimatedBitmap* animated) {
    // The start of the text picks the kind of handler: a named script, inline code, or otherwise
    // an animation description. The last kind needs an animated bitmap to play on, so without one
    // the text is ignored. The handler stays null whenever a step fails.
    UIEventHandler* handler = nullptr;
    // rfind with position 0 matches only at the very start of the text. Both prefixes are seven
    // characters long, hence the + 7 further on: "script:open" looks up "open".
    if (text.rfind("script:", 0) == 0) {
        // Only a script the description compiles (built into the program,
        // with a script context) makes a handler.
        if (UIScript* compiled = build.description()->getScript(text.c_str() + 7))
            handler = new UIScriptExecutor(compiled, view);
    } else if (text.rfind("inline:", 0) == 0) {
        // Inline code runs only from descriptions built into the program.
        UIScriptContext* context = UIScriptContext::defaultContext;
        if (context && UIScriptContext::isBuiltInSource(
                           build.description()->getScriptSourceName("").chars8()))
            if (CmObject* script = context->runInlineScript(String(text.c_str() + 7))) {
                // The executor is constructed while this function still holds its reference to the
                // script object; dropping that reference first could destroy the object too early.
                handler = new UIScriptExecutor(script, view);
                script->dropReference();
            }
    } else if (animated) {
        if (UAnimation* animation =
                build.description()->createAnimation(text.c_str(), view, animated))
            handler = new UAnimationExecutor(animation, animated);
    }
    // With no handler made, the view's event is left as it was and no error is reported.
    if (handler)
        UIEventCollection::instance().setHandler(view, index, handler);
}

// Chooses the switch class from the title, bitmap, icon and blink value, then applies event
// handlers and opacity to whatever was made. An untitled switch with a blink value and a bitmap
// becomes a UBlinkSwitch; without a bitmap it is a transparent button, with bitmap and icon an
// icon switch, with a bitmap alone a plain USwitch. A titled one becomes a transparent button, a
// text switch or the scheme's text button.
UView* buildSwitch(ElementBuild& build) {
    auto* node = static_cast<FSwitchNode*>(build.element);
    bool handlers = node->hasEventScripts();
    int32 style = int32(node->style);
    // A control from the scheme is returned at once, so title, event scripts and opacity are not
    // applied to it. If the scheme makes none, the build goes on below with the same style.
    if (node->style & kSchemeSwitch)
        if (UView* control = build.schemeControl(kSwitchKind, build.rect, style, nullptr))
            return control;

    UView* view = nullptr;
    UAnimatedBitmap* animated = nullptr;
    // Only a titled switch takes the standard button size; an untitled one keeps its rectangle
    // even when that is empty.
    if (!build.title.isEmpty())
        build.defaultSize(kButtonWidth, kButtonHeight);
    UBitmap* bitmap = build.bitmap(node->bitmap, true);
    UBitmap* icon = build.bitmap(node->icon, true);
    // With event handlers an untitled switch shows its icon (else its
    // bitmap) as an animated picture that the handlers' animations play on;
    // a titled switch is never animated.
    if (handlers && build.title.isEmpty() && (icon || bitmap)) {
        // The animated bitmap wraps the icon if there is one, else the bitmap. The assignment on
        // the next line goes through the conditional, so it replaces that same local pointer and
        // the constructors below receive the animated picture in its place.
        animated = new UAnimatedBitmap(icon ? icon : bitmap);
        (icon ? icon : bitmap) = animated;
    }
    if (build.title.isEmpty()) {
        UValue* blink = nullptr;
        // The blink value is looked up by name in the controller, so without a controller the
        // switch is built as if no blink were given.
        if (!node->blink.isEmpty() && build.controller)
            blink = build.controller->getValue(utf8(node->blink).c_str());
        if (blink && bitmap) {
            view = new UBlinkSwitch(build.rect, bitmap, build.value, blink);
        } else if (!bitmap) {
            view = new UTransparentButton(build.rect, build.value, icon, style, nullptr);
        } else if (icon) {
            auto* iconSwitch = new UIconSwitch(build.rect, bitmap, icon, style, build.value);
            iconSwitch->setIconOffset(UPoint(node->offset.h, node->offset.v));
            view = iconSwitch;
        } else {
            view = new USwitch(build.rect, build.value, bitmap, style);
        }
    } else {
        // Stays null when a transparent button or a scheme button is made instead; the text
        // offset, alignment and font further down apply to a UTextSwitch only.
        UTextSwitch* textSwitch = nullptr;
        if (icon) {
            view = new UTransparentButton(build.rect, build.value, icon, style, nullptr);
            // The constructor was given no text, so the title is set afterwards.
            view->setTitle(build.titleText());
        } else {
            // The title is first tried, untranslated, as the name of a value in the controller,
            // which lets a switch show text that comes from a value.
            std::string text = build.expanded8(node->title, false);
            UValue* titleValue =
                build.controller ? build.controller->getValue(text.c_str()) : nullptr;
            // The exact class test is what makes the static_cast below valid. A value of another
            // class rules out the scheme button too, and the title is then shown as literal text.
            if (titleValue && titleValue->isExactClass("UStringValue")) {
                textSwitch = new UTextSwitch(build.rect, bitmap, style, build.value,
                                             static_cast<UStringValue*>(titleValue));
            } else if (!titleValue && !bitmap &&
                       build.rect.getHeight() == ElementBuild::metric(kButtonHeight) &&
                       (style == 0 || style == 4)) {
                // Reached only with no value under the title's name, no bitmap, the scheme's exact
                // button height and style 0 or 4; a button one pixel taller becomes a UTextSwitch.
                // If the scheme makes nothing, view stays null and the steps below skip it.
                view = build.schemeControl(kTextButtonKind, build.rect, 0, build.titleText());
            } else {
                String shown = build.expanded16(node->title, true);
                textSwitch =
                    new UTextSwitch(build.rect, bitmap, shown.isEmpty() ? u"" : shown.chars16(),
                                    style, build.value);
            }
            // The font is replaced only when an enclosing element supplies one; otherwise the
            // switch keeps the font it was constructed with.
            if (textSwitch) {
                textSwitch->setTextOffset(UPoint(node->offset.h, node->offset.v));
                textSwitch->setAlignment(int32(node->just));
                UFont font;
                if (build.enclosingFont(font))
                    textSwitch->setFont(font);
                view = textSwitch;
            }
        }
    }

    // A node has six script slots, and the slot number is passed on as the event index, so their
    // order in the node matters. Empty slots install nothing.
    if (view && handlers)
        for (int32 i = 0; i < 6; i++)
            if (!node->eventScripts[i].isEmpty())
                setEventHandler(build, view, i, utf8(node->eventScripts[i]), animated);
    // Gives up the reference held since the bitmap was created. This has to come after the
    // handlers are set, because they are given the same pointer.
    if (animated)
        animated->dropReference();
    // A negative opacity leaves the bitmap alpha alone. Other values keep their low eight bits, so
    // 255 stays 255 and 256 wraps to 0. Views that do not derive from USwitchBase are passed over.
    if (view && node->opacity >= 0)
        if (auto* switchBase = dynamic_cast<USwitchBase*>(view))
            switchBase->setBitmapAlpha(int16(node->opacity & 0xFF));
    return view;
}

// A bitmap that is found decides the class and style bit 1 is not consulted; without one, bit 1
// selects the cross box and otherwise the scheme supplies the control. The remaining bits are
// applied afterwards: 2 for radio behaviour, 4 for the enclosing font, 8 for push behaviour. Style
// 5 without a bitmap is thus a cross box in the enclosing font.
UView* buildCheckBox(ElementBuild& build) {
    auto* node = static_cast<FCheckBoxNode*>(build.element);
    // The height metric serves for both sides, so the default is square.
    build.defaultSize(kCheckBoxHeight, kCheckBoxHeight);
    UView* view = nullptr;
    if (UBitmap* bitmap = build.bitmap(node->bitmap, false))
        view = new UBitmapCheckBox(build.rect, build.value, build.titleOrNull(), bitmap);
    else if (node->style & 1)
        view = new UCrossBox(build.rect, build.value, build.titleOrNull());
    else
        view = build.schemeControl(kCheckBoxKind, build.rect, 0, build.titleOrNull());
    // The scheme may return null or a control of another class; the cast skips the flags in both
    // cases.
    if (auto* box = dynamic_cast<UCheckBoxBase*>(view)) {
        if (node->style & 2)
            box->setCheckFlags(UCheckBoxBase::kRadio, true);
        if (node->style & 4) {
            UFont font;
            if (build.enclosingFont(font))
                box->setFont(font);
        }
        if (node->style & 8)
            box->setCheckFlags(UCheckBoxBase::kPush, true);
    }
    return view;
}

// Builds one of three things: a single control for a string list value, a group whose children
// keep their own nested layout (align 3), or a group whose collected members are placed directly
// in it, lined up for align 1 and 2.
UView* buildRadioGroup(ElementBuild& build) {
    auto* node = static_cast<FRadioGroupNode*>(build.element);
    // For a string list the child elements are not built; the maker gets the value and an optional
    // bitmap collection.
    if (build.value && build.value->isExactClass("UStringListValue")) {
        CmObject* collection =
            node->bitmaps.isEmpty()
                ? nullptr
                : build.description()->getCollection(utf8(node->bitmaps).c_str());
        // The entries of UElementMakers are function pointers that may be unset, so they are
        // tested before a call here and in the other builders.
        if (!UElementMakers::radioGroupControl)
            return nullptr;
        return UElementMakers::radioGroupControl(build.rect, node->align == 2 ? 0x200 : 0x100,
                                                 build.value, collection);
    }
    if (!UElementMakers::radioGroup)
        return nullptr;
    UView* group = UElementMakers::radioGroup(build.rect, nullptr, build.value, int32(node->style));
    if (!group)
        return nullptr;
    if (node->align == 3) {
        // The children are built with their own containers first; only then can the walk below
        // find the controls at every depth.
        build.wizard.buildChildren(group, build.element, build.controller);
        // Every control below the group joins it, depth first.
        std::vector<UView*> pending{group};
        // The vector is used as a stack, and children are pushed last to first so that the first
        // is popped first. For children A and B, with A holding a, the order is A, a, B. The group
        // itself is walked but not added.
        while (!pending.empty()) {
            UView* at = pending.back();
            pending.pop_back();
            for (int32 i = at->getChildCount() - 1; i >= 0; i--)
                pending.push_back(static_cast<UView*>(at->getChildList().at(i)));
            if (at != group && at->isOfClass("UControl", true) && UElementMakers::radioGroupAdd)
                UElementMakers::radioGroupAdd(group, at);
        }
        return group;
    }
    // collectNodes gathers the member elements into a flat list, which is then built straight into
    // the group.
    TArray<FTagNode*> members;
    build.wizard.collectNodes(members, build.element, build.controller);
    int32 offset = 0;
    for (int32 i = 0; i < members.getCount(); i++) {
        FTagNode* member = *members.at(i);
        // Members with a tag id of 44 or less are not built as views here.
        if (member->getTagId() <= 44)
            continue;
        UView* view = build.wizard.buildView(group, member, build.controller);
        if (!view)
            continue;
        // Align 1 stacks the members downwards at left 0, align 2 sets them side by side at top 0.
        // With spacing 4 and three members 20 high, align 1 gives tops of 0, 24 and 48. The
        // member's own position is discarded, its size kept. Any other align leaves the frame
        // where the node put it, and a member that could not be built takes up no space.
        URect r(view->getFrame());
        if (node->align == 1) {
            r.moveTo(Point(0, offset));
            offset += node->spacing + r.getHeight();
        } else if (node->align == 2) {
            r.moveTo(Point(offset, 0));
            offset += node->spacing + r.getWidth();
        }
        view->setFrame(r, false);
    }
    return group;
}

// The default fills only the zero side: a bar 0 wide and 200 high gets the scheme's width and
// keeps its 200.
UView* buildScrollBar(ElementBuild& build) {
    auto* node = static_cast<FScrollBarNode*>(build.element);
    build.defaultSize(kScrollBarWidth, kScrollBarWidth);
    UView* view = nullptr;
    if (!node->bitmaps.isEmpty() && UElementMakers::bitmapScrollBar)
        if (CmObject* collection = build.description()->getCollection(utf8(node->bitmaps).c_str()))
            view = UElementMakers::bitmapScrollBar(build.rect, collection, int32(node->style),
                                                   build.value);
    // Also reached when bitmaps are named but the collection is not found, the maker is unset or
    // it returns null, so the scheme's bar is the fallback for all of these.
    if (!view)
        view = build.schemeControl(kScrollBarKind, build.rect, int32(node->style), nullptr);
    if (view)
        view->setTitle(build.titleText());
    return view;
}

// Returns null both for a null bitmap and for one that is not a film strip, so callers can pass a
// lookup result straight in and use the answer to choose a branch.
UFilmStrip* filmStripOf(UBitmap* bitmap) {
    return bitmap && bitmap->isOfClass("UFilmStrip", true) ? static_cast<UFilmStrip*>(bitmap)
                                                           : nullptr;
}

// An empty rectangle becomes the film strip's frame at 0, 0.
void frameOfStrip(ElementBuild& build, UFilmStrip* strip) {
    // One empty or negative side is enough to replace the whole rectangle, position included.
    // Unlike defaultSize, this does not keep the side that had a size: 30 wide and 0 high with a
    // 48 by 48 frame becomes 0, 0, 48, 48.
    if (build.rect.right <= build.rect.left || build.rect.bottom <= build.rect.top) {
        URect frame;
        strip->getFrameRect(frame, 0);
        build.rect = URect(0, 0, frame.getWidth(), frame.getHeight());
    }
}

// A film strip comes first, then a handle or background name, then the scheme. The branch is
// settled by what the node supplies: if its maker is unset the result is null and the scheme is
// not tried.
UView* buildSlider(ElementBuild& build) {
    auto* node = static_cast<FSliderNode*>(build.element);
    int32 style = int32(node->style);
    UView* view = nullptr;
    // A bitmap that exists but is not a film strip counts as none here, and the choice passes to
    // the handle and background names.
    if (UFilmStrip* strip = filmStripOf(build.bitmap(node->bitmap, false))) {
        frameOfStrip(build, strip);
        if (UElementMakers::ribbonSlider)
            view = UElementMakers::ribbonSlider(build.rect, style, build.value, strip,
                                                node->rotaryMultiplier,
                                                build.bitmap(node->handle, false));
    } else if (!node->handle.isEmpty() || !node->background.isEmpty()) {
        UBitmap* handle = build.bitmap(node->handle, true);
        UBitmap* background = build.bitmap(node->background, true);
        // Tells the slider through its style that it has no background, whether the name was empty
        // or the bitmap was not found. The handle can be null as well and is passed on as it is.
        if (!background)
            style |= 0x8000;
        if (UElementMakers::bitmapSlider)
            view = UElementMakers::bitmapSlider(build.rect, style, build.value, handle, background,
                                                node->offset, node->stripcolor);
    } else {
        view = build.schemeControl(kSliderKind, build.rect, style, nullptr);
    }
    if (view)
        view->setTitle(build.titleText());
    return view;
}

// Tries a film strip, then a background bitmap, then the scheme. Here the background must actually
// be found, whereas for a slider a non-empty name is enough.
UView* buildKnob(ElementBuild& build) {
    auto* node = static_cast<FKnobNode*>(build.element);
    int32 style = int32(node->style);
    UView* view = nullptr;
    UBitmap* background = nullptr;
    if (UFilmStrip* strip = filmStripOf(build.bitmap(node->bitmap, true))) {
        frameOfStrip(build, strip);
        if (UElementMakers::animatedKnob)
            view = UElementMakers::animatedKnob(build.rect, style, build.value, strip);
    } else if ((background = build.bitmap(node->background, true)) != nullptr) {
        if (UElementMakers::bitmapKnob)
            view = UElementMakers::bitmapKnob(build.rect, style, build.value,
                                              build.bitmap(node->handle, true), background,
                                              node->offset);
    } else {
        view = build.schemeControl(kKnobKind, build.rect, style, nullptr);
        // The general knob maker is a fallback for the scheme branch alone; a strip or background
        // whose maker is unset ends with null.
        if (!view && UElementMakers::knob)
            view = UElementMakers::knob(build.rect, style, build.value);
    }
    if (view)
        view->setTitle(build.titleText());
    return view;
}

// Serves six tags that share the text display node, so each of those nodes must derive from
// FTextDisplayNode for the cast to hold. The common parts are worked out first, the tag picks the
// class, and justification and units are applied at the end.
UView* buildTextDisplay(ElementBuild& build) {
    auto* node = static_cast<FTextDisplayNode*>(build.element);
    build.defaultSize(kDataFieldWidth, kDataFieldHeight);
    int32 width = node->displaywidth;
    // A display width of -1 reaches the control only for a kText element; the other tags receive 0
    // in its place.
    if (width == -1 && build.tag != FTagNode::kText)
        width = 0;
    String text = build.expanded16(node->title, true);
    // shown points into text, so text has to stay alive and unchanged until the control has been
    // constructed.
    const char16* shown = text.isEmpty() ? u"" : text.chars16();
    int32 style = int32(node->style);
    UView* view = nullptr;
    switch (build.tag) {
        case FTagNode::kText:
            view = new UTextDisplay(build.rect, style, build.value, shown, width);
            break;
        case FTagNode::kEdit:
            view = new UTextEdit(build.rect, style, build.value, shown, width);
            break;
        case FTagNode::kValueBox:
            if (UElementMakers::valueBox)
                view = UElementMakers::valueBox(build.rect, style, build.value, shown, width);
            break;
        case 64:
            // The unchecked cast to FOptionMenuNode for the popup size relies on tag 64 alone.
            if (UElementMakers::optionMenu)
                view = UElementMakers::optionMenu(build.rect, style, build.value, shown, width,
                                                  static_cast<FOptionMenuNode*>(node)->popupSize);
            break;
        case 65:
            if (UElementMakers::optionToggle)
                view = UElementMakers::optionToggle(build.rect, style, build.value, shown, width);
            break;
        case 66: {
            auto* bitmapText = static_cast<FBitmapTextDisplayNode*>(node);
            CmObject* font = bitmapText->bitmapfont.isEmpty()
                                 ? nullptr
                                 : build.description()->loadBitmapFont(
                                       build.expanded8(bitmapText->bitmapfont, false).c_str());
            if (font) {
                // Any of the style bits 15 to 18 (mask 0x78000) selects the rotating maker. Style
                // 0x10000 does so, for example, while 0x4000 gives the ordinary bitmap text
                // display.
                UElementMakers::BitmapTextDisplay maker =
                    (node->style & 0x78000) ? UElementMakers::bitmapRotateTextDisplay
                                            : UElementMakers::bitmapTextDisplay;
                if (maker)
                    view = maker(build.rect, style, build.value, font, shown, width);
            }
            // A missing font, an unset maker or a maker that returns null all end in a plain text
            // display, so the text still appears.
            if (!view)
                view = new UTextDisplay(build.rect, style, build.value, shown, width);
            break;
        }
        default:
            break;
    }
    // Applies to any result derived from UTextDisplay, whichever branch made it; a null or
    // unrelated view is skipped.
    if (auto* display = dynamic_cast<UTextDisplay*>(view)) {
        display->setJustification(uint8(node->just));
        if (!node->units.isEmpty()) {
            String units = build.expanded16(node->units, true);
            display->setUnits(units.isEmpty() ? u"" : units.chars16());
        }
    }
    return view;
}

}  // namespace

// Maps the tag id to a builder. The tag is also the only evidence for the node casts, so a new
// case must cast to the node class its tag really has. Null comes back for a tag not listed, an
// unset maker or a scheme control that could not be made, and the caller has to cope with it.
UView* constructControlElement(ElementBuild& build) {
    FTagNode* element = build.element;
    switch (build.tag) {
        case 50: {
            build.defaultSize(kButtonWidth, kButtonHeight);
            UView* view = build.schemeControl(kTextButtonKind, build.rect, 0, build.titleOrNull());
            // The cast also covers a null view, so the default button flag is set only on a
            // control that exists.
            if (auto* control = dynamic_cast<UControl*>(view))
                if (static_cast<FButtonNode*>(element)->defaultButton)
                    control->setDefaultControl(true);
            return view;
        }
        case 51: {
            build.defaultSize(kButtonWidth, kButtonHeight);
            if (!UElementMakers::helpButton)
                return nullptr;
            // The converted locator is a temporary that lives until the call returns, so the
            // pointer is valid only during the call.
            return UElementMakers::helpButton(
                build.rect, build.titleOrNull(),
                utf8(static_cast<FHelpButtonNode*>(element)->locator).c_str());
        }
        case FTagNode::kSwitch:
            return buildSwitch(build);
        case 53:
            return buildCheckBox(build);
        case 54:
        case 79:
            // Both tags yield the same radio button, square by default because the height metric
            // is used for each side.
            build.defaultSize(kRadioButtonHeight, kRadioButtonHeight);
            return build.schemeControl(kRadioButtonKind, build.rect, 0, build.titleOrNull());
        case 55:
            return buildRadioGroup(build);
        case 56:
            return buildScrollBar(build);
        case 57:
            return buildSlider(build);
        case 58:
            return buildKnob(build);
        case FTagNode::kText:
        case FTagNode::kEdit:
        case FTagNode::kValueBox:
        case 64:
        case 65:
        case 66:
            return buildTextDisplay(build);
        case 62: {
            // The title is passed on without expansion and units are not applied here, which is
            // why this tag does not go through buildTextDisplay although it shares the node class.
            auto* node = static_cast<FTextDisplayNode*>(element);
            build.defaultSize(kButtonWidth, kButtonHeight);
            if (!UElementMakers::rationalValueBox)
                return nullptr;
            UView* view = UElementMakers::rationalValueBox(build.rect, int32(node->style),
                                                           build.titleOrNull(), build.value);
            if (auto* display = dynamic_cast<UTextDisplay*>(view))
                display->setJustification(uint8(node->just));
            return view;
        }
        case 63: {
            // The button height is used for the width as well, which makes the default box square.
            build.defaultSize(kButtonHeight, kButtonHeight);
            if (!UElementMakers::upDownBox)
                return nullptr;
            return UElementMakers::upDownBox(build.rect,
                                             int32(static_cast<FUpDownBoxNode*>(element)->style),
                                             build.value, build.titleOrNull());
        }
        default:
            return nullptr;
    }
}

}  // namespace WizardElements
}  // namespace Kestrovan
