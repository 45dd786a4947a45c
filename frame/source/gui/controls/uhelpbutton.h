// The help controls: UHelpButton, a push button, and UHelpSwitch, a text
// switch, each carrying a help id. Put into a window they make their help id
// the window's (the button only when it has one); pressed by the user while
// the online help exists they show the help of their help id (the button,
// without one, that of its window). Each is its own value's target and no
// longer its value's dependent, so it hears only the user's presses. The
// online help (gui/app) reaches them through UHelpButton::helpShower.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "gui/controls/utextbutton.h"
#include "gui/controls/utextswitch.h"

namespace Kestrovan {

class UHelpButton : public UTextButton {
    FCLASS(UHelpButton, UTextButton)

public:
    // A null title gives the translated "Help".
    UHelpButton(const URect& frame, const char16* title, const char* helpId);
    ~UHelpButton() override;
    CmObject* clone() const override;

    void objectUpdated(CmObject* changed, int32 message) override;
    void attached(UView* parent) override;

    const String& getHelpId() const { return helpId; }
    // Stores the help id; in a window, the window's help id becomes it.
    void setHelpId(const char* id);

    // The scheme's factory of control kind 1: the title argument carries the
    // help id.
    static UView* createSchemeControl(const URect& frame, int32 style, UValue* value,
                                      const char16* title);

    // Shows the help of the id; false when nothing was shown (also while
    // there is no online help). The online help fills it; until then the
    // help controls show nothing.
    using HelpShower = bool (*)(const char* helpId);
    static inline HelpShower helpShower = nullptr;
    static inline const FSlot helpShowerSlot{&helpShower, "UHelpButton::helpShower",
                                             "kestrovan_gui_controls",
                                             FSlot::filledBy("kestrovan_gui_app")};

protected:
    UHelpButton(const UHelpButton& source, ControlCopyTag tag);

private:
    void listenAsTarget();

    String helpId;
};

class UHelpSwitch : public UTextSwitch {
    FCLASS(UHelpSwitch, UTextSwitch)

public:
    // A null title gives the translated "Help"; a null value a new one.
    UHelpSwitch(const URect& frame, const char16* title, const char* helpId, UValue* value);
    ~UHelpSwitch() override;
    CmObject* clone() const override;

    void objectUpdated(CmObject* changed, int32 message) override;
    void attached(UView* parent) override;

    const String& getHelpId() const { return helpId; }
    void setHelpId(const char* id);

protected:
    UHelpSwitch(const UHelpSwitch& source, ControlCopyTag tag);

private:
    void listenAsTarget();

    String helpId;
};

}  // namespace Kestrovan
