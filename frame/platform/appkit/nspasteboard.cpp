/*
 * Holds the process's pasteboards by name, with typed bytes and lists that are written at once or
 * fetched from the owner on demand. A declaration empties the stores, and writes are then taken
 * only for declared types. Reads go to the bridge while it reports a foreign owner, otherwise to
 * the local stores, after provide() has given the owner a chance to fill them. The registry and
 * the stores have no lock here.
 */
#include "appkit/nspasteboard.h"

#include <algorithm>
#include <atomic>

const char* const NSGeneralPboard = "Apple CFPasteboard general";
const char* const NSDragPboard = "Apple CFPasteboard drag";
const char* const NSStringPboardType = "NSStringPboardType";
const char* const NSFilenamesPboardType = "NSFilenamesPboardType";
const char* const NSRTFPboardType = "NSRTFPboardType";
const char* const NSTIFFPboardType = "NSTIFFPboardType";

namespace {

struct Registry {
    std::map<std::string, NSPasteboard*> boards;
    std::map<std::string, NSPasteboardBridge*> bridges;
};

// Named pasteboards live as long as the process (releaseGlobalPasteboards
// lets them go): the registry itself is never destroyed, so they stay
// reachable until the very end.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

}  // namespace

NSPasteboard* NSPasteboard::pasteboardWithName(const std::string& name) {
    Registry& r = registry();
    auto found = r.boards.find(name);
    if (found != r.boards.end())
        return found->second;
    auto* board = new NSPasteboard(name);
    auto bridge = r.bridges.find(name);
    // A bridge may be installed before its pasteboard exists, so it is picked up on creation;
    // setBridge updates one that exists already.
    if (bridge != r.bridges.end())
        board->bridge = bridge->second;
    r.boards[name] = board;
    return board;
}

NSPasteboard* NSPasteboard::pasteboardWithUniqueName() {
    static std::atomic<unsigned> counter{0};
    // The counter alone is not enough, since a caller may have made a pasteboard of such a name
    // itself; taken names are skipped.
    for (;;) {
        std::string name = "Kestrovan unique pasteboard " + std::to_string(++counter);
        if (!registry().boards.count(name))
            return pasteboardWithName(name);
    }
}

void NSPasteboard::releaseGlobalPasteboards() {
    Registry& r = registry();
    // The map is emptied before any release, so an owner whose destructor looks up a pasteboard
    // gets a new one instead of one being let go.
    auto boards = std::move(r.boards);
    r.boards.clear();
    for (auto& entry : boards) entry.second->release();
}

void NSPasteboard::setBridge(const std::string& name, NSPasteboardBridge* bridge) {
    Registry& r = registry();
    if (bridge)
        r.bridges[name] = bridge;
    else
        r.bridges.erase(name);
    auto found = r.boards.find(name);
    if (found != r.boards.end())
        found->second->bridge = bridge;
}

NSPasteboard::~NSPasteboard() {
    if (currentOwner)
        currentOwner->release();
}

NSInteger NSPasteboard::declareTypes(const std::vector<std::string>& types, NSObject* owner) {
    // The new owner is retained before the old one is released, so the same object can declare
    // again without being deleted in between.
    if (owner)
        owner->retain();
    NSObject* old = currentOwner;
    currentOwner = owner;
    declared.clear();
    for (const std::string& type : types)
        if (std::find(declared.begin(), declared.end(), type) == declared.end())
            declared.push_back(type);
    data.clear();
    lists.clear();
    ++changes;
    // Released only once the new declaration is in place, because the last release runs the old
    // owner's destructor, which may call back here.
    if (old)
        old->release();
    // Comes last, so that the bridge finds the new types and owner already set.
    if (bridge)
        bridge->claim(this);
    return changes;
}

// Clears as declareTypes does and also raises the change count, but makes no claim, since the
// selection now belongs to another program.
void NSPasteboard::lostOwnership() {
    NSObject* old = currentOwner;
    currentOwner = nullptr;
    declared.clear();
    data.clear();
    lists.clear();
    ++changes;
    if (old)
        old->release();
}

bool NSPasteboard::foreign() {
    return bridge && bridge->isForeign();
}

std::vector<std::string> NSPasteboard::types() {
    if (foreign())
        return bridge->foreignTypes();
    return declared;
}

bool NSPasteboard::hasType(const std::string& type) {
    std::vector<std::string> all = types();
    return std::find(all.begin(), all.end(), type) != all.end();
}

bool NSPasteboard::setData(const std::string& bytes, const std::string& type) {
    if (std::find(declared.begin(), declared.end(), type) == declared.end())
        return false;
    data[type] = bytes;
    return true;
}

bool NSPasteboard::setPropertyList(const std::vector<std::string>& list, const std::string& type) {
    if (std::find(declared.begin(), declared.end(), type) == declared.end())
        return false;
    lists[type] = list;
    return true;
}

void NSPasteboard::provide(const std::string& type) {
    // The owner is asked only for a declared type with neither bytes nor a list yet. Empty data
    // counts as written, and a type written as a list is not asked for again as bytes.
    if (providing || data.count(type) || lists.count(type) || !currentOwner)
        return;
    if (std::find(declared.begin(), declared.end(), type) == declared.end())
        return;
    auto* owner = dynamic_cast<NSPasteboardOwner*>(currentOwner);
    if (!owner)
        return;
    // The owner stays while it writes, even when it declares anew.
    NSObject* held = currentOwner->retain();
    // While the owner writes, a read it makes of this pasteboard finds only what is stored so far
    // instead of asking it again without end.
    providing = true;
    owner->pasteboardProvideDataForType(this, type);
    providing = false;
    held->release();
}

std::optional<std::string> NSPasteboard::ownData(const std::string& type) {
    provide(type);
    // Still missing if there is no owner or it wrote nothing, or wrote a list instead of bytes.
    auto found = data.find(type);
    if (found == data.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::vector<std::string>> NSPasteboard::ownList(const std::string& type) {
    provide(type);
    auto found = lists.find(type);
    if (found == lists.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> NSPasteboard::dataForType(const std::string& type) {
    // A foreign owner's answer is final: when it has no such data, the local stores are not tried.
    if (foreign())
        return bridge->foreignData(type);
    return ownData(type);
}

std::optional<std::vector<std::string>> NSPasteboard::propertyListForType(const std::string& type) {
    if (foreign())
        return bridge->foreignList(type);
    return ownList(type);
}
