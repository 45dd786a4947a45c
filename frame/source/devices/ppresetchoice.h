// The preset choice control of a device node: a value box bound to the
// node's preset-choice value, showing the current preset's name. A click
// offers the presets in a menu when they are few (at most 30) and flat,
// otherwise in a popup browser: the GUI template "PopupPresetBrowser" with a
// tree ("tree") of the banks and presets and a filter field ("filter"),
// whose text all preset choices of the process share. A selection in the
// browser takes effect 200 ms after its last change, so that moving through
// the presets with the arrow keys recalls only the one the user stops at.
//
// PPresetChoiceInformer is the browser's tree informer (filtered listing,
// icons of the active preset, deferred recall); ActivePresetFilter accepts
// the entry of the node's current preset.
#pragma once

#include "devices/ppresetinformer.h"
#include "edit/trees/gtreeentry.h"
#include "gui/controls/uvaluebox.h"
#include "gui/values/fcontroller.h"

class PDeviceNode;
class PPresetBank;

namespace Kestrovan {
class UMenu;
class UTimer;
class GTreeViewerBase;
}  // namespace Kestrovan

class PPresetChoiceInformer : public PPresetInformerBase {
    FCLASS(PPresetChoiceInformer, PPresetInformerBase)

public:
    // Informer flag: a selection change waits for its timer.
    static constexpr uint32 kSelectionPending = 0x40;
    // The pause between the last selection change and its recall.
    static constexpr int32 kSelectionDelay = 200;

    // Root data: the node's first bank; flags 3.
    explicit PPresetChoiceInformer(PDeviceNode* node);
    // Takes back the messages posted to it and stops its timer.
    ~PPresetChoiceInformer() override;
    PPresetChoiceInformer(const PPresetChoiceInformer&) = delete;
    PPresetChoiceInformer& operator=(const PPresetChoiceInformer&) = delete;
    // Nothing clones the browser's informer.
    PPresetInformerBase* clone() const override { return nullptr; }

    // A preset: "bmPresetSelectIcon" when active, else "bmPresetNormalIcon".
    bool getEntryIcon(Kestrovan::GTreeEntry* entry, bool opened,
                      Kestrovan::UBitmap*& icon) override;
    // A preset: recalled (closing the browser with flag 0x1, or when it was
    // already the active one); another entry: expanded or collapsed.
    bool onEntryClick(Kestrovan::GTreeEntry* entry, const Kestrovan::URect& cell, int32 column,
                      Kestrovan::ITreeViewer* viewer, int32 flags) override;
    bool mayHaveChildren(Kestrovan::CmObject* object, Kestrovan::GTreeEntry* parent) override;
    // With a filter text: under the top bank the matching banks and then its
    // matching presets; under another bank its sub-banks and matching
    // presets.
    bool getChildren(Kestrovan::CmObject* object, Kestrovan::CmContainer& list,
                     int32& options) override;
    int32 hasChildren(Kestrovan::CmObject* object, bool foldersOnly) override;
    // Restarts the 200 ms selection timer.
    void selectionChanged(Kestrovan::ITreeViewer* viewer) override;
    // As the base; without an answer there, the informer's node.
    PDeviceNode* getDeviceNode(Kestrovan::GTreeEntry* entry) override;
    // The filter field's value: setFilter with its text.
    void objectUpdated(Kestrovan::CmObject* changed, int32 message) override;
    // "Timer" (the selection timer) and "WantFocus".
    int32 handleMessage(Kestrovan::FMessage& message) override;

    void setFilter(const char16* text);
    void applyFilter(bool postFocus);
    // The n-th preset of the bank that matches the filter, a new entry; null.
    PBrowsePreset* makeBrowsePreset(PPresetBank* bank, int32 n);
    void collectMatchingBanks(Kestrovan::CmContainer& list, PPresetBank* bank);
    // Posts "closeWindow" to the window of the first viewer.
    void closeBrowser();

    PDeviceNode* getNode() const { return node; }
    Kestrovan::UTimer* getSelectionTimer() const { return selectionTimer; }

