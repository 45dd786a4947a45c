// UControl: the base of every control, a view bound to exactly one value. The
// control holds one reference to its value and is its dependent: every
// change of the value makes the control follow the value's enabled state and
// redraw; user edits go the other way, through the value to its target.
// Because the enabled state lives in the value, enabling a value enables
// every control bound to it.
//
// The base also gives every control a 32-bit style word (its bits are the
// subclass's), the mouse wheel, the reset to the default value by a
// modified click, dialog default buttons, tooltips from the control's
// command, a keyboard shortcut slot and the naming of the value under the
// mouse.
#pragma once

#include "base/funknown.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FMessage;
class IValue2;
class UValue;

// What an outside target may answer to hear that a switch begins an edit.
// No class of the framework implements it.
class IValueEditStartListener : public FUnknown {
public:
    static constexpr FUID iid{0x4D675C54, 0x8A934D4C, 0xA071DF05, 0x84A61872};
    virtual void editStarted(IValue2* value, int32 modifiers) = 0;

protected:
    ~IValueEditStartListener() = default;
};

class UControl : public UView {
    FCLASS(UControl, UView)

public:
    // The edit-modifier set and action that reset a value to its default.
    static constexpr const char* kModifierSet = "Controls";
    static constexpr const char* kResetAction = "Reset to Default Value";

    // Binds the value (a reference added), or a fresh integer value 0..100
    // when none is given; follows its enabled state.
    UControl(const URect& frame, const char16* title, UValue* value, int32 style);
    // An empty view bound to a fresh integer value 0..100, not yet its
    // dependent: the creator binds the real value with setValue.
    UControl();
    ~UControl() override;

    // --- Overrides of the view --------------------------------------------

    // Only changes of the bound value count: 1 follows its enabled state and
    // redraws; 2 (the value goes away) binds a fresh value.
    void objectUpdated(CmObject* changed, int32 message) override;
    // "Wheel" steps the value; every other message is refused.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    // The controller's or the target's answer to "GetToolTip" (told the
    // point as "where"), else the command's title with its key text, else
    // the view's own tooltip.
    void getTooltip(const Point& where, String& out) override;
    bool hasTooltip() override;
    void attached(UView* parent) override { UView::attached(parent); }

    // --- Added operations ---------------------------------------------------

    // Binds another value (null: a fresh integer value); re-signals it while
    // the control is in an open window.
    virtual void setValue(UValue* value);
    virtual void setDefault(bool) {}
    virtual bool isDefault() { return false; }
    virtual bool isDefaultControlCandidate() { return false; }
    virtual void setIntValue(int32 value);
    virtual int32 getIntValue();
    virtual int32 getMin();
    virtual void setMin(int32 min);
    virtual int32 getMax();
    virtual void setMax(int32 max);
    virtual int32 constrain(int32 value);
    virtual void setStyle(int32 newStyle) { style = newStyle; }
    virtual int32 getStyle() { return style; }
    virtual void setValueTarget(CmObject* target, int32 tag);
    virtual void setValueTag(int32 tag);
    virtual int32 getValueTag();
    // False for controls that only show their value.
    virtual bool isUserEditable() { return true; }
    virtual bool getShortcut(UKeyCode&) { return false; }
    virtual bool setShortcut(const UKeyCode&) { return false; }
    // The value under the mouse and a text that names it: the title, the
    // target's answer to "Get Value Name", else the tooltip. False when only
    // editable controls are asked for and this one is not.
    virtual bool getValueText(const Point& where, bool editableOnly, UValue*& value, String& text);
    using UView::getValueText;
    // The desktop's lookup of the value under the mouse asks getValueText;
    // its flag asks for editable controls only.
    bool getValueAt(const Point& where, bool editableOnly, UValue*& value, String& name) override {
        return getValueText(where, editableOnly, value, name);
    }

    // --- Not virtual ---------------------------------------------------------

    // The bound value, no reference added; never null.
    UValue* getValue() const { return value; }
    // The value's enabled state. The view's own enabled flag follows the
    // value through objectUpdated (setViewEnabled), so UView's callers
    // (setControlsEnabled) enable or disable the value.
    void setEnabled(bool enable) override;
    bool isEnabled() const;
    // The view's own enabled flag (UView::setEnabled); subclasses that must
    // react to it (native controls, titles drawn in another colour)
    // override this one.
    virtual void setViewEnabled(bool enable) { UView::setEnabled(enable); }
    void addStyle(int32 bits);
    void removeStyle(int32 bits);

    // The attribute "StdDefControl" marks a dialog's default button.
    bool isDefaultControl() const;
    void setDefaultControl(bool on);

    // A left click with the modifiers of "Reset to Default Value" resets the
    // value; true when it did.
    bool checkResetToDefault();
    // Tells an outside target that implements IValueEditStartListener.
    void notifyEditStart();
    // Asks the enclosing base views, innermost first, to update their
    // window title.
    void updateWindowTitle();

    // The edit-modifier set "Controls" in the global pool, made with its
    // default (Command) when missing. The start-up procedure "UControl"
    // calls it.
    static bool registerEditModifiers();

protected:
    struct ControlCopyTag {};
    // The copy of clone: the view's properties, the style and the value
    // (a reference of its own, observed).
    UControl(const UControl& source, ControlCopyTag);
    void copyViewFields(const UControl& source);
    // An 8-bit text attribute of the view; null when missing or empty.
    const char* getString8Attribute(const char* key) const;

    void bindFresh(bool observe);

    UValue* value = nullptr;
    int32 style = 0;
};

}  // namespace Kestrovan
