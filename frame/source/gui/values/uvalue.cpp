/*
 * Implements a value that controls show and edit, with its on/off state, options and edit status
 * as bits of one atomic word. The float, normalized and stepping operations are built on the
 * integer and range methods, so a derived class changes them by overriding those. setValue signals
 * the value's dependents, at once or through the update handler's queue; setValueAndPerform also
 * tells the target. The target is either owned by a reference or only watched, and kOwnsTarget
 * must match which. The nested Face hands interface calls on to the value, and UPlugTarget turns
 * target calls into interface calls on an outside object.
 */
#include "gui/values/uvalue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/translatedstring.h"

namespace Kestrovan {

namespace {

constexpr uint32 kPlainFlags = UValue::kPlainKind | UValue::kEnabled;

// Also the name under which an edit message carries the value, so sendEditMessage and
// UPlugTarget::handleMessage must agree on it.
const char* const kValueKey = "Value";
const char* const kMinKey = "Min";
const char* const kMaxKey = "Max";

// The edit messages to the target.
const char* const kBeginEdit = "BeginEdit";
const char* const kEndEdit = "EndEdit";

// Copies at most limit - 1 units of the text and a terminator.
void copyBounded(const String& text, char16* buffer, int32 limit) {
    if (!buffer || limit <= 0)
        return;
    // One place is kept for the terminator: a limit of 4 turns Hello into Hel. The limit of at
    // least 1 checked above keeps the count from going negative.
    int32 count = std::min(text.length(), limit - 1);
    const char16* units = text.chars16();
    for (int32 i = 0; i < count; i++) buffer[i] = units ? units[i] : u'\0';
    buffer[count] = u'\0';
}

FObject* asObject(UValue* value) {
    return value;
}

}  // namespace

// Casting a double outside the int32 range is undefined in C++, so the limits are taken first: 3e9
// gives 2147483647 and NaN gives 0. Inside the range the fraction is cut towards zero, 2.9 to 2
// and -2.9 to -2.
int32 truncateToInt32(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32>::min();
    return static_cast<int32>(value);
}

TranslatedString UValue::onText{u"On", nullptr};
TranslatedString UValue::offText{u"Off", nullptr};

MetaClass UValue::metaClass("UValue", &UValue::create, nullptr, &CmObject::metaClass);
MetaClass UPlugTarget::metaClass("UPlugTarget", nullptr, nullptr, nullptr);

FObject* UValue::create() {
    return asObject(new UValue);
}

UValue::UValue()
    : flags(kPlainFlags), tag(0), target(nullptr), stringRepresentation(nullptr), face(*this) {
    // Controls attach to the value through the update handler: it must exist.
    UpdateHandler::instance(true);
}

// The copy shares the target and the representation with the other, so it needs a reference or a
// watch of its own for each. The face is built anew on this object: a copied one would pass its
// calls to the other value.
UValue::UValue(const UValue& other)
    : CmObject(),
      IStringRepresentationTarget(),
      flags(other.flags.load()),
      tag(other.tag),
      target(other.target),
      stringRepresentation(other.stringRepresentation),
      face(*this) {
    UpdateHandler::instance(true);
    if (stringRepresentation)
        stringRepresentation->addReference();
    if (target) {
        if (hasFlag(kOwnsTarget))
            target->addReference();
        else
            watchTarget();
    }
}

UValue::~UValue() {
    if (stringRepresentation)
        stringRepresentation->dropReference();
    stringRepresentation = nullptr;
    if (target) {
        if (hasFlag(kOwnsTarget))
            target->dropReference();
        else
            unwatchTarget();
    }
    target = nullptr;
    if (FObject::isTerminating())
        return;
    if (UpdateHandler* handler = UpdateHandler::instance(true)) {
        FObject* self = this;
        // Dependents are told while they are still attached; the queue is emptied next, as a
        // change left in it would name an object that is gone.
        handler->notifyDependents(self, kDestroyed);
        handler->cancelDeferredChanges(self);
        // The table must not hand this address's dependents to a later
        // object at the same address.
        handler->detachDependent(self, nullptr);
    }
}

UValue* UValue::clone() const {
    return new UValue(*this);
}

int32 UValue::getInterface(const FUID& iid, void** obj) {
    // The three interfaces are all answered by the one face. The reference is counted on the
    // value, which keeps the face alive as its member.
    if (iid == IValue2::iid || iid == IValue::iid || iid == IParameter::iid) {
        addReference();
        *obj = static_cast<IValue2*>(&face);
        return kResultOk;
    }
    if (supplyInterface<IStringRepresentationTarget>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

IValue2* UValue::getIValue() {
    addReference();
    return &face;
}

void UValue::dependencyChanged(FUnknown* changed, int32 message) {
    // An owned target is not watched, so its messages are left to the base class.
    CmObject* watched = hasFlag(kOwnsTarget) ? nullptr : target;
    if (watched) {
        FObject* object = FObject::unknownToObject(changed);
        bool isTarget = object && object == static_cast<FObject*>(watched);
        if (object)
            object->dropReference();
        if (isTarget) {
            // The target is going away: forget it, keep the tag.
            if (message == kDestroyed) {
                // Has to come before the field is cleared: unwatchTarget detaches from the object
                // the field names.
                unwatchTarget();
                target = nullptr;
            }
            return;
        }
    }
    CmObject::dependencyChanged(changed, message);
}

void UValue::watchTarget() {
    if (UpdateHandler* handler = UpdateHandler::instance(!FObject::isTerminating()))
        handler->attachDependent(static_cast<FObject*>(target), this);
}

void UValue::unwatchTarget() {
    if (UpdateHandler* handler = UpdateHandler::instance(false))
        handler->detachDependent(static_cast<FObject*>(target), this);
}

// Changes the bits in one atomic step, so bits set by other threads meanwhile are not lost, and
// returns whether at least one of them really changed. Turning on 3 when only 1 is set returns
// true, and doing it again returns false.
bool UValue::changeFlags(uint32 bits, bool on) {
    uint32 before = on ? flags.fetch_or(bits) : flags.fetch_and(~bits);
    return on ? (before & bits) != bits : (before & bits) != 0;
}

// --- Change signalling -----------------------------------------------------------

void UValue::signalChange(int32 message) {
    uint32 word = flags.load();
    // A change while notification is off is dropped, not kept: switching it on again sends nothing
    // afterwards.
    if (word & kNotificationOff)
        return;
    if (word & kImmediate) {
        UpdateHandler::instance(true);
        FObject::signalChange(message);
        return;
    }
    UpdateHandler* handler = UpdateHandler::instance(true);
    if (!handler)
        return;  // the framework is terminating
    handler->queueDeferredChange(static_cast<FObject*>(this), message);
}

// --- Target and tag --------------------------------------------------------------

void UValue::setTarget(CmObject* newTarget, int32 newTag, bool owned) {
    // The old target and how it was held are noted before the fields change, since the unwatching
    // and the final drop depend on them. The drop comes last because it may destroy the old
    // object.
    CmObject* old = target;
    bool ownedOld = hasFlag(kOwnsTarget);
    if (old && !ownedOld)
        unwatchTarget();
    target = newTarget;
    tag = newTag;
    changeFlags(kOwnsTarget, owned && newTarget);
    if (newTarget && !owned)
        watchTarget();
    // The same object handed in again as owned brings a reference of its own.
    if (old && ownedOld && (old != newTarget || owned))
        old->dropReference();
}

void UValue::setTag(int32 newTag) {
    tag = newTag;
}

int32 UValue::getTag() const {
    return tag;
}

void UValue::setOutsideTarget(FUnknown* outside, int32 newTag) {
    if (!outside) {
        setTarget(nullptr, newTag, true);
        return;
    }
    // The new object's first reference passes to the value, which is why it is set as owned and
    // none is added here.
    UPlugTarget* plug = new UPlugTarget(outside);
    if (IValueEditListener* listener = queryInterface<IValueEditListener>(outside)) {
        changeFlags(kEditMessages, true);
        listener->dropReference();
    }
    setTarget(plug, newTag, true);
}

// --- Integer view of the plain value ----------------------------------------------

void UValue::setValue(int32 value) {
    // Any number but 0 means on, so 5 is read back as 1. Setting the state it already has signals
    // nothing.
    if (changeFlags(kState, value != 0))
        signalChange(kChanged);
}

int32 UValue::getValue() const {
    return hasFlag(kState) ? 1 : 0;
}

int32 UValue::getMin() const {
    return 0;
}

// The plain range is fixed at 0 to 1. The empty setters let loadAttributes and the faces call them
// on a value without a range to change.
void UValue::setMin(int32) {}

int32 UValue::getMax() const {
    return 1;
}

void UValue::setMax(int32) {}

// Without wrapping the value is clamped. With wrapping a value just past one end enters at the
// other: in 0 to 10, 11 gives 0, 12 gives 1 and -1 gives 10. The 64-bit numbers keep max - min
// from overflowing.
int32 UValue::constrain(int32 value) const {
    int64 min = getMin();
    int64 max = getMax();
    int64 v = value;
    if (isWrapping() && min < max) {
        if (v >= min && v <= max)
            return value;
        int64 range = max - min;
        int64 offset = v - min;
        int64 r = offset - range * (offset / range);
        if (r < 0)
            return static_cast<int32>(max + 1 + r);
        if (r > 0)
            return static_cast<int32>(min + r - 1);
        // A whole number of ranges away leaves no rest: in 0 to 10, 20 gives 9 and -10 gives 1.
        return static_cast<int32>(v > max ? max - 1 : min + 1);
    }
    return static_cast<int32>(std::min(std::max(v, min), max));
}

// The value's place in its range, so 5 in 0 to 20 gives 0.25. A range of one number gives 0
// instead of a division by zero.
float UValue::getNormalized() const {
    int64 min = getMin();
    int64 max = getMax();
    if (max == min)
        return 0.0f;
    return static_cast<float>(getValue() - min) / static_cast<float>(max - min);
}

// The step is cut, not rounded: in 10 to 20, 0.57 gives 5.7, then 5, and sets 15. The plain value
// is therefore switched on by 1.0 but off by 0.99.
void UValue::setNormalized(float normalized) {
    int64 min = getMin();
    float span = static_cast<float>(getMax() - min);
    setValue(truncateToInt32(static_cast<double>(min) + truncateToInt32(span * normalized)));
}

void UValue::setEnabled(bool enabled) {
    if (changeFlags(kEnabled, enabled))
        signalChange(kChanged);
}

bool UValue::isEnabled() const {
    return hasFlag(kEnabled);
}

void UValue::enableNotification(bool on) {
    changeFlags(kNotificationOff, !on);
}

void UValue::setImmediateNotification(bool on) {
    changeFlags(kImmediate, on);
}

void UValue::decrement() {
    int32 value = getValue();
    // At the end of the range the step stops here, wrapping or not, and the target is not told.
    if (value != getMin())
        setValueAndPerform(value - 1);
}

void UValue::increment() {
    int32 value = getValue();
    if (value != getMax())
        setValueAndPerform(value + 1);
}

void UValue::assignValue(UValue* other) {
    if (other)
        setValueAndPerform(other->getValue());
}

bool UValue::resetToDefault() {
    int32 value = 0;
    if (!getDefaultValue(value))
        return false;
    // Read once, so that the end of the edit matches its beginning even when a target called in
    // between changes the option.
    bool bracketed = isEditBracketed();
    if (bracketed)
        beginEdit();
    setValueAndPerform(value);
    if (bracketed)
        endEdit(true);
    return true;
}

bool UValue::getDefaultValue(int32&) const {
    return false;
}

bool UValue::setDefaultValue(int32) {
    return false;
}

// The target is told even when the value stayed the same, while the plain setValue signals only a
// real change.
void UValue::setValueAndPerform(int32 value) {
    setValue(value);
    performed();
}

void UValue::performed() {
    if (CmObject* told = target)
        told->objectUpdated(this, kChanged);
}

// --- Edit gestures ------------------------------------------------------------

bool UValue::sendEditMessage(const char* id) {
    CmObject* told = target;
    if (!hasFlag(kEditMessages) || !told)
        return false;
    FMessage message(id);
    message.setObject(kValueKey, this, FMessage::kBorrow);
    told->handleMessage(message);
    // True when the target is a UPlugTarget, which passes edits on itself, so beginEdit and
    // endEdit do not call performed as well.
    return told->isOfClass(UPlugTarget::kClassName, true);
}

void UValue::beginEdit() {
    // Set before the message goes out, so a receiver that asks finds the value being edited.
    changeFlags(kEditing, true);
    bool toPlug = sendEditMessage(kBeginEdit);
    if (isEditBracketed() && !toPlug)
        performed();
}

void UValue::endEdit(bool perform) {
    changeFlags(kEditing, false);
    if (sendEditMessage(kEndEdit))
        perform = false;
    if (isEditBracketed() && perform)
        performed();
}

void UValue::setEditBracketed(bool on) {
    changeFlags(kEditBracketed, on);
}

bool UValue::isEditBracketed() const {
    return hasFlag(kEditBracketed);
}

void UValue::setStepped(bool on) {
    changeFlags(kStepped, on);
}

bool UValue::isStepped() const {
    return hasFlag(kStepped);
}

void UValue::setFineSteps(bool on) {
    changeFlags(kFineSteps, on);
}

bool UValue::hasFineSteps() const {
    return hasFlag(kFineSteps);
}

bool UValue::isEditing() const {
    return hasFlag(kEditing);
}

// Marks the value without a message or a call to the target, unlike beginEdit and endEdit.
void UValue::setEditingFlag(bool on) {
    changeFlags(kEditing, on);
}

bool UValue::isWrapping() const {
    return hasFlag(kWrapping);
}

void UValue::setWrapping(bool) {}

void UValue::setKindCode(int32 code) {
    uint32 kind = static_cast<uint32>(code) & kKindMask;
    // Clearing the old kind and setting the new one must be one step. When another thread changes
    // the word in between, the exchange fails, reloads it and the loop tries again with the fresh
    // bits.
    uint32 word = flags.load();
    while (!flags.compare_exchange_weak(word, (word & ~kKindMask) | kind)) {
    }
}

int32 UValue::getKindCode() const {
    return static_cast<int32>(flags.load() & kKindMask);
}

// --- Text ----------------------------------------------------------------------

bool UValue::representationToString(String& text) {
    // Any answer but kResultOk counts as a refusal, and the caller falls back on the value's own
    // text.
    IStringRepresentation* representation = stringRepresentation;
    return representation && representation->toString(&face, text) == kResultOk;
}

bool UValue::representationFromString(const char16* text) {
    IStringRepresentation* representation = stringRepresentation;
    return representation && representation->fromString(&face, text) == kResultOk;
}

void UValue::toString(String& text) {
    if (representationToString(text))
        return;
    text.assignText16(TranslatedString::get(hasFlag(kState) ? onText : offText));
}

void UValue::fromString(const char16* text) {
    if (representationFromString(text))
        return;
    // A null text counts as empty. What does not compare equal to the translated on text, an
    // unknown word included, switches the value off.
    String given(text ? text : u"");
    String on(TranslatedString::get(onText));
    setValueAndPerform(given.compareFrom(0, on) == 0 ? 1 : 0);
}

void UValue::valueToString(int32 value, String& text) {
    bool disabled = !hasFlag(kNotificationOff);
    if (disabled)
        enableNotification(false);
    int32 kept = getValue();
    // The value is borrowed to format the number and then put back; setValue is used because it
    // leaves the target alone.
    setValue(value);
    toString(text);
    setValue(kept);
    if (disabled)
        enableNotification(true);
}

void UValue::normalizedToString(float normalized, String& text) {
    bool disabled = !hasFlag(kNotificationOff);
    if (disabled)
        enableNotification(false);
    float kept = getNormalized();
    setNormalized(normalized);
    toString(text);
    setNormalized(kept);
    if (disabled)
        enableNotification(true);
}

void UValue::getDisplayText(String& text) {
    toString(text);
}

void UValue::getText(char16* buffer, int32* size) {
    String text;
    toString(text);
    // Asked without a buffer, it gives the size needed with the terminator: 3 for the text On.
    if (!buffer) {
        if (size)
            *size = text.length() + 1;
        return;
    }
    copyBounded(text, buffer, size ? *size : IParameter::kStringSize);
}

void UValue::setText(const char16* text, bool notifyTarget) {
    if (!text)
        return;
    if (notifyTarget) {
        fromString(text);
        return;
    }
    // The target is detached for the parse and put back as it was.
    CmObject* kept = target;
    // The field is changed directly: setTarget would drop an owned target's reference or end the
    // watch. With it null, performed and the edit messages reach nobody.
    target = nullptr;
    fromString(text);
    target = kept;
}

bool UValue::setText(const char16* text) {
    if (!text)
        return false;
    setText(text, true);
    return true;
}

void UValue::setStringRepresentation(IStringRepresentation* representation) {
    // Added before the old one is dropped, so that passing the current representation again cannot
    // destroy it.
    if (representation)
        representation->addReference();
    IStringRepresentation* old = stringRepresentation;
    stringRepresentation = representation;
    if (old)
        old->dropReference();
    // The value is the same but its text may differ now, so dependents have to show it again.
    signalChange(kChanged);
}

IStringRepresentation* UValue::getStringRepresentation() {
    return stringRepresentation;
}

// --- Float view and the faces' own operations ----------------------------------

void UValue::setValue(int32 value, bool notifyTarget) {
    setValue(value);
    if (notifyTarget)
        performed();
}

float UValue::getFloatValue() const {
    return static_cast<float>(getValue());
}

float UValue::getFloatMin() const {
    return static_cast<float>(getMin());
}

float UValue::getFloatMax() const {
    return static_cast<float>(getMax());
}

void UValue::setFloatValue(float value, bool notifyTarget) {
    setValue(truncateToInt32(value));
    if (notifyTarget)
        performed();
}

void UValue::setFloatMin(float min) {
    setMin(truncateToInt32(min));
}

void UValue::setFloatMax(float max) {
    setMax(truncateToInt32(max));
}

void UValue::setNormalized(float normalized, bool notifyTarget) {
    setNormalized(normalized);
    if (notifyTarget)
        performed();
}

int32 UValue::getType() const {
    return IValue::kPlain;
}

void UValue::edit(bool begin) {
    if (begin)
        beginEdit();
    else
        endEdit(true);
}

bool UValue::setFloatDefault(float value) {
    return setDefaultValue(truncateToInt32(static_cast<double>(value) + 0.5));
}

bool UValue::getFloatDefault(float* value) const {
    int32 number = 0;
    if (!getDefaultValue(number))
        return false;
    if (value)
        *value = static_cast<float>(number);
    return true;
}

bool UValue::getDefaultNormalized(float* value) const {
    float fallback = 0.0f;
    if (!getFloatDefault(&fallback))
        return false;
    float min = getFloatMin();
    float max = getFloatMax();
    if (max == min)
        return false;
    if (value)
        *value = (fallback - min) / (max - min);
    return true;
}

bool UValue::isFlagSet(int32 code) const {
    switch (code) {
        case IValue2::kEditBracketed:
            return isEditBracketed();
        case IValue2::kOutsideFlag2:
            return hasFlag(kOutsideFlag2);
        case IValue2::kOutsideFlag4:
            return hasFlag(kOutsideFlag4);
        case IValue2::kOutsideFlag8:
            return hasFlag(kOutsideFlag8);
        case IValue2::kWrapping:
            return isWrapping();
        default:
            return false;
    }
}

void UValue::setFlag(int32 code, bool on) {
    switch (code) {
        case IValue2::kEditBracketed:
            setEditBracketed(on);
            break;
        case IValue2::kOutsideFlag2:
            changeFlags(kOutsideFlag2, on);
            break;
        case IValue2::kWrapping:
            setWrapping(on);
            break;
        // Codes that can only be read, kOutsideFlag4 and kOutsideFlag8, end here with unknown ones
        // and change nothing.
        default:
            break;
    }
}

// --- Persistence ----------------------------------------------------------------

bool UValue::saveAttributes(FAttributes& attributes) {
    attributes.setInt64(kValueKey, getValue());
    attributes.setInt64(kMinKey, getMin());
    attributes.setInt64(kMaxKey, getMax());
    return true;
}

bool UValue::loadAttributes(FAttributes& attributes) {
    int32 number = 0;
    // The range is set before the value, as a class that constrains its value would otherwise cut
    // it to the old range. A missing key leaves that number alone.
    if (attributes.getInt32(kMinKey, number))
        setMin(number);
    if (attributes.getInt32(kMaxKey, number))
        setMax(number);
    if (attributes.getInt32(kValueKey, number))
        setValue(number);
    return true;
}

bool UValue::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    bool written = stream && stream->writeInt32(getValue());
    return written && archive.getError() == 0;
}

bool UValue::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    int32 number = 0;
    if (!stream || !stream->readInt32(number) || archive.getError() != 0)
        return false;
    setValue(number);
    return true;
}

// --- The faces --------------------------------------------------------------------

int32 UValue::Face::getInterface(const FUID& iid, void** obj) {
    // The face has no interfaces or count of its own, so holding it holds the value.
    return owner.getInterface(iid, obj);
}

int32 UValue::Face::addReference() {
    return owner.addReference();
}

int32 UValue::Face::dropReference() {
    return owner.dropReference();
}

void UValue::Face::getString(char16* buffer) {
    String text;
    owner.toString(text);
    copyBounded(text, buffer, IParameter::kStringSize);
}

void UValue::Face::setString(const char16* text) {
    owner.fromString(text);
}

int32 UValue::Face::getIntValue() {
    return owner.getValue();
}

void UValue::Face::setIntValue(int32 value) {
    // Counts as a user edit and tells the target, which setValue with false does not.
    owner.setValueAndPerform(value);
}

int32 UValue::Face::getIntMin() {
    return owner.getMin();
}

int32 UValue::Face::getIntMax() {
    return owner.getMax();
}

void UValue::Face::setTarget(FUnknown* target, int32 tag) {
    owner.setOutsideTarget(target, tag);
}

int32 UValue::Face::getType() {
    return owner.getType();
}

int32 UValue::Face::getTag() {
    return owner.getTag();
}

void UValue::Face::enableNotification(bool on) {
    owner.enableNotification(on);
}

void UValue::Face::setEnabled(bool enabled) {
    owner.setEnabled(enabled);
}

bool UValue::Face::isEnabled() {
    return owner.isEnabled();
}

void UValue::Face::edit(bool begin) {
    owner.edit(begin);
}

bool UValue::Face::isEditing() {
    return owner.isEditing();
}

void UValue::Face::getText(char16* buffer, int32* size) {
    owner.getText(buffer, size);
}

void UValue::Face::setText(const char16* text, bool notifyTarget) {
    owner.setText(text, notifyTarget);
}

void UValue::Face::setValue(int32 value, bool notifyTarget) {
    owner.setValue(value, notifyTarget);
}

void UValue::Face::setMin(int32 min) {
    owner.setMin(min);
}

void UValue::Face::setMax(int32 max) {
    owner.setMax(max);
}

float UValue::Face::getFloatValue() {
    return owner.getFloatValue();
}

float UValue::Face::getFloatMin() {
    return owner.getFloatMin();
}

float UValue::Face::getFloatMax() {
    return owner.getFloatMax();
}

void UValue::Face::setFloatValue(float value, bool notifyTarget) {
    owner.setFloatValue(value, notifyTarget);
}

void UValue::Face::setFloatMin(float min) {
    owner.setFloatMin(min);
}

void UValue::Face::setFloatMax(float max) {
    owner.setFloatMax(max);
}

float UValue::Face::getNormalized() {
    return owner.getNormalized();
}

void UValue::Face::setNormalized(float normalized, bool notifyTarget) {
    owner.setNormalized(normalized, notifyTarget);
}

FUnknown* UValue::Face::getTarget() {
    CmObject* target = owner.getTarget();
    // For an outside object this is the UPlugTarget around it. No reference is added for the
    // caller.
    return target ? static_cast<FObject*>(target) : nullptr;
}

bool UValue::Face::resetToDefault() {
    return owner.resetToDefault();
}

void UValue::Face::setFloatDefault(float value) {
    owner.setFloatDefault(value);
}

bool UValue::Face::getFloatDefault(float* value) {
    return owner.getFloatDefault(value);
}

bool UValue::Face::isFlagSet(int32 code) {
    return owner.isFlagSet(code);
}

void UValue::Face::setFlag(int32 code, bool on) {
    owner.setFlag(code, on);
}

// --- UPlugTarget ----------------------------------------------------------------

void UPlugTarget::objectUpdated(CmObject* changed, int32) {
    if (!changed || !changed->isOfClass(UValue::kClassName, true) || !outside)
        return;
    UValue* value = static_cast<UValue*>(changed);
    // Asked for at each change and dropped after the call. The tag lets one target tell several
    // values apart.
    if (IValueTarget* told = queryInterface<IValueTarget>(outside)) {
        told->valueChanged(value->asIValue(), value->getTag());
        told->dropReference();
    }
}

int32 UPlugTarget::handleMessage(FMessage& message) {
    bool begin = message.isMessage(kBeginEdit);
    // 0 leaves other messages unhandled; the two edit messages return 1 even when the outside
    // object has no listener.
    if (!begin && !message.isMessage(kEndEdit))
        return 0;
    CmObject* object = message.getObject(kValueKey);
    if (object && object->isOfClass(UValue::kClassName, true) && outside) {
        UValue* value = static_cast<UValue*>(object);
        if (IValueEditListener* listener = queryInterface<IValueEditListener>(outside)) {
            if (begin)
                listener->beginEdit(value->asIValue());
            else
                listener->endEdit(value->asIValue());
            listener->dropReference();
        }
    }
    return 1;
}

}  // namespace Kestrovan
