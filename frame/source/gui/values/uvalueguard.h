// UValueGuard: a value proxy that does not keep its subject alive. It watches
// the subject as a dependent instead of holding a reference, so whoever keeps
// the guard may keep it as long as it likes while the value goes away at any
// time; the guard then forgets it and answers as a proxy without subject.
//
// A guard answers exactly as a plain proxy does: its class name, class tests,
// class record and reference counting are UValueProxy's, and its copy is a
// plain proxy (with a reference to the subject).
#pragma once

#include "gui/values/uvalueproxy.h"

namespace Kestrovan {

class UValueGuard : public UValueProxy {
public:
    // A proxy without subject that then follows the value (may be null).
    explicit UValueGuard(UValue* subject = nullptr);
    // Stops watching the subject that it still follows.
    ~UValueGuard() override;

    UValueGuard(const UValueGuard&) = delete;
    UValueGuard& operator=(const UValueGuard&) = delete;

    // Follows the value without a reference and takes over its target (never
    // owned) and tag; nothing when it is the current subject or its chain of
    // subjects leads back to the guard (as a plain proxy refuses it).
    void setSubject(UValue* subject) override;

private:
    // Stops watching the subject and clears the target (tag 0, not owned).
    void forgetSubject();
};

}  // namespace Kestrovan
