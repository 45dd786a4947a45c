/*
 * Translates between blocks of bytes named by MIME type and the text, rich text, paths and picture
 * of a data source. On the way in, addData checks a block's type and size and passes it to the
 * reader for its kind; each refusal adds a line to the problems. Text and paths are converted at
 * once, while a picture is only stored and is decoded by the first getBitmap. On the way out,
 * offeredTypes lists what a source can give and write produces one such block. The two directions
 * share the type tests, and pathToUri writes URIs in the form that readUriList accepts.
 */
#include "gui/values/umimedata.h"

#include <cairo.h>

#include <cstring>

#include "corefoundation/hexdigits.h"
#include "coregraphics/cgimage.h"
#include "gui/graphics/udibitmap.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

bool sameType(const char* a, const char* b) {
    // MIME type names ignore case. A null on either side matches nothing.
    return a && b && strcasecmp(a, b) == 0;
}

bool isUtf8TextType(const char* type) {
    return sameType(type, UMimeDataSource::kUtf8Text) ||
           sameType(type, "text/plain;charset=UTF-8") || sameType(type, "UTF8_STRING");
}

bool isLatin1TextType(const char* type) {
    return sameType(type, "text/plain") || sameType(type, "STRING");
}

bool isRtfType(const char* type) {
    return sameType(type, UMimeDataSource::kRtf) || sameType(type, "application/rtf");
}

