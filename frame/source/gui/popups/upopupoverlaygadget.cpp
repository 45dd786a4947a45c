/*
 * Implements a switch that, when its value becomes non-zero, builds a view from a named template
 * and runs it in a popup centred on the gadget's window, above a coloured cover window. The
 * gadget's objectUpdated starts openPanel, which opens the cover, runs the popup, closes the cover
 * and sets the value back to 0. The popup moves the focus among the template's controls by key and
 * has the gadget refit the cover when one of their values changes. A listener in the edit
 * controller's unit list starts the same path when a matching command arrives.
 */
#include "gui/popups/upopupoverlaygadget.h"

#include <cstring>

#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/viewers/ieditunithost.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/ucontroller.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/uiclassregistry.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubrush.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {

namespace {

// The virtual keys the panel acts on.
enum Key : uint8 {
    kTab = 2,
    kReturn = 4,
    kEscape = 6,
    kSpace = 7,
    kLeft = 11,
    kUp = 12,
    kRight = 13,
    kDown = 14,
    kEnter = 19,
};
constexpr uint8 kShift = 1;
constexpr uint8 kF1 = 40;

// The entries use consecutive virtual keys, 40 to 43, each with Shift. The registration below
// passes the count 4 separately, so it has to change along with the table.
const GCommandManager::TableEntry inlineCommands[] = {
    {"Inline", "Help", 0, kF1, kShift},
    {"Inline", "View Layout", 0, kF1 + 1, kShift},
    {"Inline", "Settings", 0, kF1 + 2, kShift},
    {"Inline", "Key Commands", 0, kF1 + 3, kShift},
};

// Runs during static initialisation. The command table is skipped when there is no command
// manager, while the class registration happens either way.
const bool registered = [] {
    if (GCommandManager* commands = GCommandManager::instance())
        commands->registerCommandTable(inlineCommands, 4);
    return UPopupOverlayGadget::registerClass();
}();

Point centreOf(const Rect& r) {
    return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

UDesktop* desktop() {
    return UDesktop::instance();
}

}  // namespace

// --- Filters and records -----------------------------------------------------

bool FindControlFilter::accept(CmObject* object) {
    return object && object->isOfClass("UControl", true);
}

// The class test comes first because the cast to UView is valid only for an object that passed it.
bool FindFocusControlFilter::accept(CmObject* object) {
    return object && object->isOfClass("UControl", true) && static_cast<UView*>(object)->hasFocus();
}

// Picks the control nearest in one direction: axis 1 is horizontal, axis 2 vertical, and forward
// means right or down. The distance runs from the centre of the current rectangle to the middle of
// the candidate's facing edge. From a centre at (50, 50) going right, left edges at 60 and 80 on
// the same height give 10 and 30, so the first wins. Another axis, or no candidate on that side,
// gives -1. The index must be a valid one, as it is used unchecked.
int32 UWindowFocusSuccession::findNeighbour(const CmArray& records, int32 index, bool forward,
                                            int32 axis) {
    if (axis != 1 && axis != 2)
        return -1;
    const Point c = centreOf(static_cast<ControlRecord*>(records.at(index))->rect);
    double nearest = 2147483647.0;
    int32 found = -1;
    for (int32 i = 0; i < records.getCount(); i++) {
        if (i == index)
            continue;
        const Rect& r = static_cast<ControlRecord*>(records.at(i))->rect;
        const Point centre = centreOf(r);
        Point edge;
        bool beyond = false;
        if (axis == 1 && forward) {
            edge = Point(r.left, centre.v);
            // The edge is compared with the current centre, not with the current right edge, so a
            // control that overlaps the current one still counts if its left edge lies past the
            // centre.
            beyond = edge.h > c.h;
        } else if (axis == 1) {
            edge = Point(r.right, centre.v);
            beyond = edge.h < c.h;
        } else if (forward) {
            edge = Point(centre.h, r.top);
            beyond = edge.v > c.v;
        } else {
            edge = Point(centre.h, r.bottom);
            beyond = edge.v < c.v;
        }
        if (!beyond)
            continue;
        const double distance = c.distance(edge);
        // The strict comparison keeps the earlier record when two are equally near.
        if (distance < nearest) {
            nearest = distance;
            found = i;
        }
    }
    return found;
}

// --- The gadget --------------------------------------------------------------

UPopupOverlayGadget::UPopupOverlayGadget(const URect& frame, int32 style, UBitmap* bitmap,
                                         UBitmap* icon, IController* controller,
                                         const char* templateName, const UColor& maskColor)
    : UIconSwitch(frame, bitmap, icon, style, nullptr),
      controller(controller),
      templateName(templateName ? templateName : ""),
      maskColor(maskColor) {
    // The switch starts with a plain value of its own; the creator's reference is dropped once
    // setValue has been given the object.
    auto* plain = new UValue;
    setValue(plain);
    plain->dropReference();
    listener = new UConfigurationGadgetListener(this);
}

UPopupOverlayGadget::~UPopupOverlayGadget() {
    if (listener)
        listener->dropReference();
}

CmObject* UPopupOverlayGadget::clone() const {
    // Going through the constructor gives the copy its own listener, which points back to the copy
    // and not to this gadget.
    auto* copy = new UPopupOverlayGadget(frame, style, getBitmap(), icon, controller,
                                         templateName.chars8(), maskColor);
    copy->copyViewFields(*this);
    return copy;
}

IEditUnitHost* UPopupOverlayGadget::findEditController() {
    UWindow* own = getWindow();
    IController* windowController = own ? own->getController() : nullptr;
    IEditUnitHost* host =
        windowController ? queryInterface<IEditUnitHost>(windowController) : nullptr;
    // The query added a reference that is given back at once, so callers get a borrowed pointer.
    // They must not release it or keep it beyond the life of the window's controller.
    if (host)
        host->dropReference();  // the window's controller holds it
    return host;
}

void UPopupOverlayGadget::attached(UView* parentView) {
    if (IEditUnitHost* edit = findEditController()) {
        // The unit list takes over this reference when addUnit succeeds; on refusal it is taken
        // back here. The gadget's own reference is separate and lasts until the destructor.
        listener->addReference();  // the unit list's own
        if (!edit->addUnit(listener))
            listener->dropReference();
    }
    UView::attached(parentView);
}

void UPopupOverlayGadget::removed(UView* parentView) {
    // The lookup goes through getWindow, so it is done before the base class handles the removal.
    if (IEditUnitHost* edit = findEditController())
        edit->removeUnit(listener);
    UView::removed(parentView);
}

void UPopupOverlayGadget::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == value && value->getValue() != 0) {
        // The extra reference keeps the gadget alive while the panel runs, as the panel's actions
        // might release it. openPanel ends by setting the value to 0, so an update sent for that
        // change fails the test above and does not open a second panel. The base class call
        // afterwards already sees the value 0.
        addReference();
        openPanel();
        USwitchBase::objectUpdated(changed, message);
        dropReference();
        return;
    }
    USwitchBase::objectUpdated(changed, message);
}

