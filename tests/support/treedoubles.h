// Doubles for the tree tests: an informer whose data objects are texts
// (CmString) with children given by a script, and a viewer that records what
// its informer tells it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeinformer.h"

namespace KestrovanTest {

// Data objects are CmStrings; their titles are their texts. The children of
// a data object are listed by its text; every object made is kept alive by
// the informer itself.
class ScriptedTreeInformer : public Kestrovan::GTreeInformer {
public:
    using GTreeInformer::GTreeInformer;
    ~ScriptedTreeInformer() override {
        for (Kestrovan::CmString* object : made) object->dropReference();
    }

    // A data object of that text, owned by the informer.
    Kestrovan::CmString* object(const char16_t* text) {
        auto* made_ = new Kestrovan::CmString(text);
        made.push_back(made_);
        return made_;
    }
    // The children the informer answers for the object of that text.
    void setChildren(const std::u16string& parent, std::vector<Kestrovan::CmObject*> list,
                     int32_t childOptions = 0) {
        children[parent] = std::move(list);
        options[parent] = childOptions;
    }

    Kestrovan::String getTitle(Kestrovan::CmObject* data) override {
        if (!data || !data->isOfClass(Kestrovan::CmString::kClassName, true))
            return Kestrovan::String();
        return Kestrovan::String(static_cast<Kestrovan::CmString*>(data)->chars16());
    }
    bool mayHaveChildren(Kestrovan::CmObject* data, Kestrovan::GTreeEntry*) override {
        return children.count(textOf(data)) != 0 || foldersWithoutScript;
    }
    bool getChildren(Kestrovan::CmObject* data, Kestrovan::CmContainer& list,
                     int32_t& childOptions) override {
        auto found = children.find(textOf(data));
        if (found == children.end())
            return false;
        for (Kestrovan::CmObject* child : found->second) list.add(child);
        childOptions = options[found->first];
        loads++;
        return true;
    }
    bool removeObjects(Kestrovan::CmContainer& objects, Kestrovan::CmObject*) override {
        log.push_back("remove " + std::to_string(objects.getCount()));
        return !refuseRemoval;
    }
    bool moveObjects(Kestrovan::CmContainer& objects, Kestrovan::CmObject*,
                     Kestrovan::CmObject*) override {
        log.push_back("move " + std::to_string(objects.getCount()));
        return !refuseMoves;
    }
    bool acceptObjects(Kestrovan::CmContainer&, Kestrovan::GTreeEntry*) override {
        return acceptsObjects;
    }
    bool canAccept(Kestrovan::CmObject* object, Kestrovan::CmObject*) override {
        return object != refusedDrop;
    }
    bool canRemove(Kestrovan::CmObject* object, bool) override { return object != undeletable; }

    static std::u16string textOf(Kestrovan::CmObject* data) {
        if (!data || !data->isOfClass(Kestrovan::CmString::kClassName, true))
            return u"";
        return std::u16string(static_cast<Kestrovan::CmString*>(data)->chars16());
    }

    bool refuseRemoval = false;
    bool refuseMoves = false;
    bool acceptsObjects = true;
    bool foldersWithoutScript = false;
    Kestrovan::CmObject* refusedDrop = nullptr;
    Kestrovan::CmObject* undeletable = nullptr;
    int loads = 0;
    std::vector<std::string> log;

private:
    std::map<std::u16string, std::vector<Kestrovan::CmObject*>> children;
    std::map<std::u16string, int32_t> options;
    std::vector<Kestrovan::CmString*> made;
};

// Records the messages of its informer with the entry's flags at the time.
class RecordingTreeViewer : public Kestrovan::ITreeViewer {
public:
    struct Told {
        Kestrovan::GTreeEntry* entry;
        int32_t message;
        uint16_t flags;
    };

    void treeEntryUpdated(Kestrovan::GTreeEntry* entry, int32_t message) override {
        told.push_back({entry, message, entry ? entry->getFlags() : uint16_t(0)});
    }
    Kestrovan::UWindow* getViewerWindow() override { return window; }
    Kestrovan::CmIterator* newSelectedEntriesIterator() override {
        return selectedEntries.isEmpty() ? nullptr : selectedEntries.newIterator();
    }
    Kestrovan::CmIterator* newSelectedObjectsIterator() override {
        return selectedObjects.isEmpty() ? nullptr : selectedObjects.newIterator();
    }

    std::vector<Told> told;
    Kestrovan::UWindow* window = nullptr;
    Kestrovan::CmLinkedList selectedEntries;
    Kestrovan::CmLinkedList selectedObjects;
};

// The names of the entries in the order a walk gives them.
inline std::vector<std::u16string> titlesOf(Kestrovan::GTree& tree,
                                            std::vector<Kestrovan::GTreeEntry*> entries) {
    std::vector<std::u16string> titles;
    for (Kestrovan::GTreeEntry* entry : entries) {
        Kestrovan::String title = tree.getEntryTitle(entry);
        titles.emplace_back(title.chars16());
    }
    return titles;
}

}  // namespace KestrovanTest
