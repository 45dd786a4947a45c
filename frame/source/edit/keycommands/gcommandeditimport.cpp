// GCommandEditController: importing key-command files, in the XML forms of
// key commands and macros and in the text form.
#include "containers/cmlinkedlist.h"
#include "containers/fattributes.h"
#include "containers/ffiletype.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/keycommands/gcommandeditcontroller.h"
#include "edit/keycommands/gkeycommandtextfile.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fxmlarchive.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

constexpr int32 kOpenForReading = 1;

TranslatedString importTitle{u"Import Key Commands", {}};
TranslatedString notKeyFile{u"This is not a key commands file!", {}};
TranslatedString wrongVersion{u"Can not import this version of key commands file!", {}};

// The two types the file selector offers. They are not registered with the
// file types: the extension "key" belongs to the encryption keys there.
FFileType& keyCommandsFileType() {
    static FFileType type("Key Commands File", "TEXT", "key", "key");
    return type;
}

FFileType& macroCommandsFileType() {
    static FFileType type("Macro Commands File", "TEXT", "mac", "mac");
    return type;
}

// Whether the path's extension is the macro files' one; both types share
// their type code, so the extension alone tells them apart.
bool isMacroFile(FNPath* path) {
    String extension;
    if (!path->getExtension(extension))
        return false;
    return !extension.isEmpty() &&
           extension.compareFrom(0, macroCommandsFileType().getExtension(), -1, true) == 0;
}

bool readXml(FStream* stream, const char* root, GCommandManager& manager) {
    Held<FAttributes> tree(FAttributes::newTree());
    if (!tree)
        return false;
    bool read;
    {
        FXmlArchive archive(stream, FXmlArchive::kReading);
        read = archive.read(root, tree.get());
    }
    return read && manager.loadAttributes(*tree);
}

}  // namespace

void GCommandEditController::importKeyFile() {
    CmLinkedList types;
    types.add(&keyCommandsFileType());
    types.add(&macroCommandsFileType());
    Held<FNPath> chosen(runFileSelector(TranslatedString::get(importTitle), &types, 0, nullptr,
                                        nullptr, 0, nullptr));
    types.removeAll();
    if (chosen)
        importFile(chosen.get());
}

bool GCommandEditController::importFile(FNPath* path) {
    if (!path || !gFileSystem || !manager)
        return false;
    FStream* stream = gFileSystem->openRead(path, kOpenForReading, nullptr);
    if (!stream)
        return false;
    if (isMacroFile(path)) {
        bool loaded = readXml(stream, "MacroCommands", *manager);
        gFileSystem->closeStream(stream);
        if (loaded)
            refreshTrees();
        return loaded;
    }
    if (readXml(stream, GCommandManager::kKeyCommandsRoot, *manager)) {
        gFileSystem->closeStream(stream);
        refreshTrees();
        return true;
    }
    stream->seek(0, FStreamer::kSeekSet);
    return importTextFile(stream);
}

bool GCommandEditController::importTextFile(FStream* stream) {
    GKeyCommandTextFile::Result result = GKeyCommandTextFile::import(*stream, *manager);
    gFileSystem->closeStream(stream);
    if (result == GKeyCommandTextFile::kNotKeyCommandsFile) {
        showAlert(TranslatedString::get(notKeyFile));
        return false;
    }
    if (result == GKeyCommandTextFile::kUnsupportedVersion) {
        showAlert(TranslatedString::get(wrongVersion));
        return false;
    }
    refreshTrees();
    return true;
}

}  // namespace Kestrovan