// The window's area in screen coordinates, clipped to the main screen. A 400 by 300 window at
// (-50, 20) covers (-50, 20, 350, 320) and is clipped to (0, 20, 350, 320). Without a window, or
// with one wholly off that screen, the result is empty.
URect UPopupOverlayGadget::coverRect() const {
    URect r;
    if (!window)
        return r;
    r = window->getLocalRect();
    Point origin(0, 0);
    window->localToScreenPoint(origin);
    r.offset(origin.h, origin.v);
    Rect screen = desktop()->getMainScreenRect();
    if (!r.intersect(screen))
        r = URect();
    return r;
}

void UPopupOverlayGadget::fitCover() {
    // The cover exists only while openPanel is running, so at other times this does nothing.
    if (cover)
        cover->setFrame(coverRect(), true);
}

void UPopupOverlayGadget::openPanel() {
    window = getWindow();
    UView* view = window ? UTemplateViewBuilder::build(templateName.chars8(), controller) : nullptr;
    if (view) {
        // The cover is opened before the popup so that the popup comes up above it.
        cover = new UConfigurationGadgetMaskerPopup(coverRect());
        cover->setBackgroundColor(UBrush(maskColor));
        cover->setOpacity(kCoverOpacity);
        cover->open();

        URect area = window->getLocalRect();
        Point origin(0, 0);
        window->localToScreenPoint(origin);
        area.offset(origin.h, origin.v);
        Rect panel = view->getFrame();
        // The panel keeps the template view's size and is centred on the window, not on the
        // screen. moveRectOntoScreen then adjusts the rectangle, which is why the popup is created
        // only after it.
        panel.center(area);
        desktop()->moveRectOntoScreen(Point(panel.left, panel.top), panel, 16);
        auto* popup = new UConfigurationGadgetOptionPopup(URect(panel), this, view);
        popup->open();
        // The steps below rely on runPopup returning only when the panel is finished; otherwise
        // the cover would vanish while the panel is still showing.
        popup->runPopup();

        // The member is cleared before closing, so a fitCover call arriving during the close finds
        // no cover to resize.
        UConfigurationGadgetMaskerPopup* done = cover;
        cover = nullptr;
        done->close();
        done->closeWindow();
    }
    // Also reached when there is no window or the template gives no view, so the switch does not
    // stay on and the next click can turn it on again.
    value->setValue(0);
}

