// UPlugProgress: the host's progress object for components (IProgress). It
// starts a UProgressDialog (kind 1, with the remaining time), a
// UMultiStepProgressDialog (kind 2) or an indeterminate UProgressDialog
// (kind 3), holds it hidden until show, feeds it, and closes it at finish.
// Registered as "UPlugProgress" with its class ID, so that components create
// it by class ID.
#pragma once

#include "components/iprogress.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class UProgressDialog;
class UValue;

class UPlugProgress : public CmObject, public IProgress {
    CMCLASS(UPlugProgress, CmObject)

public:
    static const uint8 kClassID[16];

    UPlugProgress() = default;
    // Closes a dialog that is still held (which drops it).
    ~UPlugProgress() override;
    UPlugProgress(const UPlugProgress&) = delete;
    UPlugProgress& operator=(const UPlugProgress&) = delete;
    CmObject* clone() const override { return nullptr; }
    static FObject* create();

    // IProgress itself, else the object's interfaces.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    int32 start(int32 kind, const char16* title, int32* cancelFlag) override;
    int32 setMin(int32 value) override;
    int32 setMax(int32 value) override;
    int32 setValue(int32 value) override;
    int32 setText(const char16* text) override;
    int32 setTotalMax(int32 value) override;
    int32 advance(int32 delta) override;
    int32 setInfoText(const char16* text) override;
    int32 show() override;
    int32 finish() override;

    UProgressDialog* getDialog() const { return dialog; }
    bool isMultiStep() const { return multiStep != 0; }

private:
    // "stepprogress" in a multi-step dialog, else "progress".
    UValue* barValue();
    UValue* valueOf(int32 tag);

    UProgressDialog* dialog = nullptr;
    int32 multiStep = 0;
};

}  // namespace Kestrovan
