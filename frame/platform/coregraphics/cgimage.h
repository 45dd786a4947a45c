// Images, data providers and bitmap contexts of the CoreGraphics stand-in.
// Pixel memory is 8 bits per component, rows from the top of the picture
// (pixel (0, 0) is the first row in memory). 32-bit pixels are A,R,G,B bytes
// (alpha first) or, with kCGImageAlphaNoneSkipFirst, an ignored byte and
// R,G,B; 24-bit pixels of images are R,G,B.
#pragma once

#include "coregraphics/cgcontext.h"

typedef uint32_t CGBitmapInfo;
enum CGImageAlphaInfo : uint32_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
};
enum : uint32_t { kCGBitmapAlphaInfoMask = 0x1F };
enum CGColorRenderingIntent { kCGRenderingIntentDefault = 0 };

struct CGDataProviderObject;
typedef CGDataProviderObject* CGDataProviderRef;

typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);
typedef size_t (*CGDataProviderGetBytesCallback)(void* info, void* buffer, size_t count);
typedef off_t (*CGDataProviderSkipForwardCallback)(void* info, off_t count);
typedef void (*CGDataProviderRewindCallback)(void* info);
typedef void (*CGDataProviderReleaseInfoCallback)(void* info);

struct CGDataProviderSequentialCallbacks {
    unsigned int version;
    CGDataProviderGetBytesCallback getBytes;
    CGDataProviderSkipForwardCallback skipForward;
    CGDataProviderRewindCallback rewind;
    CGDataProviderReleaseInfoCallback releaseInfo;
};

// A provider over the caller's bytes, which must live until the provider is
// released (then releaseData, when given, is called).
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
// A provider that reads its bytes through the callbacks; releaseInfo is
// called when the provider is released.
CGDataProviderRef CGDataProviderCreateSequential(
    void* info, const CGDataProviderSequentialCallbacks* callbacks);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

// Reads the provider's pixels at once (an image is a copy). Supported: 8 bits
// per component, 32 bits per pixel with alpha first (premultiplied or not) or
// skipped, and 24 bits per pixel without alpha. Null for anything else, for a
// row length too short for the width, or when the provider has too few bytes.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);

// A context drawing into width x height pixels of 32 bits, alpha first
// (premultiplied) or skipped, at data (rows of bytesPerRow) or, with data
// null, into memory of its own. Null for other formats or a row length too
// short.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space,
                                   CGBitmapInfo bitmapInfo);
// The pixel memory, synchronised first.
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
// An image of what the context holds now.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);

// A provider over the bytes of a file, read when the provider is made; null
// when the file cannot be read.
CGDataProviderRef CGDataProviderCreateWithFilename(const char* filename);
// An image decoded from the PNG bytes of the provider; null when they are no
// PNG picture (or a picture wider or higher than 32767 pixels).
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat* decode,
                                            bool shouldInterpolate,
                                            CGColorRenderingIntent intent);
// An image decoded from the JPEG bytes of the provider (our own reader, see
// coregraphics/jpegdecoder.h; opaque RGB); null when they are no JPEG picture
// it takes, are damaged, or the picture is wider or higher than 32767 pixels
// or has more than 2^26 pixels.
CGImageRef CGImageCreateWithJPEGDataProvider(CGDataProviderRef source, const CGFloat* decode,
                                             bool shouldInterpolate,
                                             CGColorRenderingIntent intent);
