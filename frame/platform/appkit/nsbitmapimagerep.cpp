/*
 * Converts pictures between CGImage, TIFF and PNG by way of one store: straight R,G,B,A bytes,
 * rows from the top. TIFF goes through libtiff with callbacks that read and write a string in
 * memory. PNG bytes are decoded to a CGImage and then take the same path as initWithCGImage, while
 * PNG output goes through a Cairo surface. The drawing context, the TIFF reader and Cairo work
 * with premultiplied colours, so the conversions divide by alpha on the way in and multiply by it
 * on the way to Cairo.
 */
#include "appkit/nsbitmapimagerep.h"

#include <cairo.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "coregraphics/cgcolor.h"

namespace {

// TIFF bytes in memory, for libtiff's client I/O.
struct MemoryFile {
    std::string bytes;
    toff_t position = 0;
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    // The position may lie past the end, since seekProc allows it. Answering 0 there also keeps
    // the subtraction below from wrapping.
    if (size < 0 || file->position >= file->bytes.size())
        return 0;
    size_t count = std::min<size_t>(size_t(size), file->bytes.size() - file->position);
    std::memcpy(buffer, file->bytes.data() + file->position, count);
    file->position += count;
    return tmsize_t(count);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (size < 0)
        return 0;
    // A write after a seek past the end grows the string, and resize fills the gap with zero
    // bytes. A write inside the existing bytes overwrites them without changing the length.
    size_t end = size_t(file->position) + size_t(size);
    if (file->bytes.size() < end)
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, buffer, size_t(size));
    file->position = end;
    return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->bytes.size() : 0;
    // The offset is unsigned, so a step back arrives as a huge number and the sum wraps to the
    // right place: position 100 with an offset of -4 gives 96. A target before the start wraps to
    // a value far above the limit below and is refused too.
    toff_t target = base + offset;
    // Far seeks of a damaged file must not make the buffer huge.
    if (target > (toff_t(1) << 32))
        return toff_t(-1);
    file->position = target;
    return target;
}

int closeProc(thandle_t) {
    return 0;
}

toff_t sizeProc(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes.size();
}

// Answering 0 says that mapping is not available, so libtiff uses readProc instead.
int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

// The library's messages stay quiet: bad bytes are an answer, not a report.
int quietHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The TIFF handle keeps a pointer to the file, so the MemoryFile must stay in place until
// TIFFClose. Null means libtiff could not open the bytes.
TIFF* openMemory(MemoryFile& file, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    // The largest raster, 2^26 pixels of 4 bytes, plus 4096 bytes: a single allocation by libtiff
    // may take up to 268,439,552 bytes. A damaged header that asks for more fails instead.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(NSBitmapImageRep::kMaxPixels * 4 + 4096));
    TIFF* tif = TIFFClientOpenExt("memory", mode, &file, readProc, writeProc, seekProc, closeProc,
                                  sizeProc, mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

}  // namespace

// Draws the image into a premultiplied ARGB context, whatever its own format, then copies it pixel
// by pixel into the straight RGBA store. The caller owns the new representation.
NSBitmapImageRep* NSBitmapImageRep::initWithCGImage(CGImageRef image) {
    if (!image)
        return nullptr;
    size_t w = CGImageGetWidth(image), h = CGImageGetHeight(image);
    if (!w || !h || w > kMaxSide || h > kMaxSide)
        return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(nullptr, w, h, 8, w * 4, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    if (!context)
        return nullptr;
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(w), CGFloat(h)), image);
    auto* rep = new NSBitmapImageRep(w, h);
    const auto* argb = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
    // The context's row length is asked for rather than taken as w * 4, since rows may be padded.
    size_t stride = CGBitmapContextGetBytesPerRow(context);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* in = argb + y * stride + x * 4;
            uint8_t* out = &rep->rgba[(y * w + x) * 4];
            uint8_t a = in[0];
            // Undoes the premultiplying with rounding: at alpha 128 a stored 64 becomes (64 * 255
            // + 64) / 128 = 128. Alpha 0 holds no colour to recover and would divide by zero, so
            // it gives black. The cap at 255 catches a colour larger than its alpha, which would
            // otherwise wrap in the byte.
            for (int c = 0; c < 3; ++c)
                out[c] = a ? uint8_t(std::min(255, (in[c + 1] * 255 + a / 2) / a)) : 0;
            out[3] = a;
        }
    CGContextRelease(context);
    return rep;
}

