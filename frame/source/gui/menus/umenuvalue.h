// UMenuValue: an integer value whose states are the entries of a menu: the
// leaf index of the entry (index mode) or its tag (tag mode). Option menus
// show the title of the entry the value stands for and pop the menu up; the
// arrow keys step through the entries, skipping separators.
#pragma once

#include "gui/menus/umenu.h"
#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class IOptionMenu : public FUnknown {
public:
    static constexpr FUID iid{0x26288B25, 0x9C3943DA, 0x9C4CA12D, 0xB682160E};
    virtual void setTagMode(bool on) = 0;
    virtual bool isTagMode() = 0;
    virtual IMenu* getMenu() = 0;
    virtual void updateRange() = 0;
    virtual void updateMenuState() = 0;

protected:
    ~IOptionMenu() = default;
};

class UMenuValue : public UIntValue, public IOptionMenu {
    CMCLASS(UMenuValue, UIntValue)

public:
    enum OptionFlags : uint32 { kTagMode = 0x1, kRefreshStates = 0x2 };

    // Keeps the menu with a reference (a new empty one for null); the menu
    // gets a fixed mnemonic; the range follows the menu.
    explicit UMenuValue(UMenu* menu = nullptr, bool tagMode = false);
    // Shares the menu.
    UMenuValue(const UMenuValue& other);
    ~UMenuValue() override;
    UMenuValue* clone() const override { return new UMenuValue(*this); }
    static FObject* create();

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UIntValue::addReference(); }
    int32 dropReference() override { return UIntValue::dropReference(); }

    UMenu* getUMenu() const { return menu; }
    uint32 getOptionFlags() const { return optionFlags; }
    // Option flag 0x2: updateMenuState refreshes the entries' states.
    void setRefreshesStates(bool on) {
        optionFlags = on ? optionFlags | kRefreshStates : optionFlags & ~kRefreshStates;
    }

    void toString(String& text) override;
    void fromString(const char16* text) override;
    void increment() override;
    void decrement() override;

    // Called when a popup of the value's menu ended; nothing here.
    virtual void popupEnded() {}

    // IOptionMenu
    void setTagMode(bool on) override;
    bool isTagMode() override { return (optionFlags & kTagMode) != 0; }
    IMenu* getMenu() override { return menu ? menu->asIMenu() : nullptr; }
    void updateRange() override;
    void updateMenuState() override;

private:
    void step(int32 direction);

    UMenu* menu;
    uint32 optionFlags = 0;
};

}  // namespace Kestrovan
