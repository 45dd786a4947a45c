/*
 * Turns pixel data from memory, callbacks, files, PNG and JPEG into images held as Cairo ARGB32
 * surfaces, and creates the contexts that draw on such surfaces. Data providers feed the image
 * creators, which validate the input, read or decode it and hand the finished surface to a new
 * image object. Bitmap contexts draw straight into the caller's memory where its layout allows, or
 * into a separate surface that toSurface and fromSurface can convert to and from. Each thread
 * keeps at most one finished drawing, so a new context over the same memory can take it instead of
 * building one.
 */
#include "coregraphics/cgimage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "coregraphics/cgobjects.h"
#include "coregraphics/jpegdecoder.h"

// Comes in two kinds that share info: a block of memory (data, size, releaseData) or a stream of
// callbacks (sequential). A null sequential.getBytes marks the memory kind, and readers test
// exactly that.
struct CGDataProviderObject : CFTypeObject {
    // Each creator fills in the callbacks of its own kind only, so the other kind's stay null and
    // are skipped. releaseData runs even when data is null, because info may still need releasing.
    ~CGDataProviderObject() override {
        if (releaseData)
            releaseData(info, data, size);
        if (sequential.releaseInfo)
            sequential.releaseInfo(info);
    }
    void* info = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    CGDataProviderReleaseDataCallback releaseData = nullptr;
    CGDataProviderSequentialCallbacks sequential{};
};

namespace CGStandIn {

void toSurface(const unsigned char* data, size_t bytesPerRow, cairo_surface_t* surface,
               bool skipAlpha) {
    // Boxes hold left, top, right and bottom, with right and bottom exclusive; this one covers the
    // whole surface.
    int box[4] = {0, 0, cairo_image_surface_get_width(surface),
                  cairo_image_surface_get_height(surface)};
    toSurface(data, bytesPerRow, surface, skipAlpha, box);
}

void fromSurface(cairo_surface_t* surface, unsigned char* data, size_t bytesPerRow,
                 bool skipAlpha) {
    int box[4] = {0, 0, cairo_image_surface_get_width(surface),
                  cairo_image_surface_get_height(surface)};
    fromSurface(surface, data, bytesPerRow, skipAlpha, box);
}

namespace {

// Turns count pixels between A,R,G,B bytes and native-endian ARGB32 words
// (the same byte swap both ways on a little-endian machine, a copy on a
// big-endian one), from in to out, which may be the same; opaque is ORed
// into every result (the alpha bits of the side written, or 0). Four pixels
// at a time, as one vector.
void convertPixels(const unsigned char* in, unsigned char* out, int count, uint32_t opaque) {
    // Known at compile time, so only the branch for this machine's byte order is built into the
    // loops below.
    constexpr bool swap = std::endian::native == std::endian::little;
    int i = 0;
#if defined(__SSE2__)
    // The swap as two word shuffles and a swap of the bytes in each word.
    const __m128i alpha = _mm_set1_epi32(int(opaque));
    // Each group is loaded whole before it is stored, which is what lets in and out be the same
    // memory.
    for (; i + 4 <= count; i += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(i) * 4));
        // Within each pixel the bytes A R G B become G B A R here, and the shifts below swap each
        // pair to B G R A, which a little-endian machine reads as the word 0xAARRGGBB.
        p = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xB1), 0xB1);
        p = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(p, 8), _mm_srli_epi16(p, 8)), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(i) * 4), p);
    }
#else
    using Four = uint32_t __attribute__((vector_size(16)));
    for (; i + 4 <= count; i += 4) {
        Four p;
        // Copied with memcpy because the caller's rows need not be aligned for a vector or even
        // for a word.
        std::memcpy(&p, in + size_t(i) * 4, sizeof p);
        // Reverses the four bytes: 0x11223344 gives 0x44000000, 0x11, 0x330000 and 0x2200,
        // together 0x44332211.
        if constexpr (swap)
            p = (p << 24) | (p >> 24) | ((p << 8) & 0xFF0000u) | ((p >> 8) & 0xFF00u);
        p |= opaque;
        std::memcpy(out + size_t(i) * 4, &p, sizeof p);
    }
