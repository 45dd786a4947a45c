#include "gui/values/uvalueguard.h"

namespace Kestrovan {

UValueGuard::UValueGuard(UValue* initial) : UValueProxy(nullptr) {
    setSubject(initial);
}

UValueGuard::~UValueGuard() {
    // The proxy's destructor would drop a reference that the guard never
    // took: the subject is forgotten here first.
    forgetSubject();
}

void UValueGuard::forgetSubject() {
    if (!subject)
        return;
    subject->detachDependent(this);
    UValue::setTarget(nullptr, 0, false);
    subject = nullptr;
}

void UValueGuard::setSubject(UValue* newSubject) {
    if (newSubject == subject || leadsBack(newSubject))
        return;
    forgetSubject();
    subject = newSubject;
    if (!subject)
        return;
    subject->attachDependent(this);
    UValue::setTarget(subject->getTarget(), subject->getTag(), false);
}

}  // namespace Kestrovan