UView* UPopupOverlayGadget::create(FTagNode* element, IController* controller) {
    auto* node = dynamic_cast<FControlNode*>(element);
    if (!node)
        return nullptr;
    UIWizard* wizard =
        UIWizard::currentWizard() ? UIWizard::currentWizard() : UIWizard::getDefault();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    UBitmap* bitmap = nullptr;
    UBitmap* icon = nullptr;
    if (description) {
        // The first character is read directly, so a missing attribute has to come back as an
        // empty string and not as null.
        if (*node->getAttribute("bitmap"))
            bitmap = description->getBitmapResource(node->getAttribute("bitmap"));
        if (*node->getAttribute("icon"))
            icon = description->getBitmapResource(node->getAttribute("icon"));
    }
    // This colour stays in use when the attribute is empty or there is no wizard to look the name
    // up.
    UColor mask(int32(0));
    const char* colourText = node->getAttribute("maskcolor");
    if (*colourText && wizard)
        wizard->getColorByName(colourText, mask);
    URect* rect = node->getRect();
    // The rectangle is copied before its reference is dropped, since the object may be gone
    // afterwards.
    URect frame(*rect);
    rect->dropReference();
    return new UPopupOverlayGadget(frame, int32(parseButtonStyle(node->getAttribute("style"))),
                                   bitmap, icon, controller, node->getAttribute("template"), mask);
}

bool UPopupOverlayGadget::registerClass() {
    return UControlClass::registerClass("PopupOverlayGadget", &UPopupOverlayGadget::create);
}

// --- The cover ---------------------------------------------------------------

UConfigurationGadgetMaskerPopup::UConfigurationGadgetMaskerPopup(const URect& frame)
    : UPopupWindow(frame, UPopupOverlayGadget::kPopupStyle) {}

// --- The panel ---------------------------------------------------------------

UConfigurationGadgetOptionPopup::UConfigurationGadgetOptionPopup(const URect& frame,
                                                                 UPopupOverlayGadget* gadget,
                                                                 UView* templateView)
    : UPopupWindow(frame, UPopupOverlayGadget::kPopupStyle),
      gadget(gadget),
      records(10),
      values(10),
      controls(10) {
    // The records are created by this popup and belong to it alone, while the values and controls
    // are also used by the view tree and are only shared.
    records.setOwnership(CmContainer::kOwns);
    values.setOwnership(CmContainer::kShares);
    controls.setOwnership(CmContainer::kShares);
    setOpacity(kOpacity);
    setWindowState(kCloseOnDeactivate, true);
    setAutoClose(kAutoCloseTime);
    if (UController* platform = UController::peekInstance())
        platform->addKeyboardHook(this);
    // clone passes no view and fills the lists itself.
    if (!templateView)
        return;
    FindControlFilter filter;
    CmDLinkedList found;
    found.setOwnership(CmContainer::kPointsOnly);
    templateView->collectChildren(filter, found, true);
    for (int32 i = 0; i < found.getCount(); i++) {
        auto* control = static_cast<UControl*>(found.at(i));
        controls.add(control);
        values.add(control->getValue());
        control->setWantsFocus(true);
    }
    // The same list is walked again in the destructor, so a value used by two controls is attached
    // twice and detached twice.
    for (int32 i = 0; i < values.getCount(); i++) values.at(i)->attachDependent(this);
    addView(templateView);
    sizeToFit(0, 0);
}

