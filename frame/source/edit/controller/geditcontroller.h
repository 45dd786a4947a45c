// GEditController: the controller of one editor window. An editor is made
// of edit units (GEditUnitController, edit/viewers), each with its frame,
// viewers and tools; the edit controller holds the units in the order added
// with the active one, and on top of them it
// - builds the editor's window: a document window around a content view
//   with an optional toolbar ("__Toolbar__", 30 high when it has no height)
//   and the frame of its single unit;
// - keeps the tool choice in one integer value (the tool index);
// - answers "Undo", "Redo" and "History" of the category "Edit" with its
//   action processor and makes that processor the application's current
//   one while its window is active;
// - fills context menus with the menu bar's entries it can carry out;
// - passes every other message to the active unit, then to the others
//   (answers 0 not handled, 1 handled, -1 refused, 2 handled and still
//   passed on), and answers the builder's questions from the units;
// - stores its units' state with the window's state (the list
//   "Controller").
//
// The libraries below it (the viewers, the popups) reach it through
// IEditUnitHost, which it answers from its interface query.
#pragma once

#include "containers/cmlinkedlist.h"
#include "edit/viewers/geditunitcontroller.h"
#include "edit/viewers/ieditunithost.h"
#include "gui/app/uwindowcontroller.h"
#include "gui/values/fcontroller.h"
#include "gui/views/iviewstorage.h"
#include "gui/views/udesktop.h"

namespace Kestrovan {

class FDefaults;
class GAction;
class GEditFrame;
class GViewer;
class GActionProcessorBase;
class GTool;
class UIntValue;
class UMenu;
class UMenuItem;
class UView;
class UWindow;

class GEditController : public FController, public IViewStorage, public IEditUnitHost {
    FCLASS(GEditController, FController)

public:
    enum Flags : uint32 {
        kNoContextMenuEntries = 0x1,  // contributes nothing to context menus
        kNoActionProcessor = 0x2      // the editor has no action processor at all
    };
    // The target tag of the tool-index value.
    static constexpr int32 kToolIndexTag = 500000;
    // The toolbar's title and the height it gets when it has none.
    static constexpr const char* kToolbarTitle = "__Toolbar__";
    static constexpr int32 kToolbarHeight = 30;
    // The window style of the content view.
    static constexpr uint32 kContentWindowStyle = 0x31FD;

    GEditController();
    ~GEditController() override;

    // FUnknown: IViewStorage, IEditUnitHost, IController and
    // IHostController, then FObject's answers.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return FController::addReference(); }
    int32 dropReference() override { return FController::dropReference(); }

    // --- CmObject and FController -------------------------------------------------

    // The tool-index value changed (1): the tool at the index is selected.
    void objectUpdated(CmObject* changed, int32 message) override;
    // One item of the list "Controller" per unit.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    int32 handleMessage(FMessage& message) override;
    // The flags, the processor and the tool-index value shared (references
    // of its own), the units cloned.
    FController* clone() const override;
    // "MsgWindowSized" calls onWindowSized; the rest goes to handleMessage.
    int32 notify(FMessage& message) override;
    // The window values first, then the units' in list order.
    UValue* getValue(const char* name) override;

    // --- The window --------------------------------------------------------------

    virtual UWindow* createWindow(const URect& rect, uint32 style);
    virtual UView* createContentView(const URect& rect);
    // The single unit's toolbar; none with more or fewer units.
    virtual UView* createToolbarView();
    // The single unit's frame, attached on all sides; none otherwise.
    virtual UView* createFrameView(const URect& rect);
    // The window rectangle in, the size limits out (left, top: minimum
    // width and height; right, bottom: maximum).
    virtual void getSizeLimits(URect& limits);
    virtual void onWindowSized(URect*, const URect&) {}
    virtual bool getWindowTitle(String& title);
    virtual bool getDefaultsGroupName(String& name, int32& version);
    virtual void updateWindowTitle();
    virtual bool getHelpLocator(String& locator);

    // --- Units -------------------------------------------------------------------

    // Appends the unit (the list takes over the caller's reference), tells
    // it its edit controller, makes it active when it is the only one and
    // selects tool 0. False for null or a unit already there.
    bool addUnit(GEditUnitController* unit) override;
    // Takes the unit out and drops the list's reference; the first
    // remaining unit becomes active when it was the active one. False when
    // it was not there.
    bool removeUnit(GEditUnitController* unit) override;
    // The old active unit gets activate (false), the new one activate
    // (true). False when it is the active unit already.
    bool setActiveUnit(GEditUnitController* unit) override;

    // --- Undo, manipulations, activation ----------------------------------------------

    // None with flag 0x2; else the own processor, else the global one.
    GActionProcessorBase* getActionProcessor() override;
    // Takes over the caller's reference.
    virtual void setActionProcessor(GActionProcessorBase* processor);
    // Told true when a manipulation or a drag in one of the viewers starts,
    // false when it ends.
    void onManipulation(bool) override {}
    // Makes the processor the application's current one (or gives it back)
    // and tells the units.
    virtual bool activate(bool active);
    // Replaces the content view's toolbar; the views below move by its
    // height.
    virtual bool setToolbar(UView* toolbar, UView* content);
    // Every unit's setCurrentTool, then refreshCursor.
    virtual void selectTool(GTool* tool);

    // --- IController --------------------------------------------------------------

    IController* getController(const char* name) override;
    void viewBuilt(UView* view, FTagNode* element) override;
    UView* viewCreated(UView* view, FTagNode* element) override;
    bool testCondition(const ConstString& condition) override;
    UView* createView(FTagNode* element) override;

