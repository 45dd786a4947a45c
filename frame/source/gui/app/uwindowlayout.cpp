/*
 * Stores window states and layouts and converts them to and from attribute trees and a binary
 * archive. A layout owns its states; each state pairs a factory ID with a counted attribute tree,
 * and looks the factory up in the window manager when a window is to be made or changed. Reading
 * the binary form goes through the states before the order entries, because the number of states
 * limits the number of entries. The static restore marks point into some layout's states, so they
 * are cleared before that layout empties its list.
 */
#include "gui/app/uwindowlayout.h"

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/fstream.h"
#include "containers/iptr.h"
#include "gui/app/uwindowfactory.h"
#include "gui/app/uwindowmanager.h"

namespace Kestrovan {

namespace {

constexpr const char* kFactoryIDKey = "Factory ID";
constexpr const char* kStateKey = "State";
constexpr const char* kNameKey = "Name";
constexpr const char* kStatesKey = "Window States";
constexpr const char* kZOrderKey = "Z-Order";
constexpr const char* kScreenWidthKey = "ScreenWidth";
constexpr const char* kScreenHeightKey = "ScreenHeight";
constexpr const char* kLockedKey = "Locked";
constexpr const char* kIDKey = "ID";
// A frame without a stored size.
constexpr int32 kDefaultExtent = 10;

// The bytes the archive's stream still holds; -1 when it cannot tell.
int64 bytesLeft(FArchive& archive) {
    FStream* stream = archive.getStream();
    return stream ? stream->bytesLeft() : -1;
}

// A count read from the stream that needs at least unit bytes per element
// must fit what is left (when the stream can tell).
bool fits(FArchive& archive, int64 count, int64 unit) {
    // The product is taken in 64 bits, so a large count cannot wrap into a small one. For example,
    // 5 elements of 4 bytes need 20 bytes and are refused when 19 are left; an unknown remainder
    // lets the count through.
    int64 left = bytesLeft(archive);
    return left < 0 || count * unit <= left;
}

}  // namespace

// --- UWindowState -----------------------------------------------------------------------

MetaClass UWindowState::metaClass("UWindowState", &UWindowState::create, nullptr,
                                  &CmObject::metaClass);

UWindowState::UWindowState(const char* id) : blob(new FMemoryStream) {
    setFactoryID(id);
}

// The copy gets its own clone of the tree and an empty blob; the bytes in the other blob are not
// carried over.
UWindowState::UWindowState(const UWindowState& other)
    : CmObject(), factoryID(other.factoryID), blob(new FMemoryStream) {
    if (other.tree)
        tree = other.tree->clone();
}

UWindowState::~UWindowState() {
    if (tree)
        tree->dropReference();
    blob->dropReference();
}

FObject* UWindowState::create() {
    return new UWindowState;
}

CmObject* UWindowState::clone() const {
    return new UWindowState(*this);
}

void UWindowState::setTree(FAttributes* newTree) {
    if (newTree == tree)
        return;
    // The new tree may be a part of the old one and live only through it, so its reference is
    // taken before the old tree is dropped.
    if (newTree)
        newTree->addReference();
    if (tree)
        tree->dropReference();
    tree = newTree;
}

bool UWindowState::saveAttributes(FAttributes& attributes) {
    attributes.setStringObject(kFactoryIDKey, factoryID, true);
    if (tree)
        if (FAttributes* copy = tree->clone())
            attributes.setObject(kStateKey, copy, 1);
    return true;
}

bool UWindowState::loadAttributes(FAttributes& attributes) {
    String text;
    if (attributes.getStringObject(kFactoryIDKey, text))
        factoryID = text;
    // setTree adds a reference of the state's own, so the tree stays valid after the caller lets
    // the enclosing attributes go.
    setTree(attributes.getAttributes(kStateKey));
    return true;
}

bool UWindowState::readOldForm(FArchive& archive, int16 byteOrder) {
    FStream* stream = archive.getStream();
    if (!stream || !factoryID.readFromStream(stream))
        return false;
    int32 count = 0;
    // The count comes from the stream, so its sign, the fixed limit and the bytes left are all
    // checked before anything is copied on its word.
    if (!stream->readInt32(count) || count < 0 || count > kMaxBlobSize || !fits(archive, count, 1))
        return false;
    blob->setByteOrder(byteOrder);
    if (count > 0 && !blob->copyFrom(stream, count))
        return false;
    // Copying leaves the position at the end of the data; a later reader of the blob has to start
    // at the first byte. A count of 0 is valid and leaves a new state's blob empty.
    blob->rewind();
    return blob->getSize() == count;
}

bool UWindowState::getFrame(URect& frame, String& id) {
    if (!tree)
        return false;
    int32 minimized = 0;
    if (tree->getInt32("Minimized", minimized) && minimized != 0)
        return false;
    // The ID is handed out before the position is looked up, so a caller can receive it together
    // with false. A minimised window returns earlier and leaves it untouched.
    id = factoryID;
    FAttributes* position = tree->getAttributes("Position");
    if (!position)
        return false;
    // With a position of 100, 50 and no stored size, the extent stays 10 by 10 and the frame
    // becomes left 100, top 50, right 110, bottom 60.
    UPoint topLeft;
    topLeft.loadAttributes(*position);
    UPoint extent(kDefaultExtent, kDefaultExtent);
    if (FAttributes* size = tree->getAttributes("Size"))
        extent.loadAttributes(*size);
    // The numbers come from a stored file: the far edges stop at the limits of
    // a coordinate instead of wrapping round.
    frame.left = topLeft.h;
    frame.top = topLeft.v;
    frame.right = saturatedSum(topLeft.h, extent.h);
    frame.bottom = saturatedSum(topLeft.v, extent.v);
    return true;
}

UWindow* UWindowState::createWindow(CmObject* context) {
    UWindowManager* manager = UWindowManager::instance();
    UWindowFactory* factory = manager->findFactory(factoryID.chars8());
    if (!factory || !tree)
        return nullptr;
    // Reading a list moves a position kept in the tree. Without the rewind a second use of the
    // same tree would go on where the last one stopped.
    tree->rewindLists();
    return factory->restoreWindow(tree, context);
}

bool UWindowState::applyTo(UWindow* window) {
    UWindowManager* manager = UWindowManager::instance();
    UWindowFactory* factory = manager->findFactory(factoryID.chars8());
    if (!factory || !tree)
        return false;
    tree->rewindLists();
    return factory->applyState(window, tree);
}

bool UWindowState::capture(UWindowFactory* factory, UWindow* window, CmObject* context) {
    // An existing tree is emptied in place rather than replaced, so other holders of the same tree
    // see the new content too. Without a factory the result is false, and the tree is left empty.
    if (tree)
        tree->removeAll();
    else
        tree = new FAttributes;
    return factory && factory->saveState(window, tree, context);
}

// --- UWindowLayout ----------------------------------------------------------------------

MetaClass UWindowLayout::metaClass("UWindowLayout", &UWindowLayout::create, nullptr,
                                   &CmObject::metaClass);

UWindowLayout::UWindowLayout() {
    // The list takes over the reference that each new state is born with, so append is not
    // followed by a dropReference, and removeAll lets the states go.
    states.setOwnership(CmContainer::kOwns);
}

UWindowLayout::UWindowLayout(const UWindowLayout& other)
    : CmObject(),
      id(other.id),
      name(other.name),
      zOrder(other.zOrder),
      flags(other.flags),
      screenWidth(other.screenWidth),
      screenHeight(other.screenHeight) {
    states.setOwnership(CmContainer::kOwns);
    // Each state is copied, not shared. A restore mark compares by identity and therefore stays
    // with the original layout's state.
    for (int32 i = 0; i < other.countStates(); i++)
        if (UWindowState* state = other.getState(i))
            states.append(new UWindowState(*state));
}

UWindowLayout::~UWindowLayout() {
    // The marks are shared by all layouts. They are cleared only when the marked state is one of
    // this layout's, since otherwise they belong to another layout and are still valid.
    if (markedState && states.containsIdentical(markedState))
        clearMarks();
    states.removeAll();
}

FObject* UWindowLayout::create() {
    return new UWindowLayout;
}

CmObject* UWindowLayout::clone() const {
    return new UWindowLayout(*this);
}

UWindowState* UWindowLayout::getState(int32 index) const {
    return index < 0 ? nullptr : static_cast<UWindowState*>(states.at(index));
}

bool UWindowLayout::getStateFrame(int32 index, URect& frame, String& factoryID) {
    UWindowState* state = getState(index);
    return state && state->getFrame(frame, factoryID);
}

bool UWindowLayout::saveAttributes(FAttributes& attributes) {
    attributes.setStringObject(kNameKey, name, true);
    for (int32 i = 0; i < countStates(); i++)
        attributes.appendObjectAttributes(kStatesKey, getState(i), false);
    for (int32 entry : zOrder) attributes.appendInt(kZOrderKey, entry);
    // A size that was never recorded is left out; it loads again as 0, and apply then does no
    // scaling.
    if (screenWidth > 0)
        attributes.setInt64(kScreenWidthKey, screenWidth);
    if (screenHeight > 0)
        attributes.setInt64(kScreenHeightKey, screenHeight);
    if (isLocked())
        attributes.setInt64(kLockedKey, 1);
    attributes.setInt64(kIDKey, id);
    return true;
}

bool UWindowLayout::loadAttributes(FAttributes& attributes) {
    // apply refuses a layout without this flag, so one read from attributes is marked as captured
    // even though the flag itself is not stored in this form.
    flags |= kCaptured;
    String text;
    if (attributes.getStringObject(kNameKey, text))
        name = text;
    if (markedState && states.containsIdentical(markedState))
        clearMarks();
    states.removeAll();
    // Within the limits of the binary form, so that what is read here can
    // be written there and read back: at most 1000 states, and no more
    // order entries than states.
    attributes.resetList(kStatesKey);
    while (countStates() < kMaxStates) {
        FAttributes* item = attributes.getNextSubAttributes(kStatesKey);
        if (!item)
            break;
        auto* state = new UWindowState(nullptr);
        state->loadAttributes(*item);
        // The state has taken its own reference to the "State" tree inside this item, so the item
        // can go.
        item->dropReference();
        states.append(state);
    }
    zOrder.clear();
    attributes.resetList(kZOrderKey);
    int64 entry = 0;
    while (static_cast<int32>(zOrder.size()) < countStates() &&
           attributes.getNextInt(kZOrderKey, entry))
        zOrder.push_back(static_cast<int32>(entry));
    // Saving leaves out sizes that are not positive, so the fields are reset first; otherwise a
    // missing key could leave the size of the layout's former content.
    screenWidth = 0;
    screenHeight = 0;
    attributes.getInt32(kScreenWidthKey, screenWidth);
    attributes.getInt32(kScreenHeightKey, screenHeight);
    int64 locked = 0;
    // The flag is set or cleared either way, so a missing key also unlocks a layout that was
    // locked before loading.
    setFlag(kLocked, attributes.getInt64(kLockedKey, locked) && locked > 0);
    attributes.getInt32(kIDKey, id);
    return true;
}

bool UWindowLayout::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    // Nothing the reader would refuse is written.
    if (countStates() > kMaxStates || static_cast<int32>(zOrder.size()) > countStates())
        return false;
    // The name is written to memory first to measure it. A name that is too long is thus refused
    // before a single byte reaches the archive.
    Held<FMemoryStream> nameForm(new FMemoryStream);
    if (!name.writeToStream(nameForm.get()) || nameForm->getSize() - 4 > FString::kMaxStreamCount)
        return false;
    // The order of the writes here has to match load: version, name, states, order entries, flags,
    // screen size. The layout's ID is not part of the binary form.
    if (!stream || !stream->writeInt32(kVersion) || !name.writeToStream(stream) ||
        !stream->writeInt32(countStates()))
        return false;
    for (int32 i = 0; i < countStates(); i++) {
        // Each state is written as an attribute tree of its own, the same form that readStates
        // hands to UWindowState::loadAttributes.
        Held<FAttributes> form(new FAttributes);
        getState(i)->saveAttributes(*form);
        if (!form->save(archive))
            return false;
    }
    if (!stream->writeInt32(static_cast<int32>(zOrder.size())))
        return false;
    for (int32 entry : zOrder)
        if (!stream->writeInt32(entry))
            return false;
    // The cast only changes how the 16 bits are seen; load casts them back to uint16, so the flags
    // survive unchanged.
    return stream->writeInt16(static_cast<int16>(flags)) && stream->writeInt32(screenWidth) &&
           stream->writeInt32(screenHeight);
}

