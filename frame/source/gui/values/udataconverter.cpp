/*
 * Answers for a wrapped source and fills its gaps by conversion. Each query goes to the source
 * first; when the source lacks that kind of data, the counting and getting methods convert through
 * the shared registry and keep the result in a derived member. The has methods only foretell this,
 * so a later conversion can still come back empty. Derivation reads the source directly and not
 * this object's own answers, so one derived kind never feeds another. Objects, paths and bitmaps
 * are handed out without an added reference, and the derived ones are held by this object.
 */
#include "gui/values/udataconverter.h"

#include "containers/cmstring.h"
#include "gui/graphics/ubitmap.h"
#include "gui/values/uconverter.h"
#include "storage/fpath.h"

namespace Kestrovan {

namespace {

// A conversion's result as a framework object of the class, keeping the
// reference; anything else is released and gives null.
CmObject* takeAs(FUnknown* made, const char* className) {
    if (!made)
        return nullptr;
    // objectOfClass lends a pointer to the same object, so the reference that came with the result
    // passes on to the caller unchanged.
    if (FObject* object = objectOfClass(made, className))
        if (object->isOfClass(CmObject::kClassName, true))
            return static_cast<CmObject*>(object);
    made->dropReference();
    return nullptr;
}

FUnknown* asUnknown(FPath* path) {
    return path ? static_cast<FObject*>(path) : nullptr;
}

}  // namespace

UDataConverter::UDataConverter(IDataSource* source, bool noObjectDerivation)
    : source(source),
      noObjectDerivation(noObjectDerivation),
      derivedObjects(0, 10),
      derivedPaths(0, 10) {
    if (source)
        source->addReference();
    // An owning list releases its entries itself, so each add in this file must hand over one
    // reference, either a new object's own or one added just before.
    derivedObjects.setOwnership(CmContainer::kOwns);
    derivedPaths.setOwnership(CmContainer::kOwns);
}

UDataConverter::~UDataConverter() {
    // Just the single members are released here, since the two lists look after their own entries.
    if (derivedBitmap)
        derivedBitmap->dropReference();
    if (derivedText)
        derivedText->dropReference();
    if (source)
        source->dropReference();
}

int32 UDataConverter::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IDataSource>(this, id, obj))
        return kResultOk;
    return CmObject::getInterface(id, obj);
}

CmObject* UDataConverter::clone() const {
    // The constructor adds the copy's own reference to the source and makes its lists owning,
    // which leaves only the derived data to carry over.
    auto* copy = new UDataConverter(source, noObjectDerivation);
    // The lists own their entries: each copy holds references of its own.
    for (int32 i = 0; i < derivedObjects.getCount(); i++) {
        CmObject* entry = derivedObjects.at(i);
        entry->addReference();
        copy->derivedObjects.add(entry);
    }
    for (int32 i = 0; i < derivedPaths.getCount(); i++) {
        CmObject* entry = derivedPaths.at(i);
        entry->addReference();
        copy->derivedPaths.add(entry);
    }
    if (derivedBitmap) {
        derivedBitmap->addReference();
        copy->derivedBitmap = derivedBitmap;
    }
    if (derivedText) {
        derivedText->addReference();
        copy->derivedText = derivedText;
    }
    return copy;
}

// --- Objects ----------------------------------------------------------------------------

bool UDataConverter::hasObjects() {
    if (!source)
        return false;
    if (source->hasObjects())
        return true;
    if (noObjectDerivation)
        return derivedObjects.getCount() > 0;
    // This can be answered without converting, because data that no converter takes is still
    // listed: a text as a CmString, a bitmap as itself.
    return source->hasPaths() || source->hasText() || source->hasBitmap();
}

int32 UDataConverter::countObjects() {
    if (!source)
        return 0;
    if (source->hasObjects())
        return source->countObjects();
    deriveObjects();
    return derivedObjects.getCount();
}

FUnknown* UDataConverter::getObject(int32 index) {
    if (!source)
        return nullptr;
    if (source->hasObjects())
        return source->getObject(index);
    // Deriving here too means that getObject works without an earlier call of countObjects.
    deriveObjects();
    if (index < 0 || index >= derivedObjects.getCount())
        return nullptr;
    return static_cast<FObject*>(derivedObjects.at(index));
}

void UDataConverter::deriveObjects() {
    // A filled list marks the work as done and keeps indexes stable between calls. If nothing
    // could be derived the list stays empty, and the next call tries again.
    if (noObjectDerivation || derivedObjects.getCount() > 0)
        return;
    Converter* registry = Converter::instance();
    // Each path as the registry's object for it (a picture file gives its
    // bitmap), else as itself.
    int32 paths = source->countPaths();
    for (int32 i = 0; i < paths; i++) {
        FPath* path = source->getPath(i);
        if (!path)
            continue;
        if (CmObject* made = takeAs(registry->convert(asUnknown(path), CmObject::kClassName),
                                    CmObject::kClassName)) {
            derivedObjects.add(made);
            continue;
        }
        path->addReference();
        derivedObjects.add(path);
    }
    String text;
    // Text and bitmap follow the paths in the list: two paths, a text and a bitmap take the
    // indexes 0 and 1, 2, and 3.
    if (source->hasText() && source->getText(text)) {
        auto* holder = new CmString(text);
        CmObject* made =
            takeAs(registry->convert(static_cast<FObject*>(holder), CmObject::kClassName),
                   CmObject::kClassName);
        // A converted object takes the holder's place, and the holder's first reference is
        // dropped. Without one, the holder itself goes into the list, which takes over that
        // reference.
        if (made) {
            derivedObjects.add(made);
            holder->dropReference();
        } else {
            derivedObjects.add(holder);
        }
    }
    if (UBitmap* bitmap = source->hasBitmap() ? source->getBitmap() : nullptr) {
        // The source only lends its bitmap; without this reference the owning list would later
        // release one that belongs to the source.
        bitmap->addReference();
        derivedObjects.add(bitmap);
    }
}

