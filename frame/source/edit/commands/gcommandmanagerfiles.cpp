// GCommandManager: the key-command files, the attribute file "Key Commands"
// and the older binary "Key Commands.bin", and the defaults pool's hooks that
// read and write them.
#include <vector>

#include "base/fstreamer.h"
#include "containers/cmarray.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gmacrocommand.h"
#include "gui/core/utranslator.h"
#include "storage/fdefaults.h"
#include "storage/ffilesystem.h"
#include "storage/fnewarchive.h"
#include "storage/fnpath.h"
#include "storage/fxmlarchive.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// A null text compares like an empty one, so the ConstString is built from a real string in both
// cases.
bool textIs(const ConstString& text, const char* other) {
    return text.compareFrom(0, ConstString(other ? other : "")) == 0;
}

// The defaults pool reads and writes the key commands with its own data.
const bool hooksRegistered = [] {
    // This runs while the unit's static data is initialised. Only function addresses are stored,
    // so no manager has to exist yet: both hooks ask instance() when they are called and do
    // nothing if it answers null.
    FDefaultPool::addLoadHook(&GCommandManager::loadKeyCommands);
    FDefaultPool::addSaveHook(&GCommandManager::saveGlobalKeyCommands);
    return true;
}();

// A damaged binary file is reported once.
void reportDamagedFile() {
    String text("Could not read keycommands");
    // The text is built from a narrow literal and widened first, because both the translator and
    // the alert take 16-bit characters.
    text.widen(0);
    const char16* shown = nullptr;
    // Without a translator, or without a translation, the English text is shown, so the alert
    // appears in either case.
    if (UTranslator* translator = UTranslator::getGlobal())
        shown = translator->translate(text.chars16());
    showAlert(shown ? shown : text.chars16());
}

// The bytes of the stream after its position.
int64 bytesLeft(FStream* stream) {
    FStreamer* streamer = stream;
    // The position is remembered and restored, so the caller's next read continues where it was.
    // At position 10 of a 30-byte stream the answer is 20.
    int64 here = streamer->tell();
    int64 end = streamer->seek(0, FStreamer::kSeekEnd);
    streamer->seek(here, FStreamer::kSeekSet);
    return end - here;
}

// The next sub-tree of the list under the key (the list read from its start
// by the caller's loop), one reference for the caller.
std::vector<Held<FAttributes>> subTrees(FAttributes& tree, const char* key) {
    // Collects the whole list at once, so the caller can loop over it and read nested lists
    // without relying on the tree's read position. The list is reset before reading, in case it
    // was partly read, and again afterwards for the next reader. Entries that are not sub-trees
    // are left out, so the result may be shorter than the count.
    std::vector<Held<FAttributes>> items;
    int32 count = tree.getListCount(key);
    tree.resetList(key);
    for (int32 i = 0; i < count; i++)
        if (FAttributes* item = tree.getNextSubAttributes(key))
            items.emplace_back(item);
    tree.resetList(key);
    return items;
}

}  // namespace

// --- Writing the attribute tree ------------------------------------------------------------

bool GCommandManager::saveAttributes(FAttributes& attributes) {
    // With macros enabled, a macro is written in two places: here under "Categories" with its
    // keys, like any other command, and under "Macros" with its steps. loadAttributes needs both
    // parts to restore it.
    saveCategoryAttributes(attributes);
    if ((flags & kMacrosEnabled) && findCategory("Macro"))
        saveMacros(attributes);
    return true;
}

// A command without bindings gets no "Key" at all. That still carries meaning: loadKeys clears the
// keys of a registered command that is listed without one, so a binding the user removed stays
// removed after a restart.
void GCommandManager::saveCommandAttributes(FAttributes& commandTree, GCommand* command) {
    if (!command)
        return;
    CmArray keys;
    collectKeys(command->getCategory().chars8(), command->getName().chars8(), keys);
    // One binding is stored as a plain string and several as a list under the same name. loadKeys
    // tries the string first and then the list, so the two forms must be changed together.
    for (int32 k = 0; k < keys.getCount(); k++) {
        String text;
        static_cast<GKeyCommand*>(keys.at(k))->getKey().toString(text, false, false);
        text.widen(0);
        if (keys.getCount() == 1)
            commandTree.setString16("Key", text.chars16(), true);
        else
            commandTree.appendString("Key", text.chars16(), true);
    }
}

