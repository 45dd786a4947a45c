// The platform's file dialog: openFileSelector runs a UFileSelector as the
// window system's open panel (one file, several files, a folder) or save
// panel, modally, through a CocoaFileSelector. The panel may carry an
// accessory view: a popup of the selector's file types ("All File Types"
// first in the open modes when there are several) and, below it, the
// caller's framework view in a child window. The panel's delegate shows
// folders, volumes and files whose content type matches an allowed type (or
// whose preferred extension equals one's, ignoring case), resolving a
// symbolic link (an alias) once, and reports the folder and the selection
// to the selector's callback while the panel is up.
//
// Names are bytes: the initial folder and file reach the panel as the
// path's UTF-8 bytes, whatever characters they hold.
#pragma once

#include <string>

#include "appkit/nspopupbutton.h"
#include "appkit/nssavepanel.h"
#include "containers/cmobject.h"
#include "storage/ufileselector.h"

namespace Kestrovan {
class CmContainer;
class CocoaChildWindow;
class CocoaFileSelector;
class URect;
class UView;
}  // namespace Kestrovan

class NSNotification;

// The accessory view: the file type popup and room for the framework view.
class DWQLCocoa1250611512_CocoaFileSelectorView : public NSView {
public:
    // initWithFileSelector: (the selector not retained).
    explicit DWQLCocoa1250611512_CocoaFileSelectorView(Kestrovan::CocoaFileSelector* selector);
    // dealloc: stops observing the popup's menu.
    ~DWQLCocoa1250611512_CocoaFileSelectorView() override;
    const char* className() const override { return "DWQLCocoa1250611512_CocoaFileSelectorView"; }
    bool isFlipped() const override { return true; }
    bool DWQLCocoa_isCocoaFileSelectorView() const { return true; }

    // Makes room below the popup for the framework view and answers the
    // container view made for it (also kept as the custom view).
    NSView* addCustomView(Kestrovan::UView* view);
    NSView* customView() const { return uviewWrapper; }
    // A type was chosen in the popup (the notification names its index).
    void fileTypeChanged(const NSNotification& notification);
    NSPopUpButton* getFileTypeMenu() const { return fileTypeMenu; }

private:
    Kestrovan::CocoaFileSelector* fileSelector;
    NSPopUpButton* fileTypeMenu;
    NSView* uviewWrapper = nullptr;
    bool isSaveFile;
};

// The panel's delegate: the reports to the callback and the file filter.
class DWQLCocoa1250611512_CocoaFileSelectorDelegate : public NSObject,
                                                      public NSOpenSavePanelDelegate {
public:
    // initWithFileSelectorController:andSavePanel: (neither retained);
    // becomes the panel's delegate.
    DWQLCocoa1250611512_CocoaFileSelectorDelegate(Kestrovan::IFileSelectorCallback* callback,
                                                  NSSavePanel* panel);
    // dealloc: stops observing the panel when a window is wrapped.
    ~DWQLCocoa1250611512_CocoaFileSelectorDelegate() override;
    const char* className() const override {
        return "DWQLCocoa1250611512_CocoaFileSelectorDelegate";
    }

    // The child window of the framework view follows the panel's moves and
    // size changes; its frame is reported once now.
    void wrapCocoaWindow(Kestrovan::CocoaChildWindow* child);
    // Stops following the panel and forgets the child window: done before
    // the child window closes.
    void unwrapCocoaWindow();
    Kestrovan::CocoaChildWindow* getWindow() const { return window; }
    void sizeChanged();

    NSSize windowWillResizeToSize(NSWindow*, NSSize proposed) override { return proposed; }
    void panelDirectoryDidChange(NSSavePanel* panel, const std::string& path) override;
    void panelSelectionDidChange(NSSavePanel* panel) override;
    bool panelShouldShowFilename(NSSavePanel* panel, const std::string& filename) override;

private:
    Kestrovan::IFileSelectorCallback* callback;
    NSSavePanel* savePanel;
    Kestrovan::CocoaChildWindow* window = nullptr;
};

namespace Kestrovan {

class CocoaFileSelector : public CmObject {
    FCLASS(CocoaFileSelector, CmObject)

public:
    // The mode of UFileSelector: 0 one file, 1 several, 2 save, 3 a folder.
    explicit CocoaFileSelector(int32 mode);
    ~CocoaFileSelector() override;
    CocoaFileSelector(const CocoaFileSelector&) = delete;
    CocoaFileSelector& operator=(const CocoaFileSelector&) = delete;

    void setTitle(const char16* title);
    void setCustomView(UView* view) { customView = view; }
    void setCallback(IFileSelectorCallback* value) { callback = value; }
    // Keeps a copy (null: none).
    void setDefaultPath(const FNPath* path);
    void setExtensionHidden(bool on);
    void setPackagesAsFolders(bool on);
    // Open panels only.
    void setResolvesAliases(bool on);
    // The panel's frame: left x, top y, right x + width, bottom y + height.
    URect getFrame() const;
    // The selectable types (FFileTypes, not owned): each one's identifier
    // becomes an allowed type of the panel; an empty (or null) container
    // leaves the panel's allowed types alone.
    void setFileTypes(CmContainer* types);

    // Runs the panel modally; the chosen paths (new FNPaths) are added to
    // results in the panel's order. Answers the number of entries there.
    int32 run(CmContainer& results);

    NSSavePanel* getSavePanel() const { return savePanel; }
    NSOpenPanel* getOpenPanel() const { return openPanel; }
    int32 getMode() const { return mode; }
    CmContainer* getFileTypes() const { return fileTypes; }
    IFileSelectorCallback* getCallback() const { return callback; }
    UView* getCustomView() const { return customView; }
    const FNPath* getDefaultPath() const { return defaultPath; }

    // The type identifier of a file type (its Unix type, else its
    // extension, as a filename extension tag; UTF-8): empty when it has
    // none.
    static std::string identifierOf(const FFileType& type);

private:
    NSSavePanel* savePanel;
    NSOpenPanel* openPanel = nullptr;
    IFileSelectorCallback* callback = nullptr;
    int32 mode;
    UView* customView = nullptr;
    FNPath* defaultPath = nullptr;
    CmContainer* fileTypes = nullptr;
    NSSize minSize;
};

// The platform's dialog for UFileSelector (installed as its dialog when the
// platform layer loads).
bool openFileSelector(UFileSelector& selector);

}  // namespace Kestrovan