// --- Text -------------------------------------------------------------------------------

bool UDataConverter::hasText() {
    if (!source)
        return false;
    if (source->hasText())
        return true;
    if (derivedText)
        return true;
    Converter* registry = Converter::instance();
    // The source is offered as a whole before its single objects, the same order in which getText
    // tries them.
    if (registry->canConvertToString(source))
        return true;
    int32 count = source->countObjects();
    for (int32 i = 0; i < count; i++)
        if (registry->canConvertToString(source->getObject(i)))
            return true;
    return false;
}

bool UDataConverter::getText(String& text) {
    if (!source)
        return false;
    if (source->hasText())
        return source->getText(text);
    if (!derivedText) {
        Converter* registry = Converter::instance();
        // True means that the search is over, not that a text was made. When a converter claims an
        // object and then yields nothing, derivedText stays null, later objects are not tried and
        // getText returns false; the next call searches afresh.
        auto tryOne = [&](FUnknown* object) {
            if (!object || !registry->canConvertToString(object))
                return false;
            // The first that can is converted, whatever comes of it.
            derivedText = static_cast<CmString*>(
                takeAs(registry->convertToString(object), CmString::kClassName));
            return true;
        };
        if (!tryOne(source)) {
            int32 count = source->countObjects();
            for (int32 i = 0; i < count && !tryOne(source->getObject(i)); i++) {
            }
        }
    }
    if (!derivedText)
        return false;
    // The text is copied out, so the kept one serves later calls whatever the caller does with its
    // string.
    text = *derivedText;
    return true;
}

// --- Paths ------------------------------------------------------------------------------

bool UDataConverter::hasPaths() {
    if (!source)
        return false;
    if (source->hasPaths())
        return true;
    if (derivedPaths.getCount() > 0)
        return true;
    Converter* registry = Converter::instance();
    int32 count = source->countObjects();
    for (int32 i = 0; i < count; i++)
        if (registry->canConvertToPath(source->getObject(i)))
            return true;
    return false;
}

void UDataConverter::derivePaths() {
    // As with the objects, an empty result is not remembered and the source's objects are gone
    // through again on the next call.
    if (derivedPaths.getCount() > 0)
        return;
    Converter* registry = Converter::instance();
    int32 count = source->countObjects();
    for (int32 i = 0; i < count; i++) {
        FUnknown* object = source->getObject(i);
        // Skipped objects leave no gap: if the second of three objects gives no path, the count is
        // 2 and index 1 is the path of the third. Derived indexes therefore need not match those
        // of the source's objects.
        if (!object || !registry->canConvertToPath(object))
            continue;
        if (CmObject* path = takeAs(registry->convertToPath(object), FPath::kClassName))
            derivedPaths.add(path);
    }
}

int32 UDataConverter::countPaths() {
    if (!source)
        return 0;
    if (source->hasPaths())
        return source->countPaths();
    derivePaths();
    return derivedPaths.getCount();
}

FPath* UDataConverter::getPath(int32 index) {
    if (!source)
        return nullptr;
    if (source->hasPaths())
        return source->getPath(index);
    derivePaths();
    if (index < 0 || index >= derivedPaths.getCount())
        return nullptr;
    CmObject* entry = derivedPaths.at(index);
    // The class check guards the downcast from the list's general entry type.
    return entry && entry->isOfClass(FPath::kClassName, true) ? static_cast<FPath*>(entry)
                                                              : nullptr;
}

// --- Bitmap -----------------------------------------------------------------------------

bool UDataConverter::hasBitmap() {
    if (!source)
        return false;
    if (source->hasBitmap() || derivedBitmap)
        return true;
    Converter* registry = Converter::instance();
    int32 count = source->countObjects();
    for (int32 i = 0; i < count; i++)
        if (registry->canConvertToBitmap(source->getObject(i)))
            return true;
    int32 paths = source->countPaths();
    for (int32 i = 0; i < paths; i++)
        if (registry->canConvertToBitmap(asUnknown(source->getPath(i))))
            return true;
    return false;
}

UBitmap* UDataConverter::getBitmap() {
    if (!source)
        return nullptr;
    if (source->hasBitmap())
        return source->getBitmap();
    // The kept bitmap is returned again, so repeated calls give the same object and convert only
    // once.
    if (derivedBitmap)
        return derivedBitmap;
    Converter* registry = Converter::instance();
    auto tryOne = [&](FUnknown* object) {
        // As in getText, true ends the search even if the conversion gave nothing, and the caller
        // then receives the null left in derivedBitmap.
        if (!object || !registry->canConvertToBitmap(object))
            return false;
        // The first that can is converted, whatever comes of it.
        derivedBitmap =
            static_cast<UBitmap*>(takeAs(registry->convertToBitmap(object), UBitmap::kClassName));
        return true;
    };
    int32 count = source->countObjects();
    for (int32 i = 0; i < count; i++)
        if (tryOne(source->getObject(i)))
            return derivedBitmap;
    int32 paths = source->countPaths();
    for (int32 i = 0; i < paths; i++)
        if (tryOne(asUnknown(source->getPath(i))))
            return derivedBitmap;
    return nullptr;
}

}  // namespace Kestrovan