#endif
    // The up to three pixels left over from the groups of four: a count of 10 takes two groups and
    // then two single pixels. The result must match the vector path bit for bit.
    for (; i < count; i++) {
        uint32_t p;
        std::memcpy(&p, in + size_t(i) * 4, 4);
        if constexpr (swap)
            p = __builtin_bswap32(p);
        p |= opaque;
        std::memcpy(out + size_t(i) * 4, &p, 4);
    }
}

// The alpha bits of a native ARGB32 word and of an A,R,G,B pixel read as a
// native word.
constexpr uint32_t kNativeAlpha = 0xFF000000u;
// A is the first byte in memory, which is the lowest byte of a little-endian word and the highest
// of a big-endian one.
constexpr uint32_t kBytesAlpha = std::endian::native == std::endian::little ? 0xFFu : 0xFF000000u;

// Converts the box's pixels of every row from source to target (rows of
// their own strides; the same memory for a conversion in place).
void convertBox(const unsigned char* source, size_t sourceRow, unsigned char* target,
                size_t targetRow, uint32_t opaque, const int* box) {
    // A box of {2, 1, 5, 3} converts rows 1 and 2, three pixels each, starting 8 bytes into the
    // row. Pixels outside the box are left untouched.
    for (int y = box[1]; y < box[3]; y++)
        convertPixels(source + size_t(y) * sourceRow + size_t(box[0]) * 4,
                      target + size_t(y) * targetRow + size_t(box[0]) * 4, box[2] - box[0], opaque);
}

}  // namespace

void toSurface(const unsigned char* data, size_t bytesPerRow, cairo_surface_t* surface,
               bool skipAlpha, const int* box) {
    if (box[0] >= box[2] || box[1] >= box[3])
        return;
    // Cairo may still hold drawing that has not reached the pixels, so it is flushed before they
    // are accessed directly. The matching mark_dirty afterwards tells Cairo that they changed
    // behind its back.
    cairo_surface_flush(surface);
    convertBox(data, bytesPerRow, cairo_image_surface_get_data(surface),
               size_t(cairo_image_surface_get_stride(surface)), skipAlpha ? kNativeAlpha : 0, box);
    cairo_surface_mark_dirty_rectangle(surface, box[0], box[1], box[2] - box[0], box[3] - box[1]);
}

void fromSurface(cairo_surface_t* surface, unsigned char* data, size_t bytesPerRow, bool skipAlpha,
                 const int* box) {
    if (box[0] >= box[2] || box[1] >= box[3])
        return;
    // Only the flush is needed in this direction: the surface is read here, so there is nothing to
    // mark dirty.
    cairo_surface_flush(surface);
    convertBox(cairo_image_surface_get_data(surface),
               size_t(cairo_image_surface_get_stride(surface)), data, bytesPerRow,
               skipAlpha ? kBytesAlpha : 0, box);
}

}  // namespace CGStandIn

// The memory is borrowed, not copied: it must stay valid until releaseData is called, when the
// provider is destroyed.
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
    auto* provider = new CGDataProviderObject;
    provider->info = info;
    provider->data = data;
    // Null data counts as empty whatever size was passed, so no reader goes through the null
    // pointer. releaseData later receives this stored size.
    provider->size = data ? size : 0;
    provider->releaseData = releaseData;
    return provider;
}

CGDataProviderRef CGDataProviderCreateSequential(
    void* info, const CGDataProviderSequentialCallbacks* callbacks) {
    // On a null return releaseInfo has not been called, so info still belongs to the caller.
    if (!callbacks || !callbacks->getBytes)
        return nullptr;
    auto* provider = new CGDataProviderObject;
    provider->info = info;
    // The callback table is copied, so the caller's struct need not outlive this call; info must.
    provider->sequential = *callbacks;
    return provider;
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) {
    CFRetain(provider);
    return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider) {
    CFRelease(provider);
}

