/*
 * Turns a native path object into a 32-bit bitmap for a caller that names the class it wants. A
 * one-time procedure puts a converter into the registry, where it answers canConvert and convert.
 * convert repeats the canConvert test itself, so it needs no earlier call.
 */
#include "gui/values/upathtobitmapfilter.h"

#include <cstring>

#include "base/onetimeprocedure.h"
#include "containers/ffiletype.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugraphicfilehandler.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

bool isBitmapClass(const char* name) {
    return name && (std::strcmp(name, "UDIBitmap") == 0 || std::strcmp(name, "UBitmap") == 0 ||
                    std::strcmp(name, "CmObject") == 0);
}

FNPath* pathOf(FUnknown* object) {
    return static_cast<FNPath*>(objectOfClass(object, FNPath::kClassName));
}

bool registerFilter(OneTimeProcedure*) {
    Converter::instance()->addConverter(new PPathToUDIBitmapFilter);
    return true;
}

OneTimeProcedure filterProcedure(true, &registerFilter, "PPathToUDIBitmapFilter", 50);

}  // namespace

int32 ObjectConverter::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IObjectConverter>(this, id, obj))
        return kResultOk;
    return FObject::getInterface(id, obj);
}

bool PPathToUDIBitmapFilter::isSupportedImagePath(FNPath* path) {
    if (!path)
        return false;
    String extension;
    if (path->getExtension(extension)) {
        // Asking has a side effect: a "jpg" path gets the registered jpeg file type written into
        // it, when there is one, and the handler lookup below then goes by that type.
        if (extension.compareFrom(0, ConstString(u"jpg"), -1, true) == 0) {
            if (FFileType* jpeg = FFileType::findByExtension(u"jpeg"))
                path->setFileType(*jpeg);
        } else if (extension.compareFrom(0, ConstString(u"psd")) == 0) {
            return false;
        }
    }
    // Registration precedes the lookup so that findHandler can see this handler.
    UGraphicFileHandler::registerBitmapFileHandler();
    return UGraphicFileHandler::findHandler(path->getFileType()) != nullptr;
}

int32 PPathToUDIBitmapFilter::canConvert(FUnknown* object, const char* targetClass) {
    if (!isBitmapClass(targetClass))
        return kCannotConvert;
    FNPath* path = pathOf(object);
    return path && isSupportedImagePath(path) ? kCanConvert : kCannotConvert;
}

FUnknown* PPathToUDIBitmapFilter::convert(FUnknown* object, const char* targetClass) {
    if (canConvert(object, targetClass) != kCanConvert)
        return nullptr;
    // pathOf cannot give null here, because canConvert has already found the path in the same
    // object.
    auto* bitmap = new UDIBitmap(pathOf(object), 32);
    return static_cast<FUnknown*>(static_cast<FObject*>(bitmap));
}

}  // namespace Kestrovan
