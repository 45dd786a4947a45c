// The stored forms of a device node (binary record and attribute tree) and
// its snapshots of normalised parameter values.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"
#include "containers/cmuid.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fattributevalue.h"
#include "containers/fattrlist.h"
#include "containers/fstream.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"
#include "corefoundation/cfrunloop.h"
#include "devices/pdevice.h"
#include "devices/ppresetbank.h"
#include "devices/psnapshotfilter.h"
#include "gui/core/ucontroller.h"
#include "gui/values/ustringvalue.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

namespace {

// The version byte the binary record is written with.
constexpr uint8 kRecordVersion = 2;

// Whether the caller runs on the main thread: only when the platform
// services exist and say so.
bool onMainThread() {
    return UController::peekInstance() && CFRunLoopGetCurrent() == CFRunLoopGetMain();
}

// Moves past one object record of an object archive without creating the
// object: the node keeps nothing of it, so no class named by the stored
// record is made. Only the object archive's layout can be skipped; false for
// other archives and for a record that does not fit the stream.
bool skipArchivedObject(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !dynamic_cast<FNewArchive*>(&archive))
        return false;
    for (;;) {
        int32 tag = 0;
        if (!stream->readInt32(tag))
            return false;
        // No object, or one written before.
        if (tag >= 0)
            return true;
        // Both class tags bring a name and a 16-bit version. After a base-class tag another tag
        // follows, so the loop turns again; after a class tag, or any other negative tag, the size
        // comes next.
        if (tag == FNewArchive::kBaseClassTag || tag == FNewArchive::kClassTag) {
            char* name = stream->readLengthPrefixed();
            if (!name)
                return false;
            std::free(name);
            int16 version = 0;
            if (!stream->readInt16(version))
                return false;
            if (tag == FNewArchive::kBaseClassTag)
                continue;
        }
        // The object's size, then its data.
        int32 size = 0;
        if (!stream->readInt32(size) || size < 0)
            return false;
        int64 here = stream->tell();
        // The end is found by seeking there, so the position has to be put back. With here at 100,
        // a size of 40 and an end of 120, the record does not fit: the stream returns to 100 and
        // the result is false. With an end of 140 it moves to 140.
        int64 end = stream->seek(0, FStreamer::kSeekEnd);
        if (here < 0 || end < here + size) {
            stream->seek(here, FStreamer::kSeekSet);
            return false;
        }
        return stream->seek(here + size, FStreamer::kSeekSet) == here + size;
    }
}

// What a binary record holds after the display name. Reads it from the
// archive by the record's version; into null keeps nothing.
bool readRecordTail(FArchive& archive, PDeviceNode* into, PPresetBank* bank) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    uint8 byte = 0;
    // Taken as a signed byte, so 200 becomes -56 and, like other negative versions, has nothing
    // more to read. A version byte that cannot be read counts as 0.
    auto version = static_cast<int8>(stream->readByte(byte) ? byte : 0);
    if (version == 1)
        return skipArchivedObject(archive);
    if (version < 0)
        return true;
    if (version == 0) {
        // An older record: a has-preset byte of 0 or 1 follows.
        uint8 next = 0;
        if (!stream->readByte(next))
            return false;
        // The byte was only looked at: stepping back lets the common code below read it again as
        // hasPreset. A 2 here fails the record, while in version 2 any byte but 0 means that a
        // preset follows.
        stream->seek(-1, FStreamer::kSeekCurrent);
        if (next > 1)
            return false;
    }
    uint8 hasPreset = 0;
    if (!stream->readByte(hasPreset))
        return false;
    if (hasPreset == 0)
        return true;
    // Filling a node needs a bank to make the choice from. Skipping a record does not, yet the
    // index is still read so that the stream moves past it.
    if (into && !bank)
        return false;
    int32 index = 0;
    if (!stream->readInt32(index))
        return false;
    if (into)
        into->makePresetChoice(bank, index);
    return true;
}

// The child's class name: a device node's own, else its C++ class.
String classNameOf(FNode* node) {
    if (PDeviceNode* device = PDeviceNode::asDeviceNode(node))
        return String(device->getClassNameString());
    return String(node->getClassName());
}

bool sameText(const ConstString& a, const ConstString& b) {
    return a.compareFrom(0, b) == 0 && a.length() == b.length();
}

// The class named by a stored object record, or null when the item is no
// record.
const char* recordClassName(CmObject* item) {
    // A reference without an instance gives an empty name, not null, so loadChildren still treats
    // it as a record and puts it through the class check.
    if (!item)
        return nullptr;
    if (item->isOfClass(FXmlReference::kClassName, true)) {
        FXmlInstance* instance = static_cast<FXmlReference*>(item)->getInstance();
        return instance ? instance->getInstanceClassName().chars8() : "";
    }
    if (item->isOfClass(FXmlInstance::kClassName, true))
        return static_cast<FXmlInstance*>(item)->getInstanceClassName().chars8();
    return nullptr;
}

