/*
 * Lets one value stand in for another: operations go to a subject, and the subject's change
 * messages arrive in objectUpdated and are sent on to the proxy's own dependents. exchangeSubject
 * keeps the subject pointer, its reference and the dependency in step, and leadsBack is asked
 * before a subject is taken, since forwarding along a loop would never return. The plain proxy
 * mirrors its subject's target and tag, the alias keeps its own, and the selector picks its
 * subject from a list by the number held in a second value.
 */
#include "gui/values/uvalueproxy.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace Kestrovan {

namespace {

// The thread that runs the event loop: the process's first thread.
bool isMainThread() {
    // On Linux the first thread's id equals the process id, and every other thread of the process
    // has a different one.
    return syscall(SYS_gettid) == getpid();
}

}  // namespace

MetaClass UValueProxy::metaClass("UValueProxy", &UValueProxy::create, nullptr, &UValue::metaClass);
MetaClass UAliasValue::metaClass("UAliasValue", &UAliasValue::create, nullptr,
                                 &UValueProxy::metaClass);
MetaClass UValueSelector::metaClass("UValueSelector", nullptr, nullptr, nullptr);

// --- UValueProxy -------------------------------------------------------------------

FObject* UValueProxy::create() {
    return static_cast<UValue*>(new UValueProxy(nullptr));
}

// The virtual call in a constructor runs this class's setSubject, even when a derived object is
// being built. Without an initial value the tag stays -1; with one it becomes the subject's tag.
UValueProxy::UValueProxy(UValue* initial) {
    UValue::setTag(-1);
    setSubject(initial);
}

UValueProxy::UValueProxy(const UValueProxy& other) : UValue(other), IValueProxy() {
    setSubject(other.subject);
}

UValueProxy::~UValueProxy() {
    // Runs this class's setSubject whatever the derived class was: it clears the target, detaches
    // and drops the reference. If a derived destructor has already forgotten the subject, nothing
    // happens here.
    setSubject(nullptr);
}

int32 UValueProxy::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IValueProxy>(this, iid, obj))
        return kResultOk;
    return UValue::getInterface(iid, obj);
}

// Tells whether taking the value as subject would close a loop. Null and a chain ending in an
// ordinary value answer false, so clearing the subject is accepted. For a foreign loop A to B to A
// entered at A, the mark moves to B after step 1 and to A after step 2; step 3 reaches B, step 4
// meets the mark at A and the answer is true.
bool UValueProxy::leadsBack(const UValue* value) const {
    // A chain that runs into a loop of other proxies would as well have the
    // proxy speak without end: the walk notes a mark at every power of two
    // steps and finds such a loop when it meets its mark again.
    const UValue* mark = value;
    uint64 steps = 0;
    uint64 nextMark = 1;
    while (value) {
        if (value == this)
            return true;
        if (!value->isOfClass(UValueProxy::kClassName, true))
            return false;
        value = static_cast<const UValueProxy*>(value)->subject;
        if (value == mark)
            return true;
        if (++steps == nextMark) {
            mark = value;
            // Doubling carries the mark past any lead-in to the loop and leaves a gap at least as
            // long as the loop, however long either is.
            nextMark *= 2;
        }
    }
    return false;
}

// Callers rule out the current subject first: its reference is dropped before the new one is
// added, which could otherwise destroy the very value being set.
void UValueProxy::exchangeSubject(UValue* newSubject) {
    if (subject) {
        // Detaching comes first, because dropping the reference may end the subject's life.
        subject->detachDependent(this);
        subject->dropReference();
    }
    subject = newSubject;
    if (subject) {
        subject->addReference();
        subject->attachDependent(this);
    }
}

void UValueProxy::signalSubjectChanged() {
    if (isMainThread())
        FObject::signalChange(kChanged);
    else
        UValue::signalChange(kChanged);
}

