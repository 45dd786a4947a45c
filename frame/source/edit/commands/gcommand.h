// GCommand: a user command, identified by an 8-bit category and an 8-bit
// name compared with case ("File"/"Save", "Navigate"/"Left"), with the title
// shown to the user, the default keys given at registration and its flags.
// A command is the handler of its menu items: choosing the item fires it.
// Firing turns it into a GAction of its category and name that goes to the
// action dispatcher.
//
// GCommandCategory: the commands of one category, owned by it.
#pragma once

#include <vector>

#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

class GCommand : public CmObject {
    CMCLASS(GCommand, CmObject)

public:
    enum Flags : int32 { kImplemented = 1, kHideable = 2 };

    // Empty texts, flags 3.
    GCommand();
    // The title given, else the name translated (the name itself without a
    // translation).
    GCommand(const char* category, const char* name, const char16* title);
    // No title given; the key becomes the first default key unless empty.
    GCommand(const char* category, const char* name, const UKeyCode& key);
    GCommand(const GCommand& other);

    static FObject* create();

    const FString& getCategory() const { return category; }
    const FString& getName() const { return name; }
    const String& getTitle() const { return title; }
    void setName(const char* text) { name.assignText8(text ? text : ""); }
    void setTitle(const char16* text) { title.assignText16(text ? text : u""); }

    int32 countDefaultKeys() const { return int32(defaultKeys.size()); }
    UKeyCode getDefaultKey(int32 index) const {
        return index >= 0 && index < countDefaultKeys() ? defaultKeys[size_t(index)] : UKeyCode();
    }
    // Appends the key unless it is empty (character, virtual key and
    // modifiers all 0); true when appended.
    bool addDefaultKey(const UKeyCode& key);

    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    bool isImplemented() const { return (flags & kImplemented) != 0; }
    // Clears the flag only when asked to and the command is hideable.
    void setImplemented(bool state);
    // Flag 2 set and none of the standard File and Edit commands.
    virtual bool isHideable() const;

    // Fires with the packed key that triggered it (0 for none): 1 or more
    // when performed, -1 when not implemented, else the dispatcher's answer.
    virtual int32 fire(int32 key);
    // Whether the dispatcher says the command can be performed now.
    virtual bool canFire(FMessage* menuMessage);

    // "MenuSelect" fires (1); "MenuCanSelect" 1 or -1; else 0.
    int32 handleMessage(FMessage& message) override;
    // A value of a button that turned on fires the command.
    void objectUpdated(CmObject* changed, int32 message) override;

    GCommand* clone() const override { return new GCommand(*this); }

    // Copies every field of the other (the last-fired record).
    void assignFrom(const GCommand& other);

private:
    FString category;
    FString name;
    String title;
    std::vector<UKeyCode> defaultKeys;
    int32 flags = kImplemented | kHideable;
};

class GCommandCategory : public CmObject {
    CMCLASS(GCommandCategory, CmObject)

public:
    // Title = the name translated.
    explicit GCommandCategory(const char* name = nullptr);
    GCommandCategory(const GCommandCategory& other);

    static FObject* create();

    const FString& getName() const { return name; }
    const String& getTitle() const { return title; }
    // The commands, owned.
    CmLinkedList& getCommands() { return commands; }
    int32 countCommands() const { return commands.getCount(); }
    GCommand* getCommand(int32 index) const { return static_cast<GCommand*>(commands.at(index)); }
    // The first command of the name (case counts), or null.
    GCommand* findCommand(const char* commandName) const;

    GCommandCategory* clone() const override { return new GCommandCategory(*this); }

private:
    FString name;
    String title;
    CmLinkedList commands;
};

}  // namespace Kestrovan
