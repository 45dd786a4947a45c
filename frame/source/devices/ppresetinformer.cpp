/*
 * Answers a tree's questions about its rows by testing the class of each row's data object, since
 * one informer serves nodes, banks and presets alike. Listing works downwards: a node yields its
 * banks, a bank its sub-banks and one new PBrowsePreset per preset. Acting on a preset works
 * upwards: the node is searched among the entry's ancestors, while the bank comes from the preset
 * object itself and interprets its local index.
 */
#include "devices/ppresetinformer.h"

#include "containers/cmcontainer.h"
#include "containers/cmstring.h"
#include "containers/translatedstring.h"
#include "devices/pdevice.h"
#include "devices/ppresetbank.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/lists/ucolumnlist.h"

using namespace Kestrovan;

namespace {
TranslatedString patchBanksText{u"Patch Banks", nullptr};
}

PBrowsePreset::PBrowsePreset(PPresetBank* bank, const char16* text, int32 index)
    : bank(bank), name(text), index(index) {}

PPresetInformerBase::PPresetInformerBase(CmObject* rootData, uint32 informerFlags) {
    // The root entry takes over a reference, as every entry of the tree does.
    if (rootData)
        rootData->addReference();
    auto* made = new GTree(nullptr, rootData, GTree::kAdoptsData);
    tree = made;
    made->setInformer(this);
    setFlags(informerFlags);
}

// Null or an object of another class gives null, so callers can pass any entry data and just test
// the result. The cast runs only after the class name has matched; asNode and asPreset follow the
// same pattern.
PPresetBank* PPresetInformerBase::asBank(CmObject* object) {
    return object && object->isOfClass(PPresetBank::kClassName, true)
               ? static_cast<PPresetBank*>(object)
               : nullptr;
}

PDeviceNode* PPresetInformerBase::asNode(CmObject* object) {
    return object && object->isOfClass(PDeviceNode::kClassName, true)
               ? static_cast<PDeviceNode*>(object)
               : nullptr;
}

PBrowsePreset* PPresetInformerBase::asPreset(CmObject* object) {
    return object && object->isOfClass(PBrowsePreset::kClassName, true)
               ? static_cast<PBrowsePreset*>(object)
               : nullptr;
}

// Without a wizard or a description there is no bitmap, and getEntryIcon then reports that it has
// no icon.
UBitmap* PPresetInformerBase::descriptionBitmap(const char* name) {
    UIWizard* wizard = UIWizard::peekDefault();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    return description ? description->getBitmapResource(name) : nullptr;
}

String PPresetInformerBase::getTitle(CmObject* object) {
    if (PDeviceNode* node = asNode(object))
        return node->getDisplayName();
    if (PPresetBank* bank = asBank(object))
        return String(bank->getBankName());
    if (PBrowsePreset* preset = asPreset(object))
        return preset->getName();
    if (object && object->isOfClass(CmString::kClassName, true))
        return String(static_cast<const ConstString&>(*static_cast<CmString*>(object)));
    return String();
}

bool PPresetInformerBase::getEntryIcon(GTreeEntry* entry, bool, UBitmap*& icon) {
    if (!entry || !entry->getData())
        return false;
    // Cleared first, so that a row of another kind or a missing bitmap ends in false with a null
    // icon and not with the caller's old pointer.
    icon = nullptr;
    if (asPreset(entry->getData()))
        icon = descriptionBitmap("bmDevtreePresetOpen");
    else if (asBank(entry->getData()))
        icon = descriptionBitmap("bmDevtreePresetSlotOpen");
    return icon != nullptr;
}

bool PPresetInformerBase::setupColumns(CmObject*, UColumnList* columns, int32 style) {
    if (style != 0 || !columns)
        return false;
    columns->addColumn(100, TranslatedString::get(patchBanksText), -1, 0, nullptr);
    return true;
}

// Decides by class alone, so even an empty bank says true here; hasChildren looks at a bank's
// contents.
bool PPresetInformerBase::mayHaveChildren(CmObject* object, GTreeEntry*) {
    return asNode(object) || asBank(object);
}

