// The settings of a user-customisable view: the items the user may show,
// hide and reorder (each built from a template of the GUI description), the
// whole-view variants that may replace them, the current variant, the
// view's controller (the settings forward every controller call to it), the
// "Customize View" menu with its commands, the state stored per view name
// in the defaults ("Setup", "Variant") and the state as a preset.
//
// UIDescription::createCustomSettings makes them from a 'customsettings'
// resource; a UCustomView shows them. Main thread only.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "containers/cmarray.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/ugeometry.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/values/udelegatingcontroller.h"

namespace Kestrovan {

class FAttributes;
class FMessage;
class UMenu;
class UView;
class UViewLayouter;

class UCustomSettingsItem : public CmObject {
    FCLASS(UCustomSettingsItem, CmObject)

public:
    // The style words of a 'customitem'.
    enum Style : uint16 {
        kFixed = 0x01,     // "fixed": always shown, never moved, never listed
        kHidden = 0x02,    // "hidden"
        kVariant = 0x08,   // "variant": describes a variant, not an item
        kSizable = 0x10,   // "sizable"
        kFloating = 0x20,  // "floating"
    };

    // A null title is kept as an empty one.
    UCustomSettingsItem(const char* name, const char16* title, const char* condition, uint16 style);
    const MetaClass* getMetaClass() const override { return nullptr; }
    // Every field copied.
    CmObject* clone() const override;

    void setControllerName(const char16* text) { controllerName.assignText16(text); }
    void setGroup(int16 value) { group = value; }
    void setAlternative(const String& text) { alternative = text; }

    bool isFixed() const { return (style & kFixed) != 0; }
    bool isHidden() const { return (style & kHidden) != 0; }
    void setHidden(bool hidden) {
        style = hidden ? uint16(style | kHidden) : uint16(style & ~uint16(kHidden));
    }

    String name;
    String title;
    String condition;
    uint16 style;
    String controllerName;
    int16 group = 0;
    String alternative;
    // The number of items before it when it was added as an item; -1 else.
    int16 order = -1;
};

class UCustomViewSettings : public CmObject, public IPresetStorage, public UDelegatingController {
    FCLASS(UCustomViewSettings, CmObject)

public:
    // The style words of a 'customsettings'.
    enum Style : uint16 {
        kGrouping = 0x01,    // "grouping"
        kReorder = 0x02,     // "reorder"
        kSizeWindow = 0x04,  // "sizewindow": the window fits its content after a rebuild
        kExtended = 0x08,    // "extended": the menu is a submenu of the context menu
        kNoMenu = 0x10,      // "nomenu": with "extended", no menu at all
        kVertical = 0x20,    // "vertical": item views stacked top to bottom
    };

    // The tags of the "Customize View" menu; items are numbered from 1.
    enum MenuTag : int32 {
        kLastItemTag = 1000,
        kShowAllTag = 1001,
        kFirstVariantTag = 1002,
        kLastVariantTag = 2000,
        kDefaultTag = 2001,
        kFirstPresetTag = 2002,
        kLastPresetTag = 2022,
        kSetupTag = 2023,
    };
    static constexpr int32 kMenuPresets = kLastPresetTag - kFirstPresetTag + 1;

    // The stored state: a sub-tree per item name with these keys; the
    // defaults key of the whole and of the current variant.
    static constexpr const char* kHiddenKey = "Hidden";
    static constexpr const char* kOrderKey = "Order";
    static constexpr const char* kSetupKey = "Setup";
    static constexpr const char* kVariantKey = "Variant";
    static constexpr int32 kSetupVersion = 0;
    // The template of the customisation dialog.
    static constexpr const char* kSetupTemplate = "CustomViewSetup";

    // The customisation dialog of the "Setup..." command: the dialog library
    // registers it; without one the command does nothing.
    typedef void (*SetupDialog)(UCustomViewSettings* settings);
    static inline SetupDialog setupDialog = nullptr;
    static inline const FSlot setupDialogSlot{&setupDialog, "UCustomViewSettings::setupDialog",
                                              "kestrovan_gui_descriptions",
                                              FSlot::filledBy("kestrovan_gui_app")};

    UCustomViewSettings(const char* name, const char16* title);
    ~UCustomViewSettings() override;
    const MetaClass* getMetaClass() const override { return nullptr; }

