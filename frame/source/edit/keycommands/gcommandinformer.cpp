/*
 * Presents the command manager at a tree's root as two different trees. In each, mayHaveChildren
 * says whether an object can be opened and getChildren fills in what lies below it: categories and
 * then commands in one, macros and then their steps in the other. Neither class stores commands;
 * the manager is looked up again through the tree on each use and may be missing. Check marks are
 * a flag on the tree entries, which onEntryClick sets and drawCell reads. Renaming a macro changes
 * the command object itself, then informs the controller and the manager.
 */
#include "edit/keycommands/gcommandinformer.h"

#include "containers/cmarray.h"
#include "containers/translatedstring.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gmacrocommand.h"
#include "edit/keycommands/gcommandeditcontroller.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/trees/gtreeiterator.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ucolor.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"

namespace Kestrovan {

namespace {

TranslatedString commandsTitle{u"Commands", {}};
TranslatedString keysTitle{u"Keys", {}};
TranslatedString storeTitle{u"Store", {}};
TranslatedString macrosTitle{u"Macros", {}};

// The named colour of the check marks: "gray80".
constexpr int32 kCheckMarkColor = 10;

// Macros have to pass this test too: GMacroCommandInformer::getTitle asks it first and only then
// singles out the macros.
bool isCommand(CmObject* object) {
    return object && object->isOfClass(GCommand::kClassName, true);
}

bool isMacro(CmObject* object) {
    return object && object->isOfClass(GMacroCommand::kClassName, true);
}

bool isCategory(CmObject* object) {
    return object && object->isOfClass(GCommandCategory::kClassName, true);
}

// Null when the tree, its root or the root's data is missing. Callers that compare an object with
// the result rule out a null object first, as null would otherwise pass for the root.
CmObject* rootData(GTree* tree) {
    return tree && tree->getRoot() ? tree->getRoot()->getData() : nullptr;
}

// The class test guards the static_cast, so a root that carries some other object gives null, and
// callers have to cope with that.
GCommandManager* managerOf(GTree* tree) {
    CmObject* data = rootData(tree);
    return data && data->isOfClass(GCommandManager::kClassName, true)
               ? static_cast<GCommandManager*>(data)
               : nullptr;
}

// The commands of the category, in its order.
void addCommands(GCommandCategory* category, CmContainer& list) {
    // The category is tested in the loop condition, so a null one adds nothing.
    // GMacroCommandInformer::getChildren depends on this when it hands over the result of
    // findCategory directly.
    for (int32 i = 0; category && i < category->countCommands(); i++)
        list.add(category->getCommand(i));
}

}  // namespace

// Both informers serve one dialog's tree: they are not made by name.
MetaClass GCommandInformer::metaClass("GCommandInformer", nullptr, nullptr,
                                      &GTreeInformer::metaClass);
MetaClass GMacroCommandInformer::metaClass("GMacroCommandInformer", nullptr, nullptr,
                                           &GTreeInformer::metaClass);

// --- GCommandInformer ----------------------------------------------------------------------

GCommandInformer::GCommandInformer(GTree* tree, uint32 flags) : GTreeInformer(tree, flags) {}

GCommandManager* GCommandInformer::getManager() {
    return managerOf(tree);
}

String GCommandInformer::getTitle(CmObject* object) {
    if (isCategory(object))
        return static_cast<GCommandCategory*>(object)->getTitle();
    if (isCommand(object))
        return static_cast<GCommand*>(object)->getTitle();
    return String();
}

String GCommandInformer::keysText(GCommandManager* manager, GCommand* command) {
    String text;
    if (!manager || !command)
        return text;
    CmArray keys;
    // Keys are looked up by category and command name, not by the command object, so both must
    // match what the key table was filled with.
    manager->collectKeys(command->getCategory().chars8(), command->getName().chars8(), keys);
    text.widen(0);
    for (int32 i = 0; i < keys.getCount(); i++) {
        String one;
        static_cast<GKeyCommand*>(keys.at(i))->getKey().toString(one, true, false);
        one.widen(0);
        // The separator goes before each key but the first: keys shown as X and Y become "X; Y",
        // and a single key stands alone.
        if (i > 0)
            text.appendText16(u"; ");
        text.appendText16(one.chars16());
    }
    return text;
}

// Returns true for a cell that is settled here, even if nothing was painted, and false for the
// title column and for Keys cells of entries that are no commands.
bool GCommandInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column,
                                int32) {
    if (!entry)
        return false;
    if (column == kKeysColumn) {
        if (!isCommand(entry->getData()))
            return false;
        String text = keysText(getManager(), static_cast<GCommand*>(entry->getData()));
        // A command without keys still counts as handled; its cell just stays blank.
        if (text.isEmpty())
            return true;
        if (UFont* font = getStyle().getFont())
            port.setFont(*font);
        // The cell is passed as const, so the inset of 3 at the left edge is made on a copy.
        URect area(cell);
        area.left += 3;
        port.drawStringInRect(text.chars16(), area, 1, 0);
        return true;
    }
    if (column == kStoreColumn) {
        if (entry->hasFlag(kMarked)) {
            UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
            // Centres a mark 8 high in the cell: with top 20 and height 18 it starts at 20 + (18 -
            // 8) / 2 = 25 and ends at 33.
            int32 top = cell.top + (cell.getHeight() - 8) / 2;
            URect mark(cell.left, top, cell.left + 30, top + 8);
            UColor gray;
            gray.setNamedColor(kCheckMarkColor);
            if (scheme)
                scheme->drawCheckMark(port, mark, gray);
        }
        return true;
    }
    return false;
}

