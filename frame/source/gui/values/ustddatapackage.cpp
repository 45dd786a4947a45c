/*
 * Collects objects, texts, paths and a bitmap for copying or dragging and hands them out through
 * the data source interface. The add and set methods fill it, and the get methods answer null or
 * false for what is absent. Ownership differs by kind: objects are shared, while paths and the
 * bitmap are taken over from the caller.
 */
#include "gui/values/ustddatapackage.h"

#include "gui/graphics/ubitmap.h"
#include "gui/values/uconverter.h"
#include "storage/fpath.h"

namespace Kestrovan {

const FUID IDataSource::iid{0x1C4B2851, 0xDEE64EFC, 0x81B89FB4, 0xD0E42072};
const FUID IDataPackage::iid{0xC602D174, 0xA35D4C27, 0x8166B667, 0xE33FCFDF};

UStdDataPackage::UStdDataPackage() : objects(0, 10), paths(0, 10) {
    objects.setOwnership(CmContainer::kShares);
    paths.setOwnership(CmContainer::kOwns);
}

UStdDataPackage::~UStdDataPackage() {
    if (bitmap)
        bitmap->dropReference();
}

IDataPackage* UStdDataPackage::create() {
    return new UStdDataPackage;
}

int32 UStdDataPackage::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IDataPackage>(this, id, obj) || supplyInterface<IDataSource>(this, id, obj))
        return kResultOk;
    return CmObject::getInterface(id, obj);
}

FUnknown* UStdDataPackage::getObject(int32 index) {
    if (index < 0 || index >= objects.getCount())
        return nullptr;
    CmObject* object = objects.at(index);
    return object ? static_cast<FObject*>(object) : nullptr;
}

bool UStdDataPackage::getText(String& out) {
    // An empty text counts as none, and out is left untouched.
    if (text.isEmpty())
        return false;
    out = text;
    return true;
}

bool UStdDataPackage::getRTF(String& out) {
    if (rtf.isEmpty())
        return false;
    out = rtf;
    return true;
}

FPath* UStdDataPackage::getPath(int32 index) {
    if (index < 0 || index >= paths.getCount())
        return nullptr;
    CmObject* entry = paths.at(index);
    // The class is checked before the cast because the array holds plain CmObject entries.
    return entry && entry->isOfClass(FPath::kClassName, true) ? static_cast<FPath*>(entry)
                                                              : nullptr;
}

bool UStdDataPackage::addObject(FUnknown* object) {
    auto* framework = static_cast<CmObject*>(objectOfClass(object, CmObject::kClassName));
    return framework && objects.add(framework);
}

bool UStdDataPackage::setText(const ConstString& newText) {
    text = newText;
    return true;
}

bool UStdDataPackage::setRTF(const ConstString& newText) {
    rtf = newText;
    return true;
}

bool UStdDataPackage::addPath(FPath* path) {
    // Once added, the path belongs to the package; when the result is false it stays with the
    // caller.
    return path && paths.add(path);
}

// Takes over the caller's reference, as none is added here and the destructor drops one. Setting
// the same bitmap again therefore needs a further reference, which replaces the one dropped. Null
// empties the slot.
bool UStdDataPackage::setBitmap(UBitmap* newBitmap) {
    UBitmap* old = bitmap;
    bitmap = newBitmap;
    if (old)
        old->dropReference();
    return true;
}

}  // namespace Kestrovan