namespace {

// All the provider's bytes up to size, or false when it has fewer.
bool readProvider(CGDataProviderObject* provider, unsigned char* bytes, size_t size) {
    // A memory provider may hold more than is asked for; the surplus is ignored.
    if (!provider->sequential.getBytes) {
        if (provider->size < size)
            return false;
        std::memcpy(bytes, provider->data, size);
        return true;
    }
    // Starts from the beginning each time, so one provider can serve several images if it supports
    // rewinding.
    if (provider->sequential.rewind)
        provider->sequential.rewind(provider->info);
    size_t done = 0;
    while (done < size) {
        size_t got = provider->sequential.getBytes(provider->info, bytes + done, size - done);
        // Zero means the stream ended early. A count above what was asked for is refused as well,
        // since adding it would carry done past size and make size - done wrap around.
        if (got == 0 || got > size - done)
            return false;
        done += got;
    }
    return true;
}

cairo_surface_t* newSurface(size_t width, size_t height) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    // Cairo reports failure through an error surface, never a null pointer, and that surface has
    // to be destroyed too. Callers of this function only need to test for null.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// Also keeps width * 4 and the casts to int well within range: the widest row takes 131068 bytes.
constexpr size_t kMaxSide = 32767;  // Cairo's limit for image surfaces

}  // namespace

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat*, bool shouldInterpolate,
                         CGColorRenderingIntent) {
    // Two layouts are accepted: packed R,G,B of 24 bits without alpha, and A,R,G,B of 32 bits
    // whose alpha is premultiplied, straight or ignored. The decode array and the rendering intent
    // have no effect.
    uint32_t alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
    bool rgb24 = bitsPerPixel == 24 && alpha == kCGImageAlphaNone;
    bool argb =
        bitsPerPixel == 32 && (alpha == kCGImageAlphaPremultipliedFirst ||
                               alpha == kCGImageAlphaFirst || alpha == kCGImageAlphaNoneSkipFirst);
    if (!provider || !space || bitsPerComponent != 8 || !(rgb24 || argb) || width == 0 ||
        height == 0 || width > kMaxSide || height > kMaxSide ||
        bytesPerRow < width * (bitsPerPixel / 8))
        return nullptr;
    // A private copy, so the premultiplying below never alters the provider's data. The last row
    // must be complete with its padding: a 24-bit image of 10 by 4 pixels with 32 bytes per row
    // needs 128 bytes, not 126.
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[bytesPerRow * height]);
    if (!bytes || !readProvider(provider, bytes.get(), bytesPerRow * height))
        return nullptr;
    cairo_surface_t* surface = newSurface(width, height);
    if (!surface)
        return nullptr;
    // Words are composed by value, so this works in either byte order: the bytes 12, 34, 56 (hex)
    // become 0xFF123456, fully opaque.
    if (rgb24) {
        int stride = cairo_image_surface_get_stride(surface);
        unsigned char* target = cairo_image_surface_get_data(surface);
        for (size_t y = 0; y < height; y++) {
            const unsigned char* in = bytes.get() + y * bytesPerRow;
            auto* out = reinterpret_cast<uint32_t*>(target + y * stride);
            for (size_t x = 0; x < width; x++, in += 3)
                out[x] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
        }
        // The pixels were written directly, so Cairo has to be told before it uses the surface.
        cairo_surface_mark_dirty(surface);
    } else {
        // Done while the pixels are still A,R,G,B bytes, with p[0] the alpha, which itself stays
        // unchanged. A colour of 200 at alpha 128 gives (25600 + 127) / 255 = 100, and at alpha
        // 255 it stays 200.
        if (alpha == kCGImageAlphaFirst) {
            // Cairo keeps colours premultiplied by alpha.
            for (size_t y = 0; y < height; y++) {
                unsigned char* p = bytes.get() + y * bytesPerRow;
                for (size_t x = 0; x < width; x++, p += 4)
                    for (int c = 1; c < 4; c++) p[c] = uint8_t((p[c] * p[0] + 127) / 255);
            }
        }
        CGStandIn::toSurface(bytes.get(), bytesPerRow, surface,
                             alpha == kCGImageAlphaNoneSkipFirst);
    }
    auto* image = new CGImageObject;
    // The image takes over the only reference to the surface, so it is not destroyed here.
    image->surface = surface;
    image->width = width;
    image->height = height;
    image->interpolate = shouldInterpolate;
    return image;
}