void UValueProxy::setSubject(UValue* newSubject) {
    // A refused value leaves the old subject in place and sends no message.
    if (leadsBack(newSubject))
        return;
    // Setting the same subject again only brings target and tag up to date, and reports a change
    // just when one of them differed.
    if (newSubject == subject) {
        if (!subject)
            return;
        if (getTarget() == subject->getTarget() && UValue::getTag() == subject->getTag()) {
            // Repeated although both agree, because the last argument also marks the target as not
            // owned by the proxy.
            UValue::setTarget(subject->getTarget(), subject->getTag(), false);
            return;
        }
        UValue::setTarget(subject->getTarget(), subject->getTag(), false);
        signalSubjectChanged();
        return;
    }
    // The mirrored target goes before the old subject, which may not outlive exchangeSubject. With
    // no new subject the tag is left at 0, not at the -1 of a fresh proxy.
    if (subject)
        UValue::setTarget(nullptr, 0, false);
    exchangeSubject(newSubject);
    if (subject)
        UValue::setTarget(subject->getTarget(), subject->getTag(), false);
    signalSubjectChanged();
}

// A target that is no CmObject is stored as null, in the proxy and in the subject alike.
// Dependents are told even when there is no subject.
void UValueProxy::setSubjectTarget(FObject* target, int32 tag) {
    CmObject* told = target && target->isOfClass(CmObject::kClassName, true)
                         ? static_cast<CmObject*>(target)
                         : nullptr;
    UValue::setTarget(told, tag, false);
    if (subject)
        subject->setTarget(told, tag, false);
    FObject::signalChange(kChanged);
}

// Recurses down the chain and counts on setSubject having refused loops.
UValue* UValueProxy::getFinalSubject() {
    // A chain that ends in a proxy without a subject ends in nothing.
    if (subject && subject->isOfClass(UValueProxy::kClassName, true))
        return static_cast<UValueProxy*>(subject)->getFinalSubject();
    return subject;
}

IValue* UValueProxy::getFinalSubjectInterface() {
    UValue* final = getFinalSubject();
    return final ? final->asIValue() : nullptr;
}

// Null, or an object that is no value, clears the subject. The reference that came with the lookup
// is dropped only after setSubject has run, so the value stays alive while it is taken over.
void UValueProxy::setSubjectObject(FUnknown* object) {
    FObject* found = FObject::unknownToObject(object);
    UValue* value =
        found && found->isOfClass(UValue::kClassName, true) ? static_cast<UValue*>(found) : nullptr;
    setSubject(value);
    if (found)
        found->dropReference();
}

void UValueProxy::objectUpdated(CmObject* changed, int32 message) {
    if (!subject || changed != subject)
        return;
    if (message == kDestroyed) {
        // The virtual call lets a derived class part with the subject in its own way; UValueGuard,
        // for one, holds no reference to drop.
        setSubject(nullptr);
        return;
    }
    // Target and tag are brought in line before the message goes on, so dependents that ask the
    // proxy see the new ones.
    if (getTarget() != subject->getTarget() || UValue::getTag() != subject->getTag())
        UValue::setTarget(subject->getTarget(), subject->getTag(), false);
    FObject::signalChange(message);
}

// The forwarded operations.

void UValueProxy::setTag(int32 newTag) {
    UValue::setTag(newTag);
    if (subject)
        subject->setTag(newTag);
}

void UValueProxy::setValue(int32 number) {
    if (subject)
        subject->setValue(number);
}

int32 UValueProxy::getValue() const {
    return subject ? subject->getValue() : UValue::getValue();
}

// Without a subject the range reads as 0 to 1, while constrain and the normalised position answer
// 0.
int32 UValueProxy::getMin() const {
    return subject ? subject->getMin() : 0;
}

void UValueProxy::setMin(int32 number) {
    if (subject)
        subject->setMin(number);
}

int32 UValueProxy::getMax() const {
    return subject ? subject->getMax() : 1;
}

void UValueProxy::setMax(int32 number) {
    if (subject)
        subject->setMax(number);
}

int32 UValueProxy::constrain(int32 number) const {
    return subject ? subject->constrain(number) : 0;
}

float UValueProxy::getNormalized() const {
    return subject ? subject->getNormalized() : 0.0f;
}

void UValueProxy::setNormalized(float normalized) {
    if (subject)
        subject->setNormalized(normalized);
}

void UValueProxy::setEnabled(bool enabled) {
    if (subject)
        subject->setEnabled(enabled);
}

bool UValueProxy::isEnabled() const {
    return subject && subject->isEnabled();
}

// Both are switched, since the proxy sends messages to its own dependents besides those the
// subject sends.
void UValueProxy::enableNotification(bool on) {
    if (subject)
        subject->enableNotification(on);
    UValue::enableNotification(on);
}

