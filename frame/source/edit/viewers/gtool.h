// GTool: the user's current way of working in a viewer (an arrow, a sizing
// tool, a pencil, a line tool). For every press in the viewer it makes the
// manipulator (edit/viewers/gmanipulator.h) that carries out the gesture;
// it gives the cursor for a position, an icon, a translated title and its
// command name in the category "Tool", and it may carry options (variants
// with their own title, icon and cursor) of which one is current.
//
// Edit units hold one prototype of each tool; viewers work with clones,
// which get their viewer through setViewer. The floating option panel
// belongs to the popups library above; it is made through the maker slot
// below, which that library fills in.
#pragma once

#include "base/fslotregistry.h"
#include "containers/cmlinkedlist.h"
#include "containers/cmobject.h"
#include "edit/viewers/gmanipulator.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class CmObject;
class GTool;
class GViewer;
class UBitmap;
class UCursor;
class UWindow;

// One option of a tool: title, ID, icon and cursor (references held).
class GToolOption : public CmObject {
    FCLASS(GToolOption, CmObject)

public:
    GToolOption(const char* title, int32 id, UBitmap* icon, UCursor* cursor);
    ~GToolOption() override;
    GToolOption& operator=(const GToolOption&) = delete;
    CmObject* clone() const override { return new GToolOption(*this); }

    const String& getTitle() const { return title; }
    int32 getId() const { return id; }
    UBitmap* getIcon() const { return icon; }
    UCursor* getCursor() const { return cursor; }

protected:
    GToolOption(const GToolOption& other);

    String title;
    int32 id = 0;
    UBitmap* icon = nullptr;
    UCursor* cursor = nullptr;
};

// What a tool asks of its open option panel.
class IToolOptionPanel {
public:
    virtual ~IToolOptionPanel() = default;
    // The panel as a window (the tool is its dependent).
    virtual UWindow* getPanelWindow() = 0;
    // Shows the tool's current option (active) or none.
    virtual void updateSelection(bool active) = 0;
    // The option group's value gets the index as a user edit.
    virtual void selectOptionIndex(int32 index) = 0;
    // The tool goes away: the panel no longer reaches it.
    virtual void forgetTool() = 0;
};

class GTool : public CmObject {
    FCLASS(GTool, CmObject)

public:
    enum Flags : uint32 {
        kSelectsObjects = 0x1,  // the select and size tools
        kHidden = 0x2,          // no button or menu entry; collected only on request
        kPalette = 0x20         // its button's menu offers "Open as Palette"
    };
    // The hover parts that choose a cursor.
    enum HoverPart : int32 {
        kHoverNone = 0,
        kHoverHorizontal = 1,
        kHoverVertical = 2,
        kHoverSwNe = 3,
        kHoverNwSe = 4,
        kHoverPencil = 5
    };

    // The maker of the option panel (tool, owner): filled in by the library
    // that holds the panel; null until then, and then no panel opens.
    typedef IToolOptionPanel* (*OptionPanelMaker)(GTool* tool, CmObject* owner);
    static inline OptionPanelMaker optionPanelMaker = nullptr;
    static inline const FSlot optionPanelMakerSlot{&optionPanelMaker, "GTool::optionPanelMaker",
                                                   "kestrovan_edit_viewers",
                                                   FSlot::filledBy("kestrovan_gui_popups")};

    explicit GTool(GViewer* viewer = nullptr);
    ~GTool() override;
    GTool& operator=(const GTool&) = delete;

    // The panel going away (2) is forgotten.
    void objectUpdated(CmObject* changed, int32 message) override;

    // --- The tool's own operations, in the order derived tools know them ---

    virtual GManipulator* createManipulator(GViewer*, const UPoint&) { return nullptr; }
    // The manipulator's own interpretation.
    virtual bool interpretManipulation(GManipulator* manipulator) {
        return manipulator && manipulator->interpret();
    }
    // Stores the viewer; a viewer given is told the current option
    // ("ToolConfigure") unless that is -1.
    virtual void setViewer(GViewer* viewer);
    virtual GViewer* getViewer() const { return viewer; }
    virtual void mouseMoved(const UPoint&, bool) {}
    // The cursor of the hover part, else of the current option; null for
    // the default one.
    virtual UCursor* getCursor(const UPoint& point);
    // The current option's icon, else null.
    virtual UBitmap* getIcon();
    virtual const char16* getTitle() = 0;
    virtual bool setSelectionKinds(int32 mask) {
        selectionKinds = mask;
        return true;
    }
    virtual void setCrossHair(int32 value) { crossHair = value; }
    virtual bool wantsCrossHair() const { return crossHair != 0 || crossHairOption != 0; }
    virtual void setCrossHairOption(int32 value) { crossHairOption = value; }
    virtual int32 getCrossHairOption() const { return crossHairOption; }
    virtual bool isAvailable() { return true; }
    virtual bool isDrawTool() { return false; }
    virtual const char* getName() = 0;
    // The option of the ID becomes current: change 1 to the dependents,
    // "ToolConfigure" to the viewer, the open panel follows.
    virtual void setCurrentOption(int32 id);
    // Opens the option panel when none is open and the tool has options.
    virtual void openOptionPanel(CmObject* owner);
    virtual void updateOptionPanel(bool active);

    // --- Options ------------------------------------------------------------

    // The first option added becomes current.
    void addOption(const char* title, int32 id, UBitmap* icon, UCursor* cursor);
    int32 countOptions() const { return options.getCount(); }
    GToolOption* getOption(int32 index) const {
        return static_cast<GToolOption*>(options.at(index));
    }
    int32 getCurrentOption() const { return currentOption; }
    // The position of the current option; -1 when none.
    int32 getCurrentOptionIndex() const;
    void selectOptionIndex(int32 index);
    bool hasOption(const char* title, int32 id) const;

    // --- State the viewers keep up to date ----------------------------------

    // The modifier keys held (1 Shift, 2 Option, 4 Command, 8 Control).
    virtual void setModifiers(int32 word) { modifiers = uint32(word); }
    int32 getModifiers() const { return int32(modifiers); }
    // True when the part changed.
    bool setHoverPart(int32 part);
    int32 getHoverPart() const { return hoverPart; }
    // The selection kinds the tool works with, tested as a mask against a
    // selection's kind; 0 for any.
    virtual int32 getSelectionKinds() const { return selectionKinds; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 bits) { flags = bits; }
    bool isHidden() const { return (flags & kHidden) != 0; }
    IToolOptionPanel* getOptionPanel() const { return optionPanel; }

    // A skin bitmap of the default description, or null.
    static UBitmap* findSkinBitmap(const char* name);

protected:
    // Everything but the modifiers, the viewer and the panel; the options
    // are cloned.
    GTool(const GTool& other);
    GToolOption* findOption(int32 id) const;
    // "ToolConfigure" with the current option to the viewer.
    void configureViewer();

    uint32 modifiers = 0;
    uint32 flags = 0;
    int32 crossHair = 0;
    int32 crossHairOption = 0;
    GViewer* viewer = nullptr;
    CmLinkedList options;
    int32 currentOption = 0;
    int32 hoverPart = 0;
    int32 selectionKinds = 0;
    IToolOptionPanel* optionPanel = nullptr;
    // The open panel's window, kept apart: when the window goes, its panel
    // part may already be torn down and can no longer be asked for it.
    UWindow* optionPanelWindow = nullptr;
};

}  // namespace Kestrovan