CGImageRef CGImageRetain(CGImageRef image) {
    CFRetain(image);
    return image;
}

void CGImageRelease(CGImageRef image) {
    CFRelease(image);
}

// A null image has width and height 0.
size_t CGImageGetWidth(CGImageRef image) {
    return image ? image->width : 0;
}

size_t CGImageGetHeight(CGImageRef image) {
    return image ? image->height : 0;
}

namespace {

// The surface and Cairo context kept by keepMemoryDrawing; released with
// the thread.
struct KeptDrawing {
    ~KeptDrawing() { release(); }
    // Clearing the fields afterwards makes a second call harmless, and the destructor relies on
    // that after an explicit release. Either pointer may be null, as a surface can be kept without
    // its Cairo context.
    void release() {
        if (drawing.cairo)
            cairo_destroy(drawing.cairo);
        if (drawing.surface)
            cairo_surface_destroy(drawing.surface);
        drawing = {};
    }
    CGStandIn::MemoryDrawing drawing;
};
// One per thread, so no lock is needed; a drawing can only be taken again on the thread that kept
// it.
thread_local KeptDrawing tKept;

}  // namespace

CGStandIn::MemoryDrawing CGStandIn::takeMemoryDrawing(unsigned char* data, size_t width,
                                                      size_t height, size_t bytesPerRow) {
    cairo_surface_t* kept = tKept.drawing.surface;
    // All four values must agree, because a surface's size and stride are fixed when it is made.
    // The same memory with a different width gets a new surface, and the kept one stays where it
    // is.
    if (kept && cairo_image_surface_get_data(kept) == data &&
        size_t(cairo_image_surface_get_width(kept)) == width &&
        size_t(cairo_image_surface_get_height(kept)) == height &&
        size_t(cairo_image_surface_get_stride(kept)) == bytesPerRow) {
        // The slot is emptied as ownership passes to the caller, so two contexts never share one
        // drawing.
        MemoryDrawing taken = tKept.drawing;
        tKept.drawing = {};
        return taken;
    }
    MemoryDrawing made;
    // The surface refers to the caller's memory without owning it. The result carries no Cairo
    // context, which tells CGBitmapContextCreate to make one; a null surface reports failure.
    made.surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, int(width),
                                                       int(height), int(bytesPerRow));
    if (cairo_surface_status(made.surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(made.surface);
        made.surface = nullptr;
    }
    return made;
}

