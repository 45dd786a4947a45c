// ScriptedFileSelector: the platform's file dialog as a test plays it. While
// it is installed every selector's dialog records what it was given, tells
// the selector's callback what the script does (a folder, each chosen path,
// the type, the close) and chooses the script's paths, or cancels when
// there are none. The dialog installed before is put back at the end.
#pragma once

#include <string>
#include <vector>

#include "storage/ufileselector.h"
#include "support/nativepaths.h"

namespace KestrovanTest {

class ScriptedFileSelector {
public:
    struct Shown {
        int32_t mode;
        std::u16string title;
        int32_t typeCount;
        int32_t typeIndex;
        std::string startPath;
        uint32_t flags;
        bool selectorIsCallback;
    };

    ScriptedFileSelector() : previous(Kestrovan::UFileSelector::getOpenFileSelector()) {
        current() = this;
        Kestrovan::UFileSelector::setOpenFileSelector(&show);
    }
    ~ScriptedFileSelector() {
        Kestrovan::UFileSelector::setOpenFileSelector(previous);
        current() = nullptr;
    }
    ScriptedFileSelector(const ScriptedFileSelector&) = delete;
    ScriptedFileSelector& operator=(const ScriptedFileSelector&) = delete;

    // POSIX paths chosen in every dialog (empty: the user cancels).
    std::vector<std::string> choices;
    // The folder the user passes through first (empty: none).
    std::string folder;
    std::vector<Shown> shown;

private:
    static bool show(Kestrovan::UFileSelector& selector) {
        ScriptedFileSelector* self = current();
        Kestrovan::IFileSelectorCallback* callback = selector.getCallback();
        self->shown.push_back({selector.getMode(), selector.getTitle(), selector.countFileTypes(),
                               selector.getTypeIndex(), posixOf(selector.getInitialPath()),
                               selector.flags, callback == &selector});
        if (!self->folder.empty())
            callback->onNewSelectedFolder(
                nativePath(self->folder, Kestrovan::FPath::kFolder).get());
        int16_t kind = selector.getMode() == Kestrovan::UFileSelector::kChooseFolder
                           ? Kestrovan::FPath::kFolder
                           : Kestrovan::FPath::kFile;
        for (const std::string& choice : self->choices) {
            PathPtr path = nativePath(choice, kind);
            callback->onNewSelectedPath(path.get());
            selector.addPath(*path);
        }
        if (Kestrovan::FFileType* type = selector.getFileType(selector.getTypeIndex()))
            callback->onNewFileType(type);
        callback->onClosed(!self->choices.empty());
        return !self->choices.empty();
    }
    static ScriptedFileSelector*& current() {
        static ScriptedFileSelector* scoped = nullptr;
        return scoped;
    }
    Kestrovan::UFileSelector::OpenFileSelector previous;
};

}  // namespace KestrovanTest