// Decodes the %XX escapes; false for a broken escape or an escaped 0.
bool unescape(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); i++) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must exist: "%4" at the end of the text is broken, while "%41" gives 4 * 16
        // + 1 = 65, the letter A. An escaped 0 is refused because the decoded path is passed on as
        // a C string and would be cut short there.
        if (i + 2 >= in.size())
            return false;
        int high = hexDigitValue(in[i + 1]), low = hexDigitValue(in[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

bool isUnreserved(unsigned char c) {
    // The slash is included so that the separators of a path stay readable in the URI.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    // Cairo calls this repeatedly with pieces of the PNG; closure is the string that write passed
    // in.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

UMimeDataSource::UMimeDataSource() : paths(0, 10) {
    paths.setOwnership(CmContainer::kOwns);
}

UMimeDataSource::~UMimeDataSource() {
    if (bitmap)
        bitmap->dropReference();
}

int32 UMimeDataSource::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IDataSource>(this, id, obj))
        return kResultOk;
    return CmObject::getInterface(id, obj);
}

bool UMimeDataSource::isKnownType(const char* type) {
    return sameType(type, kUriList) || sameType(type, kPng) || isUtf8TextType(type) ||
           isLatin1TextType(type) || isRtfType(type);
}

bool UMimeDataSource::addData(const char* type, const void* bytes, size_t size) {
    // Unknown types are accepted before any check of size or bytes, so a large block of a foreign
    // type is no problem line.
    if (!type || !isKnownType(type))
        return true;
    if (size > kMaxBlockSize) {
        refuse(std::string(type) + ": the block of " + std::to_string(size) +
               " bytes is larger than the limit of " + std::to_string(kMaxBlockSize));
        return false;
    }
    if (!bytes && size > 0) {
        refuse(std::string(type) + ": no bytes");
        return false;
    }
    const char* data = static_cast<const char*>(bytes);
    if (sameType(type, kUriList)) {
        if (haveUriList)
            return true;
        // Set before reading, so the first list counts even when some or all of its lines are
        // refused; a second list is ignored.
        haveUriList = true;
        return readUriList(data, size);
    }
    if (sameType(type, kPng)) {
        // getBitmap empties png when it decodes, so pngRead is what keeps a later block out after
        // that.
        if (!png.empty() || pngRead)
            return true;
        if (size == 0) {
            refuse(std::string(type) + ": the picture is empty");
            return false;
        }
        png.assign(data, size);
        return true;
    }
    if (isUtf8TextType(type) || isLatin1TextType(type)) {
        bool utf8 = isUtf8TextType(type);
        // A UTF-8 text is preferred to a Latin-1 one.
        if (haveText && (textIsUtf8 || !utf8))
            return true;
        String read;
        if (!readText(type, data, size, utf8, read))
            return false;
        text = read;
        haveText = !text.isEmpty();
        textIsUtf8 = utf8;
        return true;
    }
    if (isRtfType(type)) {
        if (haveRTF)
            return true;
        String read;
        // Rich text is 7-bit as written; other bytes are taken as UTF-8 when
        // they are, else as Latin-1.
        if (!readText(type, data, size, true, read)) {
            // Takes back the line that the UTF-8 attempt just added. If the cause was a zero byte
            // or the length, the Latin-1 attempt fails for the same cause and adds it again, so it
            // is reported once.
            problems.pop_back();
            if (!readText(type, data, size, false, read))
                return false;
        }
        rtf = read;
        haveRTF = !rtf.isEmpty();
        return true;
    }
    return true;
}

bool UMimeDataSource::readText(const char* type, const char* bytes, size_t size, bool utf8,
                               String& out) {
    // Some programs end the text with zeros; a zero inside it is refused.
    while (size > 0 && bytes[size - 1] == 0) size--;
    if (size > 0 && std::memchr(bytes, 0, size)) {
        refuse(std::string(type) + ": the text holds a zero byte");
        return false;
    }
    if (size > size_t(String::kMaxLength)) {
        refuse(std::string(type) + ": the text is too long");
        return false;
    }
    if (utf8) {
        std::string copy(bytes, size);
        String read;
        if (!read.assignUtf8(copy.c_str()) || (size > 0 && !read.isWideText())) {
            refuse(std::string(type) + ": the text is not valid UTF-8");
            return false;
        }
        out = read;
        return true;
    }
    std::u16string wide(size, u'\0');
    // A Latin-1 byte equals its Unicode code point, so 0xE9 becomes U+00E9. The cast to unsigned
    // char matters: where char is signed, the byte would be extended to 0xFFE9.
    for (size_t i = 0; i < size; i++) wide[i] = char16(static_cast<unsigned char>(bytes[i]));
    out.assignText16(wide.c_str(), int32(wide.size()));
    return true;
}

bool UMimeDataSource::readUriList(const char* bytes, size_t size) {
    // Each line is judged alone: good lines stay in paths although others are refused, and false
    // only says that at least one was.
    std::string list(bytes ? bytes : "", size);
    size_t start = 0;
    int32 lineNumber = 0;
    bool all = true;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted too, so the number in a problem matches the block as
        // it was sent.
        lineNumber++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        auto refuseLine = [&](const char* why) {
            refuse(std::string(kUriList) + ": line " + std::to_string(lineNumber) + " " + why);
            all = false;
        };
        if (paths.getCount() >= kMaxPaths) {
            refuseLine("is past the limit of paths");
            // Stops the whole list, so the lines after this one are neither read nor reported.
            break;
        }
        if (line.size() < 5 || strncasecmp(line.c_str(), "file:", 5) != 0) {
            refuseLine("is not a file URI");
            continue;
        }
        std::string rest = line.substr(5);
        // After "file:" may come "//host" or the path itself. For "//localhost/tmp/x" the slash is
        // at 11, the host is the 9 characters from 2, and rest becomes "/tmp/x". For "///tmp/x"
        // the host is empty, which also means this machine. "/tmp/x" skips this block.
        if (rest.compare(0, 2, "//") == 0) {
            size_t slash = rest.find('/', 2);
            std::string host =
                rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
            if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0) {
                refuseLine("names a file of another host");
                continue;
            }
            if (slash == std::string::npos) {
                refuseLine("has no path");
                continue;
            }
            rest = rest.substr(slash);
        }
        if (rest.empty() || rest[0] != '/') {
            refuseLine("has no absolute path");
            continue;
        }
        // Escapes are decoded only after the host has been split off, so an escaped slash cannot
        // shift where the path begins.
        std::string decoded;
        if (!unescape(rest, decoded)) {
            refuseLine("has a broken escape");
            continue;
        }
        // A path of exactly the buffer size is refused too, as its closing zero would not fit.
        if (decoded.size() >= size_t(FNPath::kPosixBufferSize)) {
            refuseLine("is too long for a path");
            continue;
        }
        String native;
        FNPath::decodeNativeText(decoded.c_str(), native);
        // The kind is taken from the text: "/tmp/" is a folder, "/tmp" a file. pathToUri writes
        // the slash for this purpose.
        bool folder = decoded.size() > 1 && decoded.back() == '/';
        paths.add(new FNPath(native, folder ? FPath::kFolder : FPath::kFile));
    }
    return all;
}

bool UMimeDataSource::getText(String& out) {
    if (!haveText)
        return false;
    out = text;
    return true;
}

bool UMimeDataSource::getRTF(String& out) {
    if (!haveRTF)
        return false;
    out = rtf;
    return true;
}

FPath* UMimeDataSource::getPath(int32 index) {
    if (index < 0 || index >= paths.getCount())
        return nullptr;
    // The path returned still belongs to the list; no reference is added for the caller.
    CmObject* entry = paths.at(index);
    return entry && entry->isOfClass(FPath::kClassName, true) ? static_cast<FPath*>(entry)
                                                              : nullptr;
}

