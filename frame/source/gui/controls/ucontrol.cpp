/*
 * Ties a view to one value object and passes work between the two. Number, range, tag, target and
 * enabled calls go straight to the value, and its messages come back through objectUpdated, which
 * adjusts the view and redraws it. The forwarding methods use the value pointer without a null
 * test, so code that lets a value go, the destructor aside, must bind another before it returns.
 * Tooltip and naming requests try several sources in turn and stop at the first that answers.
 */
#include "gui/controls/ucontrol.h"

#include "base/onetimeprocedure.h"
#include "components/fmessage.h"
#include "containers/cmstring.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/modifiers/geditmodifiers.h"
#include "gui/controls/ucontrolhooks.h"
#include "gui/core/ucontroller.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvalue.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

bool controlStartup(OneTimeProcedure*) {
    return UControl::registerEditModifiers();
}
OneTimeProcedure controlProcedure(true, &controlStartup, "UControl", 50);

// The widest span the wheel still moves one step at a time: a span of 149 is stepped, one of 150
// moves by fractions unless the value says it is stepped.
constexpr int32 kRangeForSteps = 149;

}  // namespace

UControl::UControl(const URect& frame, const char16* text, UValue* bound, int32 style)
    : UView(frame, nullptr), style(style) {
    if (text)
        title = String(text);
    if (bound) {
        // A value passed in gets a reference for this control. The fresh value below needs none,
        // because the reference it is created with is the one the destructor drops.
        bound->addReference();
        value = bound;
    } else
        value = new UIntValue(0, 100);
    value->attachDependent(this);
    // Sets the view's flag directly: UControl::setEnabled would write to the value instead, and an
    // override of setViewEnabled in a subclass cannot run during this constructor.
    UView::setEnabled(value->isEnabled());
}

UControl::UControl() : UView() {
    value = new UIntValue(0, 100);
}

UControl::UControl(const UControl& source, ControlCopyTag)
    : UView(source, CopyTag()), value(source.value), style(source.style) {
    copyViewFields(source);
    // Original and clone share one value, so an edit through either shows in both. Each holds its
    // own reference and drops it in its own destructor.
    value->addReference();
    value->attachDependent(this);
}

void UControl::copyViewFields(const UControl& source) {
    flags = source.flags;
    bounds = source.bounds;
    frame = source.frame;
    title = source.title;
    tooltip = source.tooltip;
}

const char* UControl::getString8Attribute(const char* key) const {
    FStringIDAttribute* record = find(key);
    if (!record)
        return nullptr;
    const char* text = record->getString8();
    return text && *text ? text : nullptr;
}

UControl::~UControl() {
    if (value) {
        // Detach comes before the drop, since the drop may destroy the value and it must not be
        // touched afterwards.
        value->detachDependent(this);
        value->dropReference();
        value = nullptr;
    }
}

CmObject* UControl::clone() const {
    return new UControl(*this, ControlCopyTag());
}

// Overwrites the pointer without releasing what it held, so callers must have let the old value go
// first.
void UControl::bindFresh(bool observe) {
    value = new UIntValue(0, 100);
    if (observe)
        value->attachDependent(this);
}

void UControl::setValue(UValue* newValue) {
    if (value) {
        value->detachDependent(this);
        value->dropReference();
        value = nullptr;
    }
    if (newValue) {
        newValue->addReference();
        value = newValue;
        value->attachDependent(this);
    } else
        bindFresh(true);
    // The signal comes back through objectUpdated, which brings the view's enabled flag in line
    // with the new value and redraws.
    if (isWindowOpen())
        value->signalChange(UValue::kChanged);
}

void UControl::objectUpdated(CmObject* changed, int32 message) {
    // The null test also matters while no value is bound: a null sender would otherwise compare
    // equal to a null value and be followed.
    if (!changed || changed != value)
        return;
    if (message == UValue::kChanged) {
        // Calls setViewEnabled and not setEnabled, which would write the state back into the value
        // it was just read from.
        setViewEnabled(value->isEnabled());
        // A control that becomes disabled while it holds the window's focus gives the focus up.
        if (!value->isEnabled())
            if (UWindow* window = getWindow())
                if (window->isFocusView(this))
                    window->setFocusView(nullptr);
        redrawRect(getLocalRect());
    } else if (message == UValue::kDestroyed) {
        UValue* going = value;
        // Cleared before detaching, so a message from the old value that arrives during the next
        // calls no longer matches and is ignored.
        value = nullptr;
        going->detachDependent(this);
        // Drops this control's reference only while others remain: a count of 2 falls to 1, a
        // count of 1 is left alone, so this handler never brings the count to zero.
        if (going->getReferenceCount() > 1)
            going->dropReference();
        bindFresh(true);
    }
}

