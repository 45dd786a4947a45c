/*
 * Answers description requests by handing them to a wizard it owns and turning the outcome into a
 * result code. Loads run with kResetSchemeOnLoad cleared and end in finishLoad. Views, windows and
 * plug-in views all come from build, which wraps the caller's controller, makes this wizard the
 * current one for the call and then drops the wrapper. Opened windows stay listed until they
 * report their closing or the service is destroyed. The static openSkin uses none of this state.
 */
#include "gui/descriptions/uguidescription.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/classfactory.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/uresource.h"
#include "gui/values/fcontroller.h"
#include "gui/views/uview.h"
#include "gui/views/uwindow.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fpath.h"
#include "storage/fresourcearchive.h"

namespace Kestrovan {

namespace {

FObject* createService() {
    return new UGuiDescription;
}

// All three IDs share one creator, since a single UGuiDescription answers each of them in
// getInterface.
MetaClass gGuiDescriptionClass(nullptr, &createService, IGuiDescription::iid.bytes());
MetaClass gGuiDescription2Class(nullptr, &createService, IGuiDescription2::iid.bytes());
MetaClass gGuiDescription3Class(nullptr, &createService, IGuiDescription3::iid.bytes());

// Looks at the last four characters without regard to case, so "Skin.XML" passes. Shorter names
// must fail first, because size() - 4 would wrap round and substr would throw.
bool hasXmlExtension(const FPath& path) {
    String name(path.getName());
    name.narrow(65001);
    std::string text(name.isEmpty() ? "" : name.chars8());
    if (text.size() < 4)
        return false;
    std::string extension = text.substr(text.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // UTF-8 bytes above 127 would give where char is signed.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".xml";
}

// Clears resetSchemeOnLoad for a load the service performs.
class NoSchemeReset {
public:
    NoSchemeReset() { guiFlags &= ~uint32(kResetSchemeOnLoad); }
    ~NoSchemeReset() { guiFlags |= kResetSchemeOnLoad; }
    NoSchemeReset(const NoSchemeReset&) = delete;
    NoSchemeReset& operator=(const NoSchemeReset&) = delete;
};

// Points the current wizard at another one for a scope.
class CurrentWizard {
public:
    // The setter returns the wizard it replaces, so scopes can nest: an inner one puts back the
    // wizard of the outer one.
    explicit CurrentWizard(UIWizard* wizard) : previous(UIWizard::setCurrentWizard(wizard)) {}
    ~CurrentWizard() { UIWizard::setCurrentWizard(previous); }
    CurrentWizard(const CurrentWizard&) = delete;
    CurrentWizard& operator=(const CurrentWizard&) = delete;

private:
    UIWizard* previous;
};

}  // namespace

UGuiDescription::UGuiDescription() : wizard(new UIWizard) {
    // A service's wizard is never the current one on its own account.
    if (UIWizard::currentWizard() == wizard)
        UIWizard::setCurrentWizard(nullptr);
}

UGuiDescription::~UGuiDescription() {
    wizard->dropReference();
    // Windows close after this point; a request for the FObject interface made meanwhile meets the
    // null test in getInterface and gets -1.
    wizard = nullptr;
    while (!windows.empty()) {
        UWindow* window = windows.back();
        // The entry leaves the list and the listener is removed before closeWindow, so the closing
        // does not call back into windowClosed while this loop works on the list.
        windows.pop_back();
        window->removeCloseListener(this);
        window->closeWindow();
    }
}

int32 UGuiDescription::getInterface(const FUID& iid, void** obj) {
    if (iid == IGuiDescription::iid || iid == IGuiDescription2::iid ||
        iid == IGuiDescription3::iid) {
        // The interfaces form one inheritance chain, so a pointer to the last of them serves
        // callers that asked for an earlier one.
        addReference();
        *obj = static_cast<IGuiDescription3*>(this);
        return 0;
    }
    if (iid == FObject::iid) {
        if (!wizard) {
            *obj = nullptr;
            return -1;
        }
        // The reference is counted on the wizard, not on this service, because the wizard is the
        // object the caller will drop.
        wizard->addReference();
        *obj = static_cast<FObject*>(wizard);
        return 0;
    }
    return CmObject::getInterface(iid, obj);
}

// --- Loading ---------------------------------------------------------------------------

int32 UGuiDescription::finishLoad(bool loaded) {
    if (loaded)
        return 0;
    wizard->reportLoadError();
    return 1;
}

int32 UGuiDescription::loadSkin(FUnknown* path) {
    auto* object = dynamic_cast<FObject*>(path);
    // The class is tested before the downcast to FNPath below. A null path fails here too, as
    // dynamic_cast passes null through.
    if (!object || !object->isOfClass(FNPath::kClassName, true))
        return 2;
    bool loaded;
    {
        // The block ends before finishLoad, so the flag is set again by the time a failure is
        // reported.
        NoSchemeReset scope;
        loaded = wizard->loadSkin(*static_cast<FNPath*>(object));
    }
    return finishLoad(loaded);
}

int32 UGuiDescription::loadDescriptionResource(intptr_t resourceWord, const char* name) {
    UResource resource(UResource::kData, name, resourceWord);
    bool loaded;
    {
        NoSchemeReset scope;
        loaded = wizard->loadDescriptionResource(resource, false);
    }
    return finishLoad(loaded);
}

int32 UGuiDescription::loadSkinResource(intptr_t resourceWord, const char* name) {
    UResource resource(UResource::kData, name, resourceWord);
    bool loaded;
    {
        NoSchemeReset scope;
        loaded = wizard->loadSkinResource(resource);
    }
    return finishLoad(loaded);
}

int32 UGuiDescription::addDescription(const char* text) {
    wizard->addDescription(text);
    return 0;
}

// --- Building ---------------------------------------------------------------------------

UView* UGuiDescription::build(const char* templateName, FUnknown* plugController) {
    IController* controller = controllerWrapper ? controllerWrapper(plugController) : nullptr;
    if (!controller)
        return nullptr;
    UView* view = nullptr;
    {
        // Covers just the creation; the previous wizard is current again before the controller is
        // dropped.
        CurrentWizard scope(wizard);
        view = wizard->createView(templateName, controller, nullptr);
    }
    controller->dropReference();
    return view;
}

int32 UGuiDescription::runDialog(const char* templateName, FUnknown* plugController) {
    IController* controller = controllerWrapper ? controllerWrapper(plugController) : nullptr;
    if (!controller || !UIWizard::templateDialogRunner) {
        // The controller may have been wrapped although no dialog runner is set, and its reference
        // must still go.
        if (controller)
            controller->dropReference();
        return 1;
    }
    bool confirmed;
    {
        CurrentWizard scope(wizard);
        confirmed = UIWizard::templateDialogRunner(templateName, controller, wizard);
    }
    controller->dropReference();
    // A dialog that ends unconfirmed gives the same 1 as one that could not be run.
    return confirmed ? 0 : 1;
}

int32 UGuiDescription::createView(const char* templateName, FUnknown* controller, UView** out) {
    UView* view = build(templateName, controller);
    if (!view) {
        if (out)
            *out = nullptr;
        return 1;
    }
    if (!out) {
        // Nobody takes the view: it is not left behind.
        view->dropReference();
        return 1;
    }
    *out = view;
    return 0;
}

int32 UGuiDescription::openIn(const char* templateName, FUnknown* controller, IWindow** out,
                              int32 kind) {
    if (out)
        *out = nullptr;
    UView* view = build(templateName, controller);
    if (!view)
        return 1;
    UWindow* window =
        UIWizard::viewWindowOpener ? UIWizard::viewWindowOpener(view, templateName, kind) : nullptr;
    // The window holds the view now; without one the view goes.
    if (!window)
        view->dropReference();
    if (window) {
        // The list takes no reference to the window. The close listener added next is what gets
        // the entry removed when the window closes by itself.
        windows.push_back(window);
        window->addCloseListener(this);
        if (out)
            *out = window->asIWindow();
    }
    return 0;
}

int32 UGuiDescription::openWindow(const char* templateName, FUnknown* controller, IWindow** out) {
    return openIn(templateName, controller, out, 1);
}

int32 UGuiDescription::openPanel(const char* templateName, FUnknown* controller, IWindow** out) {
    return openIn(templateName, controller, out, 2);
}

int32 UGuiDescription::getBitmap(const char* name, UBitmap** out) {
    // The pointer is passed on as the description gives it; no reference is added here.
    UBitmap* bitmap = wizard->getDescription()->getBitmapResource(name);
    if (out)
        *out = bitmap;
    return bitmap ? 0 : 1;
}

int32 UGuiDescription::createPlug(const char* templateName, FUnknown* controller, FUnknown** out,
                                  bool obsolete) {
    if (out)
        *out = nullptr;
    UView* view = nullptr;
    if (createView(templateName, controller, &view) != 0)
        return 1;
    FUnknown* plugView = nullptr;
    if (view->isOfClass(UView::kClassName, true) && plugViewWrapper)
        plugView = plugViewWrapper(view, obsolete);
    // Drops the reference that createView gave. A plug-in view that goes on showing the view needs
    // a reference of its own, taken inside plugViewWrapper.
    view->dropReference();
    if (!plugView)
        return 1;
    if (out)
        *out = plugView;
    else
        plugView->dropReference();
    return 0;
}

int32 UGuiDescription::createPlugViewObsolete(const char* templateName, FUnknown* controller,
                                              FUnknown** out) {
    return createPlug(templateName, controller, out, true);
}

int32 UGuiDescription::createPlugView(const char* templateName, FUnknown* controller,
                                      FUnknown** out) {
    return createPlug(templateName, controller, out, false);
}

void UGuiDescription::windowClosed(IWindow* window) {
    // The notification carries the interface pointer while the list holds UWindow pointers, so
    // they are compared through asIWindow. A window that is not listed is ignored.
    auto found = std::find_if(windows.begin(), windows.end(),
                              [window](UWindow* open) { return open->asIWindow() == window; });
    if (found != windows.end())
        windows.erase(found);
}

// --- Skins ---------------------------------------------------------------------------------

FFileSystem* UGuiDescription::openSkin(const FPath& skinPath, FPath*& descriptionPath) {
    // Set first, so that each failing return leaves the caller with no path to release.
    descriptionPath = nullptr;
    FPath copy(skinPath);
    if (copy.getFileType().matches(FResourceArchive::getFileType())) {
        auto* archive = new FResourceArchive(skinPath);
        if (!archive->open()) {
            archive->dropReference();
            return nullptr;
        }
        descriptionPath = new FPath(ConstString(u"skin.xml"), ConstString(u"/"), FPath::kFile);
        return archive;
    }
    FNFileSystem* native = FNFileSystem::instance();
    // The folder test comes before the extension test, so a folder named "dark.xml" is still
    // searched for its "skin.xml". A native path without the extension is treated as a folder as
    // well: "Skins/Dark" leads to "Skins/Dark/skin.xml".
    if (skinPath.isOfClass(FNPath::kClassName, true) &&
        (skinPath.isFolder() || !hasXmlExtension(skinPath))) {
        // A skin folder: its "skin.xml".
        auto* inside =
            new FNPath(String("skin.xml"), static_cast<const FNPath&>(skinPath), FPath::kFile);
        if (!native->exists(inside)) {
            inside->dropReference();
            return nullptr;
        }
        descriptionPath = inside;
    } else if (hasXmlExtension(skinPath)) {
        descriptionPath = static_cast<FPath*>(skinPath.clone());
    } else {
        return nullptr;
    }
    // The native file system is one shared instance. The extra reference lets the caller drop the
    // result in the same way as a newly made archive.
    native->addReference();
    return native;
}

}  // namespace Kestrovan