bool UWindowLayout::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    // The old states go before anything is read. A failed load does not bring them back and can
    // leave part of the new content behind, so the result must be checked.
    if (markedState && states.containsIdentical(markedState))
        clearMarks();
    states.removeAll();
    int32 version = 0;
    if (!stream || !stream->readInt32(version) || version < 3)
        return false;
    // Version 3 has a byte order before the name, keeps its states as raw blobs and ends with the
    // flags.
    if (version == 3) {
        int16 byteOrder = 0;
        if (!stream->readInt16(byteOrder) || !name.readFromStream(stream) ||
            !readStates(archive, version, byteOrder) || !readZOrder(archive))
            return false;
        int16 stored = 0;
        if (!stream->readInt16(stored))
            return false;
        flags = static_cast<uint16>(stored);
        return true;
    }
    // The byte order passed here has no effect, since readStates uses it for version 3 alone.
    if (!name.readFromStream(stream) || !readStates(archive, version, 1) || !readZOrder(archive))
        return false;
    int16 stored = 0;
    if (!stream->readInt16(stored))
        return false;
    flags = static_cast<uint16>(stored);
    // Version 4 ends at the flags; reading on for a screen size would take bytes that belong to
    // whatever follows. The size fields keep their former values.
    if (version == 4)
        return true;
    int32 width = 0;
    int32 height = 0;
    if (!stream->readInt32(width) || !stream->readInt32(height))
        return false;
    // Both numbers are stored only after both were read, so a stream that ends between them does
    // not leave a mixed size.
    screenWidth = width;
    screenHeight = height;
    return true;
}