bool GCommandInformer::setupColumns(CmObject*, UColumnList* columns, int32 style) {
    if (style != 0 || !columns)
        return false;
    // Clears kMove alone and keeps the other flags of the list.
    columns->setFlags(columns->getFlags() & ~uint16(UColumnList::kMove));
    columns->removeAllColumns();
    // The columns must be added in the order of the Column enum, because drawCell and onEntryClick
    // tell them apart by index. The list is emptied first, so a repeated call does not double
    // them.
    columns->addColumn(150, TranslatedString::get(commandsTitle), 50, 0, nullptr);
    columns->addColumn(120, TranslatedString::get(keysTitle), 50, 0, nullptr);
    // Store comes last, so leaving it out does not shift the indexes of the other two.
    if (isStoreShown())
        columns->addColumn(-1, TranslatedString::get(storeTitle), 20, 0, nullptr);
    return true;
}

bool GCommandInformer::onEntryClick(GTreeEntry* entry, const URect&, int32 column,
                                    ITreeViewer* viewer, int32) {
    if (column != kStoreColumn || !entry || !tree)
        return false;
    // The clicked entry alone decides the new state, and everything else reached gets that same
    // state. If it was unmarked and half of its children were marked, all of them end up marked.
    bool marked = !entry->hasFlag(kMarked);
    entry->changeFlag(kMarked, marked);
    // Must come before the walk, which can only reach entries that already exist in the tree.
    tree->loadAllChildren();
    bool everything = UController::getKeyModifiers() != 0;
    // Any modifier key will do; which one is held makes no difference.
    GTreeEntry* start = everything ? tree->getRoot() : entry;
    // The root gets its flag here, so the result does not depend on whether the walk yields its
    // own start entry.
    if (start != entry)
        start->changeFlag(kMarked, marked);
    GTreeIterator walk(tree, start, GTreeIterator::kAll);
    while (!walk.isDone()) {
        GTreeEntry* at = walk.next();
        if (at && at != entry)
            at->changeFlag(kMarked, marked);
    }
    // A viewer that is not also a UView is left alone; the marks have changed and the click counts
    // as handled either way.
    if (viewer)
        if (auto* view = dynamic_cast<UView*>(viewer))
            view->redraw();
    return true;
}

bool GCommandInformer::mayHaveChildren(CmObject* object, GTreeEntry*) {
    return object && (object == rootData(tree) || isCategory(object));
}