void GCommandManager::saveCategoryAttributes(FAttributes& attributes) {
    for (int32 c = 0; c < categories.getCount(); c++) {
        auto* category = static_cast<GCommandCategory*>(categories.at(c));
        FAttributes* categoryTree = FAttributes::newTree();
        // Without a tree the writing stops, and the categories appended so far stay in the output.
        // A failure further down, for a command's tree, only cuts that category short; it is still
        // appended with the commands it has.
        if (!categoryTree)
            return;
        categoryTree->setStringObject("Name", category->getName(), true);
        for (int32 i = 0; i < category->countCommands(); i++) {
            GCommand* command = category->getCommand(i);
            // Commands are matched by name when the file is read, so an entry without a name could
            // not be assigned to anything.
            if (command->getName().isEmpty())
                continue;
            FAttributes* commandTree = FAttributes::newTree();
            if (!commandTree)
                break;
            commandTree->setStringObject("Name", command->getName(), true);
            saveCommandAttributes(*commandTree, command);
            categoryTree->appendSubAttributes("Commands", commandTree);
        }
        attributes.appendSubAttributes("Categories", categoryTree);
    }
}

void GCommandManager::saveMacros(FAttributes& attributes) {
    GCommandCategory* macros = findCategory("Macro");
    if (!(flags & kMacrosEnabled) || !macros)
        return;
    // Only commands that pass the class test are collected, which is what makes the cast to
    // GMacroCommand valid.
    std::vector<GMacroCommand*> listed;
    for (int32 i = 0; i < macros->countCommands(); i++) {
        GCommand* command = macros->getCommand(i);
        // An ordinary command of the category has no sequence to list.
        if (command->isOfClass(GMacroCommand::kClassName, true))
            listed.push_back(static_cast<GMacroCommand*>(command));
    }
    saveMacros(attributes, listed);
}

void GCommandManager::saveMacros(FAttributes& attributes,
                                 const std::vector<GMacroCommand*>& macros) {
    // The flag is tested again here because this overload can also be called directly with a list
    // of macros.
    if (!(flags & kMacrosEnabled))
        return;
    for (GMacroCommand* macro : macros) {
        if (!macro || macro->getName().isEmpty())
            continue;
        FAttributes* macroTree = FAttributes::newTree();
        if (!macroTree)
            return;
        macroTree->setStringObject("Name", macro->getName(), true);
        // A step is stored only as the category and name of its command, in sequence order. A
        // macro used as a step is therefore written as a reference, without its own steps repeated
        // here.
        for (int32 s = 0; s < macro->countCommands(); s++) {
            GCommand* step = macro->getCommand(s);
            FAttributes* stepTree = FAttributes::newTree();
            if (!stepTree)
                break;
            stepTree->setStringObject("Category", step->getCategory(), true);
            stepTree->setStringObject("Name", step->getName(), true);
            macroTree->appendSubAttributes("Commands", stepTree);
        }
        attributes.appendSubAttributes("Macros", macroTree);
    }
}

// --- Reading the attribute tree --------------------------------------------------------------

bool GCommandManager::loadAttributes(FAttributes& attributes) {
    // Macros must come before keys: loadKeys binds a key at once only if the command is
    // registered, so the macros have to be in their category by then. The menus follow last
    // because they show the result of both.
    loadMacros(attributes);
    loadKeys(attributes);
    updateMacroMenus();
    updateAllMenuKeys();
    deferChange(1);
    return true;
}

// Keeps a normalised key on one command at a time. If a key belongs to command A and the file
// gives it to B, A's binding goes and B's is added. The search stops at the first match, which is
// enough as long as the table held no duplicate before. The table takes over the binding passed
// in.
void GCommandManager::moveKey(GKeyCommand* binding) {
    for (int32 i = 0; i < keyCommands.getCount(); i++) {
        if (static_cast<GKeyCommand*>(keyCommands.at(i))->getNormalizedKey() ==
            binding->getNormalizedKey()) {
            keyCommands.removeAt(i);
            break;
        }
    }
    keyCommands.add(binding);
}