bool PPresetInformerBase::getChildren(CmObject* object, CmContainer& list, int32&) {
    if (PDeviceNode* node = asNode(object)) {
        for (int32 i = 0; i < node->countPresetBanks(); i++)
            if (PPresetBank* bank = node->getPresetBank(i)) {
                // The tree's entries take over one reference per listed object. Without this one,
                // dropping the entries would release a bank that still belongs to the node.
                bank->addReference();
                list.add(bank);
            }
        return true;
    }
    PPresetBank* bank = asBank(object);
    if (!bank)
        return false;
    for (int32 i = 0; i < bank->countSubBanks(); i++)
        if (FNode* sub = bank->getSubBank(i)) {
            sub->addReference();
            list.add(sub);
        }
    // The index stored is local to this bank, not the global one. A new object needs no extra
    // reference, unlike the banks above.
    for (int32 i = 0; i < bank->countPresets(); i++)
        list.add(new PBrowsePreset(bank, bank->getPresetName(i), i));
    return true;
}

int32 PPresetInformerBase::hasChildren(CmObject* object, bool foldersOnly) {
    // A node answers 1 without counting its banks. A bank that holds presets but no sub-banks
    // answers 1 in a full listing and 0 when only folders are asked for.
    if (asNode(object))
        return 1;
    if (PPresetBank* bank = asBank(object)) {
        if (bank->countSubBanks() > 0)
            return 1;
        return !foldersOnly && bank->countPresets() > 0 ? 1 : 0;
    }
    return 0;
}

// Virtual because a tree may have a bank as its root, with no node among the ancestors; a derived
// informer can then supply the node itself.
PDeviceNode* PPresetInformerBase::getDeviceNode(GTreeEntry* entry) {
    return static_cast<PDeviceNode*>(findAncestorData(entry, PDeviceNode::kClassName));
}

PPresetBank* PPresetInformerBase::getBankOfEntry(GTreeEntry* entry) {
    return static_cast<PPresetBank*>(findAncestorData(entry, PPresetBank::kClassName));
}

// The node's choice value comes first; the bank's own record is asked only when the node has none.
// The node must not be null.
int32 PPresetInformerBase::currentPresetOf(PDeviceNode* node, PPresetBank* bank) {
    if (UValue* choice = node->getPresetChoice())
        return choice->getValue();
    return bank->getCurrentPreset(node);
}

bool PPresetInformerBase::isActivePreset(GTreeEntry* entry) {
    PBrowsePreset* preset = entry ? asPreset(entry->getData()) : nullptr;
    if (!preset || !preset->getBank())
        return false;
    // The entry itself is a preset, so the search can start at its parent.
    PDeviceNode* node = getDeviceNode(entry->getParentEntry());
    if (!node)
        return false;
    PPresetBank* bank = preset->getBank();
    // Both sides must be global indices: a preset with local index 2 in a sub-bank can have global
    // index 12, and comparing 2 with the choice would mark the wrong row.
    return currentPresetOf(node, bank) == bank->globalIndexOf(preset->getIndex());
}

// False covers an entry that is no preset, a missing bank or node, and a recall the bank refuses.
bool PPresetInformerBase::recallEntry(GTreeEntry* entry) {
    PBrowsePreset* preset = entry ? asPreset(entry->getData()) : nullptr;
    if (!preset || !preset->getBank())
        return false;
    PDeviceNode* node = getDeviceNode(entry);
    return node && preset->getBank()->recallPreset(preset->getIndex(), node);
}

void PPresetInformerBase::redrawViewers(bool resize) {
    // Attached viewers of another class fail the dynamic_cast and are skipped.
    for (int32 i = 0; i < countViewers(); i++)
        if (auto* viewer = dynamic_cast<GTreeViewerBase*>(getViewer(i))) {
            viewer->redraw();
            if (resize)
                viewer->updateSize(true, true);
        }
}
