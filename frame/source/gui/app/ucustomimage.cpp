/*
 * Draws a picture that a dropped file can replace, and carries the file's path from one showing of
 * the view to the next. What is drawn is the scaler's source: the constructor puts the given
 * bitmap there, loadImageFile swaps in a dropped or remembered picture, and resetToSkin puts the
 * image's own bitmap back. attached makes sure there is a key and loads the path stored under it;
 * removed stores the current path under the same key. customPath is set only while a file's
 * picture has been loaded, and the view holds a reference to it.
 */
#include "gui/app/ucustomimage.h"

#include <string>

#include "containers/cmarray.h"
#include "gui/app/ubaseview.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugraphicfilehandler.h"
#include "gui/graphics/uscaledbitmap.h"
#include "gui/values/idatasource.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/udrawport.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

// The customisable kind of UImage::create.
struct InstallFactory {
    // Runs while static objects are set up, so UImage::create can use the factory from then on.
    // The key is null here, which leaves it to attached to build one.
    InstallFactory() {
        UImage::customFactory = [](const URect& frame, UBitmap* bitmap, uint32 mode) -> UImage* {
            return new UCustomImage(frame, bitmap, mode, nullptr);
        };
    }
} installFactory;

UPoint sizeOf(UBitmap* bitmap) {
    return bitmap ? UPoint(bitmap->getWidth(), bitmap->getHeight()) : UPoint(0, 0);
}

}  // namespace

UCustomImage::UCustomImage(const URect& frame, UBitmap* bitmap, uint32 mode, const char* keyText)
    : UImage(frame, bitmap), mode(mode) {
    if (keyText)
        key.assignText8(keyText);
    scaler = new UScaledBitmap(bitmap, sizeOf(bitmap));
}

UCustomImage::~UCustomImage() {
    if (scaler)
        scaler->dropReference();
    if (customPath)
        customPath->dropReference();
}

CmObject* UCustomImage::clone() const {
    // The constructor has made a scaler for a null bitmap; it is dropped for one with this view's
    // source and target size, so the copy scales on its own. The path object is shared, and needs
    // a reference of its own because both destructors drop it.
    auto* copy = new UCustomImage(frame, nullptr, mode, nullptr);
    copy->key = key;
    copyInto(copy);
    copy->scaler->dropReference();
    copy->scaler = new UScaledBitmap(scaler->getSource(), scaler->getTargetSize());
    if (customPath) {
        customPath->addReference();
        copy->customPath = customPath;
    }
    return copy;
}

bool UCustomImage::drawBackground(const URect& update) {
    UDrawPort port(this);
    port.ignoreContentOffset();
    if (!(mode & kScale)) {
        UBitmap* picture = scaler->getSource();
        if (!picture)
            return true;
        // The same rectangle serves as source and target, which keeps the picture at the view's
        // origin. With a 100 by 80 picture and an update area from 50,50 to 200,200, only the part
        // from 50,50 to 100,80 is drawn.
        URect part(0, 0, picture->getWidth(), picture->getHeight());
        if (part.intersect(update))
            port.drawBitmapRect(picture, part, part, bitmapMode);
        return true;
    }
    URect local = getLocalRect();
    // Ask for the scaled picture before local is cut down to the update area; afterwards the
    // picture would be scaled to the size of the part being redrawn.
    UBitmap* picture = scaler->getScaled(UPoint(local.getWidth(), local.getHeight()));
    if (picture && local.intersect(update))
        port.drawBitmapRect(picture, local, local, bitmapMode);
    return true;
}

FNPath* UCustomImage::findImageFile(UDragPack* pack) {
    IDataSource* data = pack ? pack->getData() : nullptr;
    if (!data || !data->hasPaths())
        return nullptr;
    // The array owns the collected file types, so they go away with it on each way out.
    CmArray types;
    types.setOwnership(CmContainer::kOwns);
    UGraphicFileHandler::collectFileTypes(types, false);
    for (int32 i = 0; i < data->countPaths(); i++) {
        FPath* path = data->getPath(i);
        if (!path || !path->isOfClass(FNPath::kClassName, true))
            continue;
        if (types.containsEqual(&path->getFileType())) {
            path->addReference();
            return static_cast<FNPath*>(path);
        }
    }
    return nullptr;
}

