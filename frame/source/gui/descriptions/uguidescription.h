// UGuiDescription: the description service of plug-ins and other
// components. It owns a view builder of its own, loads skins and
// description texts into it, and builds views, dialogs and windows from its
// templates for the caller's plug-in controller, which it wraps in a
// framework controller for each request. It keeps the windows it opened and
// closes those still open when it goes.
//
// Results: 0 done, 1 failed, 2 an unusable argument.
//
// openSkin, used by the skin manager too, finds the file system and the
// description file of a skin: a folder's "skin.xml", a description file,
// or a skin package.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "base/funknown.h"
#include "containers/cmobject.h"
#include "gui/views/iwindow.h"

namespace Kestrovan {

class FFileSystem;
class FPath;
class IController;
class UBitmap;
class UIWizard;
class UView;
class UWindow;

class IGuiDescription : public FUnknown {
public:
    static constexpr FUID iid{0x83424C65, 0xEFD34800, 0xBD108C37, 0x0499F9D4};

    // A path object (an FNPath): 2 when it is none.
    virtual int32 loadSkin(FUnknown* path) = 0;
    virtual int32 loadDescriptionResource(intptr_t resourceWord, const char* name) = 0;
    virtual int32 loadSkinResource(intptr_t resourceWord, const char* name) = 0;
    virtual int32 addDescription(const char* text) = 0;
    virtual int32 runDialog(const char* templateName, FUnknown* controller) = 0;
    virtual int32 openWindow(const char* templateName, FUnknown* controller, IWindow** out) = 0;
    virtual int32 openPanel(const char* templateName, FUnknown* controller, IWindow** out) = 0;
    virtual int32 createView(const char* templateName, FUnknown* controller, UView** out) = 0;
    virtual int32 getBitmap(const char* name, UBitmap** out) = 0;

protected:
    ~IGuiDescription() = default;
};

class IGuiDescription2 : public IGuiDescription {
public:
    static constexpr FUID iid{0x4B699972, 0x070841EB, 0x9CCA42E1, 0x60F5FA2D};

    virtual int32 createPlugViewObsolete(const char* templateName, FUnknown* controller,
                                         FUnknown** out) = 0;

protected:
    ~IGuiDescription2() = default;
};

class IGuiDescription3 : public IGuiDescription2 {
public:
    static constexpr FUID iid{0x8C0DB48D, 0x2E974D18, 0x98529AE4, 0xF712ACE7};

    virtual int32 createPlugView(const char* templateName, FUnknown* controller,
                                 FUnknown** out) = 0;

protected:
    ~IGuiDescription3() = default;
};

class UGuiDescription : public CmObject, public IGuiDescription3, public ICloseWindowNotification {
public:
    // --- What the platform layer supplies -------------------------------------
    // A new framework controller (one reference for the caller) around a
    // plug-in's controller; null when it cannot wrap it.
    typedef IController* (*ControllerWrapper)(FUnknown* pluginController);
    // A plug-in view (one reference for the caller) showing a built view;
    // obsolete selects the older plug-in view interface.
    typedef FUnknown* (*PlugViewWrapper)(UView* view, bool obsolete);
    static inline ControllerWrapper controllerWrapper = nullptr;
    static inline const FSlot controllerWrapperSlot{
        &controllerWrapper, "UGuiDescription::controllerWrapper", "kestrovan_gui_descriptions",
        FSlot::filledBy("kestrovan_mac")};
    static inline PlugViewWrapper plugViewWrapper = nullptr;
    static inline const FSlot plugViewWrapperSlot{
        &plugViewWrapper, "UGuiDescription::plugViewWrapper", "kestrovan_gui_descriptions",
        FSlot::filledBy("kestrovan_mac")};

    // Reference count 1, a new wizard, no windows.
    UGuiDescription();
    // Releases the wizard, then closes the windows still open.
    ~UGuiDescription() override;
    UGuiDescription(const UGuiDescription&) = delete;
    UGuiDescription& operator=(const UGuiDescription&) = delete;
    const MetaClass* getMetaClass() const override { return nullptr; }
    CmObject* clone() const override { return nullptr; }

    // The three interface IDs answer the IGuiDescription3 face; FObject's
    // answers the wizard.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    int32 loadSkin(FUnknown* path) override;
    int32 loadDescriptionResource(intptr_t resourceWord, const char* name) override;
    int32 loadSkinResource(intptr_t resourceWord, const char* name) override;
    int32 addDescription(const char* text) override;
    int32 runDialog(const char* templateName, FUnknown* controller) override;
    int32 openWindow(const char* templateName, FUnknown* controller, IWindow** out) override;
    int32 openPanel(const char* templateName, FUnknown* controller, IWindow** out) override;
    int32 createView(const char* templateName, FUnknown* controller, UView** out) override;
    int32 getBitmap(const char* name, UBitmap** out) override;
    int32 createPlugViewObsolete(const char* templateName, FUnknown* controller,
                                 FUnknown** out) override;
    int32 createPlugView(const char* templateName, FUnknown* controller, FUnknown** out) override;

    // A window this object opened has closed.
    void windowClosed(IWindow* window) override;

    UIWizard* getWizard() const { return wizard; }
    int32 countWindows() const { return static_cast<int32>(windows.size()); }

    // The file system to read the skin from (one reference for the caller):
    // the native one for a description file or a skin folder, an opened
    // FResourceArchive for a skin package; descriptionPath (a new path for
    // the caller) names the description in it. Null, with no path, when the
    // skin cannot be opened.
    static FFileSystem* openSkin(const FPath& skinPath, FPath*& descriptionPath);

private:
    // Runs a load with resetSchemeOnLoad cleared; the alert on failure.
    int32 finishLoad(bool loaded);
    // The built view of the template for the wrapped controller, the
    // wizard current meanwhile; null when none.
    UView* build(const char* templateName, FUnknown* controller);
    int32 openIn(const char* templateName, FUnknown* controller, IWindow** out, int32 kind);
    int32 createPlug(const char* templateName, FUnknown* controller, FUnknown** out, bool obsolete);

    UIWizard* wizard;
    std::vector<UWindow*> windows;
};

}  // namespace Kestrovan