    // The filter text every preset choice of the process shares.
    static Kestrovan::String& filterText();

private:
    // The bank of the root (no parent bank).
    static bool isTopBank(PPresetBank* bank);
    // The bank or one of its ancestors below the top bank is named with the
    // filter text.
    bool bankMatchesThroughAncestors(PPresetBank* bank);
    static bool containsFilter(const Kestrovan::ConstString& text);
    void appendMatchingPresets(Kestrovan::CmContainer& list, PPresetBank* bank);
    void dropSelectionTimer();
    void takeFocusInViewers();

    PDeviceNode* node;
    Kestrovan::UTimer* selectionTimer = nullptr;
    Kestrovan::UBitmap* activeIcon = nullptr;
    Kestrovan::UBitmap* normalIcon = nullptr;
};

class ActivePresetFilter : public Kestrovan::GTreeFilter {
public:
    explicit ActivePresetFilter(PPresetInformerBase* informer) : informer(informer) {}
    bool accept(Kestrovan::GTreeEntry* entry) override { return informer->isActivePreset(entry); }

private:
    PPresetInformerBase* informer;
};

class PPresetChoice : public Kestrovan::UValueBox, public Kestrovan::IController {
    FCLASS(PPresetChoice, Kestrovan::UValueBox)

public:
    // Style bit: a double click renames the current preset in place.
    static constexpr int32 kRenameOnDoubleClick = 0x800;
    // More presets than this, sub-banks or several preset sources take the
    // browser instead of the menu.
    static constexpr int32 kMaxMenuPresets = 30;
    static constexpr int32 kBrowserWidth = 230;
    static constexpr const char* kBrowserTemplate = "PopupPresetBrowser";

    PPresetChoice(const Kestrovan::URect& frame, int32 style, PDeviceNode* node);
    ~PPresetChoice() override;
    PPresetChoice(const PPresetChoice&) = delete;
    PPresetChoice& operator=(const PPresetChoice&) = delete;

    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override;
    int32 addReference() override { return UValueBox::addReference(); }
    int32 dropReference() override { return UValueBox::dropReference(); }

    // A new control over the same node and style, bound to the same value;
    // it makes its own informer when it needs one.
    CmObject* clone() const override;

    bool onMouseDown(const Kestrovan::Point& where) override;
    void onLooseFocus() override;

    // Binds the control to the preset node's preset choice (or to an empty
    // text value when the node has none).
    void updateValue();
    bool doPresetChoice();
    // The one walk that builds the menu (menu given) and finds the preset of
    // a tag (no menu): tags count from 1, sub-banks before a bank's presets.
    bool buildPresetMenu(Kestrovan::UMenu* menu, PPresetBank* bank, int32* counter, int32 target,
                         PDeviceNode* node, int32* checkedTag);
    void popupPresetBrowser(const Kestrovan::Point& anchor);
    // The informer, made on first call; null without a node.
    PPresetChoiceInformer* getInformer();

    // Where the browser goes for an anchor on a desktop of the height: its
    // top and height (it opens upwards when the space below is short).
    static void placeBrowser(int32 desktopHeight, const Kestrovan::Point& anchor, int32& top,
                             int32& height);

    PDeviceNode* getNode() const { return node; }
    Kestrovan::GTreeViewerBase* getBrowserViewer() const { return browserViewer; }

    // IController
    int32 notify(Kestrovan::FMessage& message) override { return handleMessage(message); }
    Kestrovan::UValue* getValue(const char*) override { return nullptr; }
    // "tree": the browser's tree view.
    Kestrovan::UView* createView(Kestrovan::FTagNode* element) override;
    // "filter": the field shows the shared filter text and reports to the
    // informer.
    Kestrovan::UView* viewCreated(Kestrovan::UView* view, Kestrovan::FTagNode* element) override;

    using UValueBox::getValue;

private:
    // The node whose banks serve the choice.
    PDeviceNode* presetOwner() const;
    void dropInformer();

    PDeviceNode* node;
    PPresetChoiceInformer* informer = nullptr;
    Kestrovan::GTreeViewerBase* browserViewer = nullptr;
};
