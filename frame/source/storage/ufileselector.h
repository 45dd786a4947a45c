// UFileSelector: asks the user for files or a folder through the platform's
// file dialog: open one file, open several, save a file, choose a folder.
// Callers make one on their stack, set a few public fields, run it and read
// the chosen paths. It keeps the file types offered, the type chosen first,
// the chosen paths, and remembers the folder of the last file opened per
// file type (the "Default Paths" defaults, under the type's Mac type code,
// else its extension). While the dialog is up the platform reports what the
// user does through IFileSelectorCallback, which the selector turns into
// "FileSelector" messages to its target.
//
// The file system below the application core runs selectors without
// linking it: what a run needs of the higher libraries (the remembered
// folders, the platform-services controller, the desktop's focus, the
// messages) is installed by the application core (runner, messageSender);
// the dialog itself by the platform layer (setOpenFileSelector). Without a
// runner a run shows the dialog alone; without a dialog nothing is chosen.
#pragma once

#include <cstring>

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "containers/cmarray.h"
#include "containers/cmobject.h"
#include "containers/ffiletype.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class FFileType;

// What the platform dialog tells while it runs.
class IFileSelectorCallback {
public:
    virtual ~IFileSelectorCallback() = default;
    virtual void onNewSelectedPath(FNPath* path) = 0;
    virtual void onNewSelectedFolder(FNPath* path) = 0;
    virtual void onNewFileType(FFileType* type) = 0;
    virtual void onClosed(bool confirmed) = 0;
};

class UFileSelector : public CmObject, public IFileSelectorCallback {
    FCLASS(UFileSelector, CmObject)

public:
    enum Mode : int32 { kOpenFile = 0, kOpenFiles = 1, kSave = 2, kChooseFolder = 3 };
    enum Flags : uint32 { kHideExtension = 0x1, kPackagesAsFolders = 0x2, kResolveAliases = 0x4 };

    // The platform's dialog: shows the panel for the selector, calls the
    // callback (getCallback) while it runs, adds the chosen paths
    // (addPath) and answers whether anything was chosen.
    typedef bool (*OpenFileSelector)(UFileSelector& selector);
    // The application core's run of a selector; answers the path count.
    typedef int32 (*Runner)(UFileSelector& selector);
    // Sends the "FileSelector" message with the event's type and the
    // further object under its attribute name (none: null) to the target.
    typedef void (*MessageSender)(CmObject* target, const char* type, const char* attribute,
                                  CmObject* object);

    // The types' entries (FFileTypes) are added to the list, which does not
    // own them: the caller keeps them alive. Types and path may be null.
    UFileSelector(int32 mode, const char16* title, CmContainer* types, int32 typeIndex,
                  FNPath* defaultPath)
        : mode(mode), title(title ? title : u""), typeIndex(typeIndex), defaultPath(defaultPath) {
        fileTypes.setOwnership(CmContainer::kPointsOnly);
        if (types)
            for (int32 i = 0; i < types->getCount(); i++) fileTypes.add(types->at(i));
        paths.setOwnership(CmContainer::kOwns);
    }
    // One type: the list owns a copy of it; the type index is 0.
    UFileSelector(int32 mode, const char16* title, const FFileType* type, FNPath* defaultPath)
        : mode(mode), title(title ? title : u""), defaultPath(defaultPath) {
        fileTypes.setOwnership(CmContainer::kOwns);
        if (type)
            fileTypes.add(new FFileType(*type));
        paths.setOwnership(CmContainer::kOwns);
    }
    // For a folder: no file types.
    UFileSelector(int32 mode, const char16* title, FNPath* defaultPath)
        : UFileSelector(mode, title, static_cast<CmContainer*>(nullptr), 0, defaultPath) {}
    ~UFileSelector() override {
        paths.removeAll();
        fileTypes.removeAll();
    }
    UFileSelector(const UFileSelector&) = delete;
    UFileSelector& operator=(const UFileSelector&) = delete;
    // The same settings with copies of both lists.
    CmObject* clone() const override {
        auto* copy = new UFileSelector(mode, title.chars16(), nullptr, typeIndex, defaultPath);
        copy->fileTypes.setOwnership(CmContainer::kOwns);
        for (int32 i = 0; i < fileTypes.getCount(); i++)
            copy->fileTypes.add(fileTypes.at(i)->clone());
        for (int32 i = 0; i < paths.getCount(); i++) copy->paths.add(paths.at(i)->clone());
        copy->target = target;
        copy->focusWindow = focusWindow;
        copy->callback = callback;
        copy->flags = flags;
        copy->customView = customView;
        return copy;
    }

