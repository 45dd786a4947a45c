// UDIBitmap's loading constructors and saving: through the graphic file
// handler registered for the data's file type; and the file selectors of
// pictures.
#include <cstdlib>

#include "containers/cmarray.h"
#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugraphicfilehandler.h"
#include "gui/graphics/uresource.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"
#include "storage/ualert.h"
#include "storage/ufileselector.h"

namespace Kestrovan {

// Existing pixels are not moved or resized, although getRow and getRowBytes use the new size at
// once. Free the old block first and call allocate afterwards.
void UDIBitmap::setSize(const UPoint& newSize) {
    size = UPoint(newSize.h, std::abs(newSize.v));
    changed = true;
}

void UDIBitmap::startLoading(int16 opacityValue, int32 requestedDepth) {
    opacity = opacityValue;
    opaque = requestedDepth < 32;
    // Must run before a handler is looked up, so that the bitmap handler is among those found.
    UGraphicFileHandler::registerBitmapFileHandler();
}

void UDIBitmap::loadFromStream(FStream* stream) {
    // Detection reads from the stream, so the position is noted first and restored for the
    // handler. A stream that reports a negative position is read from 0.
    const int64 start = stream->tell();
    FFileType* detected = FFileType::detectFromStream(stream);
    stream->seek(start < 0 ? 0 : start, FStreamer::kSeekSet);
    // Data of an unknown type gets the catch-all type, so a handler is still looked for and the
    // stream still carries a type.
    const FFileType& type = detected ? *detected : UGraphicFileHandler::getCatchAllFileType();
    stream->setFileType(type);
    if (UGraphicFileHandler* handler = UGraphicFileHandler::findHandlerOrFallback(type))
        handler->load(this, stream, 32, 0, nullptr);
}

UDIBitmap::UDIBitmap(int32 resourceId, intptr_t module, int32 requestedDepth)
    : UBitmap(Point(1, 1)) {
    startLoading(255, requestedDepth);
    UResource resource(UResource::kData, resourceId, module);
    FStream* stream = resource.openStream();
    if (!stream)
        return;
    stream->rewind();
    loadFromStream(stream);
    // The stream from openStream is given back here; resource lives until the constructor ends and
    // so outlasts it.
    stream->dropReference();
}

UDIBitmap::UDIBitmap(FStream* stream, int32 requestedDepth) : UBitmap(Point(1, 1)) {
    startLoading(-1, requestedDepth);
    if (stream)
        loadFromStream(stream);
}

UDIBitmap::UDIBitmap(FNPath* path, int32 requestedDepth) : UBitmap(Point(1, 1)) {
    startLoading(-1, requestedDepth);
    if (!path)
        return;
    // The path is kept and counted before anything can fail, so getSourcePath answers it even when
    // the picture could not be read. The destructor drops the reference.
    path->addReference();
    sourcePath = path;
    // The handler is chosen by the path's file type; the contents are not examined as
    // loadFromStream does.
    UGraphicFileHandler* handler = UGraphicFileHandler::findHandlerOrFallback(path->getFileType());
    if (!handler || !gFileSystem)
        return;
    FStream* stream = gFileSystem->openRead(path, 5, nullptr);
    if (!stream)
        return;
    handler->load(this, stream, 32, 0, nullptr);
    gFileSystem->closeStream(stream);
}

bool UDIBitmap::saveToStream(UBitmap* bitmap, FStream* stream, bool askOptions, CmObject* options) {
    if (!bitmap || !stream)
        return false;
    UGraphicFileHandler::registerBitmapFileHandler();
    UGraphicFileHandler* handler = UGraphicFileHandler::findHandler(stream->getFileType());
    if (!handler)
        handler = UGraphicFileHandler::findHandler(UGraphicFileHandler::getBitmapFileType());
    if (!handler)
        return false;
    if (askOptions) {
        // A handler without an options view saves without asking. Otherwise a false answer from
        // the dialog ends the save before anything is written.
        if (CmObject* view = handler->getOptionsView())
            if (optionsDialog && !optionsDialog(view))
                return false;
    }
    const bool saved = handler->save(bitmap, stream, options);
    // Without askOptions a failure is told only by the return value, so no alert appears.
    if (!saved && askOptions) {
        const char16* text = handler->getErrorText();
        if (text && *text)
            showAlert(text);
    }
    return saved;
}

bool UDIBitmap::saveToFile(UBitmap* bitmap, FNPath* path, bool askOptions, CmObject* options) {
    if (!bitmap || !path || !gFileSystem)
        return false;
    // Written to memory first: a save that fails leaves the file as it was.
    FMemoryStream memory;
    // saveToStream picks its handler by the stream's type, so the memory stream must carry the
    // type of the target path.
    memory.setFileType(path->getFileType());
    if (!saveToStream(bitmap, &memory, askOptions, options))
        return false;
    FStream* file = gFileSystem->createFile(path, 2, nullptr);
    if (!file)
        return false;
    // The file exists by now; a failed copy is reported as false, and the stream is closed either
    // way.
    const bool written = memory.copyTo(file);
    gFileSystem->closeStream(file);
    return written;
}

// --- The selectors ----------------------------------------------------------------------

namespace {

// The type index of the last save; starts at 0.
int16 rememberedSaveType = 0;

}  // namespace

bool UDIBitmap::selectImageFile(FNPath& path, bool withPreview) {
    CmArray types;
    // The array owns the collected types and frees them when it goes out of scope, so the selector
    // must not outlive it.
    types.setOwnership(CmContainer::kOwns);
    UGraphicFileHandler::collectFileTypes(types, false);
    CmObject* preview = withPreview && previewMaker ? previewMaker() : nullptr;
    bool chosen = false;
    {
        // The selector lives in a block of its own: it points to the preview as view and target,
        // and must be gone before the preview's reference is dropped below.
        UFileSelector selector(UFileSelector::kOpenFile, nullptr, &types, 0, &path);
        selector.customView = preview;
        selector.target = preview;
        // Only a result above 0 means that a file was chosen; otherwise path stays as it was.
        if (selector.run() > 0) {
            path = *selector.getPath(0);
            chosen = true;
        }
    }
    if (preview)
        preview->dropReference();
    return chosen;
}

bool UDIBitmap::selectSaveFile(FNPath& path, CmObject* suggestion, CmObject*) {
    CmArray types;
    types.setOwnership(CmContainer::kOwns);
    UGraphicFileHandler::collectFileTypes(types, true);
    // A suggestion of another class is ignored, and the selector then starts without a path.
    FNPath* start = suggestion && suggestion->isOfClass(FNPath::kClassName, true)
                        ? static_cast<FNPath*>(suggestion)
                        : nullptr;
    UFileSelector selector(UFileSelector::kSave, nullptr, &types, rememberedSaveType, start);
    if (selector.run() <= 0)
        return false;
    path = *selector.getPath(0);
    const FFileType& chosenType = path.getFileType();
    // Finds the chosen type's place in the list for the next call. Without a match the former
    // index stays. The index means the same type only while collectFileTypes delivers the writable
    // types in the same order.
    for (int32 i = 0; i < types.getCount(); i++)
        if (types.at(i)->isEqual(&chosenType)) {
            rememberedSaveType = int16(i);
            break;
        }
    return true;
}

int16 UDIBitmap::getRememberedSaveType() {
    return rememberedSaveType;
}

}  // namespace Kestrovan