// Whether a stored record may become a node: its class is registered and is
// a node class. Nothing else is created from what a file names.
bool namesNodeClass(const char* className) {
    ClassFactory* factory = ClassFactory::instance();
    const MetaClass* metaClass = factory && className ? factory->findByName(className) : nullptr;
    return metaClass && metaClass->createFunction && metaClass->isDerivedFrom(FNode::kClassName);
}

// The object list under the key, or null.
FObjectList* objectListAt(FAttributes& attributes, const char* key) {
    CmArray* entries = attributes.getEntries();
    if (!entries)
        return nullptr;
    for (int32 i = 0; i < entries->getCount(); i++) {
        CmObject* entry = entries->at(i);
        if (!entry || !entry->isOfClass(FStringIDAttribute::kClassName, true))
            continue;
        auto* keyed = static_cast<FStringIDAttribute*>(entry);
        if (std::strcmp(keyed->getKey().chars8(), key) != 0)
            continue;
        CmObject* value = keyed->getObject();
        return value && value->isOfClass(FObjectList::kClassName, true)
                   ? static_cast<FObjectList*>(value)
                   : nullptr;
    }
    return nullptr;
}

}  // namespace

// --- Binary record ------------------------------------------------------------------

bool PDeviceNode::save(FArchive& archive) {
    // Writes the name, the version byte, then 1 and the preset index or a lone 0, the order in
    // which load and skipRecord read. A choice of 5 gives the bytes 2 and 1 and the 32-bit number
    // 5. The stream writes are not checked one by one; the archive's error at the end stands for
    // them.
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    FString text(getDisplayName());
    bool written = text.writeToArchive(archive);
    stream->writeByte(kRecordVersion);
    if (presetChoice) {
        stream->writeByte(1);
        stream->writeInt32(presetChoice->getValue());
    } else {
        stream->writeByte(0);
    }
    return written && archive.getError() == 0;
}

bool PDeviceNode::load(FArchive& archive) {
    FString text;
    bool ok = text.readFromArchive(archive);
    // A name that cannot be read leaves the node's name as it was.
    if (ok) {
        text.widen(0);
        setDisplayName(text.chars16());
    }
    // The tail is the left operand, so it is read even when the name failed. A failed name still
    // makes the result false.
    return readRecordTail(archive, this, getPresetBank(0)) && ok;
}

bool PDeviceNode::skipRecord(FArchive& archive) {
    FString text;
    text.readFromArchive(archive);
    readRecordTail(archive, nullptr, nullptr);
    return true;
}

// --- Attribute tree --------------------------------------------------------------------

int32 PDeviceNode::loadSubAttributes(FAttributes* attributes, const char* key, int32 argument) {
    FAttributes* subTree = attributes && key ? attributes->getAttributes(key) : nullptr;
    return subTree ? loadSubTree(*subTree, argument) : 0;
}

int32 PDeviceNode::loadSubTree(FAttributes&, int32) {
    return 0;
}

bool PDeviceNode::saveAttributes(FAttributes& attributes) {
    bool ok = attributes.setStringObject("DeviceNode Name", getDisplayName(), true);
    // The call stands before "&& ok", here and below, so later attributes are still written after
    // one has failed.
    ok = attributes.setStringObject("ClassName", className, true) && ok;
    ok = attributes.setStringObject("IDString", name, true) && ok;
    for (int32 i = 0; i < countChildren(); i++) {
        if (FNode* child = getChild(i))
            ok = attributes.appendObject("Children", child, false) && ok;
    }
    if (presetChoice)
        ok = attributes.setInt64("Selected Preset", presetChoice->getValue()) && ok;
    ok = attributes.setInt64("NodeFlags", flags) && ok;
    // The number is stored apart from the list, so loadClassIDs can tell when the list is short.
    // An entry that is no CmUID ends the save at once.
    ok = attributes.setInt64("NumberClassIDs", countClassIDs()) && ok;
    for (int32 i = 0; i < countClassIDs(); i++) {
        CmUID* id = getClassID(i);
        if (!id || !id->isOfClass(CmUID::kClassName, true))
            return false;
        char digits[33];
        id->toHexText(digits);
        ok = attributes.appendString8("ClassIDs", digits) && ok;
    }
    return ok;
}