bool UWindowLayout::readStates(FArchive& archive, int32 version, int16 byteOrder) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    // Every state takes at least four bytes (an int32 count or a tree's
    // header), so a count beyond what is left cannot be met.
    if (!stream->readInt32(count) || count > kMaxStates || !fits(archive, count, 4))
        return false;
    for (int32 i = 0; i < count; i++) {
        auto* state = new UWindowState(nullptr);
        bool read = false;
        if (version == 3) {
            read = state->readOldForm(archive, byteOrder);
        } else {
            auto* tree = new FAttributes;
            read = tree->load(archive);
            if (read)
                state->loadAttributes(*tree);
            tree->dropReference();
        }
        // This state is not in the list yet, so nobody else would release it. The states appended
        // before it stay in the layout.
        if (!read) {
            state->dropReference();
            return false;
        }
        states.append(state);
    }
    return true;
}

bool UWindowLayout::readZOrder(FArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    // The limit is the number of states now in the layout, so readStates has to run first: with 3
    // states a count of 4 is refused. The entries' own values are not checked here; apply tests
    // each position before using it.
    if (!stream->readInt32(count) || count > countStates() || !fits(archive, count, 4))
        return false;
    zOrder.clear();
    for (int32 i = 0; i < count; i++) {
        int32 entry = 0;
        if (!stream->readInt32(entry))
            return false;
        zOrder.push_back(entry);
    }
    return true;
}

}  // namespace Kestrovan