int32 UControl::handleMessage(FMessage& message) {
    if (!message.isMessage("Wheel"))
        return 0;
    int64 axis = 0, distance = 0;
    message.getInt("Axis", axis);
    message.getInt("Distance", distance);
    uint32 kind = uint32(value->getKindCode());
    if (axis == 2 || !value->isEnabled() || kind == UValue::kPlainKind)
        return 0;
    // Both branches below run between beginEdit and endEdit, so one wheel message forms one edit;
    // a return added between them must still end it.
    value->beginEdit();
    if (kind == UValue::kInvertedWheelKind)
        distance = -distance;
    // In this branch only the sign of the distance counts: a distance of 5 still gives one
    // increment.
    if (value->isStepped() || value->getSpan() <= kRangeForSteps) {
        if (distance < 0)
            value->decrement();
        else
            value->increment();
    } else {
        // Each unit of distance moves 1 % of the range, or 0.2 % with Shift: from 0.50 a distance
        // of 3 leads to 0.53, or to 0.506 with Shift.
        float step = (UController::getKeyModifiers() & UKeyCode::kShift) ? 0.002f : 0.01f;
        float normalized = value->getNormalized() + float(distance) * step;
        // A value that does not wrap stops at its ends, so 0.98 + 0.05 becomes 1.0; a wrapping one
        // receives 1.03 as it is.
        if (!value->isWrapping())
            normalized = normalized < 0.0f ? 0.0f : normalized > 1.0f ? 1.0f : normalized;
        value->setNormalized(normalized);
        value->performed();
    }
    value->endEdit(false);
    return 1;
}

void UControl::setIntValue(int32 number) {
    value->setValue(number);
}

int32 UControl::getIntValue() {
    return value->getValue();
}

int32 UControl::getMin() {
    return value->getMin();
}

void UControl::setMin(int32 min) {
    value->setMin(min);
}

int32 UControl::getMax() {
    return value->getMax();
}

void UControl::setMax(int32 max) {
    value->setMax(max);
}

int32 UControl::constrain(int32 number) {
    return value->constrain(number);
}

// Target and tag are kept by the value, so controls that share a value share them too.
void UControl::setValueTarget(CmObject* target, int32 tag) {
    value->setTarget(target, tag, false);
}

void UControl::setValueTag(int32 tag) {
    value->setTag(tag);
}

int32 UControl::getValueTag() {
    return value->getTag();
}

void UControl::setEnabled(bool enable) {
    value->setEnabled(enable);
}

bool UControl::isEnabled() const {
    return value->isEnabled();
}

void UControl::addStyle(int32 bits) {
    int32 changed = style | bits;
    // setStyle is virtual, so overrides run only for a real change: adding 0x4 to 0x5 calls
    // nothing, adding 0x2 sets 0x7.
    if (changed != style)
        setStyle(changed);
}

void UControl::removeStyle(int32 bits) {
    int32 changed = style & ~bits;
    if (changed != style)
        setStyle(changed);
}

bool UControl::isDefaultControl() const {
    return find("StdDefControl") != nullptr;
}

void UControl::setDefaultControl(bool on) {
    if (on) {
        // The base class answers false here, so only subclasses that override the candidate test
        // can be marked. Clearing the mark needs no such test.
        if (!isDefaultControlCandidate())
            return;
        setObject("StdDefControl", new CmObject, kOwn);
    } else if (isDefaultControl())
        setObject("StdDefControl", nullptr, kBorrow);
}

bool UControl::registerEditModifiers() {
    GEditModifierPool& pool = GEditModifierPool::global();
    // A set already in the pool is kept with its modifiers, which makes repeated calls harmless to
    // them.
    if (!pool.findModifiers(kModifierSet)) {
        auto* set = new GEditModifiers(kModifierSet);
        set->setModifiers(kResetAction, UKeyCode::kCommand);
        pool.addModifiers(set);
    }
    return true;
}

