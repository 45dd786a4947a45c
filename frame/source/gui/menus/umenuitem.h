// UMenuItem, UCommandMenuItem and UPluginMenuTarget: the entries of menus.
// An entry has a title, an identifier name, a mnemonic, a flag word, a
// process-unique item id, a parent (a UMenu or a UMenuBar) and an icon; a
// command entry adds the handler that is asked "MenuCanSelect" and told
// "MenuSelect", a tag and a shortcut key. Installed entries report their
// changes to their parent's platform menu.
#pragma once

#include <string>

#include "containers/cmobject.h"
#include "containers/fattributelistimp.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

class GCommand;
class IMenu;
class IPlatformMenu;
class UMenu;
class UMenuBar;

// The names of the standard entries and of the help menu.
extern const char* const kHelpItemName;         // "help item"
extern const char* const kQuitItemName;         // "quit item"
extern const char* const kAboutItemName;        // "about item"
extern const char* const kPreferencesItemName;  // "preferences item"
extern const char* const kNewMenuItem;
extern const char* const kOpenMenuItem;
extern const char* const kCloseMenuItem;
extern const char* const kSaveMenuItem;
extern const char* const kSaveAsMenuItem;
extern const char* const kRevertMenuItem;
extern const char* const kUndoMenuItem;
extern const char* const kRedoMenuItem;
extern const char* const kCutMenuItem;
extern const char* const kCopyMenuItem;
extern const char* const kPasteMenuItem;
extern const char* const kDeleteMenuItem;
extern const char* const kSelectAllMenuItem;
extern const char* const kSelectNoneMenuItem;
extern const char* const kHelpMenuName;  // "Help"
// The title of a separator.
extern const char16* const kSeparatorTitle;  // "~-~"

// The keys of "MenuSelect" and "MenuCanSelect".
extern const char* const kMenuSelect;
extern const char* const kMenuCanSelect;
extern const char* const kMenuItemAttribute;  // "MenuItem"
extern const char* const kTagAttribute;       // "Tag"

class IMenuItem;

// A plug-in's target of menu entries.
class IPlugMenuTarget : public FUnknown {
public:
    static constexpr FUID iid{0x9A41D0C3, 0x2B7E4F56, 0x8C13E0A9, 0x5F67B2D4};
    virtual int32 execute(IMenuItem* item) = 0;
    // 0 enabled, 3 keep the state, anything else disabled.
    virtual int32 queryState(IMenuItem* item) = 0;

protected:
    ~IPlugMenuTarget() = default;
};

// A menu entry for plug-ins.
class IMenuItem : public FUnknown {
public:
    static constexpr FUID iid{0x622E9493, 0x006541F6, 0xB1DF3CC2, 0x2293CCE6};
    // 0 command, 1 submenu, 2 separator.
    virtual int32 getType() = 0;
    virtual const char16* getTitle() = 0;
    virtual void setTitle(const char16* title) = 0;
    virtual IMenu* getParentMenu() = 0;
    // Bit 1 enabled, bit 2 checked.
    virtual int32 getState() = 0;
    virtual void setState(int32 state) = 0;
    virtual int32 getTag() = 0;
    virtual void setTag(int32 tag) = 0;
    virtual void setPluginTarget(IPlugMenuTarget* target) = 0;
    virtual IPlugMenuTarget* getPluginTarget() = 0;

protected:
    ~IMenuItem() = default;
};

class UMenuItem : public CmObject, public FSortedAttributeList, public IMenuItem {
    FCLASS(UMenuItem, CmObject)

public:
    enum Flags : uint32 {
        kEnabled = 0x1,
        kChecked = 0x2,
        kHidden = 0x8,
        kBarDisabled = 0x10,
        kInstalled = 0x20,
        kFixedState = 0x40,
        kCannotDisable = 0x80,
        kKeepSeparators = 0x100,
        kCannotHide = 0x200,
        kFixedMnemonic = 0x400,
        kOwnsHandler = 0x800,
    };
    // What notifyChanged reports.
    enum Change : int32 {
        kTitle = 0,
        kEnabledState = 1,
        kCheckedState = 2,
        kMnemonic = 3,
        kKey = 4,
        kHiddenState = 5
    };
    // Titles longer than this keep their first 96 characters and "...".
    static constexpr int32 kMaxTitle = 100;

    UMenuItem(const char16* title, uint32 flags = 0, CmObject* icon = nullptr);
    ~UMenuItem() override;
    UMenuItem(const UMenuItem&) = delete;
    UMenuItem& operator=(const UMenuItem&) = delete;

    // FUnknown: IMenuItem, else as FObject.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    // Entries are not copied: they would share their item id, icon and
    // handler (null).
    CmObject* clone() const override { return nullptr; }