UConfigurationGadgetOptionPopup::~UConfigurationGadgetOptionPopup() {
    if (UController* platform = UController::peekInstance())
        platform->removeKeyboardHook(this);
    // Detaching has to come before the lists are emptied: a value that outlives the popup would
    // otherwise go on notifying a deleted object.
    for (int32 i = 0; i < values.getCount(); i++) values.at(i)->detachDependent(this);
    controls.removeAll();
    values.removeAll();
    records.removeAll();
}

CmObject* UConfigurationGadgetOptionPopup::clone() const {
    // The null view makes the constructor skip collecting, so the copy refers to the same controls
    // and values as this popup. It is attached to each value here because its destructor will
    // detach it from each one.
    auto* copy = new UConfigurationGadgetOptionPopup(frame, gadget, nullptr);
    for (int32 i = 0; i < controls.getCount(); i++) copy->controls.add(controls.at(i));
    for (int32 i = 0; i < values.getCount(); i++) {
        copy->values.add(values.at(i));
        values.at(i)->attachDependent(copy);
    }
    for (int32 i = 0; i < records.getCount(); i++) copy->records.add(records.at(i)->clone());
    return copy;
}

int32 UConfigurationGadgetOptionPopup::getInterface(const FUID& iid, void** obj) {
    if (iid == IKeyboardHook::iid) {
        // The caller receives a reference of its own. The cast selects the part of the object that
        // implements the interface, whose address can differ from the object's.
        CmObject::addReference();
        *obj = static_cast<IKeyboardHook*>(this);
        return 0;
    }
    if (iid == IFocusNavigator::iid) {
        CmObject::addReference();
        *obj = static_cast<IFocusNavigator*>(this);
        return 0;
    }
    return UPopupWindow::getInterface(iid, obj);
}

bool UConfigurationGadgetOptionPopup::open() {
    const bool opened = UPopupWindow::open();
    // The focus goes to the first collected control after the window is open, whatever open
    // answered.
    if (controls.getCount() > 0)
        desktop()->setFocusView(static_cast<UView*>(controls.at(0)));
    return opened;
}

// Measures the controls for findNeighbour in window coordinates, so that controls in different
// parent views can be compared. A control without a window or a visible part still gets a record,
// with an empty rectangle.
void UConfigurationGadgetOptionPopup::rebuildRecords() {
    records.removeAll();
    for (int32 i = 0; i < controls.getCount(); i++) {
        CmObject* object = controls.at(i);
        if (!object->isOfClass("UControl", true))
            continue;
        auto* control = static_cast<UControl*>(object);
        URect rect(0, 0, 0, 0);
        URect visible;
        if (control->getWindow() && control->getVisibleRect(visible)) {
            Point origin(0, 0);
            control->localToWindowPoint(origin);
            Rect bounds = control->getLocalRect();
            bounds.offset(origin.h, origin.v);
            // Both rectangles are moved by the same origin, so they must be in the same
            // coordinates when they are intersected.
            visible.offset(origin.h, origin.v);
            if (!bounds.intersect(visible))
                bounds = Rect();
            // The negative inset grows the rectangle by one pixel on each side: (10, 10, 30, 30)
            // becomes (9, 9, 31, 31).
            bounds.inset(-1);
            rect = bounds;
        }
        records.add(new UWindowFocusSuccession::ControlRecord(rect, control));
    }
}

void UConfigurationGadgetOptionPopup::attached(UView* parentView) {
    rebuildRecords();
    UPopupWindow::attached(parentView);
}

bool UConfigurationGadgetOptionPopup::onMouseDown(const Point& where) {
    restartAutoClose();
    return UPopupWindow::onMouseDown(where);
}