bool UCustomImage::loadImageFile(FNPath* path) {
    if (!path)
        return false;
    auto* picture = new UDIBitmap(path, 24);
    // A picture without a first row did not load. The test comes before the scaler or customPath
    // is touched, so a failure leaves the present picture in place.
    if (!picture->getRow(0)) {
        picture->dropReference();
        return false;
    }
    scaler->setSource(picture);
    // The new reference is taken before the old one is dropped, because path may be the very
    // object customPath already holds.
    path->addReference();
    if (customPath)
        customPath->dropReference();
    customPath = path;
    picture->dropReference();
    return true;
}

bool UCustomImage::isOverForeignView() {
    UWindow* window = getWindow();
    UDesktop* desktop = UDesktop::peekInstance();
    Point mouse;
    if (!window || !desktop || !desktop->getMousePosition(mouse))
        return false;
    window->screenToLocalPoint(mouse);
    UView* found = window->findViewAt(mouse, true, nullptr);
    if (!found || found == this)
        return false;
    if (found->isOfClass(UImage::kClassName, true))
        return false;
    return !found->isOfClass("UFrame", true);
}

bool UCustomImage::onDragEnter(const Point&, UDragPack* pack) {
    if (isOverForeignView())
        return false;
    FNPath* file = findImageFile(pack);
    if (!file)
        return false;
    // Only the existence of a usable file matters here; onDrop looks for it again.
    file->dropReference();
    return true;
}

bool UCustomImage::onDragOver(const Point&, UDragPack*) {
    return !isOverForeignView();
}

int32 UCustomImage::onDrop(const Point&, UDragPack* pack) {
    FNPath* file = findImageFile(pack);
    if (!file)
        return 0;
    if (loadImageFile(file))
        invalidRect(getLocalRect());
    file->dropReference();
    return 2;
}

void UCustomImage::buildKey() {
    // With skin "Dark" and base view "Main" the key becomes the class name followed by \Dark\Main.
    // A part that is missing or empty is left out together with its backslash. The base view is
    // found through the ancestors, so the view must already be attached.
    std::string text = kClassName;
    if (UIWizard* wizard = UIWizard::peekDefault()) {
        String skin;
        if (UIDescription* description = wizard->peekDescription())
            if (description->getHeaderInfo("Skin-Name", skin) && !skin.isEmpty()) {
                skin.narrow(65001);
                if (skin.chars8())
                    text += std::string("\\") + skin.chars8();
            }
    }
    if (UView* base = findAncestorByClass(UBaseView::kClassName)) {
        const char* name = static_cast<UBaseView*>(base)->getName();
        if (name && *name)
            text += std::string("\\") + name;
    }
    key.assignText8(text.c_str());
}

void UCustomImage::attached(UView* parent) {
    UImage::attached(parent);
    if (key.isEmpty())
        buildKey();
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool)
        return;
    String group(key);
    group.narrow(65001);
    // If the stored file no longer reads, loadImageFile changes nothing: the skin's bitmap stays,
    // customPath stays null, and removed then leaves the stored entry alone.
    CmObject* stored = pool->getObject(group.chars8(), kPathKey, FNPath::kClassName, 0);
    if (stored)
        loadImageFile(static_cast<FNPath*>(stored));
}

void UCustomImage::removed(UView* parent) {
    FDefaultPool* pool = FDefaultPool::instance();
    if (customPath && pool && !key.isEmpty()) {
        String group(key);
        group.narrow(65001);
        // The pool gets a clone, so the view's own path object and its reference stay with the
        // view.
        pool->setObject(group.chars8(), kPathKey, customPath->clone(), 0);
    }
    UImage::removed(parent);
}

void UCustomImage::resetToSkin() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (pool && !key.isEmpty()) {
        String group(key);
        group.narrow(65001);
        pool->setObject(group.chars8(), kPathKey, nullptr, 0);
    }
    if (customPath)
        customPath->dropReference();
    customPath = nullptr;
    // Nothing is redrawn when the image's own bitmap is already the source.
    if (scaler->getSource() != shown) {
        scaler->setSource(shown);
        invalidRect(getLocalRect());
        if (UWindow* window = getWindow())
            window->updateNow();
    }
}

}  // namespace Kestrovan
