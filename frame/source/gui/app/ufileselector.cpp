// The application core's part of the file selector: its run with the
// remembered folders, the platform-services controller's mouse-move word and
// the focus given back, and its "FileSelector" messages.
#include "storage/ufileselector.h"

#include "components/fmessage.h"
#include "containers/cmstring.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// The folder loaded for selectors that start in a remembered folder: made on
// first use, kept until exit.
FNPath& rememberedFolder() {
    static FNPath folder(FPath::kFolder);
    return folder;
}

// The key of the remembered folder of the selector's type: its Mac type
// code when it has one, else its extension; empty without a type.
String folderKey(UFileSelector& selector) {
    FFileType* type = selector.getFileType(selector.getTypeIndex());
    if (!type)
        return String();
    if (uint32 code = type->getMacType()) {
        char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
        return String(text);
    }
    String extension(type->getExtension());
    extension.narrow(0);
    return extension;
}

int32 runSelector(UFileSelector& selector) {
    String key = folderKey(selector);
    key.narrow(0);
    const char* key8 = key.isEmpty() ? nullptr : key.chars8();
    if (!selector.getInitialPath() && key8) {
        FNPath& folder = rememberedFolder();
        if (folder.loadDefaultPath(key8))
            selector.setDefaultPath(&folder);
    }
    UController* controller = UController::peekInstance();
    int32 word = controller ? controller->exchangeStateWord(0) : 0;
    UFileSelector::openFileSelector(selector);
    if (controller)
        controller->exchangeStateWord(word);
    int32 mode = selector.getMode();
    if ((mode == UFileSelector::kOpenFile || mode == UFileSelector::kOpenFiles) &&
        selector.countPaths() > 0 && key8) {
        FNPath folder(*selector.getPath(0));
        folder.ascend();
        folder.storeAsDefaultPath(key8);
    }
    // A selector that started in the shared folder no longer points to it.
    if (selector.getInitialPath() == &rememberedFolder())
        selector.setDefaultPath(nullptr);
    if (UDesktop* desktop = UDesktop::peekInstance()) {
        UWindow* window = nullptr;
        if (FObject* given = selector.focusWindow; given && given->isOfClass("UWindow", true))
            window = static_cast<UWindow*>(given);
        else
            window = desktop->getActiveWindow();
        if (window)
            desktop->updateFocus(window);
    }
    return selector.countPaths();
}

void sendMessage(CmObject* target, const char* type, const char* attribute, CmObject* object) {
    FMessage message("FileSelector");
    CmString name(type);
    message.setObject("Type", &name, FMessage::kBorrow);
    if (attribute)
        message.setObject(attribute, object, FMessage::kBorrow);
    target->handleMessage(message);
}

struct RegisterRunner {
    RegisterRunner() {
        UFileSelector::runner = runSelector;
        UFileSelector::messageSender = sendMessage;
    }
} registerRunner;

}  // namespace

}  // namespace Kestrovan
