// The tree of a device node's preset banks as the preset browser and the
// patch bank editor show it. PPresetInformerBase answers a GTree whose rows
// are device nodes (their banks are the children), banks (their sub-banks,
// then their presets) and presets (PBrowsePreset: a bank, the preset's name
// and its index within the bank). It finds the node and the bank of an
// entry, tells whether an entry is the node's current preset and recalls
// the preset of an entry.
#pragma once

#include "edit/trees/gtreeinformer.h"

class PDeviceNode;
class PPresetBank;

namespace Kestrovan {
class GTreeEntry;
}

// A preset as an entry of the browser tree; the bank is not held.
class PBrowsePreset : public Kestrovan::CmObject {
    FCLASS(PBrowsePreset, Kestrovan::CmObject)

public:
    PBrowsePreset(PPresetBank* bank, const char16* name, int32 index);
    PBrowsePreset* clone() const override { return new PBrowsePreset(bank, name.chars16(), index); }

    PPresetBank* getBank() const { return bank; }
    const Kestrovan::String& getName() const { return name; }
    void setName(const char16* text) { name.assignText16(text); }
    int32 getIndex() const { return index; }

private:
    PPresetBank* bank;
    Kestrovan::String name;
    int32 index;
};

class PPresetInformerBase : public Kestrovan::GTreeInformer {
    FCLASS(PPresetInformerBase, Kestrovan::GTreeInformer)

public:
    // A tree without root name over the root data (tree flags 1: its entries
    // take over the references the listing adds), with this informer and the
    // flags; the informer keeps the tree.
    PPresetInformerBase(Kestrovan::CmObject* rootData, uint32 informerFlags);
    PPresetInformerBase(const PPresetInformerBase& other) = default;
    PPresetInformerBase* clone() const override { return new PPresetInformerBase(*this); }

    // A node: its display name; a bank: its name; a preset: its name; a
    // CmString: its text; else empty.
    Kestrovan::String getTitle(Kestrovan::CmObject* object) override;
    // "bmDevtreePresetOpen" for a preset, "bmDevtreePresetSlotOpen" for a
    // bank; true when a bitmap was given.
    bool getEntryIcon(Kestrovan::GTreeEntry* entry, bool opened,
                      Kestrovan::UBitmap*& icon) override;
    // Set 0: one column "Patch Banks", 100 wide.
    bool setupColumns(Kestrovan::CmObject* object, Kestrovan::UColumnList* columns,
                      int32 style) override;
    bool mayHaveChildren(Kestrovan::CmObject* object, Kestrovan::GTreeEntry* parent) override;
    // A node: its banks; a bank: its sub-banks, then its presets.
    bool getChildren(Kestrovan::CmObject* object, Kestrovan::CmContainer& list,
                     int32& options) override;
    int32 hasChildren(Kestrovan::CmObject* object, bool foldersOnly) override;

    // The nearest device node from the entry upwards.
    virtual PDeviceNode* getDeviceNode(Kestrovan::GTreeEntry* entry);

    // True for a preset entry that is the current preset of its node.
    bool isActivePreset(Kestrovan::GTreeEntry* entry);
    // The bank's recall of the entry's preset for its node.
    bool recallEntry(Kestrovan::GTreeEntry* entry);
    // The nearest bank from the entry upwards.
    PPresetBank* getBankOfEntry(Kestrovan::GTreeEntry* entry);

    // Whether the object is a bank, and as one.
    static PPresetBank* asBank(Kestrovan::CmObject* object);
    static PDeviceNode* asNode(Kestrovan::CmObject* object);
    static PBrowsePreset* asPreset(Kestrovan::CmObject* object);
    // The node's current preset as a global index of the bank.
    static int32 currentPresetOf(PDeviceNode* node, PPresetBank* bank);
    // The bitmap of the name in the current GUI description; null without.
    static Kestrovan::UBitmap* descriptionBitmap(const char* name);
    // Every attached viewer redrawn (and, with resize, its size updated).
    void redrawViewers(bool resize);
};