// False means that the object has no children to offer or that no manager was found; a category
// without commands still returns true with nothing added.
bool GCommandInformer::getChildren(CmObject* object, CmContainer& list, int32&) {
    if (!object)
        return false;
    if (object == rootData(tree)) {
        GCommandManager* manager = getManager();
        if (!manager)
            return false;
        CmLinkedList& categories = manager->getCategories();
        for (int32 i = 0; i < categories.getCount(); i++) list.add(categories.at(i));
        return true;
    }
    if (isCategory(object)) {
        addCommands(static_cast<GCommandCategory*>(object), list);
        return true;
    }
    return false;
}

// --- GMacroCommandInformer -------------------------------------------------------------------

GMacroCommandInformer::GMacroCommandInformer(GTree* tree, uint32 flags,
                                             GCommandEditController* controller)
    : GTreeInformer(tree, flags), controller(controller) {}

GCommandManager* GMacroCommandInformer::getManager() {
    return managerOf(tree);
}

String GMacroCommandInformer::getTitle(CmObject* object) {
    if (!object)
        return String();
    // The root shows the fixed heading, the same text as the column title, since it stands for the
    // macro list as a whole.
    if (object == rootData(tree))
        return String(TranslatedString::get(macrosTitle));
    if (!isCommand(object))
        return String();
    auto* command = static_cast<GCommand*>(object);
    // Macros show their bare title, also where one macro is a step of another.
    if (isMacro(command))
        return command->getTitle();
    // A step: its category's title, " - ", its own title.
    GCommandManager* manager = getManager();
    GCommandCategory* category =
        manager ? manager->findCategory(command->getCategory().chars8()) : nullptr;
    // Without a manager or a matching category the step falls back to its own title. Otherwise a
    // command "Copy" in a category titled "Edit" reads "Edit - Copy".
    if (!category)
        return command->getTitle();
    String text(category->getTitle());
    text.widen(0);
    text.appendText16(u" - ");
    text.appendText16(command->getTitle().chars16());
    return text;
}

bool GMacroCommandInformer::rename(GTreeEntry* entry, const char16* text) {
    if (!entry || !isMacro(entry->getData()))
        return false;
    auto* macro = static_cast<GMacroCommand*>(entry->getData());
    macro->setTitle(text);
    // The name is derived from the title and needs an 8-bit form. Null text, or text that narrow
    // cannot convert, leaves the macro with an empty name while the title is set regardless.
    String name(text ? text : u"");
    if (!name.narrow(0))
        name = String();
    macro->setName(name.chars8());
    // Notifications come last, so whoever reacts to them finds both the new title and the new name
    // in place.
    if (controller)
        controller->objectUpdated(macro, 1);
    if (GCommandManager* manager = getManager())
        manager->deferChange(1);
    return true;
}

int32 GMacroCommandInformer::getIcon(CmObject*, bool, UBitmap*&) {
    return kNoIcon;
}

bool GMacroCommandInformer::setupColumns(CmObject*, UColumnList* columns, int32 style) {
    if (style != 0 || !columns)
        return false;
    columns->removeAllColumns();
    columns->addColumn(150, TranslatedString::get(macrosTitle), -1, 0, nullptr);
    return true;
}

// A macro can be opened only directly below the root or when no parent is given. A macro that
// appears as a step stays a leaf, which keeps macros that refer to each other from unfolding
// without end.
bool GMacroCommandInformer::mayHaveChildren(CmObject* object, GTreeEntry* parent) {
    if (!object)
        return false;
    if (object == rootData(tree))
        return true;
    if (!isMacro(object))
        return false;
    return !parent || parent->getData() == rootData(tree);
}

bool GMacroCommandInformer::getChildren(CmObject* object, CmContainer& list, int32&) {
    if (!object)
        return false;
    if (object == rootData(tree)) {
        GCommandManager* manager = getManager();
        if (!manager)
            return false;
        addCommands(manager->findCategory("Macro"), list);
        return true;
    }
    // No parent is known here, so the limit on nesting rests on mayHaveChildren alone.
    if (isMacro(object)) {
        auto* macro = static_cast<GMacroCommand*>(object);
        for (int32 i = 0; i < macro->countCommands(); i++) list.add(macro->getCommand(i));
        return true;
    }
    return false;
}

bool GMacroCommandInformer::canRename(CmObject* object) {
    return isMacro(object);
}

}  // namespace Kestrovan