// Each key is reported as handled, including those without an action. Return, Enter and Escape all
// just ask the popup to close; the other keys restart the auto-close time.
bool UConfigurationGadgetOptionPopup::onKeyDown(const UKeyCode& key) {
    UDesktop* d = desktop();
    switch (key.virtualKey) {
        case kTab:
            // Tab goes forward, and Shift reverses it.
            d->advanceFocus((key.modifiers & kShift) == 0, false, UFocusTraversal::kTreeOrder);
            break;
        case kReturn:
        case kEnter:
        case kEscape:
            requestClose();
            return true;
        case kSpace: {
            FindFocusControlFilter focused;
            if (UView* control = findChild(focused, true)) {
                const URect local = control->getFrameSizeRect();
                // Space acts as a mouse click in the middle of the focused control, so a control
                // needs no key handling of its own. Without a focused control nothing is clicked.
                control->onMouseDown(centreOf(local));
            }
            break;
        }
        case kLeft:
            d->advanceFocus(false, false, UFocusTraversal::kHorizontal);
            break;
        case kUp:
            d->advanceFocus(false, false, UFocusTraversal::kVertical);
            break;
        case kRight:
            d->advanceFocus(true, false, UFocusTraversal::kHorizontal);
            break;
        case kDown:
            d->advanceFocus(true, false, UFocusTraversal::kVertical);
            break;
        default:
            break;
    }
    restartAutoClose();
    return true;
}

bool UConfigurationGadgetOptionPopup::onKeyUp(const UKeyCode&) {
    return true;
}

bool UConfigurationGadgetOptionPopup::onKeyDown(uint32 key) {
    // Unpacks the hook's key into 16 low bits and two bytes above them: 0x01020041 gives 0x0041,
    // 0x02 and 0x01, in the order of the arguments.
    return onKeyDown(UKeyCode(char16(key & 0xFFFF), uint8(key >> 16), uint8(key >> 24)));
}

bool UConfigurationGadgetOptionPopup::onKeyUp(uint32 key) {
    return onKeyUp(UKeyCode(char16(key & 0xFFFF), uint8(key >> 16), uint8(key >> 24)));
}

// Finds the record of the focused control and hands the mode to findNeighbour as the axis. The
// answer is null when there are no records, when the focused view is not among them, or when no
// control lies in that direction.
UView* UConfigurationGadgetOptionPopup::navigate(UView* focus, bool forward, bool, int32 mode) {
    if (records.getCount() == 0)
        return nullptr;
    int32 index = -1;
    for (int32 i = 0; i < records.getCount() && index < 0; i++)
        if (static_cast<UWindowFocusSuccession::ControlRecord*>(records.at(i))->control == focus)
            index = i;
    if (index < 0)
        return nullptr;
    const int32 found = UWindowFocusSuccession::findNeighbour(records, index, forward, mode);
    return found < 0
               ? nullptr
               : static_cast<UWindowFocusSuccession::ControlRecord*>(records.at(found))->control;
}

void UConfigurationGadgetOptionPopup::objectUpdated(CmObject* changed, int32 message) {
    // A changed value may resize or move the gadget's window, so the cover is measured again. The
    // identity test leaves out updates from objects other than the collected values.
    if (message == 1 && changed && gadget && values.containsIdentical(changed))
        gadget->fitCover();
    UPopupWindow::objectUpdated(changed, message);
}

// --- The listener ------------------------------------------------------------

int32 UConfigurationGadgetListener::handleMessage(FMessage& message) {
    // Both the category and the name of the action must equal the gadget's attributes exactly,
    // including case. An unset attribute or any other object leaves the message to the base class.
    if (message.isMessage("Interpret") && gadget) {
        const char* category = gadget->getCommandAttribute("commandCategory");
        const char* name = gadget->getCommandAttribute("commandName");
        CmObject* object = message.getObject("Action");
        if (category && name && object && object->isOfClass("GAction", true)) {
            auto* action = static_cast<GAction*>(object);
            const char* actionCategory = action->getCategory().chars8();
            const char* actionName = action->getName().chars8();
            if (actionCategory && actionName && std::strcmp(actionCategory, category) == 0 &&
                std::strcmp(actionName, name) == 0) {
                // A non-zero value opens the panel through the gadget's objectUpdated, just as a
                // click does. Answering 1 keeps the message from the base class.
                gadget->setIntValue(1);
                gadget->redraw();
                return 1;
            }
        }
    }
    return GEditUnitController::handleMessage(message);
}

}  // namespace Kestrovan
