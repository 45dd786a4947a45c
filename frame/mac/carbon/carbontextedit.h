// The native single-line editor of a text control in a Carbon window: a
// Unicode edit-text control in single-line mode in the window's root view,
// with the control's text, font and alignment, and the keyboard focus from
// its creation. Every key goes to the control's view first; a key it does
// not take reaches the edit control, and a change of the text is reported at
// once after that key (no delay, no undo of its own). The selection is held
// as a pair of 16-bit offsets.
#pragma once

#include "base/fstring.h"
#include "carbon/carboncontrols.h"
#include "containers/cmobject.h"
#include "gui/core/iplatformtextedit.h"

namespace Kestrovan {

class CarbonTextEdit : public CmObject, public IPlatformTextEdit {
    FCLASS(CarbonTextEdit, CmObject)

public:
    // Makes the control when the owner's window is a Carbon window with a
    // root view; otherwise the object has no control and does nothing.
    CarbonTextEdit(ITextEditOwner* owner, const Rect& textRect);
    ~CarbonTextEdit() override;
    CarbonTextEdit(const CarbonTextEdit&) = delete;
    CarbonTextEdit& operator=(const CarbonTextEdit&) = delete;
    CmObject* clone() const override { return nullptr; }

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    void setText(const char16* text) override;
    void getText(String& text) override;
    // Stored as 16-bit offsets: values past 32767 do not survive.
    void setSelection(int32 start, int32 end) override;
    bool getSelection(int32& start, int32& end) override;
    void redraw() override;

    HIViewRef getControl() const { return control; }
    ITextEditOwner* getOwner() const { return owner; }

private:
    static OSStatus handler(EventHandlerCallRef next, EventRef event, void* data);
    OSStatus handleKey(EventHandlerCallRef next, EventRef event);

    ITextEditOwner* owner;
    HIViewRef control = nullptr;
    EventHandlerRef windowHandler = nullptr;
    EventHandlerRef controlHandler = nullptr;
};

// The Carbon maker behind createNativeTextEdit: a CarbonTextEdit (one
// reference), null only without an owner.
IPlatformTextEdit* createCarbonTextEdit(ITextEditOwner* owner, const Rect& textRect);

}  // namespace Kestrovan
