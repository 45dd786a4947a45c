// Preset banks: the presets a device node offers, organised as a tree of
// banks (FNode children are the sub-banks). PPresetBank fixes the
// operations, numbers all presets of a bank tree with one global index (a
// bank's own presets first, then each sub-bank's subtree in child order) and
// implements recall. PHostPresets keeps its presets as files of a folder
// list of the preset pool, in a folder named by the bank ID, and mirrors the
// sub-folders as sub-banks; a preset holds a snapshot of the node's
// parameters (FAttribPreset).
#pragma once

#include "base/fstring.h"
#include "components/fnode.h"
#include "gui/menus/upresetlistvalue.h"

class PDeviceNode;

namespace Kestrovan {
class CmContainer;
class FPresetList;
}  // namespace Kestrovan

class PPresetBank : public Kestrovan::FNode {
    CMCLASS(PPresetBank, Kestrovan::FNode)

public:
    // An empty node name with the parent link; the bank name from the text.
    explicit PPresetBank(const char* bankName = nullptr, Kestrovan::FNode* parent = nullptr);
    // Tells its dependents that it goes (2).
    ~PPresetBank() override;

    virtual int32 getBankType() = 0;
    virtual const char* getBankID() { return nullptr; }
    virtual bool isEditable() { return false; }
    // setBankName when editable; true in any case.
    virtual bool rename(const char16* name);
    virtual void setBankName(const char16* name);
    virtual Kestrovan::FString& getBankName() { return bankName; }
    virtual int32 countPresets() = 0;
    virtual const char16* getPresetName(int32 index) = 0;
    virtual bool canRenamePresets() { return false; }
    virtual bool renamePreset(const char16*, int32) { return false; }
    // A negative index answers true; else the node's preset choice moves to
    // the preset's global index (-1 past the bank's presets). True.
    virtual bool recallPreset(int32 index, PDeviceNode* node);
    // The node's preset-recall hooks around a restore; false without node.
    virtual bool beginRecall(int32 index, PDeviceNode* node, Kestrovan::CmObject* data);
    virtual bool endRecall(int32 index, PDeviceNode* node, Kestrovan::CmObject* data);
    virtual int32 getCurrentPreset(PDeviceNode* node) = 0;
    virtual bool storePreset(Kestrovan::CmObject*, const char16*) { return false; }
    virtual bool replacePreset(int32, Kestrovan::CmObject*, const char16*) { return false; }
    virtual bool removePreset(int32) { return false; }
    // Removes the presets of the container's attribute trees found by
    // content; false for an empty container, else whether each removal
    // succeeded.
    virtual bool removePresets(Kestrovan::CmContainer* container);
    virtual bool canRemovePreset(int32) { return false; }
    virtual Kestrovan::CmObject* createPresetEditor(int32) { return nullptr; }
    // One reference for the caller, or null.
    virtual Kestrovan::CmObject* getPresetData(int32) { return nullptr; }
    virtual int32 findPreset(Kestrovan::CmObject*) { return -1; }
    virtual bool applyPresetData(Kestrovan::CmObject*, PDeviceNode*) { return false; }
    virtual const char16* getNameOfPresetData(Kestrovan::CmObject*) { return nullptr; }
    virtual int32 countSubBanks() { return countChildren(); }
    virtual Kestrovan::FNode* getSubBank(int32 index) { return getChild(index); }
    virtual PPresetBank* createSubBank(const char16*) { return nullptr; }
    virtual bool canCreateSubBanks() { return false; }

    // countPresets plus the totals of the sub-banks.
    int32 totalPresetCount();
    // The global index of the bank's first own preset.
    int32 presetIndexOffset();
    // presetIndexOffset + local for an own preset, else -1.
    int32 globalIndexOf(int32 local);
    // The bank of the subtree holding the global index (counted from this
    // bank) with the index within it in local; null when none does.
    PPresetBank* findBankForGlobalIndex(int32 global, int32* local);
    // The top bank signals change 1 with the shift (position, delta) that
    // its dependents read while it is delivered; then both are 0 again.
    void notifyPresetsShifted(int32 position, int32 delta);
    int32 getShiftPosition() const { return shiftPosition; }
    int32 getShiftDelta() const { return shiftDelta; }

    // The node as a bank when it is one.
    static PPresetBank* asBank(Kestrovan::FNode* node);

protected:
    Kestrovan::FString bankName;
    int32 shiftPosition;
    int32 shiftDelta;
};

