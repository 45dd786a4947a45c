// The view builder's building: templates into root views, and the layout
// and logic elements (frames, variants, sub-controllers, symbol sets, loops,
// text variables, scroll views and split bars) into the views around them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/tcontainer.h"
#include "gui/core/uelementmakers.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/fcontainernodes.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/flogicnodes.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/descriptions/uiwizardtext.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ucolor.h"
#include "gui/values/fcontroller.h"
#include "gui/views/uimage.h"
#include "gui/views/urowcolumn.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindowshape.h"

namespace Kestrovan {

using WizardText::splitList;
using WizardText::utf8;
using WizardText::wide;

namespace {

// The 'for' elements of one build repeat their children at most this often
// together, so that nested loops cannot run for ever.
constexpr int64 kMaxLoopPasses = 10000;

// Leaves the template when it goes.
class TemplateScope {
public:
    // Only pops, since enterTemplate has done the push. Make one only after enterTemplate answered
    // true, otherwise it removes the entry of an outer template.
    explicit TemplateScope(std::vector<FTagNode*>& stack) : stack(stack) {}
    ~TemplateScope() { stack.pop_back(); }
    TemplateScope(const TemplateScope&) = delete;
    TemplateScope& operator=(const TemplateScope&) = delete;

private:
    std::vector<FTagNode*>& stack;
};

// Tells buildChildren which views to fit around their children. Only elements that pass the kView
// test count, and one missing dimension is enough: a size of 0 by 20 is empty.
bool hasEmptyFrame(FTagNode* element) {
    if (!element->isTag(FTagNode::kView))
        return false;
    const FViewNode::Size& size = static_cast<FViewNode*>(element)->size;
    return size.width <= 0 || size.height <= 0;
}

// Turns position and size into edges: x 10, y 20, width 100, height 30 gives (10, 20, 110, 50).
// The saturated sums keep a huge size from wrapping round to a negative edge.
URect frameOf(const FViewNode& node) {
    return URect(node.size.x, node.size.y, saturatedSum(node.size.x, node.size.width),
                 saturatedSum(node.size.y, node.size.height));
}

// Sets the scheme override while it lives, when a scheme is given.
class OverrideScope {
public:
    // A template that names no scheme passes null, which leaves the override of the surrounding
    // template or window in force for its children.
    explicit OverrideScope(UScheme* scheme) : previous(UScheme::overrideScheme), active(scheme) {
        if (active)
            UScheme::overrideScheme = scheme;
    }
    ~OverrideScope() {
        if (active)
            UScheme::overrideScheme = previous;
    }
    OverrideScope(const OverrideScope&) = delete;
    OverrideScope& operator=(const OverrideScope&) = delete;

private:
    UScheme* previous;
    UScheme* active;
};

}  // namespace

// --- Templates -----------------------------------------------------------------

UScheme* UIWizard::findScheme(const char* name) {
    if (!name || !*name)
        return nullptr;
    // Registered scheme classes are asked first, so one registered as "main" or "dialog" wins over
    // the built-in pointers.
    if (USchemeClass* record = USchemeClass::lookup(name))
        return record->scheme;
    if (std::strcmp(name, "main") == 0)
        return UScheme::mainScheme;
    if (std::strcmp(name, "dialog") == 0)
        return UScheme::dialogScheme;
    return nullptr;
}

// Only a build that starts at depth 0 resets the limits; nested entries go on counting, which
// makes the limits hold for the whole tree. A build that a controller starts on this wizard from
// viewBuilt or viewCreated is nested as well and shares them.
UIWizard::BuildScope::BuildScope(UIWizard& wizard) : wizard(wizard) {
    if (wizard.buildDepth++ == 0) {
        wizard.loopPasses = 0;
        wizard.expansionRefused = false;
    }
}

// Searches the whole stack, so a detour is caught too: when A contains B and B contains A, the
// inner A is refused. After true the caller owes the pop, which TemplateScope does on every way
// out.
bool UIWizard::enterTemplate(FTagNode* element) {
    if (std::find(templatesInProgress.begin(), templatesInProgress.end(), element) !=
        templatesInProgress.end())
        return false;
    templatesInProgress.push_back(element);
    return true;
}

// Builds a new root view, or empties and refills the existing one, then adds background, children,
// final size and controller in that order. A new view carries one reference for the caller. The
// result is null without an element or a controller, for a template already in progress, or when
// no base view can be made.
UView* UIWizard::instantiateTemplate(FTemplateNode* element, IController* controller,
                                     UView* existing) {
    BuildScope scope(*this);
    // A template that contains itself is not built inside itself.
    if (!element || !controller || !enterTemplate(element))
        return nullptr;
    TemplateScope inProgress(templatesInProgress);
    URect frame = frameOf(*element);
    // One missing dimension is enough to have both fitted: a template of 300 by 0 takes its width
    // from the content too.
    bool fitToContent = frame.getWidth() <= 0 || frame.getHeight() <= 0;
    String title = wide(element->title);

    UView* view = existing;
    ITemplateView* root = nullptr;
    if (existing) {
        existing->removeAllViews();
        existing->setTitle(title.isEmpty() ? u"" : title.chars16());
        existing->setFrame(frame, false);
        // An existing view that is no ITemplateView still gets title, frame and children, but the
        // window style, limits, background colour and scheme option are left out.
        root = dynamic_cast<ITemplateView*>(existing);
    } else {
        if (!baseViewMaker)
            return nullptr;
        view = baseViewMaker(frame, title.isEmpty() ? u"" : title.chars16());
        if (!view)
            return nullptr;
        root = dynamic_cast<ITemplateView*>(view);
        if (root) {
            root->setName(utf8(element->name).c_str());
            if (element->viewStyle & 0x1)
                root->trackFocusController();
        }
    }

    // From here on the sub-controller serves the children, the root view and the final viewBuilt
    // call. When the name finds none, the controller passed in stays in use.
    if (!element->data.isEmpty())
        if (IController* sub = controller->getController(utf8(element->data).c_str()))
            controller = sub;

    if (root) {
        root->setWindowStyle(element->style);
        // Four zeros mean that the template states no limits; one value other than zero is enough
        // to apply all four.
        const Rect& limits = element->sizelimit;
        if (limits.left || limits.top || limits.right || limits.bottom)
            root->setSizeLimits(URect(limits));
    }

    UScheme* scheme = findScheme(utf8(element->scheme).c_str());
    // Lives until the function returns, so the children and the controller's viewBuilt call see
    // the template's scheme as well.
    OverrideScope schemeScope(scheme);
    if (scheme && root)
        root->setWindowOption(scheme);

    // Has to come before the background, which makes a shape from the picture's mask only when the
    // element has none yet.
    if (!element->shape.isEmpty())
        element->setShapeObject(getDescription()->getShape(utf8(element->shape).c_str()));

    UView* image = nullptr;
    // The background name is tried as a bitmap first and as a colour only when no bitmap node has
    // that name. A node whose bitmap cannot be had leaves the root without a background.
    if (!element->background.isEmpty()) {
        std::string name = utf8(element->background);
        UIDescription* resources = getDescription();
        if (FTagNode* bitmapNode = resources->findBitmapNode(name.c_str())) {
            if (UBitmap* bitmap = resources->getBitmapForNode(bitmapNode)) {
                int32 width = bitmap->getWidth();
                int32 height = bitmap->getHeight();
                image = UImage::create(URect(0, 0, width, height), bitmap, element->backgroundStyle,
                                       URect());
                if (image) {
                    view->addView(image);
                    // With a style the picture is attached on all sides and the root may still be
                    // fitted to its content. Without one the picture dictates the size, so fitting
                    // is switched off.
                    if (element->backgroundStyle)
                        image->setAttachFlags(UView::kAttachAll);
                    else
                        fitToContent = false;
                    const URect& now = view->getFrame();
                    // The layout is locked while the root takes the picture's size, and the
                    // earlier lock state is read first so that it can be put back. A 640 by 400
                    // picture in a root at (10, 10) gives the frame (10, 10, 650, 410).
                    uint32 locked = view->getFlags() & UView::kLayoutLocked;
                    view->setLayoutLocked(true, false);
                    view->setFrame(URect(now.left, now.top, now.left + width, now.top + height),
                                   false);
                    view->setLayoutLocked(locked != 0, false);
                }
                // A picture with a mask colour gives the window its outline,
                // unless the template names a shape of its own.
                const UColor* mask = static_cast<FBitmapNode*>(bitmapNode)->getMask();
                if (mask && !element->getShapeObject()) {
                    // The shape is kept on the element, not on the view, so a later build of the
                    // same template finds it and makes no second one. The reference from its
                    // creation is dropped once the element has it.
                    auto* shape = new UWindowShape(bitmap, *mask);
                    element->setShapeObject(shape);
                    shape->dropReference();
                }
            }
        } else {
            // The name is looked up in the description's scheme colours, then in the main scheme's
            // skin colours, and is read as colour text last. A skin can therefore redefine a name
            // that would also be valid colour text.
            UColor colour;
            bool found = resources->findSchemeColor(name.c_str(), colour);
            if (!found && UScheme::mainScheme)
                found = UScheme::mainScheme->findSkinColor(name.c_str(), colour) == 1;
            if (!found)
                found = UColor::fromText(name.c_str(), colour);
            if (found && root)
                root->setBackground(UBrush(colour));
        }
    }

    // With a background picture the children go into the picture view, so they lie on top of it.
    buildChildren(image ? image : view, element, controller);

    // The picture is fitted round the children first, because the root is then fitted round the
    // picture.
    if (image && element->backgroundStyle)
        image->sizeToFit(0, 0);
    if (fitToContent) {
        view->sizeToFit(0, 0);
        // Puts the fitted view at the template's position, but only when both coordinates are
        // positive: content of 220 by 90 at x 40, y 60 ends as (40, 60, 260, 150).
        if (element->size.x > 0 && element->size.y > 0) {
            URect moved(view->getFrame());
            moved.moveTo(Point(element->size.x, element->size.y));
            view->setFrame(moved, true);
        }
    }
    if (element->attach)
        view->setAttachFlags(element->attach);
    // An existing view keeps the controller it already had.
    if (!existing && root)
        root->setController(controller);
    if (scheme && root)
        root->setWindowOption(scheme);
    // Comes last, so the controller receives the view with its children, size and attachment in
    // place.
    controller->viewBuilt(view, element);
    return view;
}

// --- Children ------------------------------------------------------------------------

void UIWizard::buildChildren(UView* parent, FTagNode* element, IController* controller) {
    BuildScope scope(*this);
    if (!parent || !element || !controller)
        return;
    // A text refused for its length ends the build: what is built so far
    // stays, nothing more is added.
    for (int32 i = 0; i < element->getChildCount() && !expansionRefused; i++) {
        FTagNode* child = element->getChild(i);
        int32 tag = child->getTagId();
        // Variant, controller and set elements make no view of their own: their children land in
        // the same parent, in document order, as if written there directly.
        switch (tag) {
            case FTagNode::kFrame:
            case FTagNode::kRow:
            case FTagNode::kCol:
                buildFrame(parent, child, controller);
                break;
            case FTagNode::kVariant:
                // A variant without a condition is always built.
                if (child->name.isEmpty() || evaluateCondition(child->name, controller))
                    buildChildren(parent, child, controller);
                break;
            case FTagNode::kController: {
                // The name may contain template variables, so a loop can address another
                // controller on each pass. If there is no such controller the whole subtree is
                // left out; the outer controller does not step in.
                const String* name = expandText(child->name, false);
                if (IController* sub = controller->getController(utf8(*name).c_str()))
                    buildChildren(parent, child, sub);
                break;
            }
            case FTagNode::kSeparated:
                buildSeparated(parent, child, controller);
                break;
            case FTagNode::kFor:
                buildForLoop(parent, child, controller);
                break;
            case FTagNode::kSet: {
                // The symbols exist only while these children are built. The same list serves for
                // defining and undefining, so nothing remains for the siblings that follow.
                std::vector<String> symbols = splitList(child->name);
                for (const String& symbol : symbols) define(symbol.chars8());
                buildChildren(parent, child, controller);
                for (const String& symbol : symbols) undefine(symbol.chars8());
                break;
            }
            case FTagNode::kMutable:
                buildMutable(parent, child, controller);
                break;
            case 86:  // scrollview
                buildScrollView(parent, child, controller);
                break;
            default:
                // Tags from kView upwards stand for views. Any other tag not handled above is
                // transparent, and its children are built into the parent.
                if (tag >= FTagNode::kView) {
                    UView* view = buildView(parent, child, controller);
                    // The children of a radio group are not built here. When buildView gives no
                    // view, the children of the element are dropped with it.
                    if (view && !view->isOfClass("URadioGroup", true)) {
                        buildChildren(view, child, controller);
                        if (hasEmptyFrame(child))
                            view->sizeToFit(0, 0);
                    }
                } else {
                    buildChildren(parent, child, controller);
                }
                break;
        }
    }
}

// Returns the frame already added to the parent. The children are built first, since the size
// depends on them, and the parent receives the frame only when its size is final.
URowColumn* UIWizard::buildFrame(UView* parent, FTagNode* element, IController* controller) {
    BuildScope scope(*this);
    auto* node = static_cast<FFrameNode*>(element);
    uint32 orientation = node->getTagId() == FTagNode::kRow ? 1 : 2;
    auto* frame = new URowColumn(URect(0, 0, node->width, node->height), orientation | node->style);
    String title = wide(node->title);
    if (!title.isEmpty())
        frame->setTitle(title.chars16());
    frame->setMarginsAndLayout(node->margin, node->margin, node->spacing, node->spacing);
    buildChildren(frame, element, controller);
    // The lock spans both the fitting and the widening below, and is lifted once the final frame
    // is set.
    frame->setLayoutLocked(true, false);
    frame->sizeToFit(0, 0);
    URect fitted(frame->getFrame());
    // A stated width or height works as a minimum: with width 200, content of 150 is widened to
    // 200 and content of 260 stays at 260. Zero states nothing.
    if (node->width != 0 && node->width > fitted.getWidth())
        fitted.right = fitted.left + node->width;
    if (node->height != 0 && node->height > fitted.getHeight())
        fitted.bottom = fitted.top + node->height;
    frame->setFrame(fitted, false);
    frame->setLayoutLocked(false, false);
    if (node->attach)
        frame->setAttachFlags(node->attach);
    parent->addView(frame);
    return frame;
}

void UIWizard::buildScrollView(UView* parent, FTagNode* element, IController* controller) {
    BuildScope scope(*this);
    auto* node = static_cast<FScrollViewNode*>(element);
    // Content comes either from the named template or from the element's own children; with a name
    // given, the own children are ignored. With neither, no scroll view is made.
    if (node->child.isEmpty() && node->getChildCount() == 0)
        return;
    UView* content = new UView;
    if (node->child.isEmpty()) {
        buildChildren(content, element, controller);
    } else if (FTagNode* found = getDescription()->findTemplate(utf8(node->child).c_str())) {
        // The named template's children are built straight into the content, without a root view,
        // so its background, scheme and controller settings play no part. The guard is still
        // needed, because that template may contain this scroll view.
        if (enterTemplate(found)) {
            TemplateScope inProgress(templatesInProgress);
            buildChildren(content, found, controller);
        }
    }
    // A single child becomes the content itself and the helper view goes. The child has to be
    // taken out before the helper is dropped, or it would be deleted along with it. Several
    // children, or none, keep the helper, fitted round them.
    if (content->getChildCount() == 1) {
        UView* only = content->getFirstChild();
        content->removeView(only);
        content->dropReference();
        content = only;
    } else {
        content->sizeToFit(0, 0);
    }
    UElementMakers::ScrollView makeScrollView = UElementMakers::scrollView;
    if (!makeScrollView) {
        content->dropReference();
        return;
    }
    UValue* horizontal = nullptr;
    UValue* vertical = nullptr;
    // Both values are optional and stay null when not named. Each expanded text is converted and
    // used at once, because the next expansion may overwrite the shared buffer.
    if (!node->horizontalValue.isEmpty())
        horizontal = controller->getValue(utf8(*expandText(node->horizontalValue, false)).c_str());
    if (!node->verticalValue.isEmpty())
        vertical = controller->getValue(utf8(*expandText(node->verticalValue, false)).c_str());
    UView* scroller = makeScrollView(frameOf(*node), uint64(node->style), content, 16, horizontal,
                                      vertical, node->bgcolor);
    if (!scroller)
        return;
    scroller->setAttachFlags(node->attach);
    parent->addView(scroller);
}

void UIWizard::buildSeparated(UView* parent, FTagNode* element, IController* controller) {
    BuildScope scope(*this);
    auto* node = static_cast<FSeparatorViewNode*>(element);
    // Marks where the new views start, so that bars appear only between views of this element and
    // not beside those the parent already had.
    int32 before = parent->getChildCount();
    buildChildren(parent, element, controller);
    UElementMakers::SeparatorView makeSeparator = UElementMakers::separatorView;
    if (!makeSeparator)
        return;
    UBitmap* bitmap = getDescription()->getBitmapResource(utf8(node->bitmap).c_str());
    std::vector<UView*> added;
    for (int32 i = before; i < parent->getChildCount(); i++)
        added.push_back(static_cast<UView*>(parent->getChildList().at(i)));
    // Each neighbouring pair gets one bar, so three new views get two. The bars are collected
    // first and added afterwards, which places them behind all the content views in the child
    // list.
    std::vector<UView*> bars;
    for (size_t i = 1; i < added.size(); i++)
        if (UView* bar = makeSeparator(added[i - 1], added[i], node->style, bitmap,
                                        node->minTopLeft, node->minBottomRight))
            bars.push_back(bar);
    for (UView* bar : bars)
        if (UView* shown = controller->viewCreated(bar, element))
            parent->addView(shown);
}

// Shifts the children from index firstNew to the last and leaves earlier ones alone. An offset of
// (0, 24) moves a frame of (10, 5, 60, 25) to (10, 29, 60, 49); a sum out of range stops at the
// limit.
void UIWizard::moveByOffset(UView* parent, int32 firstNew, const Point& offset) {
    if (offset.h == 0 && offset.v == 0)
        return;
    for (int32 i = firstNew; i < parent->getChildCount(); i++) {
        auto* view = static_cast<UView*>(parent->getChildList().at(i));
        const URect& frame = view->getFrame();
        URect moved(saturatedSum(frame.left, offset.h), saturatedSum(frame.top, offset.v),
                    saturatedSum(frame.right, offset.h), saturatedSum(frame.bottom, offset.v));
        view->setFrame(moved, true);
    }
}

void UIWizard::buildForLoop(UView* parent, FTagNode* element, IController* controller) {
    BuildScope scope(*this);
    auto* node = static_cast<FForLoopNode*>(element);
    // A step of 0 or less would never reach the end: nothing is built.
    if (node->step <= 0)
        return;
    // The variable borrows its name from the element and stays on the stack for all passes; only
    // its value changes.
    auto* variable = new UIWizardVariable(&node->name);
    pushVariable(variable);
    int64 from = node->range.h;
    int64 to = node->range.v;
    int64 step = node->step;
    // The range includes its first value and can run either way: 0 to 9 with step 2 makes (9 + 1)
    // / 2 = 5 passes with 0, 2, 4, 6 and 8, and 5 to 1 with step 1 counts down through five
    // values.
    int64 passes = (std::llabs(to - from) + 1) / step;
    int64 direction = to < from ? -1 : 1;
    Point running;
    int64 value = from;
    // The count of passes is shared by all loops of the build, nested ones included, and a pass
    // whose condition fails uses one up as well. When the limit is reached the loop ends quietly
    // and keeps what it has built.
    for (int64 pass = 0; pass < passes && loopPasses < kMaxLoopPasses;
         pass++, value += direction * step) {
        loopPasses++;
        variable->value.setInt(value);
        // Tested after the variable has its new value, so the condition can depend on it. With
        // offset (0, 20) and values 0 to 3 where only 1 fails, skipping puts 0, 2 and 3 at 0, 20
        // and 40, while leaving a space puts them at 0, 40 and 60. Without either style the first
        // failure ends the loop.
        if (node->condition.isEmpty() || evaluateCondition(node->condition, controller)) {
            int32 before = parent->getChildCount();
            buildChildren(parent, element, controller);
            // The children are built at their own coordinates and then shifted by the sum of the
            // offsets so far, which is zero on the first pass.
            moveByOffset(parent, before, running);
        } else if (node->style & FForLoopNode::kFailSkip) {
            continue;
        } else if (!(node->style & FForLoopNode::kFailSpace)) {
            break;
        }
        running.h = saturatedSum(running.h, node->offset.h);
        running.v = saturatedSum(running.v, node->offset.v);
    }
    // Relies on the children having removed their own variables, so that this one is on top again.
    // Popping does not release it; the reference is dropped separately.
    popVariable();
    variable->dropReference();
}

void UIWizard::buildMutable(UView* parent, FTagNode* element, IController* controller) {
    BuildScope scope(*this);
    auto* node = static_cast<FMutableNode*>(element);
    std::vector<String> names = splitList(node->variable);
    std::vector<String> settings = splitList(node->setting);
    std::vector<String> imposed = splitList(node->impose);
    // Names and settings are paired by position. Three names with two settings give the third
    // variable an empty text, and surplus settings are ignored.
    settings.resize(std::max(settings.size(), names.size()));

    std::vector<UIWizardVariable*> pushed;
    // A failing condition withholds only the text variables; the symbols are still imposed and the
    // content is still built.
    if (node->condition.isEmpty() || evaluateCondition(node->condition, controller)) {
        for (size_t i = 0; i < names.size(); i++) {
            // The variable points into the names list, which must therefore keep its elements in
            // place until the variables are popped and dropped.
            auto* variable = new UIWizardVariable(&names[i]);
            String value = wide(settings[i]);
            variable->value.setWideString(value.isEmpty() ? u"" : value.chars16(), true);
            pushVariable(variable);
            pushed.push_back(variable);
        }
    }
    for (const String& symbol : imposed) define(symbol.chars8());

    if (node->child.isEmpty()) {
        buildChildren(parent, element, controller);
    } else {
        // The holder is added before the template is looked up, so it stays in the parent, empty,
        // when the template is unknown or already being built. The element's own children are not
        // used in this case.
        UView* holder = new UView;
        parent->addView(holder);
        if (description)
            if (FTagNode* found = description->findTemplate(utf8(node->child).c_str());
                found && enterTemplate(found)) {
                TemplateScope inProgress(templatesInProgress);
                buildChildren(holder, found, controller);
                holder->sizeToFit(0, 0);
            }
    }

    // All variables leave the stack before any is released, so the stack never holds a deleted
    // one. Only those pushed here are counted, which is none when the condition failed.
    for (size_t i = 0; i < pushed.size(); i++) popVariable();
    for (UIWizardVariable* variable : pushed) variable->dropReference();
    for (const String& symbol : imposed) undefine(symbol.chars8());
}

// --- Conditions -------------------------------------------------------------------------

bool UIWizard::evaluateCondition(const String& condition, IController* controller) {
    enum Operator { kNone, kAnd, kOr, kXor };
    std::string text = utf8(condition);
    bool result = false;
    Operator pending = kNone;
    bool negate = false;
    size_t at = 0;
    const char* spaces = " \t\n\v\f\r";
    // Words are taken strictly from left to right, without precedence or brackets: "a OR b AND c"
    // means (a OR b) AND c, which is false when only a holds. A text without any operand gives
    // false.
    while ((at = text.find_first_not_of(spaces, at)) != std::string::npos) {
        size_t end = text.find_first_of(spaces, at);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(at, end - at);
        at = end;
        if (word == "NOT") {
            // Applies to the next operand only, and two in a row cancel out. It may follow an
            // operator, as in "a AND NOT b".
            negate = !negate;
            continue;
        }
        if (word == "AND" || word == "OR" || word == "XOR") {
            pending = word == "AND" ? kAnd : word == "OR" ? kOr : kXor;
            continue;
        }
        // Each word is expanded by itself, so a variable can supply a symbol name but not an
        // operator. The copy is needed because the controller's test may expand another text into
        // the same buffer.
        std::string name = utf8(*expandText(String(word.c_str()), false));
        // The controller is asked first and the defined symbols only if it says no, so either
        // source can make an operand true but neither can veto the other.
        bool operand = controller && controller->testCondition(ConstString(name.c_str()));
        if (!operand)
            operand = isDefined(name.c_str());
        if (negate)
            operand = !operand;
        switch (pending) {
            case kNone:
                // Without an operator the operand replaces what came before, so "a b" has the
                // value of b.
                result = operand;
                break;
            case kAnd:
                result = result && operand;
                break;
            case kOr:
                result = result || operand;
                break;
            case kXor:
                result = result ? !operand : operand;
                break;
        }
        pending = kNone;
        negate = false;
    }
    return result;
}

// Adds the element's descendants in document order, each parent before its children; the element
// itself is not added. A variant whose condition fails is left out with everything below it. The
// answer tells whether the container holds anything at all, including nodes it held before the
// call.
bool UIWizard::collectNodes(TContainer<FTagNode*>& container, FTagNode* element,
                            IController* controller) {
    if (element)
        for (int32 i = 0; i < element->getChildCount(); i++) {
            FTagNode* child = element->getChild(i);
            if (child->getTagId() == FTagNode::kVariant &&
                (child->name.isEmpty() || !evaluateCondition(child->name, controller)))
                continue;
            container.add(child);
            collectNodes(container, child, controller);
        }
    return container.getCount() > 0;
}

}  // namespace Kestrovan