// Takes the surface and Cairo context away from a context that is done with them, and either keeps
// them for takeMemoryDrawing or destroys them. The context's pointers are cleared at once, so it
// cannot release them a second time.
void CGStandIn::keepMemoryDrawing(CGContextObject* context) {
    MemoryDrawing drawing{context->surface, context->cairo};
    context->surface = nullptr;
    context->cairo = nullptr;
    // A surface only this context held, unharmed, is as good as a new one
    // over the same memory: it reads and writes the memory itself.
    if (cairo_surface_get_reference_count(drawing.surface) != context->surfaceReferences ||
        cairo_surface_status(drawing.surface) != CAIRO_STATUS_SUCCESS ||
        cairo_get_reference_count(drawing.cairo) != 1) {
        cairo_destroy(drawing.cairo);
        cairo_surface_destroy(drawing.surface);
        return;
    }
    // The Cairo context only when nothing but its transform, antialiasing
    // and path differ from a new one's.
    bool restored =
        std::none_of(context->saved.begin(), context->saved.end(),
                     [](const CGContextObject::Saved& level) { return level.cairoSaved; });
    // A state pushed with cairo_save and not popped would leak into the next context, so any such
    // level rules out the Cairo context. The surface is still kept on its own in that case.
    if (context->pristine && restored && cairo_status(drawing.cairo) == CAIRO_STATUS_SUCCESS) {
        // A path left unfinished would otherwise become part of the next context's first drawing.
        // The transform needs no reset here, as CGBitmapContextCreate compares and sets it.
        cairo_new_path(drawing.cairo);
        if (cairo_get_antialias(drawing.cairo) != CAIRO_ANTIALIAS_DEFAULT)
            cairo_set_antialias(drawing.cairo, CAIRO_ANTIALIAS_DEFAULT);
    } else {
        cairo_destroy(drawing.cairo);
        drawing.cairo = nullptr;
    }
    // Only one drawing is kept, so the previous one must be freed before its pointers are
    // overwritten.
    tKept.release();
    tKept.drawing = drawing;
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space,
                                   CGBitmapInfo bitmapInfo) {
    uint32_t alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
    // Only two layouts can be drawn on, both A,R,G,B of 8 bits each: premultiplied alpha, or an
    // alpha byte that is ignored.
    if (!space || bitsPerComponent != 8 || width == 0 || height == 0 || width > kMaxSide ||
        height > kMaxSide ||
        (alpha != kCGImageAlphaPremultipliedFirst && alpha != kCGImageAlphaNoneSkipFirst))
        return nullptr;
    // Without memory of its own the caller may leave the row length open: width 3 then gives 12
    // bytes. With memory given, a row length of 0 fails the next test.
    if (bytesPerRow == 0 && !data)
        bytesPerRow = width * 4;
    if (bytesPerRow < width * 4)
        return nullptr;
    bool owns = !data;
    // The trailing parentheses zero the memory, so a context without caller's memory starts fully
    // transparent.
    if (owns)
        data = new (std::nothrow) unsigned char[bytesPerRow * height]();
    if (!data)
        return nullptr;
    // Where Cairo can take the rows as they are, it draws straight into the
    // memory; elsewhere into a surface of its own.
    bool inPlace = reinterpret_cast<uintptr_t>(data) % 4 == 0 && bytesPerRow % 4 == 0 &&
                   bytesPerRow <= size_t(INT32_MAX);
    CGStandIn::MemoryDrawing drawing;
    if (inPlace)
        drawing = CGStandIn::takeMemoryDrawing(static_cast<unsigned char*>(data), width, height,
                                               bytesPerRow);
    else
        drawing.surface = newSurface(width, height);
    // Null here means that either way of getting a surface failed; memory allocated above is then
    // freed, while the caller's is left alone.
    cairo_surface_t* surface = drawing.surface;
    if (!surface) {
        if (owns)
            delete[] static_cast<unsigned char*>(data);
        return nullptr;
    }
    auto* context = new CGContextObject;
    context->surface = surface;
    context->width = width;
    context->height = height;
    context->bytesPerRow = bytesPerRow;
    context->skipAlpha = alpha == kCGImageAlphaNoneSkipFirst;
    context->inPlace = inPlace;
    // The caller's pixels come in as drawings reach them.
    context->data = static_cast<unsigned char*>(data);
    // Records who allocated the memory, so that only memory allocated here is ever freed with the
    // context.
    context->ownsData = owns;
    // CoreGraphics' base space: y up from the bottom-left corner.
    cairo_matrix_init(&context->base, 1, 0, 0, -1, 0, double(height));
    // A reused Cairo context already has line width 1 and default settings, because
    // keepMemoryDrawing keeps only pristine ones. The transform is the exception, and is set only
    // when it differs.
    if (drawing.cairo) {
        context->cairo = drawing.cairo;
        cairo_matrix_t now;
        cairo_get_matrix(context->cairo, &now);
        if (std::memcmp(&now, &context->base, sizeof now) != 0)
            cairo_set_matrix(context->cairo, &context->base);
    } else {
        context->cairo = cairo_create(surface);
        cairo_set_matrix(context->cairo, &context->base);
        // Cairo itself would start with a width of 2.
        cairo_set_line_width(context->cairo, 1);
    }
    // Has to be read after the Cairo context exists, since that holds references of its own.
    // keepMemoryDrawing compares against this number to see whether anything else still holds the
    // surface.
    context->surfaceReferences = cairo_surface_get_reference_count(surface);
    return context;
}