    // FUnknown: FObject's interfaces answer the object; the controller
    // interface answers the delegating part; anything else is asked of the
    // held controller.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // Clones of the items and variants, the same name, title, style,
    // current variant and held controller (a reference of its own); no view.
    CmObject* clone() const override;
    // "MenuSelect" runs the chosen command (answer 1); "MenuCanSelect"
    // leaves each entry as the menu made it (100); anything else 0.
    int32 handleMessage(FMessage& message) override;

    // --- Overridable ------------------------------------------------------------

    virtual bool isCustomizable() { return true; }
    // True when the item's condition is empty or holds, with the settings as
    // controller (so the view's controller answers the condition's names).
    virtual bool testItemCondition(UCustomSettingsItem* item);
    // The state stored under the settings' name, then its variant.
    virtual void restore();
    virtual void store();
    // IPresetStorage: the state as a new tree; a tree's state applied, the
    // view rebuilt and change 1 signalled.
    FAttributes* createPresetState(CmObject* owner) override;
    bool restorePresetState(CmObject* owner, FAttributes* state) override;
    virtual void buildItemViews();
    // Shows or hides the item and rebuilds; the last shown item stays.
    virtual void setItemVisible(UCustomSettingsItem* item, bool visible);
    // No item has a shortcut here.
    virtual bool getItemShortcut(UCustomSettingsItem* item, UKeyCode& key);
    // The item's view (one reference for the caller), bound to the named
    // sub-controller when there is one; null when neither template exists.
    virtual UView* createItemView(UCustomSettingsItem* item, IController* controller);
    virtual void variantViewCreated(UView* view);
    // "Reset State" to the held controller.
    virtual void notifyStateChanged();

    // --- Building ---------------------------------------------------------------

    void setStyle(uint16 value) { style = value; }
    uint16 getStyle() const { return style; }
    bool hasStyle(uint16 bits) const { return (style & bits) != 0; }
    // Each takes over the caller's reference; addItem numbers the item.
    void addItem(UCustomSettingsItem* item);
    void addVariant(UCustomSettingsItem* item) { variants.add(item); }
    // Ends the building: no item is added after it.
    void complete() { completed = true; }
    bool isComplete() const { return completed; }

    const CmArray& getItems() const { return items; }
    const CmArray& getVariants() const { return variants; }
    UCustomSettingsItem* getItem(int32 index) const;
    UCustomSettingsItem* getVariant(int32 index) const;
    // The first item, else the first variant, of the name; null when none.
    UCustomSettingsItem* findItem(const char* itemName) const;

    int16 getCurrentVariant() const { return currentVariant; }
    void setCurrentVariant(int16 index) { currentVariant = index; }

    // The view showing the settings and its layouter (not held).
    void setView(UView* newView, UViewLayouter* newLayouter) {
        view = newView;
        layouter = newLayouter;
    }
    UView* getView() const { return view; }

    // --- Commands ---------------------------------------------------------------

    // The "Customize View" menu (one reference for the caller).
    UMenu* buildMenu();
    // Shows the menu at the screen point; true when it was shown.
    bool popupMenu(const Point& where);
    // Runs the command of a menu tag.
    void runCommand(int32 tag);
    // Rebuilds the view's content from the items or the current variant.
    void rebuild();
    // Each listed item other than the anchor is taken out and put directly
    // before (after) the anchor, in the order of the list.
    void moveItemsBefore(UCustomSettingsItem* anchor, const CmContainer& moved);
    void moveItemsAfter(UCustomSettingsItem* anchor, const CmContainer& moved);
    // "Close State" to the held controller.
    void sendCloseState();

    // --- State ------------------------------------------------------------------

    void saveState(FAttributes& state);
    // Applies a stored state; false when it was incomplete (the hidden flags
    // then changed, the order did not). The current variant becomes -1.
    bool restoreState(FAttributes& state);

    String name;
    String title;

private:
    void moveItems(UCustomSettingsItem* anchor, const CmContainer& moved, bool after);
    void sizeViewTo(UView* content);
    FPresetList* findPresetList() const;
    void restoreDefault();

    CmArray items;
    CmArray variants;
    uint16 style = 0;
    int16 currentVariant = -1;
    bool completed = false;
    UView* view = nullptr;
    UViewLayouter* layouter = nullptr;
};

}  // namespace Kestrovan