class PHostPresets : public PPresetBank,
                     public Kestrovan::IPresetStorage,
                     public Kestrovan::IPresetNameCallback {
    CMCLASS(PHostPresets, PPresetBank)

public:
    // An empty bank: no parent, empty names, storage type 0, no list.
    PHostPresets();
    // A bank of its own for a new preset folder: the bank ID names the
    // folder, one path component inside the presets folder.
    PHostPresets(const char* bankName, int32 storageType, const char16* bankID);
    // A sub-bank mirroring the list (bound from the bank ID when null): its
    // name is the list's, storage type and bank ID the parent's; its own
    // sub-banks are built the same way.
    PHostPresets(Kestrovan::FPresetList* list, PHostPresets* parent);
    // The top bank hands its list back to the pool.
    ~PHostPresets() override;

    static Kestrovan::FObject* create();

    int32 getBankType() override { return 2; }
    const char* getBankID() override;
    int32 countPresets() override;
    const char16* getPresetName(int32 index) override;
    // Without node, data or a successful apply false; else as the base.
    bool recallPreset(int32 index, PDeviceNode* node) override;
    int32 getCurrentPreset(PDeviceNode*) override { return 0; }
    // A snapshot of the object (a device node) or the attribute tree
    // itself, named by the name (the user asked without one). True once the
    // store was tried; a refused store shows only in the list.
    bool storePreset(Kestrovan::CmObject* object, const char16* name) override;
    // removePreset, then storePreset when that succeeded.
    bool replacePreset(int32 index, Kestrovan::CmObject* object, const char16* name) override;
    // A modifiable preset of the list, whose own file is deleted.
    bool removePreset(int32 index) override;
    // The preset's attribute tree, one reference for the caller, or null.
    Kestrovan::CmObject* getPresetData(int32 index) override;
    // The first preset whose archived form equals the data's, or -1.
    int32 findPreset(Kestrovan::CmObject* data) override;
    // beginRecall, the node's restoreSnapshot, endRecall: all three run.
    bool applyPresetData(Kestrovan::CmObject* data, PDeviceNode* node) override;
    const char16* getNameOfPresetData(Kestrovan::CmObject* data) override;
    // A new sub-folder of the name, one path component inside the bank's
    // folder, as a new sub-bank; null for another name.
    PPresetBank* createSubBank(const char16* name) override;
    bool canCreateSubBanks() override { return true; }

    // The data of a preset: a new snapshot tree of a device node, or an
    // attribute tree itself (one more reference for the caller); null else.
    Kestrovan::CmObject* createPresetData(Kestrovan::CmObject* object);
    // False; nothing is restored through the storage face.
    bool restorePresetData(Kestrovan::CmObject* data);
    // The pending name of storePreset; false without one.
    bool getPendingName(Kestrovan::CmObject* context, Kestrovan::String& out);

    // IPresetStorage
    Kestrovan::FAttributes* createPresetState(Kestrovan::CmObject* owner) override;
    bool restorePresetState(Kestrovan::CmObject* owner, Kestrovan::FAttributes* state) override;
    // IPresetNameCallback
    bool getPresetName(Kestrovan::CmObject* object, Kestrovan::String& name) override;
    using PPresetBank::getPresetName;

    // Binary: version 0, bank name, storage type, bank ID. A version above
    // 100 fails. Loading rebuilds the sub-banks.
    bool save(Kestrovan::FArchive& archive) override;
    bool load(Kestrovan::FArchive& archive) override;
    // "Bank Name", "Storage Type", "Bank ID"; no children.
    bool saveAttributes(Kestrovan::FAttributes& attributes) override;
    bool loadAttributes(Kestrovan::FAttributes& attributes) override;
    // The same names, storage type and list; no children.
    PHostPresets* clone() const override;

    int32 getStorageType() const { return storageType; }
    const Kestrovan::FString& getBankIDString() const { return bankID; }
    // The bound list (binding it on first use), or null.
    Kestrovan::FPresetList* getList();

private:
    // Appends a sub-bank for each sub-list of the list.
    void buildSubBanks();

    int32 storageType;
    Kestrovan::FString bankID;
    Kestrovan::FPresetList* list;
    // Whether the list was bound from the pool (and goes back to it).
    bool boundList;
    const char16* pendingName;
    // The bank ID as 8-bit text, as last asked for.
    Kestrovan::String bankIDText;
};
