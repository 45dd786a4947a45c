/*
 * Looks up and stores passwords in an attribute file with one sub-tree for each section. Both
 * calls read the file afresh, so no password is cached between calls, and set writes the whole
 * changed tree back.
 */
#include "edit/preferences/gpasswordstore.h"

#include <string>

#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

namespace {

const String& fileName() {
    static const String name(GPasswordStore::kFileName);
    return name;
}

// The file's tree; an empty one when there is no file or it cannot be read.
Held<FAttributes> readFile() {
    Held<FAttributes> tree(FAttributes::newTree());
    // Starts again with a new tree, whatever the failed load may have left in the first one.
    if (tree && !FXmlArchive::loadFile(fileName(), GPasswordStore::kRootName, tree.get()))
        tree = Held<FAttributes>(FAttributes::newTree());
    return tree;
}

// Null and empty text compare as equal, so setting null over a stored empty password counts as no
// change.
std::u16string textOf(const char16* text) {
    return text ? std::u16string(text) : std::u16string();
}

}  // namespace

bool GPasswordStore::get(const String& section, const String& key, String& password) {
    if (section.isEmpty() || key.isEmpty())
        return false;
    Held<FAttributes> tree = readFile();
    FAttributes* group = tree ? tree->getAttributes(section.chars8()) : nullptr;
    const char16* stored = group ? group->getString16(key.chars8()) : nullptr;
    if (!stored)
        return false;
    password = String(stored);
    return true;
}

bool GPasswordStore::set(const String& section, const String& key, const char16* password) {
    if (section.isEmpty() || key.isEmpty())
        return false;
    Held<FAttributes> tree = readFile();
    if (!tree)
        return false;
    FAttributes* group = tree->getAttributes(section.chars8());
    if (!group) {
        group = FAttributes::newTree();
        // The tree owns the new group from here on; group is just a pointer into it.
        if (!group || !tree->setObject(section.chars8(), group, FAttributes::kOwn))
            return false;
    }
    const char16* stored = group->getString16(key.chars8());
    // An absent entry is not the same as an empty one: storing an empty password where none exists
    // still writes the file.
    if (stored && textOf(stored) == textOf(password))
        return true;
    return group->setString16(key.chars8(), password ? password : u"", true) &&
           FXmlArchive::saveFile(fileName(), kRootName, tree.get(), false);
}

}  // namespace Kestrovan
