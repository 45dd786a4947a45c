// UFileSelector: the platform's file dialog for opening one or several files,
// saving a file or choosing a folder. It is made with the mode, the title,
// the file types offered (with the one proposed first) and the folder it
// starts in, and run; afterwards it holds the chosen paths.
//
// The dialog itself belongs to the platform layer, which is not built yet:
// until it installs one, run finds no dialog and answers that nothing was
// chosen. The platform layer (and tests) set the dialog through setDialog;
// it fills the selector's paths with addPath. Kept in this header so that
// the file system below the application core runs selectors without linking
// the application core, which completes the class in place.
#pragma once

#include <string>
#include <vector>

#include "containers/cmcontainer.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class UFileSelector {
public:
    enum Mode : int32 { kOpenFile = 0, kOpenFiles = 1, kSave = 2, kChooseFolder = 3 };

    // Shows the dialog for the selector and adds the chosen paths to it; the
    // answer is ignored (the count of paths added counts).
    typedef void (*Dialog)(UFileSelector& selector);

    // For files: mode 0, 1 or 2; types (FFileTypes) are not owned.
    UFileSelector(int32 mode, const char16* title, CmContainer* types, int32 typeIndex,
                  FNPath* initialFolder)
        : mode(mode),
          title(title ? title : u""),
          types(types),
          typeIndex(typeIndex),
          initialPath(initialFolder) {}
    // For a folder: mode 3.
    UFileSelector(int32 mode, const char16* title, FNPath* initialPath)
        : UFileSelector(mode, title, nullptr, 0, initialPath) {}
    ~UFileSelector() {
        for (FNPath* path : paths) path->dropReference();
    }
    UFileSelector(const UFileSelector&) = delete;
    UFileSelector& operator=(const UFileSelector&) = delete;

    // The number of chosen paths; 0 when the user cancelled.
    int32 run() {
        if (Dialog shown = dialog())
            shown(*this);
        return static_cast<int32>(paths.size());
    }
    // The chosen path (owned by the selector) or null.
    FNPath* getPath(int32 index) const {
        return index >= 0 && index < static_cast<int32>(paths.size()) ? paths[index] : nullptr;
    }

    // For the dialog.
    int32 getMode() const { return mode; }
    const char16* getTitle() const { return title.c_str(); }
    CmContainer* getTypes() const { return types; }
    int32 getTypeIndex() const { return typeIndex; }
    // The type the user ended with.
    void setTypeIndex(int32 index) { typeIndex = index; }
    FNPath* getInitialPath() const { return initialPath; }
    // A copy of the path becomes a chosen path.
    void addPath(const FNPath& path) { paths.push_back(new FNPath(path)); }

    // Shown in the dialog when set; not owned.
    FObject* customView = nullptr;
    // The window whose focus is restored after the dialog; null: the active
    // window's.
    FObject* focusWindow = nullptr;

    // The dialog run by every selector; null: none (nothing is chosen).
    static void setDialog(Dialog shown) { dialog() = shown; }

private:
    static Dialog& dialog() {
        static Dialog installed = nullptr;
        return installed;
    }

    int32 mode;
    std::u16string title;
    CmContainer* types;
    int32 typeIndex;
    FNPath* initialPath;
    std::vector<FNPath*> paths;
};

}  // namespace Kestrovan
