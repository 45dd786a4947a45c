// Picture files: a process-wide registry maps file types to graphic file
// handlers, which read a stream into a UDIBitmap and (some of them) write one
// back. The one handler of the system reads and writes Windows bitmap files
// (UBitmapFileHandler). UGraphicFormat describes a file's picture (size,
// resolutions, depth), UDibPalette holds a colour table while a file is read.
//
// The "Meta Bitmap Importer" type is only a lookup key: the fallback for data
// whose type is not recognised.
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"
#include "containers/fintattributelist.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class CmContainer;
class FFileType;
class FStream;
class UBitmap;
class UColor;
class UDIBitmap;

class UGraphicFileHandler : public CmObject {
    FCLASS(UGraphicFileHandler, CmObject)

public:
    // load's flags: read the header only (and the format, when asked).
    static constexpr int32 kHeaderOnly = 0x1;
    // The ID under which load stores the UGraphicFormat in a format list
    // ("GFmt").
    static constexpr uint32 kFormatID = 0x47466D74;

    // Reads the stream into the bitmap (32-bit pixels for every caller).
    // True when the picture was read.
    virtual bool load(UDIBitmap* bitmap, FStream* stream, int32 depth, int32 flags,
                      FIntAttributeList* formatList) = 0;
    // The archive forms of CmObject stay reachable beside them.
    using CmObject::load;
    using CmObject::save;
    virtual bool canSave() { return false; }
    virtual bool save(UBitmap* bitmap, FStream* stream, CmObject* options);
    // The view with the format's save options (a UView), or null.
    virtual CmObject* getOptionsView() { return nullptr; }
    // The text of the last failure, or null.
    virtual const char16* getErrorText() { return nullptr; }

    // Adds a copy of the type with the handler (the caller's reference is
    // taken over); false, with the handler released, when an equal type is
    // registered already.
    static bool registerHandler(const FFileType& fileType, UGraphicFileHandler* handler);
    // The handler registered for an equal type (not counted), or null.
    static UGraphicFileHandler* findHandler(const FFileType& fileType);
    // Adds copies of the registered types (never the catch-all type) to the
    // list: all of them, or only those whose handler can save.
    static void collectFileTypes(CmContainer& list, bool savableOnly);

    // The BMP type and the catch-all type.
    static FFileType& getBitmapFileType();
    static FFileType& getCatchAllFileType();
    // Once per process: names the BMP type, adds it to the known file types
    // with its detector and registers a UBitmapFileHandler for it.
    static void registerBitmapFileHandler();

    // The handler for the type, else the one for the catch-all type.
    static UGraphicFileHandler* findHandlerOrFallback(const FFileType& fileType);
};

class UBitmapFileHandler : public UGraphicFileHandler {
    FCLASS(UBitmapFileHandler, UGraphicFileHandler)

public:
    // Limits of the pictures read: wider or higher ones are refused.
    static constexpr int32 kMaxDimension = 32767;
    // The most a compressed stream is expanded to by openUncompressed.
    static constexpr int64 kMaxUncompressedSize = int64(1) << 28;

    UBitmapFileHandler() = default;
    UBitmapFileHandler(const UBitmapFileHandler& other) : errorText(other.errorText) {}

    bool load(UDIBitmap* bitmap, FStream* stream, int32 depth, int32 flags,
              FIntAttributeList* formatList) override;
    bool canSave() override { return true; }
    // Bitmaps of more than 24 bits are written as 24-bit files (bottom-up,
    // no compression, no colour table). False on a write that falls short.
    bool save(UBitmap* bitmap, FStream* stream, CmObject* options) override;
    using CmObject::load;
    using CmObject::save;
    const char16* getErrorText() override { return errorText.chars16(); }

    CmObject* clone() const override { return new UBitmapFileHandler(*this); }

    // A compression stream with a known size: a new memory stream with its
    // expanded data (at most kMaxUncompressedSize bytes), rewound; any other
    // stream with a reference added. The caller owns the answer; null stays
    // null.
    static FStream* openUncompressed(FStream* stream);

    // The messages of the failures.
    static constexpr const char16* kNoSignature = u"'BM' signature not found!";
    static constexpr const char16* kBadHeaderSize = u"Invalid info header size!";
    static constexpr const char16* kCompressed = u"Bitmap decompression not supported!";
    static constexpr const char16* kBadDepth = u"Bit depth not supported!";
    static constexpr const char16* kBadSize = u"Invalid bitmap size!";
    static constexpr const char16* kTruncated = u"The file is truncated!";
    static constexpr const char16* kNoMemory = u"Not enough memory for the bitmap!";
    static constexpr const char16* kWriteFailed = u"The file could not be written!";

private:
    bool fail(const char16* text);

    FString errorText;
};

class UGraphicFormat : public CmObject {
    FCLASS(UGraphicFormat, CmObject)

public:
    UGraphicFormat() = default;
    UGraphicFormat(const UPoint& size, int32 hResolution, int32 vResolution, int32 depth)
        : size(size),
          hResolution(hResolution),
          vResolution(vResolution),
          depth(depth),
          kind(depth < 24 ? 1 : 2) {}
    CmObject* clone() const override {
        auto* copy = new UGraphicFormat(size, hResolution, vResolution, depth);
        copy->kind = kind;
        return copy;
    }

    UPoint size;
    int32 hResolution = 0;
    int32 vResolution = 0;
    int32 depth = 0;
    // 1 up to 23 bits, 2 from 24 bits.
    int32 kind = 0;
};

class UDibPalette : public CmObject {
    FCLASS(UDibPalette, CmObject)

public:
    explicit UDibPalette(int32 count);
    UDibPalette(const UDibPalette& other);
    ~UDibPalette() override;
    UDibPalette& operator=(const UDibPalette&) = delete;

    int32 getCount() const { return count; }
    // 0x00RRGGBB; setEntry ignores and getEntry answers 0 outside the table.
    void setEntry(int32 index, uint32 value);
    uint32 getEntry(int32 index) const;
    bool getColor(int32 index, UColor& colour) const;
    CmObject* clone() const override { return new UDibPalette(*this); }

private:
    int32 count;
    uint32* entries = nullptr;
};

}  // namespace Kestrovan