    // --- IViewStorage -------------------------------------------------------------

    bool saveViewState(UWindow* window, FAttributes& attributes) override;
    bool restoreViewState(UWindow* window, FAttributes& attributes) override;

    // --- Tool choice -------------------------------------------------------------

    // The tool commands of the category "Tool": "Next Tool", "Previous
    // Tool", "Tool 1" ... "Tool 10" and the tools' names; choosing the
    // current tool again cycles its options. False when not handled.
    virtual bool interpretToolCommand(GAction* action, bool checkOnly);
    // One tool per class from the units' tool lists, in order (hidden tools
    // only with withHidden); true when there is one.
    bool collectTools(CmContainer& out, bool withHidden);
    // Some unit has more than one tool.
    bool hasToolChoice();
    // The tool-index range follows the collected tools; tool 0 is selected.
    void updateToolRange();
    // The row of tool buttons of the GUI description element "toolGroup"
    // (a radio group on the tool-index value); none without tools.
    virtual UView* createToolGroup(const URect& rect);
    // The desktop's cursor is the tool's cursor of the viewer under the
    // mouse, whose feedback then follows the mouse anew.
    virtual void refreshCursor();
    // Opens the toolbox popup (from a right click still held, or the
    // command). False when none opened.
    virtual bool openToolPopup(bool fromRightClick);
    // The first viewer of the frame's unit under the mouse; none when the
    // unit has no window.
    GViewer* findViewerUnderMouse(GEditFrame* frame);
    void selectToolIndex(int32 index);
    // The first collected tool of exactly the class.
    void selectToolByClass(const char* className);
    // The selected tool's current option index (-1 for none); 0 without a
    // tool.
    int32 getToolOptionIndex();
    void setToolOptionIndex(int32 index);
    // One command item of the category "Tool" per visible tool, when there
    // is a choice.
    void addToolMenuItems(UMenu* menu);
    // "SelectedToolIndex" and one option index per tool name.
    bool saveToolSettings(FAttributes& attributes);
    bool loadToolSettings(FAttributes& attributes);
    // The toolbox setting: 1, a plain right click opens the tool popup; 0,
    // a right click with a modifier key does.
    static int32 getPopupToolboxSetting() { return popupToolbox; }
    static void setPopupToolboxSetting(int32 value) { popupToolbox = value ? 1 : 0; }
    // With a preference manager: the on/off preference "Popup Toolbox on
    // right Click" over the toolbox setting, stored in "GEditor" / "Popup
    // Toolbox", on the page "Editing" / "Tools".
    static void registerPopupToolboxPreference();
    UIntValue* getToolIndexValue() const { return toolIndex; }

    // --- Context menus ------------------------------------------------------------

    // Copies the entries of the source menu that the controller can carry
    // out into the menu (or target): one entry as "Menu - Entry", more as a
    // submenu; submenus recursively. *needSeparator puts a separator before
    // the first copied entry.
    static void addEditCommandsToMenu(UMenu* menu, UMenuItem* source, GEditController* controller,
                                      int32* needSeparator, UMenu* target);

    // --- Other services -------------------------------------------------------------

    // The first window the units know of, else the open window whose
    // controller this is.
    UWindow* findWindow() override {
        for (int32 i = 0; i < units.getCount(); i++)
            if (UWindow* window = getEditUnit(i)->getWindow())
                return window;
        UDesktop* desktop = UDesktop::peekInstance();
        return desktop ? desktop->findWindowByController(static_cast<IController*>(this)) : nullptr;
    }
    // The first child of the content view titled "__Toolbar__".
    static UView* findToolbar(UView* content);
    // Left, Right, Up, Down (and their "Add" forms, extend 1), Top, Bottom
    // as virtual keys; false for any other name.
    static bool keyForDirection(const String& name, int32& virtualKey, int32& extend);
    // The editor's defaults group, made when missing; none without a name.
    FDefaults* findDefaultsGroup();

    uint32 getFlags() const { return flags; }
    void setFlags(uint32 bits) { flags = bits; }
    GEditUnitController* getActiveUnit() const override { return activeUnit; }
    UWindowController& getWindowValues() { return windowValues; }

    // The names the first callers use.
    bool addEditUnit(GEditUnitController* unit) { return addUnit(unit); }
    bool removeEditUnit(GEditUnitController* unit) { return removeUnit(unit); }
    int32 countEditUnits() const { return units.getCount(); }
    GEditUnitController* getEditUnit(int32 index) const {
        return static_cast<GEditUnitController*>(units.at(index));
    }

protected:
    GEditController(const GEditController& other);
    // The units' answers to a message in the routing order.
    int32 routeToUnits(FMessage& message);
    // Undo, Redo, History and the tool commands; -1 when the action is not
    // one of them.
    int32 interpretEditAction(FMessage& message, bool checkOnly);
    int32 fillContextMenu(FMessage& message);
    void applyGroupName(UWindow* window);
    // The tool at the tool index; none when the index is outside the tools.
    GTool* selectedTool();
    // A tool's option changed: the viewers' tools of its class follow.
    void toolOptionChanged(GTool* tool);
    // The next option of the tool, wrapping to the first; reported.
    void cycleOption(GTool* tool);

    GActionProcessorBase* actionProcessor = nullptr;
    UIntValue* toolIndex = nullptr;
    UWindowController windowValues;
    uint32 flags = 0;
    CmLinkedList units;
    GEditUnitController* activeUnit = nullptr;

    // Set while a right click offers the context menu before the tool popup.
    static inline int32 toolPopupPending = 0;
    static inline int32 popupToolbox = 1;
};

}  // namespace Kestrovan