void GCommandManager::loadKeys(FAttributes& attributes) {
    // Must be read before the loop, since the loop itself appends to the pending list. Tested
    // inside, it would let in the first binding and refuse the rest. A load that finds bindings
    // already waiting leaves them as they are and drops its own for unregistered commands.
    bool pendingWasEmpty = pendingKeys.isEmpty();
    for (Held<FAttributes>& category : subTrees(attributes, "Categories")) {
        const char* categoryName = category->getString8("Name");
        // With macros disabled the "Macro" category is skipped before any keys are removed, so
        // bindings already in force for it are not touched.
        if (!categoryName ||
            (!(flags & kMacrosEnabled) && textIs(ConstString(categoryName), "Macro")))
            continue;
        FString categoryText(categoryName);
        for (Held<FAttributes>& item : subTrees(*category, "Commands")) {
            const char* nameText = item->getString8("Name");
            if (!nameText)
                continue;
            FString name(nameText);
            bool registered = findCommand(categoryText.chars8(), name.chars8()) != nullptr;
            // The file replaces a listed command's keys completely. A command with two default
            // keys that is listed with one ends up with that one, and listed with none it ends up
            // unbound. Commands the file does not mention keep their keys.
            if (registered)
                removeKeys(categoryText.chars8(), name.chars8());
            std::vector<String> texts;
            if (const char16* single = item->getString16("Key")) {
                texts.emplace_back(single);
            } else {
                int32 count = item->getListCount("Key");
                item->resetList("Key");
                for (int32 k = 0; k < count; k++) {
                    String text;
                    if (item->getNextString("Key", text)) {
                        text.widen(0);
                        texts.push_back(text);
                    }
                }
                item->resetList("Key");
            }
            for (String& text : texts) {
                text.widen(0);
                // Stored keys are written with the English names.
                UKeyCode key;
                key.fromString(text.chars16(), false);
                // The new binding ends in one of three ways: moved into the table, appended to the
                // pending list, or released here when neither takes it.
                auto* binding = new GKeyCommand(categoryText.chars8(), name.chars8(), key);
                if (registered)
                    moveKey(binding);
                else if (pendingWasEmpty)
                    pendingKeys.append(binding);
                else
                    binding->dropReference();
            }
        }
    }
}

void GCommandManager::loadMacros(FAttributes& attributes) {
    if (!(flags & kMacrosEnabled))
        return;
    struct ReadMacro {
        GMacroCommand* macro;
        FAttributes* item;
    };
    // This vector holds the references that keep the trees alive. The entries of "read" carry
    // plain pointers into it, so it must outlive them.
    std::vector<Held<FAttributes>> items = subTrees(attributes, "Macros");
    std::vector<ReadMacro> read;
    for (Held<FAttributes>& item : items)
        if (const char* name = item->getString8("Name"))
            read.push_back(
                {new GMacroCommand(name, static_cast<const char16*>(nullptr)), item.get()});
    // A file without macros leaves the registered ones as they are.
    if (read.empty())
        return;
    // Every old command of a name is dropped before the first new macro is appended; otherwise the
    // lookup by name would also find, and drop, the macros just read. The bindings are kept, and
    // since they refer to category and name they apply to the replacement until loadKeys runs.
    GCommandCategory* category = findCategory("Macro");
    if (!category) {
        category = new GCommandCategory("Macro");
        categories.append(category);
    } else {
        // A macro of the file replaces the registered command of its name.
        for (const ReadMacro& entry : read)
            while (GCommand* old = category->findCommand(entry.macro->getName().chars8()))
                dropCommand(category, old, false);
    }
    for (const ReadMacro& entry : read) {
        category->getCommands().append(entry.macro);
        for (Held<FAttributes>& step : subTrees(*entry.item, "Commands")) {
            // A step that is incomplete, not allowed in a macro, or names a command that is not
            // registered is left out, and the macro is kept with its remaining steps.
            const char* stepCategory = step->getString8("Category");
            const char* stepName = step->getString8("Name");
            if (!stepCategory || !stepName ||
                !GMacroCommand::isAllowedInMacro(stepCategory, stepName))
                continue;
            // A step that leads back to this macro is refused.
            if (GCommand* command = findCommand(stepCategory, stepName))
                entry.macro->appendCommand(command);
        }
    }
}

// --- The binary form -----------------------------------------------------------------------

bool GCommandManager::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // Bindings can outlast their command, for instance after removeCategory. Those whose command
    // is no longer found are not written.
    std::vector<GKeyCommand*> bound;
    for (int32 i = 0; i < keyCommands.getCount(); i++) {
        auto* binding = static_cast<GKeyCommand*>(keyCommands.at(i));
        if (findCommand(binding->getCategory().chars8(), binding->getName().chars8()))
            bound.push_back(binding);
    }
    // Each command without a binding gets a record with an empty key, which tells load to clear
    // that command's keys. The records exist only for this call and are released with the vector.
    std::vector<Held<GKeyCommand>> unbound;
    for (int32 c = 0; c < categories.getCount(); c++) {
        auto* category = static_cast<GCommandCategory*>(categories.at(c));
        for (int32 i = 0; i < category->countCommands(); i++) {
            GCommand* command = category->getCommand(i);
            if (!hasKeyCommand(command->getCategory().chars8(), command->getName().chars8()))
                unbound.emplace_back(new GKeyCommand(command->getCategory().chars8(),
                                                     command->getName().chars8(), UKeyCode()));
        }
    }
    // The count precedes the records, so both groups are gathered first. Three bindings and one
    // unbound command give a count of 4. After a failed write the remaining records are not
    // attempted.
    bool written =
        static_cast<FStreamer*>(stream)->writeInt32(int32(bound.size() + unbound.size()));
    for (GKeyCommand* binding : bound) written = written && binding->save(archive);
    for (Held<GKeyCommand>& binding : unbound) written = written && binding->save(archive);
    return written && archive.getError() == 0;
}