bool PDeviceNode::loadChildren(FAttributes& attributes) {
    FObjectList* items = objectListAt(attributes, "Children");
    for (int32 i = 0; items && i < items->getCount(); i++) {
        CmObject* item = items->at(i);
        if (const char* stored = recordClassName(item)) {
            // The class is checked before resolve turns the record into an object. A record of
            // another kind is skipped without failing the load.
            if (!namesNodeClass(stored))
                continue;
            item = static_cast<FXmlObject*>(item)->resolve();
        }
        if (!item || !item->isOfClass(FNode::kClassName, true))
            continue;
        auto* child = static_cast<FNode*>(item);
        // A node never becomes a child of itself or of one below it.
        if (child == this || child->isAncestorOf(this) || child->getParent())
            continue;
        child->addReference();
        if (!addChild(child))
            child->dropReference();
    }
    // Read here and not in loadAttributes, which relies on it: the name is tested there after this
    // call. A missing IDString leaves the name as it was.
    String stored;
    if (attributes.getStringObject("IDString", stored))
        name = stored;
    return true;
}

bool PDeviceNode::loadClassIDs(FAttributes& attributes, bool& complete) {
    // There are two answers: the result says whether a count was stored, complete whether that
    // many ids were taken in. loadAttributes uses only complete, so a tree without a count is no
    // error and the node keeps the ids it has.
    complete = true;
    if (!attributes.contains("NumberClassIDs"))
        return false;
    int32 count = 0;
    attributes.getInt32("NumberClassIDs", count);
    classIDs.removeAll();
    attributes.resetList("ClassIDs");
    for (int32 i = 0; i < count; i++) {
        String text;
        // With a count of 3 and two stored strings, two ids are kept and complete turns false. A
        // count of 0 or less leaves the list empty.
        if (!attributes.getNextString("ClassIDs", text)) {
            complete = false;
            break;
        }
        text.narrow(0);
        auto* id = new CmUID;
        id->makeNew();
        id->fromHexText(text.chars8());
        if (!classIDs.append(id))
            complete = false;
        id->dropReference();
        if (!complete)
            break;
    }
    return true;
}

bool PDeviceNode::loadAttributes(FAttributes& attributes) {
    int32 selected = 0;
    if (attributes.getInt32("Selected Preset", selected)) {
        if (PPresetBank* bank = getPresetBank(0))
            makePresetChoice(bank, selected);
    }
    String text;
    // Either key will do, "DeviceNode Name" first. With neither, the rest is still loaded, but the
    // result is false.
    bool named = attributes.getStringObject("DeviceNode Name", text) ||
                 attributes.getStringObject("Name", text);
    if (named) {
        text.widen(0);
        displayName->fromString(text.chars16());
    }
    String storedClass;
    if (attributes.getStringObject("ClassName", storedClass))
        className = storedClass;
    bool nodePart = loadChildren(attributes);
    // Must follow loadChildren, which reads the stored IDString; only a node still without a name
    // takes its display name.
    if (name.isEmpty()) {
        String own(getDisplayName());
        own.narrow(0);
        setName(own.chars8());
    }
    int32 storedFlags = 0;
    // Missing flags become 0, so flags set before the load do not stay.
    flags = attributes.getInt32("NodeFlags", storedFlags) ? storedFlags : 0;
    bool complete = true;
    loadClassIDs(attributes, complete);
    return named && nodePart && complete;
}

// --- Snapshots -----------------------------------------------------------------------

bool PDeviceNode::saveSnapshot(FAttributes& out, ISnapshotFilter* filter) {
    bool wrote = false;
    auto append = [&](int32 tag, double value) {
        // Tags and values are two lists kept in step: entry n of one belongs to entry n of the
        // other, which is how restoreSnapshot reads them.
        if (!out.appendInt("Parameter Tags", tag) || !out.appendFloat("Parameter Values", value))
            return false;
        wrote = true;
        return true;
    };
    // A node the filter leaves out stores no values of its own, but its children are still
    // visited.
    if (!filter || filter->includeNode(this)) {
        if (filter && filter->countTagStates(this) > 0) {
            CmLinkedList states;
            states.setOwnership(CmContainer::kOwns);
            filter->collectTagStates(this, &states);
            for (int32 i = 0; i < states.getCount(); i++) {
                CmObject* element = states.at(i);
                if (!element || !element->isOfClass(ParameterTagState::kClassName, true))
                    continue;
                auto* state = static_cast<ParameterTagState*>(element);
                double value = 0.0;
                // A value carried by the state wins over the parameter's current one; a tag with
                // neither is stored as 0.0.
                if (state->hasValue)
                    value = state->value;
                else if (UValue* parameter = getParameterValue(state->tag))
                    value = parameter->getNormalized();
                if (!append(state->tag, value))
                    return false;
            }
        } else {
            for (int32 i = 0; i < countParameters(); i++) {
                int32 tag = getParameterTag(i);
                if (tag < 0)
                    return false;
                UValue* parameter = getParameterValue(tag);
                if (parameter && !append(tag, parameter->getNormalized()))
                    return false;
            }
        }
    }
    for (int32 i = 0; i < countChildren(); i++) {
        FNode* child = getChild(i);
        if (!child)
            return false;
        PDeviceNode* node = asDeviceNode(child);
        if (!node)
            continue;
        Held<FAttributes> sub(new FAttributes);
        // These are the three keys restoreSnapshot finds the child by. The index counts all
        // children, also those that are no device nodes, so getChild can take it as it stands.
        if (!sub->setStringObject("SubNodeName", child->getName(), true) ||
            !sub->setInt64("SubNodeIndex", i) ||
            !sub->setStringObject("SubNodeClass", classNameOf(child), true))
            return false;
        // A child that wrote nothing leaves no entry, and Held lets go of the unused attributes.
        if (!node->saveSnapshot(*sub, filter))
            continue;
        if (!out.appendSubAttributes("SubSnapshots", sub.release()))
            return false;
        wrote = true;
    }
    return wrote;
}