    // The number of chosen paths; 0 when the user cancelled.
    int32 run() {
        if (runner)
            return runner(*this);
        openFileSelector(*this);
        return paths.getCount();
    }
    // The chosen path at the index (the selector's), or null.
    FNPath* getPath(int32 index) const {
        CmObject* entry = index >= 0 && index < paths.getCount() ? paths.at(index) : nullptr;
        return entry && entry->isOfClass("FNPath", true) ? static_cast<FNPath*>(entry) : nullptr;
    }
    int32 countPaths() const { return paths.getCount(); }
    // The file type at the index, or null.
    FFileType* getFileType(int32 index) const {
        CmObject* entry =
            index >= 0 && index < fileTypes.getCount() ? fileTypes.at(index) : nullptr;
        return entry && entry->isOfClass("FFileType", true) ? static_cast<FFileType*>(entry)
                                                            : nullptr;
    }

    // IFileSelectorCallback: "FileSelector" messages to the target, with
    // "Type" "NewSelectedPath" ("SelectedPath"), "NewSelectedFolder"
    // ("FolderPath"), "NewFileType" ("FileType", a copy valid during the
    // call), and "OkClicked" ("SelectedPath": the first chosen path) or
    // "kCancelClicked". Nothing without a target.
    void onNewSelectedPath(FNPath* path) override { send("NewSelectedPath", "SelectedPath", path); }
    void onNewSelectedFolder(FNPath* path) override {
        send("NewSelectedFolder", "FolderPath", path);
    }
    void onNewFileType(FFileType* type) override {
        if (!target || !type)
            return send("NewFileType", "FileType", nullptr);
        FFileType copy(*type);
        send("NewFileType", "FileType", &copy);
    }
    void onClosed(bool confirmed) override {
        if (confirmed)
            send("OkClicked", "SelectedPath", getPath(0));
        else
            send("kCancelClicked", nullptr, nullptr);
    }

    // For the dialog and the runner.
    int32 getMode() const { return mode; }
    const char16* getTitle() const { return title.chars16(); }
    // The types offered (FFileTypes), or null when none is.
    CmContainer* getTypes() { return fileTypes.getCount() ? &fileTypes : nullptr; }
    int32 countFileTypes() const { return fileTypes.getCount(); }
    int32 getTypeIndex() const { return typeIndex; }
    void setTypeIndex(int32 index) { typeIndex = index; }
    FNPath* getInitialPath() const { return defaultPath; }
    void setDefaultPath(FNPath* path) { defaultPath = path; }
    // The callback the dialog calls: the one set, else the selector.
    IFileSelectorCallback* getCallback() { return callback ? callback : this; }
    // A copy of the path becomes a chosen path.
    void addPath(const FNPath& path) { paths.add(new FNPath(path)); }
    void removeAllPaths() { paths.removeAll(); }

    // Set by the caller before running: the target of the messages, the
    // window that gets the focus back (a UWindow; null: the active one), a
    // callback in place of the selector, flag bits 0 and 1, and a view
    // shown in the dialog (not owned).
    CmObject* target = nullptr;
    FObject* focusWindow = nullptr;
    IFileSelectorCallback* callback = nullptr;
    uint32 flags = kResolveAliases;
    FObject* customView = nullptr;

    // The platform's dialog (null: none, nothing is chosen) and its call.
    static void setOpenFileSelector(OpenFileSelector shown) { openDialog = shown; }
    static OpenFileSelector getOpenFileSelector() { return openDialog; }
    static bool openFileSelector(UFileSelector& selector) {
        OpenFileSelector shown = openDialog;
        return shown && shown(selector);
    }
    // Installed by the application core (inline, one per process).
    static inline Runner runner = nullptr;
    static inline const FSlot runnerSlot{&runner, "UFileSelector::runner", "kestrovan_storage",
                                         FSlot::filledBy("kestrovan_gui_app")};
    static inline MessageSender messageSender = nullptr;
    static inline const FSlot messageSenderSlot{&messageSender, "UFileSelector::messageSender",
                                                "kestrovan_storage",
                                                FSlot::filledBy("kestrovan_gui_app")};

private:
    static inline OpenFileSelector openDialog = nullptr;
    static inline const FSlot openDialogSlot{&openDialog, "UFileSelector::openDialog",
                                             "kestrovan_storage", FSlot::filledBy("kestrovan_mac")};
    void send(const char* type, const char* attribute, CmObject* object) {
        if (target && messageSender)
            messageSender(target, type, attribute, object);
    }

    int32 mode;
    String title;
    CmArray fileTypes{0, 10};
    int32 typeIndex = 0;
    FNPath* defaultPath;
    CmArray paths{0, 10};
};

}  // namespace Kestrovan