CGContextRef CGStandIn::createSurfaceContext(cairo_surface_t* surface, size_t width,
                                             size_t height) {
    if (!surface)
        return nullptr;
    auto* context = new CGContextObject;
    // Takes a reference of its own, so the caller keeps its reference and must still release it.
    context->surface = cairo_surface_reference(surface);
    context->width = width;
    context->height = height;
    context->cairo = cairo_create(surface);
    cairo_matrix_init(&context->base, 1, 0, 0, -1, 0, double(height));
    cairo_set_matrix(context->cairo, &context->base);
    cairo_set_line_width(context->cairo, 1);
    return context;
}

void* CGBitmapContextGetData(CGContextRef context) {
    if (!context)
        return nullptr;
    // Drawing may still be pending in Cairo or in a separate surface, so it is brought into the
    // memory before the pointer is handed out.
    context->synchronize();
    return context->data;
}

size_t CGBitmapContextGetWidth(CGContextRef context) {
    return context ? context->width : 0;
}

size_t CGBitmapContextGetHeight(CGContextRef context) {
    return context ? context->height : 0;
}

size_t CGBitmapContextGetBytesPerRow(CGContextRef context) {
    return context ? context->bytesPerRow : 0;
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
    if (!context || !context->surface)
        return nullptr;
    // The whole surface is copied below, and the caller's pixels may so far have come in only
    // where something was drawn, so the rest is fetched first.
    context->prepareAllPixels();
    cairo_surface_flush(context->surface);
    cairo_surface_t* copy = newSurface(context->width, context->height);
    if (!copy)
        return nullptr;
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, context->surface, 0, 0);
    // SOURCE replaces the target's pixels, alpha included, instead of blending. The image is a
    // snapshot that later drawing on the context does not change.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto* image = new CGImageObject;
    image->surface = copy;
    image->width = context->width;
    image->height = context->height;
    return image;
}

namespace {

// Pairs with the new[] in CGDataProviderCreateWithFilename.
void freeFileBytes(void*, const void* data, size_t) {
    delete[] static_cast<const unsigned char*>(data);
}

// A read position over borrowed bytes; at never exceeds size, which readPNGBytes relies on when it
// subtracts them.
struct PNGReader {
    const unsigned char* bytes;
    size_t size;
    size_t at;
};

cairo_status_t readPNGBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PNGReader*>(closure);
    // Compares with what is left rather than adding to at, which could overflow. With 100 bytes
    // and at 96, a request for 8 fails and consumes nothing.
    if (length > reader->size - reader->at)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// The bytes of a provider: its data, or a sequential one read to its end
// in blocks into the copy; null when there are none.
const unsigned char* providerBytes(CGDataProviderRef source, std::unique_ptr<unsigned char[]>& copy,
                                   size_t& size) {
    size = source->size;
    // Memory is returned as it is and belongs to the provider; copy stays empty. For a stream the
    // result points into copy and lives only as long as copy does.
    if (!source->sequential.getBytes)
        return static_cast<const unsigned char*>(source->data);
    size_t capacity = 0;
    size = 0;
    if (source->sequential.rewind)
        source->sequential.rewind(source->info);
    for (;;) {
        // Capacity starts at 4096 and doubles when full, so a stream of 10000 bytes grows through
        // 8192 to 16384. This also ensures that getBytes is never asked for 0 bytes, whose answer
        // would look like the end.
        if (size == capacity) {
            size_t grown = capacity ? capacity * 2 : 4096;
            std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[grown]);
            if (!larger)
                return nullptr;
            if (size)
                std::memcpy(larger.get(), copy.get(), size);
            copy = std::move(larger);
            capacity = grown;
        }
        size_t got = source->sequential.getBytes(source->info, copy.get() + size, capacity - size);
        // Unlike in readProvider the length is not known beforehand, so 0 is the normal end and
        // the bytes gathered so far are kept.
        if (got == 0 || got > capacity - size)
            break;
        size += got;
    }
    return copy.get();
}

}  // namespace

