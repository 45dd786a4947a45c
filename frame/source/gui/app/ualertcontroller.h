// The alert box: a modal box with an icon, a message, one to three buttons
// and, when the caller asks for it, a check box with which the user asks not
// to be asked again. It is the GUI template "AlertBox" (a skin's, else the
// built-in one) built with a UAlertController and run by the standard
// dialog's template runner. showAlert and showAlertWithView are its entry
// points (main thread only); components reach it through IAlert, whose one
// instance the class factory hands out by the interface's ID.
#pragma once

#include "base/fobject.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class UIWizard;
class UView;

class UAlertController : public UValueContainer {
    FCLASS(UAlertController, UValueContainer)

public:
    enum Kind : int32 { kWarning = 0, kQuestion = 1, kInformation = 2 };
    enum Tag : int32 {
        kMessageTag = 100,
        kButton1Tag = 101,
        kButton2Tag = 102,
        kButton3Tag = 103,
        kNotAgainTag = 104
    };

    // The texts are not copied (they must outlive the box); button 1
    // defaults to the translated "OK". The controller takes over the
    // caller's reference to the view. notAgain, when given, is written with
    // the check box's state at each change.
    UAlertController(int32 kind, const char16* text, UView* messageView, const char16* button1,
                     const char16* button2, const char16* button3, bool* notAgain);
    ~UAlertController() override;
    UAlertController(const UAlertController&) = delete;
    UAlertController& operator=(const UAlertController&) = delete;
    UAlertController* clone() const override;

    // Runs the box; 1, 2 or 3 for the button pressed, 0 when it was closed
    // otherwise. A box that cannot be shown whole (canBeShownWhole) is not
    // shown: its text goes to the standard error output, and the answer is
    // 0.
    int32 run();
    // Whether a box can be shown now with all it holds: the scheme that
    // makes its buttons is there (the application's start makes it after
    // the first files are read, and it goes as the application goes).
    static bool canBeShownWhole();
    int32 getResult() const { return result; }
    // The message's text; null for a box that shows a view of its own.
    const char16* getText() const { return text; }

    // The buttons and the check box.
    void objectUpdated(CmObject* changed, int32 message) override;
    // The container's values, and "message" made on first demand.
    UValue* getValue(const char* name) override;
    bool testCondition(const ConstString& condition) override;
    // "message" and "icon"; null for the others. The message's text view
    // wraps to 800 pixels, or less on a narrow screen, so that the box fits
    // it; a word wider than that (a long path) breaks at its separators.
    UView* createView(FTagNode* element) override;
    // The buttons' titles and the check box's text; the builder's own text
    // view of the "message" element gives way to the one createView makes.
    UView* viewCreated(UView* view, FTagNode* element) override;

    // The builder of the alert boxes: the default builder when its
    // description has "AlertBox", else the private one with the built-in
    // template.
    static UIWizard* chooseBuilder();
    // The built-in template's text.
    static const char* getBuiltInTemplate();

private:
    int32 kind;
    const char16* text;
    UView* messageView;
    const char16* button1;
    const char16* button2;
    const char16* button3;
    bool* notAgain;
    int32 result = 0;
    // The message's text view made here (not owned: the box holds it).
    UView* ownMessage = nullptr;
};

// kind: 0 warning, 1 question, 2 information; the answer as run's.
int32 showAlertWithView(UView* view, int32 kind, const char16* button1 = nullptr,
                        const char16* button2 = nullptr, const char16* button3 = nullptr,
                        bool* notAgain = nullptr);

class IAlert : public FUnknown {
public:
    // showAlert as a question with the flag.
    virtual int32 askQuestion(const char16* text, const char16* button1, const char16* button2,
                              const char16* button3, bool* notAgain) = 0;
    // showAlert as a warning without a check box.
    virtual int32 showWarning(const char16* text, const char16* button1, const char16* button2,
                              const char16* button3) = 0;
    static constexpr FUID iid{0x37BDB6A1, 0x65FB4994, 0x98860454, 0x9461A2BB};
};

// The one IAlert: a static object; its references are not counted. It
// answers FUnknown's and IAlert's IDs with itself.
class UAlertImp : public FObject, public IAlert {
public:
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    int32 askQuestion(const char16* text, const char16* button1, const char16* button2,
                      const char16* button3, bool* notAgain) override;
    int32 showWarning(const char16* text, const char16* button1, const char16* button2,
                      const char16* button3) override;
    static UAlertImp& instance();
};

}  // namespace Kestrovan
