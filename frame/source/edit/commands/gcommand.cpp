// GCommand and GCommandCategory.
#include "edit/commands/gcommand.h"

#include <cstring>
#include <string>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/utranslator.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

// Firing builds a GAction from the category and name, adds a title and the triggering key, and
// hands it to performAction: at once, or through a message posted to the GCommandManager while the
// controller delivers "Idle". Menu choices and button values both end in fire, while canFire sends
// a similar action with false as the second argument, to ask only. A category keeps its commands
// in an owning list and searches it in order of insertion.
MetaClass GCommand::metaClass("GCommand", &GCommand::create, nullptr, &CmObject::metaClass);
MetaClass GCommandCategory::metaClass("GCommandCategory", &GCommandCategory::create, nullptr,
                                      &CmObject::metaClass);

namespace {

// The 8-bit text translated, else itself, as 16-bit text.
void translateName(String& out, const char* text) {
    // A null text is taken as empty. The translator works on 16-bit text, so the text is widened
    // before the lookup, and the widened form is also the fallback.
    String wide(text ? text : "");
    wide.widen(0);
    const char16* translated = nullptr;
    if (UTranslator* translator = UTranslator::getGlobal())
        translated = translator->translate(wide.chars16());
    out.assignText16(translated ? translated : wide.chars16());
}

bool isNamed(const FString& text, const char* other) {
    return text.compareFrom(0, ConstString(other)) == 0;
}

}  // namespace

// --- GCommand -------------------------------------------------------------------------

GCommand::GCommand() = default;

GCommand::GCommand(const char* category, const char* name, const char16* title) {
    this->category.assignText8(category ? category : "");
    this->name.assignText8(name ? name : "");
    // Only a null title brings in the translated name. An empty one is kept as it is, and fire
    // then shows the untranslated name instead.
    if (title)
        this->title.assignText16(title);
    else
        translateName(this->title, name);
}

GCommand::GCommand(const char* category, const char* name, const UKeyCode& key)
    : GCommand(category, name, static_cast<const char16*>(nullptr)) {
    // An empty key is refused there, so the command then starts with no default key.
    addDefaultKey(key);
}

GCommand::GCommand(const GCommand& other) : CmObject() {
    assignFrom(other);
}

void GCommand::assignFrom(const GCommand& other) {
    // fire copies into the record from getLastCommand; firing that record itself makes source and
    // target the same object.
    if (&other == this)
        return;
    category = other.category;
    name = other.name;
    title = other.title;
    defaultKeys = other.defaultKeys;
    flags = other.flags;
}

FObject* GCommand::create() {
    return new GCommand;
}

bool GCommand::addDefaultKey(const UKeyCode& key) {
    if (key.isEmpty())
        return false;
    defaultKeys.push_back(key);
    return true;
}

void GCommand::setImplemented(bool state) {
    // A request to clear the flag on a command that is not hideable sets it instead. With flags 3,
    // false leaves 2 for "Navigate"/"Left" but 3 for "File"/"Save".
    if (!state && isHideable())
        flags &= ~kImplemented;
    else
        flags |= kImplemented;
}

bool GCommand::isHideable() const {
    if (!(flags & kHideable))
        return false;
    static const char* const fileCommands[] = {"PageSetup",   "Print",        "Close",   "New",
                                               "Open",        "Save",         "Save As", "Revert",
                                               "Preferences", "Key Commands", "Quit"};
    static const char* const editCommands[] = {"Undo", "Redo", "Cut", "Copy", "Paste"};
    // Each list counts only in its own category: "Undo" under "Edit" is standard, "Undo" under
    // another category stays hideable.
    if (isNamed(category, "File")) {
        for (const char* standard : fileCommands)
            if (isNamed(name, standard))
                return false;
    } else if (isNamed(category, "Edit")) {
        for (const char* standard : editCommands)
            if (isNamed(name, standard))
                return false;
    }
    return true;
}