CGDataProviderRef CGDataProviderCreateWithFilename(const char* filename) {
    if (!filename)
        return nullptr;
    FILE* file = std::fopen(filename, "rb");
    if (!file)
        return nullptr;
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
    // The length is found by seeking to the end; each step runs only if the one before succeeded,
    // and the file is closed on every path.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long length = ok ? std::ftell(file) : -1;
    ok = length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        size = size_t(length);
        // An empty file still gets one byte allocated, and yields a valid provider of size 0.
        bytes.reset(new (std::nothrow) unsigned char[size ? size : 1]);
        ok = bytes && std::fread(bytes.get(), 1, size, file) == size;
    }
    std::fclose(file);
    if (!ok)
        return nullptr;
    // release() passes the buffer to the provider, which frees it through freeFileBytes.
    return CGDataProviderCreateWithData(nullptr, bytes.release(), size, freeFileBytes);
}

CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*,
                                            bool shouldInterpolate, CGColorRenderingIntent) {
    if (!source)
        return nullptr;
    // Must outlive the decoding, as the reader points into it when the provider is a stream.
    std::unique_ptr<unsigned char[]> copy;
    size_t size = 0;
    const unsigned char* bytes = providerBytes(source, copy, size);
    PNGReader reader{bytes, size, 0};
    if (!reader.bytes)
        return nullptr;
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPNGBytes, &reader);
    // Truncated or malformed data shows up here as an error surface, which also has to be
    // destroyed.
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    int width = cairo_image_surface_get_width(decoded);
    int height = cairo_image_surface_get_height(decoded);
    if (width <= 0 || height <= 0 || size_t(width) > kMaxSide || size_t(height) > kMaxSide) {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    // Every image of the stand-in is ARGB32: an RGB24 picture is drawn over.
    cairo_surface_t* surface = newSurface(size_t(width), size_t(height));
    if (!surface) {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, decoded, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(decoded);
    // Finishes the copy, so the image's pixels can be read directly from here on.
    cairo_surface_flush(surface);
    auto* image = new CGImageObject;
    image->surface = surface;
    image->width = size_t(width);
    image->height = size_t(height);
    image->interpolate = shouldInterpolate;
    return image;
}

namespace {

// Decodes into a new surface (ARGB32, opaque); null on any error.
cairo_surface_t* decodeJPEG(const unsigned char* bytes, size_t size) {
    CGStandIn::JPEGDecoder decoder;
    if (!decoder.decode(bytes, size))
        return nullptr;
    cairo_surface_t* surface = newSurface(decoder.width(), decoder.height());
    if (!surface)
        return nullptr;
    unsigned char* data = cairo_image_surface_get_data(surface);
    size_t stride = size_t(cairo_image_surface_get_stride(surface));
    // Points into the decoder's own buffer, so the decoder must live until the loop ends. Its rows
    // follow each other without padding, so in runs on across rows while the surface's rows are
    // placed by stride.
    const uint8_t* in = decoder.rgb().data();
    for (size_t y = 0; y < decoder.height(); y++) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (size_t x = 0; x < decoder.width(); x++, in += 3)
            row[x] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

CGImageRef CGImageCreateWithJPEGDataProvider(CGDataProviderRef source, const CGFloat*,
                                             bool shouldInterpolate, CGColorRenderingIntent) {
    if (!source)
        return nullptr;
    std::unique_ptr<unsigned char[]> copy;
    size_t size = 0;
    const unsigned char* bytes = providerBytes(source, copy, size);
    // A stream that ends at once gives a non-null pointer with size 0, so both are tested before
    // decoding.
    cairo_surface_t* surface = bytes && size ? decodeJPEG(bytes, size) : nullptr;
    if (!surface)
        return nullptr;
    auto* image = new CGImageObject;
    // The size is read back from the surface, as the decoder is already gone; the image takes over
    // the surface's only reference.
    image->surface = surface;
    image->width = size_t(cairo_image_surface_get_width(surface));
    image->height = size_t(cairo_image_surface_get_height(surface));
    image->interpolate = shouldInterpolate;
    return image;
}