bool UControl::checkResetToDefault() {
    UController* controller = UController::peekInstance();
    if (!controller || controller->getMouseButtons() != 1)
        return false;
    // Makes sure the set exists, because the lookup below is used without a null test.
    registerEditModifiers();
    GEditModifiers* set = GEditModifierPool::global().findModifiers(kModifierSet);
    // The modifiers must match exactly: with the set's initial Command, a click with Command and
    // Shift resets nothing.
    if (int32(UController::getKeyModifiers()) != set->getModifiers(kResetAction))
        return false;
    return value->resetToDefault();
}

void UControl::notifyEditStart() {
    CmObject* target = value->getTarget();
    if (!target)
        return;
    IValueEditStartListener* listener = nullptr;
    if (target->getInterface(IValueEditStartListener::iid, reinterpret_cast<void**>(&listener)) !=
            kResultOk ||
        !listener)
        return;
    listener->editStarted(value->asIValue(), int32(UController::getKeyModifiers()));
    // Gives back the reference that came with the interface.
    listener->dropReference();
}

void UControl::updateWindowTitle() {
    if (!UControlHooks::windowTitleUpdater)
        return;
    // A base view whose updater answers false does not end the search; the walk goes on to the
    // next one outside it.
    for (UView* view = getParent(); view; view = view->getParent())
        if (view->isOfClass("UBaseView", true) && UControlHooks::windowTitleUpdater(view))
            return;
}

void UControl::getTooltip(const Point& where, String& out) {
    out = String();
    // The controller of the window, when it is one of ours; else the
    // value's target.
    CmObject* receiver = nullptr;
    if (UWindow* window = getWindow())
        if (IController* controller = window->getController())
            if (FObject* object = FObject::unknownToObject(controller)) {
                if (object->isOfClass(CmObject::kClassName, true))
                    receiver = static_cast<CmObject*>(object);
                // Only the lookup's reference is given back here; receiver stays a borrowed
                // pointer for the rest of the call.
                object->dropReference();
            }
    if (!receiver)
        receiver = value->getTarget();
    if (receiver) {
        UPoint at(where.h, where.v);
        auto* result = new CmString(u"");
        FMessage message("GetToolTip");
        message.setObject("control", this, kBorrow);
        message.setObject("result", result, kShare);
        message.setObject("where", &at, kBorrow);
        // An answer of 1 ends the search even when the text is empty, so a receiver can suppress
        // the tooltip.
        bool answered = receiver->handleMessage(message) == 1;
        if (answered)
            out = String(*result);
        result->dropReference();
        if (answered)
            return;
    }
    const char* category = getString8Attribute("commandCategory");
    const char* name = getString8Attribute("commandName");
    GCommandManager* manager = GCommandManager::instance();
    if (category && name && manager)
        if (GCommand* command = manager->findCommand(category, name)) {
            // The view's own tooltip takes precedence over the command's title, and the key text
            // follows either: title "Zoom" with key text "Z" gives "Zoom Z".
            UView::getTooltip(where, out);
            if (out.isEmpty())
                out = command->getTitle();
            String keys;
            if (manager->getKeyText(category, name, keys)) {
                out.appendText8(" ");
                out.appendString(keys);
            } else
                out.appendText8(" (-kc)");
            return;
        }
    UView::getTooltip(where, out);
}

bool UControl::hasTooltip() {
    const char* category = getString8Attribute("commandCategory");
    const char* name = getString8Attribute("commandName");
    // Only a command that has a key counts here; otherwise the view decides.
    if (category && name)
        if (GCommandManager* manager = GCommandManager::instance())
            if (manager->hasKeyCommand(category, name))
                return true;
    return UView::hasTooltip();
}

bool UControl::getValueText(const Point& where, bool editableOnly, UValue*& out, String& text) {
    if (editableOnly && !isUserEditable())
        return false;
    // Handed out without an added reference. When the method answers false, neither output has
    // been touched.
    out = value;
    text = String(getTitle());
    if (text.isEmpty())
        if (CmObject* target = value->getTarget()) {
            FMessage message("Get Value Name");
            message.setObject("Value", value, kBorrow);
            // The target writes straight into the caller's string. Its return value is not looked
            // at: a text still empty leads on to the tooltip.
            message.setPointer("String", &text);
            target->handleMessage(message);
        }
    if (text.isEmpty())
        getTooltip(where, text);
    return true;
}

}  // namespace Kestrovan