NSBitmapImageRep* NSBitmapImageRep::imageRepWithData(const void* bytes, size_t size) {
    if (!bytes || size < 8)
        return nullptr;
    MemoryFile file;
    file.bytes.assign(static_cast<const char*>(bytes), size);
    // The "m" tells libtiff not to map the file into memory.
    TIFF* tif = openMemory(file, "rm");
    if (!tif)
        return nullptr;
    uint32_t w = 0, h = 0;
    NSBitmapImageRep* rep = nullptr;
    // The size is checked before the raster is allocated. The product is taken in 64 bits, because
    // two sides within kMaxSide can still exceed kMaxPixels.
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) &&
        w && h && w <= kMaxSide && h <= kMaxSide && uint64_t(w) * h <= kMaxPixels) {
        std::vector<uint32_t> raster(size_t(w) * h);
        char message[1024] = {};
        // The top-left orientation makes raster row 0 the top row, as in rgba, so one index serves
        // both. The last argument, 0, asks libtiff to carry on past decoding errors rather than
        // stop at the first.
        if (TIFFRGBAImageOK(tif, message) &&
            TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            rep = new NSBitmapImageRep(w, h);
            for (size_t i = 0; i < raster.size(); ++i) {
                uint32_t p = raster[i];
                uint8_t a = uint8_t(TIFFGetA(p));
                uint8_t* out = &rep->rgba[i * 4];
                // The reader hands out premultiplied colours.
                uint8_t premultiplied[3] = {uint8_t(TIFFGetR(p)), uint8_t(TIFFGetG(p)),
                                            uint8_t(TIFFGetB(p))};
                for (int c = 0; c < 3; ++c)
                    out[c] = a ? uint8_t(std::min(255, (premultiplied[c] * 255 + a / 2) / a)) : 0;
                out[3] = a;
            }
        }
    }
    TIFFClose(tif);
    return rep;
}

std::string NSBitmapImageRep::TIFFRepresentation() const {
    MemoryFile file;
    TIFF* tif = openMemory(file, "w");
    if (!tif)
        return {};
    // Marks the fourth sample as alpha that is not multiplied into the colours, which is how rgba
    // holds them. Readers would otherwise take the colours as premultiplied.
    uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // The default strip size is worked out from the width, sample and compression fields, so it
    // has to come after them.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    bool ok = true;
    std::vector<uint8_t> row(width * 4);
    for (size_t y = 0; y < height && ok; ++y) {
        // libtiff takes a buffer it may change, so it gets a copy of the row and this const method
        // leaves rgba alone.
        std::memcpy(row.data(), &rgba[y * width * 4], row.size());
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    // Closing writes out the remaining data and the directory through writeProc, so file.bytes is
    // complete only after this call.
    TIFFClose(tif);
    return ok ? file.bytes : std::string();
}

CGImageRef NSBitmapImageRep::CGImage() const {
    std::vector<uint8_t> argb(width * height * 4);
    // Moves alpha from the last byte to the first, as kCGImageAlphaFirst expects: R,G,B,A becomes
    // A,R,G,B. The colours stay straight, so no rounding takes place.
    for (size_t i = 0; i < width * height; ++i) {
        argb[i * 4] = rgba[i * 4 + 3];
        for (int c = 0; c < 3; ++c) argb[i * 4 + 1 + c] = rgba[i * 4 + c];
    }
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, argb.data(), argb.size(), nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(width, height, 8, 32, width * 4, space, kCGImageAlphaFirst,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

NSBitmapImageRep* NSBitmapImageRep::imageRepWithPNGData(const void* bytes, size_t size) {
    // The header's size is checked before anything is decoded: a few bytes
    // must not make the decoder ask for gigabytes.
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto* b = static_cast<const unsigned char*>(bytes);
    // The 24 bytes cover the signature (8), the chunk length (4), the name IHDR at 12, the width
    // at 16 and the height at 20, so the reads below stay inside the data.
    if (!b || size < 24 || std::memcmp(b, kSignature, 8) != 0 ||
        std::memcmp(b + 12, "IHDR", 4) != 0)
        return nullptr;
    // PNG numbers have the high byte first: 00 00 01 2C reads as 300.
    auto be32 = [&](size_t at) {
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
               b[at + 3];
    };
    uint32_t w = be32(16), h = be32(20);
    if (!w || !h || w > kMaxSide || h > kMaxSide || uint64_t(w) * h > kMaxPixels)
        return nullptr;
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, size, nullptr);
    CGImageRef image =
        CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    // A picture that does not decode gives a null image, which initWithCGImage turns into a null
    // result.
    NSBitmapImageRep* rep = initWithCGImage(image);
    CGImageRelease(image);
    return rep;
}

namespace {
// Cairo hands over the PNG in pieces, which are added in order to the string behind closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

// Fills a Cairo surface with premultiplied pixels and lets Cairo encode it. Cairo divides the
// alpha out again while writing, so colours of translucent pixels can come back slightly changed
// by the rounding.
std::string NSBitmapImageRep::PNGRepresentation() const {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {};
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* in = &rgba[(y * width + x) * 4];
            uint32_t a = in[3];
            uint32_t pixel = a << 24;
            // Multiplies with rounding and puts red at bit 16, green at 8 and blue at 0: a colour
            // of 200 at alpha 128 becomes 25727 / 255 = 100.
            for (int c = 0; c < 3; ++c) pixel |= ((in[c] * a + 127) / 255) << (16 - 8 * c);
            // ARGB32 is a 32-bit word in the machine's own byte order, so the whole word is copied
            // rather than single bytes.
            std::memcpy(data + y * size_t(stride) + x * 4, &pixel, 4);
        }
    // Cairo must be told that the pixels were changed behind its back before it reads the surface
    // again.
    cairo_surface_mark_dirty(surface);
    std::string png;
    bool ok = cairo_surface_write_to_png_stream(surface, appendBytes, &png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok ? png : std::string();
}