void UValueProxy::setImmediateNotification(bool on) {
    if (subject)
        subject->setImmediateNotification(on);
    UValue::setImmediateNotification(on);
}

void UValueProxy::decrement() {
    if (subject)
        subject->decrement();
}

void UValueProxy::increment() {
    if (subject)
        subject->increment();
}

void UValueProxy::assignValue(UValue* other) {
    if (subject)
        subject->assignValue(other);
}

bool UValueProxy::resetToDefault() {
    return subject && subject->resetToDefault();
}

// Without a subject the caller's number is left unwritten, so the answer has to be checked before
// using it.
bool UValueProxy::getDefaultValue(int32& number) const {
    return subject && subject->getDefaultValue(number);
}

bool UValueProxy::setDefaultValue(int32 number) {
    return subject && subject->setDefaultValue(number);
}

// The subject carries out the edit. When it has no target but the proxy has one, the proxy tells
// that target itself and names itself as the sender.
void UValueProxy::setValueAndPerform(int32 number) {
    if (!subject)
        return;
    subject->setValueAndPerform(number);
    CmObject* own = getTarget();
    if (!subject->getTarget() && own)
        own->objectUpdated(this, kChanged);
}

void UValueProxy::performed() {
    if (subject)
        subject->performed();
}

void UValueProxy::beginEdit() {
    if (subject)
        subject->beginEdit();
}

void UValueProxy::endEdit(bool perform) {
    if (subject)
        subject->endEdit(perform);
}

void UValueProxy::setEditBracketed(bool on) {
    if (subject)
        subject->setEditBracketed(on);
}

bool UValueProxy::isEditBracketed() const {
    return subject && subject->isEditBracketed();
}

void UValueProxy::setStepped(bool on) {
    if (subject)
        subject->setStepped(on);
}

// Unlike the neighbouring queries, this one answers true without a subject.
bool UValueProxy::isStepped() const {
    return subject ? subject->isStepped() : true;
}

bool UValueProxy::isEditing() const {
    return subject && subject->isEditing();
}

void UValueProxy::setEditingFlag(bool on) {
    if (subject)
        subject->setEditingFlag(on);
}

bool UValueProxy::isWrapping() const {
    return subject && subject->isWrapping();
}

void UValueProxy::setWrapping(bool on) {
    if (subject)
        subject->setWrapping(on);
}

// Without a subject the text is emptied, so the caller does not go on with what the string held
// before.
void UValueProxy::toString(String& text) {
    if (subject)
        subject->toString(text);
    else
        text.assignText16(u"");
}

void UValueProxy::getDisplayText(String& text) {
    if (subject)
        subject->getDisplayText(text);
    else
        text.assignText16(u"");
}

void UValueProxy::fromString(const char16* text) {
    if (subject)
        subject->fromString(text);
}

void UValueProxy::setKindCode(int32 code) {
    if (subject)
        subject->setKindCode(code);
}

int32 UValueProxy::getKindCode() const {
    return subject ? subject->getKindCode() : 0;
}

void UValueProxy::getText(char16* buffer, int32* size) {
    if (subject) {
        subject->getText(buffer, size);
        return;
    }
    UValue::getText(buffer, size);
}

void UValueProxy::setText(const char16* text, bool notifyTarget) {
    if (subject)
        subject->setText(text, notifyTarget);
}

bool UValueProxy::setText(const char16* text) {
    return subject && subject->setText(text);
}

void UValueProxy::setValue(int32 number, bool notifyTarget) {
    if (subject)
        subject->setValue(number, notifyTarget);
}

float UValueProxy::getFloatValue() const {
    return subject ? subject->getFloatValue() : 0.0f;
}

float UValueProxy::getFloatMin() const {
    return subject ? subject->getFloatMin() : 0.0f;
}

float UValueProxy::getFloatMax() const {
    return subject ? subject->getFloatMax() : 0.0f;
}

void UValueProxy::setFloatValue(float number, bool notifyTarget) {
    if (subject)
        subject->setFloatValue(number, notifyTarget);
}

void UValueProxy::setFloatMin(float number) {
    if (subject)
        subject->setFloatMin(number);
}

void UValueProxy::setFloatMax(float number) {
    if (subject)
        subject->setFloatMax(number);
}

// The flag is not handed on as in the other setters: the subject takes the position first, and
// performed() is then forwarded to it on request.
void UValueProxy::setNormalized(float normalized, bool notifyTarget) {
    if (!subject)
        return;
    subject->setNormalized(normalized);
    if (notifyTarget)
        performed();
}