bool GCommandManager::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream || !static_cast<FStreamer*>(stream)->readInt32(count)) {
        reportDamagedFile();
        return false;
    }
    for (int32 i = 0; i < count; i++) {
        // No record fits in fewer bytes: a count beyond the file's end is a
        // damaged record, found before anything is read for it.
        auto* binding = new GKeyCommand;
        if (bytesLeft(stream) < GKeyCommand::kMinimumRecordSize || !binding->load(archive)) {
            // Records handled before the damaged one stay applied; only this partly read binding
            // is released.
            binding->dropReference();
            reportDamagedFile();
            return false;
        }
        // Both pointers refer to text inside the binding, so they may be used only until it is
        // released. That is why removeKeys comes before dropReference below.
        const char* category = binding->getCategory().chars8();
        const char* name = binding->getName().chars8();
        bool emptyKey = binding->getNormalizedKey() == 0;
        // Unlike loadKeys, a record with a key does not clear the command's other keys first: it
        // adds one, taking it from another command if necessary. Only a record with an empty key
        // clears them. For an unregistered command a key waits in the pending list, and an empty
        // record has nothing to do.
        if (findCommand(category, name)) {
            if (emptyKey) {
                removeKeys(category, name);
                binding->dropReference();
            } else
                moveKey(binding);
        } else if (!emptyKey)
            pendingKeys.append(binding);
        else
            binding->dropReference();
    }
    // The table is sorted by command, so an entry equal to the one before it is skipped and the
    // menu shows the first key of the run.
    for (int32 i = 0; i < keyCommands.getCount(); i++) {
        auto* binding = static_cast<GKeyCommand*>(keyCommands.at(i));
        if (i > 0 && keyCommands.at(i - 1)->isEqual(binding))
            continue;
        if (GCommand* command =
                findCommand(binding->getCategory().chars8(), binding->getName().chars8()))
            updateMenuKeys(command, binding->getKey());
    }
    return archive.getError() == 0;
}

// --- The files and the hooks ---------------------------------------------------------------

bool GCommandManager::saveKeyCommands(GCommandManager* manager) {
    return manager &&
           FXmlArchive::saveObject(ConstString(kKeyCommandsFile), kKeyCommandsRoot, manager, false);
}

void GCommandManager::saveGlobalKeyCommands() {
    GCommandManager* manager = instance();
    // Loading tests the same flag, so a manager that does not use the key file neither reads it
    // nor overwrites it.
    if (manager && (manager->flags & kKeyFileUsed))
        saveKeyCommands(manager);
}

void GCommandManager::loadKeyCommands() {
    GCommandManager* manager = instance();
    if (!manager || !(manager->flags & kKeyFileUsed))
        return;
    // The binary file is only a fallback: once the attribute file has loaded, it is not opened.
    if (FXmlArchive::loadObject(ConstString(kKeyCommandsFile), kKeyCommandsRoot, manager))
        return;
    if (!gFileSystem)
        return;
    // The binary form that comes with the application, read as the
    // program's own files are.
    Held<FNPath> path(new FNPath(ConstString(kKeyCommandsBinary), FNPath::kApplicationFolder,
                                 FPath::kFile, nullptr, true));
    FStream* stream = FXmlArchive::openProgramFile(path.get());
    if (!stream)
        return;
    bool loaded;
    {
        // The inner block ends the archive's life before the stream it works on is released.
        FNewArchive archive(stream, FArchive::kReading);
        loaded = manager->load(archive);
    }
    stream->dropReference();
    // load has already shown the alert. Removing the unreadable file keeps the same alert from
    // returning at the next start, and the stream is released first so that it no longer holds the
    // file here.
    if (!loaded)
        gFileSystem->remove(path.get());
}

}  // namespace Kestrovan