UBitmap* UMimeDataSource::getBitmap() {
    if (bitmap || pngRead)
        return bitmap;
    // Set before decoding, so a picture that fails is tried and reported once; later calls return
    // null at once. The bitmap returned stays the source's, which releases it in its destructor.
    pngRead = true;
    std::string bytes = std::move(png);
    // A moved-from string may hold anything, so it is cleared. From here hasBitmap depends on
    // bitmap alone and turns false when decoding fails.
    png.clear();
    // The provider does not copy the bytes and has no release callback, so the local string must
    // stay alive and unchanged until the image is released at the end.
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
    CGImageRef image = provider ? CGImageCreateWithPNGDataProvider(provider, nullptr, false,
                                                                   kCGRenderingIntentDefault)
                                : nullptr;
    CGDataProviderRelease(provider);
    if (!image) {
        refuse(std::string(kPng) + ": the picture cannot be read");
        return nullptr;
    }
    auto* made = new UDIBitmap(Point(1, 1), 32);
    if (made->setImage(image) && made->getRow(0)) {
        bitmap = made;
    } else {
        refuse(std::string(kPng) + ": the picture cannot be made into a bitmap");
        made->dropReference();
    }
    CGImageRelease(image);
    return bitmap;
}

// --- Writing ------------------------------------------------------------------------------

std::vector<std::string> UMimeDataWriter::offeredTypes(IDataSource* source) {
    std::vector<std::string> types;
    if (!source)
        return types;
    if (source->countPaths() > 0)
        types.push_back(UMimeDataSource::kUriList);
    if (source->hasBitmap())
        types.push_back(UMimeDataSource::kPng);
    if (source->hasText()) {
        // The same text is offered under its MIME type and under the name X programs use for UTF-8
        // selections.
        types.push_back(UMimeDataSource::kUtf8Text);
        types.push_back("UTF8_STRING");
    }
    if (source->hasRTF())
        types.push_back(UMimeDataSource::kRtf);
    return types;
}

bool UMimeDataWriter::pathToUri(FPath* path, std::string& uri) {
    String full;
    std::string bytes;
    if (!path || !path->getFullPath(full) || full.isEmpty() ||
        !FNPath::encodeNativeText(full, bytes) || bytes.empty() || bytes[0] != '/')
        return false;
    // A folder ends in a slash, so that it reads back as a folder.
    if (path->isFolder() && bytes.back() != '/')
        bytes += '/';
    static const char kHex[] = "0123456789ABCDEF";
    uri = "file://";
    for (unsigned char c : bytes) {
        if (isUnreserved(c)) {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return true;
}

bool UMimeDataWriter::write(IDataSource* source, const char* type, std::string& bytes) {
    bytes.clear();
    if (!source || !type)
        return false;
    if (sameType(type, UMimeDataSource::kUriList)) {
        int32 count = source->countPaths();
        for (int32 i = 0; i < count; i++) {
            std::string uri;
            // Paths without a URI are left out; the block fails only when no path could be
            // written.
            if (pathToUri(source->getPath(i), uri))
                bytes += uri + "\r\n";
        }
        return !bytes.empty();
    }
    if (isUtf8TextType(type) || isLatin1TextType(type) || isRtfType(type)) {
        String text;
        bool rtf = isRtfType(type);
        if (!(rtf ? source->getRTF(text) : source->getText(text)))
            return false;
        String narrow(text);
        if (!narrow.narrow(65001))
            return false;
        bytes.assign(narrow.chars8(), size_t(narrow.length()));
        return true;
    }
    if (sameType(type, UMimeDataSource::kPng)) {
        UBitmap* bitmap = source->getBitmap();
        int32 width = bitmap ? bitmap->getWidth() : 0;
        int32 height = bitmap ? bitmap->getHeight() : 0;
        // The copy below reads four bytes for each pixel, so another depth or missing pixels must
        // stop here.
        if (width <= 0 || height <= 0 || bitmap->getDepth() != 32 || !bitmap->getRow(0))
            return false;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        // Cairo reports failure through the status of the surface it returns, not by a null
        // pointer, and that surface is destroyed like any other.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return false;
        }
        unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int32 y = 0; y < height; y++) {
            const uint8* row = bitmap->getRow(y);
            // Rows are placed by cairo's stride, which may be wider than width * 4.
            auto* out = reinterpret_cast<uint32*>(data + size_t(y) * size_t(stride));
            for (int32 x = 0; x < width; x++) {
                // A, R, G, B in the bitmap; premultiplied for the encoder.
                const uint8* p = row + x * 4;
                uint32 a = p[0];
                // Adding 127 rounds to the nearest: with a = 128, a colour of 100 gives 12927 /
                // 255 = 50. A full 255 gives 128, so no colour exceeds its alpha, as premultiplied
                // pixels require.
                auto mul = [a](uint32 c) { return (c * a + 127) / 255; };
                out[x] = a << 24 | mul(p[1]) << 16 | mul(p[2]) << 8 | mul(p[3]);
            }
        }
        // Cairo must be told that the pixels were changed directly, behind its drawing calls.
        cairo_surface_mark_dirty(surface);
        bool ok =
            cairo_surface_write_to_png_stream(surface, appendBytes, &bytes) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        if (!ok)
            bytes.clear();
        return ok;
    }
    return false;
}

}  // namespace Kestrovan