int32 GCommand::fire(int32 key) {
    // Recorded before the implemented test, so a command that ends with -1 below still becomes the
    // last one. File commands and "Key Commands" leave the previous record in place.
    if (!isNamed(category, "File") && !isNamed(name, "Key Commands"))
        GCommandManager::getLastCommand().assignFrom(*this);
    if (!isImplemented())
        return -1;
    if (UApplication* application = getApplication()) {
        // Usage is counted per category, with the name as detail: "File"/"Save" gives
        // "GCommandFire-File" and "Save".
        std::string feature = std::string("GCommandFire-") + category.chars8();
        application->recordUsage(feature.c_str(), name.isEmpty() ? "" : name.chars8(), 1);
    }
    auto* action = new GAction(category.chars8(), name.chars8());
    if (!title.isEmpty())
        action->setTitle(title.chars16());
    else {
        String wide(name);
        wide.widen(0);
        action->setTitle(wide.chars16());
    }
    // The entry exists only for a command fired by key; menu items and buttons pass 0.
    if (key != 0)
        action->setInt("KeyCommand", key);
    // Never from inside the delivery of "Idle": one messenger pass later.
    UController* controller = UController::peekInstance();
    FMessenger* messenger = FMessenger::instance();
    if (controller && controller->isDeliveringIdle() && messenger) {
        auto* perform = new FMessage("PerformAction");
        // The message takes over the reference to the action, so this path has no dropReference.
        // The 1 returned means posted, not performed.
        perform->setObject("Action", action, FMessage::kOwn);
        messenger->post(static_cast<CmObject*>(GCommandManager::instance()), perform, false, 1);
        return 1;
    }
    int32 answer = performAction(action, true);
    action->dropReference();
    return answer;
}

bool GCommand::canFire(FMessage* menuMessage) {
    auto* action = new GAction(category.chars8(), name.chars8());
    if (menuMessage) {
        if (CmObject* item = menuMessage->getObject("MenuItem"))
            action->setObject("CommandMenuItem", static_cast<FObject*>(item), false);
    }
    // Only a positive answer enables the item; 0, when nobody answered, counts as no, just like
    // -1.
    bool possible = performAction(action, false) > 0;
    action->dropReference();
    return possible;
}

int32 GCommand::handleMessage(FMessage& message) {
    if (message.isMessage("MenuSelect")) {
        // The answer of fire is dropped: the choice counts as handled even if the command was not
        // performed.
        fire(0);
        return 1;
    }
    if (message.isMessage("MenuCanSelect"))
        return canFire(&message) ? 1 : -1;
    return 0;
}

void GCommand::objectUpdated(CmObject* changed, int32 /*message*/) {
    // Going back to 0 does nothing, so a button that changes to 1 and then to 0 fires once.
    if (changed && changed->isOfClass(UValue::kClassName, true) &&
        static_cast<UValue*>(changed)->getValue() != 0)
        fire(0);
}

// --- GCommandCategory -------------------------------------------------------------------

GCommandCategory::GCommandCategory(const char* name) {
    this->name.assignText8(name ? name : "");
    translateName(title, name);
    // Removing a command from the list therefore releases it, unless the manager switches the
    // ownership off around the removal.
    commands.setOwnership(CmContainer::kOwns);
}

GCommandCategory::GCommandCategory(const GCommandCategory& other)
    : CmObject(), name(other.name), title(other.title), commands(other.commands) {}

FObject* GCommandCategory::create() {
    return new GCommandCategory;
}

GCommand* GCommandCategory::findCommand(const char* commandName) const {
    ConstString wanted(commandName ? commandName : "");
    for (int32 i = 0; i < commands.getCount(); i++) {
        // With two commands of one name, the one added first is found.
        auto* command = static_cast<GCommand*>(commands.at(i));
        if (command->getName().compareFrom(0, wanted) == 0)
            return command;
    }
    return nullptr;
}

}  // namespace Kestrovan