int32 UValueProxy::getType() const {
    return subject ? subject->getType() : 0;
}

void UValueProxy::edit(bool begin) {
    if (subject)
        subject->edit(begin);
}

bool UValueProxy::setFloatDefault(float number) {
    return subject && subject->setFloatDefault(number);
}

bool UValueProxy::getFloatDefault(float* number) const {
    return subject && subject->getFloatDefault(number);
}

bool UValueProxy::isFlagSet(int32 code) const {
    return subject && subject->isFlagSet(code);
}

void UValueProxy::setFlag(int32 code, bool on) {
    if (subject)
        subject->setFlag(code, on);
}

// --- UAliasValue ---------------------------------------------------------------------

FObject* UAliasValue::create() {
    return static_cast<UValue*>(new UAliasValue(nullptr));
}

// The base gets null so that the alias's own setSubject takes the value; the base constructor
// would run the plain version, which copies the subject's target and tag.
UAliasValue::UAliasValue(UValue* initial) : UValueProxy(nullptr) {
    UValue::setTag(-1);
    setSubject(initial);
}

// Delegates instead of copying the base: the copy follows the same subject with its own reference,
// but starts with tag -1 and without the original's target.
UAliasValue::UAliasValue(const UAliasValue& other) : UAliasValue(other.subject) {}

// Leaves the alias's own target and tag alone; setting the same subject again sends nothing.
void UAliasValue::setSubject(UValue* newSubject) {
    if (newSubject == subject || leadsBack(newSubject))
        return;
    exchangeSubject(newSubject);
    UValue::signalChange(kChanged);
}

// Passes the subject's messages on with their code unchanged, but does not copy a new target or
// tag as the plain proxy does.
void UAliasValue::objectUpdated(CmObject* changed, int32 message) {
    if (!subject || changed != subject)
        return;
    if (message == kDestroyed) {
        setSubject(nullptr);
        return;
    }
    FObject::signalChange(message);
}

// Retargets the subject alone. The alias keeps its own target and sends nothing itself, so its
// dependents hear of this only if the subject reports a change.
void UAliasValue::setSubjectTarget(FObject* target, int32 tag) {
    if (!subject)
        return;
    CmObject* told = target && target->isOfClass(CmObject::kClassName, true)
                         ? static_cast<CmObject*>(target)
                         : nullptr;
    subject->setTarget(told, tag, false);
}

void UAliasValue::setTag(int32 newTag) {
    UValue::setTag(newTag);
}

// --- UValueSelector ------------------------------------------------------------------

UValueSelector::UValueSelector() : UValueProxy(nullptr), selector(new UIntValue(0, 1)) {
    values.setOwnership(CmContainer::kShares);
    selector->attachDependent(this);
}

// The copy shares the number value, so moving it switches both selectors, while each has its own
// list. The base copy has already taken the current subject.
UValueSelector::UValueSelector(const UValueSelector& other)
    : UValueProxy(other), selector(other.selector) {
    values.setOwnership(CmContainer::kShares);
    for (int32 i = 0; i < other.values.getCount(); i++) values.add(other.values.at(i));
    selector->addReference();
    selector->attachDependent(this);
}

UValueSelector::~UValueSelector() {
    // Detached before the reference goes, as it may be the last one. The current subject outlives
    // the list, because the base class holds its own reference until its destructor runs.
    selector->detachDependent(this);
    selector->dropReference();
    values.removeAll();
}

void UValueSelector::addValue(UValue* value) {
    if (!value || !values.add(value))
        return;
    // The highest index is one less than the count: a third value makes the maximum 2.
    selector->setMax(values.getCount() - 1);
}

void UValueSelector::objectUpdated(CmObject* changed, int32 message) {
    if (changed == selector) {
        int32 index = selector->getValue();
        // The bounds check matters when copies share the number value: adding a third value to one
        // raises the maximum to 2, and choosing 2 leaves a copy with two values without a subject.
        UValue* chosen = index >= 0 && index < values.getCount()
                             ? static_cast<UValue*>(values.at(index))
                             : nullptr;
        UValueProxy::setSubject(chosen);
        return;
    }
    UValueProxy::objectUpdated(changed, message);
}

}  // namespace Kestrovan