bool PDeviceNode::restoreSnapshot(FAttributes& snapshot) {
    // Values are set as they are read, so those before a bad entry stay set when the method
    // returns false.
    bool mainThread = onMainThread();
    snapshot.resetList("Parameter Tags");
    snapshot.resetList("Parameter Values");
    int64 tag = 0;
    double stored = 0.0;
    while (snapshot.getNextInt("Parameter Tags", tag) &&
           snapshot.getNextFloat("Parameter Values", stored)) {
        if (tag < 0)
            return false;
        auto normalized = static_cast<float>(stored);
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(normalized >= 0.0f && normalized <= 1.0f))
            return false;
        UValue* value = tag <= INT32_MAX ? getParameterValue(static_cast<int32>(tag)) : nullptr;
        if (!value)
            return false;
        if (!mainThread)
            value->setImmediateNotification(false);
        // 64-bit arithmetic keeps the span of a full int32 range from overflowing.
        int64 min = value->getMin();
        // The product in 32-bit floats, truncated toward zero.
        auto span = static_cast<float>(static_cast<int64>(value->getMax()) - min);
        // For a range of 0 to 127 and 0.5, 63.5 becomes 63; for -10 to 10 and 0.25, a step of 5
        // gives -5.
        auto step = static_cast<int64>(std::trunc(span * normalized));
        int64 number = min + step;
        // A full int32 span of 4294967295 becomes 4294967296 as a float, so 1.0 would land one
        // above INT32_MAX; the clamp brings it back.
        value->setValueAndPerform(static_cast<int32>(
            number > INT32_MAX ? INT32_MAX : (number < INT32_MIN ? INT32_MIN : number)));
        if (!mainThread)
            value->setImmediateNotification(true);
    }
    snapshot.resetList("Parameter Tags");
    snapshot.resetList("Parameter Values");

    bool result = true;
    bool lastIncomplete = false;
    snapshot.resetList("SubSnapshots");
    while (FAttributes* next = snapshot.getNextSubAttributes("SubSnapshots")) {
        Held<FAttributes> item(next);
        String subName;
        String subClass;
        int64 subIndex = -1;
        // Set anew for each entry, so only the last one counts at the return: an incomplete entry
        // in the middle is passed over, one at the end makes the result false.
        lastIncomplete = !item->getStringObject("SubNodeName", subName) ||
                         !item->getInt64("SubNodeIndex", subIndex) ||
                         !item->getStringObject("SubNodeClass", subClass);
        if (lastIncomplete)
            continue;
        PDeviceNode* indexed = subIndex >= 0 && subIndex < countChildren()
                                   ? asDeviceNode(getChild(static_cast<int32>(subIndex)))
                                   : nullptr;
        PDeviceNode* named = nullptr;
        for (int32 i = 0; i < countChildren() && !named; i++) {
            FNode* child = getChild(i);
            if (child && sameText(child->getName(), subName))
                named = asDeviceNode(child);
        }
        PDeviceNode* target = nullptr;
        // Index, name and class together win, then name and class, then index and class. If a
        // child saved at index 1 now sits at 2, its name finds it; if it was renamed in place, the
        // index does. The class has to match each time.
        if (indexed && sameText(indexed->getName(), subName) &&
            sameText(classNameOf(indexed), subClass))
            target = indexed;
        else if (named && sameText(classNameOf(named), subClass))
            target = named;
        else if (indexed && sameText(classNameOf(indexed), subClass))
            target = indexed;
        // An entry with no match makes the result false, but the others are still restored. The
        // call stands before "&& result" for the same reason.
        if (target)
            result = target->restoreSnapshot(*item) && result;
        else
            result = false;
    }
    return result && !lastIncomplete;
}