    // The operations of entries, in their order.
    virtual bool isSeparator() const { return false; }
    virtual UMenu* getSubMenu() { return nullptr; }
    virtual void setEnabled(bool enabled);
    virtual void setChecked(bool) {}
    virtual CmObject* getIcon() const { return icon; }
    virtual bool setHandler(CmObject*, bool /*owned*/) { return false; }
    virtual CmObject* getHandler() const { return nullptr; }
    int32 getTag() override { return getItemTag(); }
    virtual int32 getItemTag() const { return 0; }
    void setTag(int32) override {}
    virtual void setKey(const UKeyCode&) {}
    virtual bool getKey(UKeyCode&) const { return false; }
    virtual bool canSelect() = 0;
    // 1 when a handler was told, 0 otherwise.
    virtual int32 select() { return 0; }
    virtual void install() = 0;
    virtual void uninstall() = 0;

    // IMenuItem
    int32 getType() override;
    const char16* getTitle() override { return title.c_str(); }
    void setTitle(const char16* text) override;
    IMenu* getParentMenu() override;
    int32 getState() override;
    void setState(int32 state) override;
    void setPluginTarget(IPlugMenuTarget* target) override;
    IPlugMenuTarget* getPluginTarget() override;

    const std::u16string& getTitleText() const { return title; }
    const std::string& getName() const { return name; }
    void setName(const char* text) { name = text ? text : ""; }
    char16 getMnemonic() const { return mnemonic; }
    void setMnemonic(char16 character);
    uint32 getFlags() const { return flags; }
    bool hasFlag(uint32 bits) const { return (flags & bits) != 0; }
    // Sets or clears flag bits without any report (the menus' bookkeeping).
    void changeFlags(uint32 bits, bool on) { flags = on ? flags | bits : flags & ~bits; }
    int32 getItemId() const { return itemId; }
    bool isEnabled() const { return hasFlag(kEnabled); }
    bool isChecked() const { return hasFlag(kChecked); }
    bool isHidden() const { return hasFlag(kHidden); }
    bool isInstalled() const { return hasFlag(kInstalled); }
    void setHidden(bool hidden);

    // The UMenu or UMenuBar holding the entry (not referenced).
    CmObject* getParent() const { return parent; }
    void setParent(CmObject* newParent) { parent = newParent; }
    UMenu* getParentUMenu() const;
    UMenuBar* getParentUMenuBar() const;
    // Position among the parent menu's entries; -1 without a parent menu.
    int32 getIndexInParent() const;
    // The entry or a menu above it carries flag 0x40.
    bool hasFixedState() const;
    // Checks this entry and clears the marks of the others of its menu.
    void setCheckedExclusive();
    // Reports a change to the parent's platform menu (installed entries
    // only); false when the platform menu refused it.
    bool notifyChanged(int32 what);
    // The absolute path ("/MainMenu/File/Open"); the name is filled from
    // the untranslated title first when empty. False without a root.
    bool getMenuPath(String& path);

    // Every command entry whose handler is this object loses it (a command
    // that is going away); owned handlers are not touched.
    static void forgetHandler(CmObject* handler);
    // The command manager's command-removed hook: forgetHandler of the
    // command, so that no entry keeps a command that is gone as its handler.
    static void forgetRemovedCommand(GCommand* command);

protected:
    uint32 flags;
    std::u16string title;

private:
    std::string name;
    char16 mnemonic = 0;
    int32 itemId;
    CmObject* parent = nullptr;
    CmObject* icon;
};

class UCommandMenuItem : public UMenuItem {
    FCLASS(UCommandMenuItem, UMenuItem)

public:
    UCommandMenuItem(const char16* title = nullptr, int32 tag = 0, CmObject* handler = nullptr,
                     CmObject* icon = nullptr, uint32 flags = 0);
    ~UCommandMenuItem() override;

    bool isSeparator() const override { return title == kSeparatorTitle; }
    void setChecked(bool checked) override;
    bool setHandler(CmObject* newHandler, bool owned) override;
    CmObject* getHandler() const override { return handler; }
    int32 getItemTag() const override { return tag; }
    void setTag(int32 newTag) override { tag = newTag; }
    void setKey(const UKeyCode& newKey) override;
    bool getKey(UKeyCode& out) const override;
    bool canSelect() override;
    int32 select() override;
    void install() override {}
    void uninstall() override {}

private:
    friend class UMenuItem;
    // Sends the message with "MenuItem" and "Tag"; the handler's answer.
    int32 tell(const char* id);

    CmObject* handler;
    int32 tag;
    UKeyCode key;
};

// Hands "MenuSelect" and "MenuCanSelect" of an entry to a plug-in's target.
class UPluginMenuTarget : public CmObject {
    FCLASS(UPluginMenuTarget, CmObject)

public:
    explicit UPluginMenuTarget(IPlugMenuTarget* target);
    ~UPluginMenuTarget() override;
    UPluginMenuTarget(const UPluginMenuTarget&) = delete;
    UPluginMenuTarget& operator=(const UPluginMenuTarget&) = delete;
    IPlugMenuTarget* getTarget() const { return target; }
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override { return new UPluginMenuTarget(target); }

private:
    IPlugMenuTarget* target;
};

// Whether two keys are the same shortcut: letters and digits through their
// virtual keys (case folded), other keys by character and virtual key, with
// equal modifiers.
bool isSameKey(const UKeyCode& a, const UKeyCode& b);

}  // namespace Kestrovan
