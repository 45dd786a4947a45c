/*
 * Finds the skins installed for the application, checks them and offers them as a list or menu.
 * scanSkins looks for a skins folder and hands each candidate to addIfValid, which adds a pack
 * only after validatePack has parsed its header and filled in its details. The manager's list owns
 * the packs, and currentSkin merely points at one of them, so it is valid only while that pack
 * stays in the list. A menu choice is turned into a posted "loadSkin" message, whose handling
 * passes the path to the application's skin loader.
 */
#include "gui/descriptions/fskinmanager.h"

#include <memory>
#include <string>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/ffiletype.h"
#include "containers/translatedstring.h"
#include "gui/core/uapplication.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiparser.h"
#include "gui/graphics/ubitmap.h"
#include "gui/menus/umenu.h"
#include "gui/values/ustringvalue.h"
#include "storage/ffilesystem.h"
#include "storage/fnfileiterator.h"
#include "storage/fnfilesystem.h"
#include "storage/fresourcearchive.h"
#include "storage/fwidetext.h"
#include "storage/ualert.h"

namespace Kestrovan {

MetaClass FSkinPack::metaClass("FSkinPack", &FSkinPack::create, nullptr, &CmObject::metaClass);
MetaClass FSkinManager::metaClass("FSkinManager", &FSkinManager::create, nullptr,
                                  &CmObject::metaClass);

namespace {

TranslatedString skinsText{u"Skins", nullptr};

// Built on the first call and shared afterwards, so it does not depend on the order in which
// static objects of different source files are initialised.
const FFileType& xmlFileType() {
    static FFileType type("XML File", nullptr, "xml", "xml", "text/xml");
    return type;
}

FNFileSystem* native() {
    return FNFileSystem::instance();
}

// Shows the text (UTF-8) as an alert.
void alert(const String& text) {
    String shown(text);
    shown.widen(65001);
    showAlert(shown.chars16());
}

// Only ASCII letters are folded, which also keeps the argument of tolower in its valid range;
// other characters must match exactly. A null part counts as empty, and an empty part is found in
// every text.
bool containsIgnoringCase(const String& text, const char* part) {
    std::u16string haystack = wideText(text);
    String wanted;
    wanted.assignText8(part ? part : "");
    std::u16string needle = wideText(wanted);
    auto lower = [](std::u16string s) {
        for (char16& c : s)
            if (c < 128)
                c = static_cast<char16>(std::tolower(c));
        return s;
    };
    return lower(haystack).find(lower(needle)) != std::u16string::npos;
}

}  // namespace

// --- FSkinPack ----------------------------------------------------------------

FSkinPack::FSkinPack(const FPath* location)
    : path(location ? static_cast<FPath*>(location->clone()) : nullptr), previewBitmap(nullptr) {}

FSkinPack::~FSkinPack() {
    if (path)
        path->dropReference();
    if (previewBitmap)
        previewBitmap->dropReference();
}

// Two packs are equal when their paths are, whatever their names or authors; a pack without a path
// equals no other pack. This lets containsSkin and addSkin search the list with a pack that was
// built from a path alone.
bool FSkinPack::isEqual(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return CmObject::isEqual(other);
    auto* pack = static_cast<const FSkinPack*>(other);
    return path && pack->path && path->isEqual(pack->path);
}

// The constructor clones the path, but the preview bitmap is shared. It needs a reference of its
// own because each pack's destructor drops one.
FSkinPack* FSkinPack::clone() const {
    auto* copy = new FSkinPack(path);
    copy->name = name;
    copy->author = author;
    copy->contact = contact;
    copy->comment = comment;
    if (previewBitmap) {
        previewBitmap->addReference();
        copy->previewBitmap = previewBitmap;
    }
    return copy;
}

// The title is the skin's name, " - " and the path's name. The copy is widened before the 16-bit
// text is appended to it.
void FSkinPack::getTitle(String& out) const {
    out = name;
    out.widen(0);
    out.appendText16(u" - ");
    if (path)
        out.appendString(path->getName());
}

void FSkinPack::readInfo(UIDescription* description) {
    if (!description)
        return;
    description->getHeaderInfo("Skin-Name", name);
    description->getHeaderInfo("Author", author);
    description->getHeaderInfo("Contact", contact);
    description->getHeaderInfo("Comment", comment);
    // The pack takes its own reference because validatePack deletes the description right after
    // this call. It is added before the old one is dropped, so reading the same bitmap again is
    // harmless.
    if (UBitmap* bitmap = description->getPreviewBitmap()) {
        bitmap->addReference();
        if (previewBitmap)
            previewBitmap->dropReference();
        previewBitmap = bitmap;
    }
}

// --- FSkinManager ---------------------------------------------------------------

FSkinManager::FSkinManager() : skins(0, 10), currentSkin(nullptr), defaultSkinPath(FPath::kFile) {
    // The list takes over the reference of each pack added, which is why the methods that add a
    // pack do not drop it afterwards.
    skins.setOwnership(CmContainer::kOwns);
}

FSkinManager::~FSkinManager() {
    // Only the shared manager clears the instance pointer; destroying a clone must leave it alone.
    if (instance == this)
        instance = nullptr;
}

FSkinManager* FSkinManager::clone() const {
    auto* copy = new FSkinManager;
    for (int32 i = 0; i < skins.getCount(); i++) {
        auto* pack = static_cast<FSkinPack*>(skins.at(i));
        copy->skins.add(pack->clone());
        // The current skin is carried over by position, since a pointer into this manager's list
        // would not belong to the copy.
        if (pack == currentSkin)
            copy->currentSkin = static_cast<FSkinPack*>(copy->skins.at(i));
    }
    copy->defaultSkinPath = defaultSkinPath;
    return copy;
}

// Looks only at the kind of item: a folder must hold a skin.xml, and a file must be of the XML or
// resource archive type. Whether the content fits is left to validatePack.
bool FSkinManager::isSkinLocation(FNPath* item) {
    if (!item)
        return false;
    if (item->isFolder()) {
        FNPath inside(ConstString(u"skin.xml"), *item, FPath::kFile);
        return native()->exists(&inside);
    }
    const FFileType& type = item->getFileType();
    return type.matches(xmlFileType()) || type.matches(FResourceArchive::getFileType());
}

// Opens the skin, parses its header and copies the details into the pack. The pack is filled even
// when the skin turns out to belong to another application, so only the answer tells whether it
// may be used.
bool FSkinManager::validatePack(FSkinPack* pack, bool showErrors) {
    if (!pack || !pack->getPath() || !pack->getPath()->isOfClass(FNPath::kClassName, true))
        return false;
    FPath* descriptionPath = nullptr;
    FFileSystem* system = UGuiDescription::openSkin(*pack->getPath(), descriptionPath);
    if (!system)
        return false;
    // From here on both the file system and the description path are held by this function, and
    // every exit below has to drop both.
    FStream* stream = system->openRead(descriptionPath, FFileSystem::kCopyReadMode, nullptr);
    if (!stream) {
        descriptionPath->dropReference();
        system->dropReference();
        return false;
    }
    auto* parser = new UIParser(stream, nullptr);
    // The mask limits the parse to the header section, which holds all that validation asks for.
    parser->setSectionMask(UIParser::kHeaderSection);
    bool parsed = parser->parse();
    UIDescription* description = parsed ? parser->takeDescription() : nullptr;
    if (!parsed && showErrors) {
        String error, line, text;
        parser->getErrorText(error);
        parser->getLineText(line);
        error.narrow(65001);
        line.narrow(65001);
        text.assignText8("Skin validation failed: ");
        text.appendText8(error.chars8());
        text.appendText8("\n");
        text.appendText8(line.chars8());
        alert(text);
    }
    // The parser was built on the stream, so it goes before the stream is closed. The description
    // was taken out of it earlier and is deleted separately.
    delete parser;
    system->closeStream(stream);
    bool valid = false;
    if (description) {
        // The description learns where its resources are before readInfo asks it for the preview
        // bitmap.
        description->setResourceLocation(system, *descriptionPath);
        String application;
        // A header without "Application" fits any application. Otherwise the entry must contain
        // this application's name in any ASCII case: "Alpha, Beta" is accepted by an application
        // named "beta".
        valid = !description->getHeaderInfo("Application", application) ||
                containsIgnoringCase(application, FNPath::getApplicationName());
        pack->readInfo(description);
        delete description;
        if (!valid && showErrors) {
            String name(pack->getPath()->getName());
            name.narrow(65001);
            String text;
            text.format8("'%s' is no valid skin file for this application!", name.chars8());
            alert(text);
        }
    }
    descriptionPath->dropReference();
    system->dropReference();
    return valid;
}

bool FSkinManager::validateSkin(FPath* path, bool showErrors) {
    auto* pack = new FSkinPack(path);
    bool valid = validatePack(pack, showErrors);
    pack->dropReference();
    return valid;
}

bool FSkinManager::containsSkin(FPath* path) {
    FSkinPack probe(path);
    return skins.containsEqual(&probe);
}

// A path already listed answers true without being opened again, so its details are not refreshed.
// Validation is silent here, which keeps a scan from raising an alert for each item it rejects.
bool FSkinManager::addIfValid(FPath* path) {
    if (containsSkin(path))
        return true;
    auto* pack = new FSkinPack(path);
    if (!validatePack(pack, false)) {
        pack->dropReference();
        return false;
    }
    skins.add(pack);
    return true;
}

// Makes the skin current without validating it. If its path is already listed, the listed pack
// becomes current and the new one is dropped along with the details just read.
void FSkinManager::addSkin(FPath* path, UIDescription* description) {
    auto* pack = new FSkinPack(path);
    pack->readInfo(description);
    int32 index = skins.indexOfEqual(pack);
    if (index >= 0) {
        currentSkin = static_cast<FSkinPack*>(skins.at(index));
        pack->dropReference();
        return;
    }
    skins.add(pack);
    currentSkin = pack;
}

FSkinPack* FSkinManager::getSkin(int32 index) const {
    return index >= 0 && index < skins.getCount() ? static_cast<FSkinPack*>(skins.at(index))
                                                  : nullptr;
}

// Strings are added in the order of the list, so a string's index is also the index getSkin takes;
// handleMessage uses the menu tag that way.
UStringListValue* FSkinManager::createSkinListValue() {
    auto* value = new UStringListValue;
    for (int32 i = 0; i < skins.getCount(); i++) {
        String title;
        getSkin(i)->getTitle(title);
        title.widen(0);
        value->addString(title.chars16());
    }
    // Searched by identity, since currentSkin is a pointer to one of the listed packs.
    if (currentSkin)
        value->setValue(skins.indexOfIdentical(currentSkin));
    return value;
}

// Without a manager the menu is made from an empty list, so a menu is still requested.
UMenu* FSkinManager::createSkinMenu(CmObject* handler) {
    FSkinManager* manager = getInstance();
    UStringListValue* value = manager ? manager->createSkinListValue() : new UStringListValue;
    UMenu* menu = UMenu::createFromValue(value, handler, TranslatedString::get(skinsText));
    value->dropReference();
    return menu;
}

int32 FSkinManager::handleMessage(FMessage& message) {
    if (message.isMessage("MenuSelect")) {
        FSkinManager* manager = getInstance();
        int64 tag = message.getInt("Tag");
        // The tag is checked against the count as a 64-bit number before it is narrowed, so a
        // large value cannot wrap into a valid index.
        FSkinPack* pack = manager && tag >= 0 && tag < manager->countSkins()
                              ? manager->getSkin(int32(tag))
                              : nullptr;
        if (pack && FMessenger::instance()) {
            auto* load = new FMessage("loadSkin");
            if (pack->getPath() && pack->getPath()->isOfClass(FNPath::kClassName, true))
                load->setObject("path", pack->getPath(), FMessage::kBorrow);
            // Loading is left to the "loadSkin" branch below, which this object receives as a
            // message of its own. A pack whose path is not an FNPath sends no path, and that
            // branch then does nothing.
            FMessenger::instance()->post(this, load, false, 0);
        }
        return 1;
    }
    if (message.isMessage("loadSkin")) {
        CmObject* path = message.getObject("path");
        if (path && path->isOfClass(FNPath::kClassName, true) && ApplicationGlobals::skinLoader)
            ApplicationGlobals::skinLoader(static_cast<FNPath*>(path), true);
        return 0;
    }
    return 0;
}

FSkinManager::SkinsFolder FSkinManager::findSkinsFolder(FNPath& folder) {
    // One candidate, moved: up by steps, then "skins" appended.
    FNPath candidate(ConstString(u"Skins"), FNPath::kApplicationFolder, FPath::kFolder, nullptr,
                     false);
    if (candidate.getFolder().isEmpty())
        return kNoSkinsFolder;
    if (native()->folderExists(&candidate)) {
        folder = candidate;
        return kSkinsFolderFound;
    }
    // Inside the bundle, beside it, and one folder further up; then two.
    for (int32 steps : {2, 2, 2, 3}) {
        // The first step removes the folder name itself and the others climb. Starting from
        // /a/b/c/d/e/Skins, the passes try /a/b/c/d/skins, /a/b/c/skins and /a/b/skins, and the
        // last one, with three steps, gives /skins.
        for (int32 step = 0; step < steps; step++) candidate.ascend();
        const bool last = steps == 3;
        if (!last && candidate.isRoot())
            return kRootReached;
        candidate.descend(ConstString(u"skins"), FPath::kFolder);
        // The last candidate is returned without testing that it exists, so a found result does
        // not promise a folder on disk.
        if (last || native()->folderExists(&candidate)) {
            folder = candidate;
            return kSkinsFolderFound;
        }
    }
    return kNoSkinsFolder;
}

// Adds to the skins already listed and returns the total, not the number newly found; only the
// default path starts afresh.
int32 FSkinManager::scanSkins(const ConstString& defaultSkinName) {
    defaultSkinPath = FNPath(FPath::kFile);
    FNPath skinsFolder(FPath::kFolder);
    const SkinsFolder found = findSkinsFolder(skinsFolder);
    // Reaching the root ends the scan here, before the Resources folder is considered.
    if (found == kRootReached)
        return 0;
    if (found == kSkinsFolderFound) {
        auto* iterator = new FNFileIterator(&skinsFolder, 0);
        while (FPath* found = iterator->next()) {
            FNPath item(*static_cast<FNPath*>(found));
            if ((item.getFlags() & FPath::kSymbolicLink) || !isSkinLocation(&item))
                continue;
            String bare;
            item.getNameWithoutExtension(bare, false);
            FNPath path(item);
            // A skin in a folder is known by the skin.xml inside it, but its bare name was taken
            // from the folder first. A folder "Dark" therefore matches the default name "Dark",
            // not "skin".
            if (item.isFolder())
                path = FNPath(ConstString(u"skin.xml"), item, FPath::kFile);
            if (bare.compareFrom(0, defaultSkinName, -1, false) == 0)
                defaultSkinPath = path;
            addIfValid(&path);
        }
        iterator->dropReference();
    }
    // The application's own Resources folder is used only while the list is empty. There skin.krf
    // is preferred to skin.xml, and the one found also becomes the default.
    if (skins.getCount() == 0) {
        FNPath resources(ConstString(u"Resources"), FNPath::kApplicationFolder, FPath::kFolder,
                         nullptr, false);
        if (!resources.getFolder().isEmpty() && native()->folderExists(&resources)) {
            FNPath archive(ConstString(u"skin.krf"), resources, FPath::kFile);
            FNPath xml(ConstString(u"skin.xml"), resources, FPath::kFile);
            FNPath* found = native()->exists(&archive) ? &archive
                            : native()->exists(&xml)   ? &xml
                                                       : nullptr;
            if (found) {
                addIfValid(found);
                defaultSkinPath = *found;
            }
        }
    }
    return skins.getCount();
}

}  // namespace Kestrovan
