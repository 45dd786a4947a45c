/*
 * Keeps a text editor's text as a block of bytes plus a width flag, and carries it between the
 * native view, attribute trees and archives. The conversions and loaders set the flag only once
 * the bytes of that width are in place, so a failed step leaves the two matching. Saving first has
 * the view store its text here; a successful load ends by showing the new text in the view.
 * Loading does not detect encodings: that is left to pushToView, which changes the buffer itself.
 */
#include "gui/values/utexteditorbuffer.h"

#include <locale.h>
#include <wctype.h>

#include <cstring>
#include <string>

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/iptr.h"

namespace Kestrovan {

namespace {

constexpr const char* kCursorKey = "Cursor";
constexpr const char* kTextKey = "Text";
constexpr const char* kDataKey = "Data";
// A text holding a zero character goes, besides "Text" (which readers of
// text values end at that zero), whole into these: its characters as bytes
// (16-bit ones with the high byte first) and its width.
constexpr const char* kWholeTextKey = "TextUnits";
constexpr const char* kWholeTextWideKey = "TextWide";
// Must stay in lower case: the search lowers the text's bytes, not this pattern.
constexpr const char kDeclaration[] = "encoding=\"utf-8\"";
constexpr uint32 kDeclarationLength = sizeof(kDeclaration) - 1;

// Letters beyond ASCII by the C library's Unicode classification.
bool isUnicodeLetter(char16 c) {
    // Made at the first call and kept for the process, so the answer does not hang on the locale
    // the program runs in. It is null where the system has no such locale.
    static locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (unicode)
        return iswalpha_l(static_cast<wint_t>(c), unicode) != 0;
    return c < 128 && ConstString::isLetterChar(c);
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char16 c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

}  // namespace

MetaClass UTextEditorBuffer::metaClass("UTextEditorBuffer", &UTextEditorBuffer::create, nullptr,
                                       &CmBuffer::metaClass, 1);

UTextEditorBuffer::UTextEditorBuffer(int32 wide) : wide(wide ? 1 : 0) {}

UTextEditorBuffer::~UTextEditorBuffer() = default;

FObject* UTextEditorBuffer::create() {
    return new UTextEditorBuffer(1);
}

const FFileType& UTextEditorBuffer::getTextFileType() {
    // Allocated once and never deleted, so the reference stays valid even while other statics are
    // being destroyed at exit.
    static FFileType& type = *new FFileType("Text File", "TXT", "txt", "txt", "txt");
    return type;
}

bool UTextEditorBuffer::widen(uint32 codePage) {
    if (wide)
        return true;
    if (!Buffer::widen(codePage))
        return false;
    wide = 1;
    return true;
}

bool UTextEditorBuffer::narrow(uint32 codePage) {
    if (!wide)
        return true;
    if (!Buffer::narrow(codePage))
        return false;
    wide = 0;
    return true;
}

void UTextEditorBuffer::detectEncoding() {
    if (wide)
        return;
    // A shorter text shrinks the window. With 3 bytes or fewer nothing is done, so a text that is
    // just the mark keeps it.
    uint32 n = getUsedSize() < kDeclarationWindow ? getUsedSize() : kDeclarationWindow;
    if (n <= 3)
        return;
    const uint8* bytes = getData();
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        // The mark goes before the conversion; left in, it would become the character U+FEFF at
        // the head of the 16-bit text.
        makeRoomAt(0, -3);
        widen(kUtf8CodePage);
        return;
    }
    // The bound keeps a whole pattern of 16 characters inside the window: with 128 bytes the last
    // start is 112, and with fewer than 16 the loop does not run.
    for (uint32 start = 0; start + kDeclarationLength <= n; start++) {
        uint32 i = 0;
        while (i < kDeclarationLength &&
               lowerAscii(static_cast<char>(bytes[start + i])) == kDeclaration[i])
            i++;
        if (i == kDeclarationLength) {
            widen(kUtf8CodePage);
            return;
        }
    }
}

void UTextEditorBuffer::reset(int32 newWide) {
    wide = newWide ? 1 : 0;
    setUsedSize(0);
}

void UTextEditorBuffer::assign(const UTextEditorBuffer& other) {
    if (&other == this)
        return;
    // The width has to travel with the bytes: the same 10 bytes are 5 characters when wide and 10
    // when not.
    copyFrom(other);
    wide = other.wide;
}

bool UTextEditorBuffer::containsAlphanumeric() const {
    const uint8* bytes = getData();
    if (!bytes)
        return false;
    if (wide) {
        uint32 count = getUsedSize() / 2;
        for (uint32 i = 0; i < count; i++) {
            char16 c;
            // Copied out because the byte block is not an array of char16. Each unit is tested
            // alone; surrogate pairs are not joined.
            std::memcpy(&c, bytes + i * 2, sizeof(c));
            if ((c >= u'0' && c <= u'9') || isUnicodeLetter(c))
                return true;
        }
        return false;
    }
    for (uint32 i = 0; i < getUsedSize(); i++) {
        // Taken as a signed character: bytes of 0x80 and above are no letters.
        int32 c = static_cast<signed char>(bytes[i]);
        if (ConstString::isAlphaNumChar(c))
            return true;
    }
    return false;
}

// The text is cut first and trimmed afterwards, so the result can be shorter than maxChars: with
// 5, a line end, a space, ab, a tab and cd are cut after the tab and give ab.
bool UTextEditorBuffer::getPreviewText(String& result, int32 maxChars) const {
    uint32 count = getCharCount();
    if (count == 0 || !getData())
        return false;
    if (maxChars < 0)
        maxChars = 0;
    if (count > static_cast<uint32>(maxChars))
        count = static_cast<uint32>(maxChars);
    std::u16string text16;
    std::string text8;
    auto spaced = [](char16 c) -> char16 {
        return c == u'\r' || c == u'\n' || c == u'\t' ? u' ' : c;
    };
    uint32 first = 0, last = count;
    if (wide) {
        text16.resize(count);
        std::memcpy(text16.data(), getData(), count * 2);
        for (char16& c : text16) c = spaced(c);
        while (first < last && isBlank(text16[first])) first++;
        while (last > first && isBlank(text16[last - 1])) last--;
        result.assignText16(text16.data() + first, static_cast<int32>(last - first), false);
    } else {
        text8.assign(reinterpret_cast<const char*>(getData()), count);
        // The byte is widened as unsigned, so 0xE9 is compared as 0x00E9 and not as the
        // sign-extended 0xFFE9.
        for (char& c : text8) c = static_cast<char>(spaced(static_cast<uint8>(c)));
        while (first < last && isBlank(static_cast<uint8>(text8[first]))) first++;
        while (last > first && isBlank(static_cast<uint8>(text8[last - 1]))) last--;
        result.assignText8(text8.data() + first, static_cast<int32>(last - first), false);
    }
    // False for a text of blanks alone, with result set to an empty text; the early return above
    // leaves result as it was.
    return last > first;
}

void UTextEditorBuffer::syncFromView() {
    if (!view)
        return;
    view->storeTextToBuffer(*this);
    cursor = view->getCursor();
}

void UTextEditorBuffer::pushToView() {
    if (!view)
        return;
    // Detection rewrites the buffer, so a text found to be UTF-8 is 16-bit from here on, also when
    // it is saved.
    detectEncoding();
    showInView();
}

void UTextEditorBuffer::showInView() {
    if (view)
        view->setNativeText(getData(), getUsedSize(), wide != 0);
}

bool UTextEditorBuffer::takeLegacyText(const uint8* bytes, uint32 size) {
    // The stored bytes need not end in a zero: convert a terminated copy.
    std::string text(reinterpret_cast<const char*>(bytes), size);
    // strlen finds the first zero byte, or the string's own terminator when the stored bytes have
    // none.
    text.resize(std::strlen(text.c_str()));
    if (text.empty()) {
        reset(1);
        return true;
    }
    // The call without a target only measures. Both counts include the terminator: abc in ASCII
    // gives 4 units, so 8 bytes are asked for and 6 are kept as the fill size.
    int32 units = String::convertToWide(nullptr, text.c_str(), 0, 0);
    if (units <= 0)
        return false;
    // Sized by what the conversion needs, in 64 bits, never by the stored
    // capacity.
    uint64 bytesNeeded = static_cast<uint64>(units) * sizeof(char16);
    if (bytesNeeded > UINT32_MAX)
        return false;
    Buffer converted(static_cast<uint32>(bytesNeeded));
    if (converted.getCapacity() < bytesNeeded)
        return false;
    int32 written = String::convertToWide(reinterpret_cast<char16*>(converted.getData()),
                                          text.c_str(), units, 0);
    if (written <= 0)
        return false;
    converted.setUsedSize(static_cast<uint32>(written - 1) * sizeof(char16));
    // First step that touches the buffer, so each failure above leaves the old text and width.
    moveFrom(converted);
    wide = 1;
    return true;
}

bool UTextEditorBuffer::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // Readers of the old form take these as the block's two sizes, the cursor and two unused
    // numbers; load skips the same five words, 20 bytes, before the tree.
    if (!stream->writeUInt32(0) || !stream->writeUInt32(0) || !stream->writeInt32(0) ||
        !stream->writeInt32(0) || !stream->writeInt32(0))
        return false;
    Held<FAttributes> tree(new FAttributes);
    saveAttributes(*tree);
    return tree->save(archive) && archive.getError() == 0;
}

bool UTextEditorBuffer::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    if (archive.getVersion() >= 1) {
        uint32 ignored[5];
        if (!stream->readUInt32Array(ignored, 5))
            return false;
        Held<FAttributes> tree(new FAttributes);
        // A tree that cannot be read is an error: the text stays as it was.
        if (!tree->load(archive) || !loadAttributes(*tree))
            return false;
        return true;
    }
    Buffer stored;
    int32 storedCursor = 0, unused1 = 0, unused2 = 0;
    // All fields are read before any is used, so a stream that ends early changes nothing.
    if (!stored.readFromStream(stream) || !stream->readInt32(storedCursor) ||
        !stream->readInt32(unused1) || !stream->readInt32(unused2))
        return false;
    if (!takeLegacyText(stored.getData(), stored.getCapacity()))
        return false;
    cursor = storedCursor;
    showInView();
    return true;
}

bool UTextEditorBuffer::saveAttributes(FAttributes& attributes) {
    // Asks the view for its text only; getCursor is not called, so the cursor written below is the
    // one held here.
    if (view)
        view->storeTextToBuffer(*this);
    attributes.setInt64(kCursorKey, static_cast<int64>(cursor));
    // Bounded by the fill size: text from the native editor has no zero.
    const uint8* bytes = getData();
    uint32 size = bytes ? getUsedSize() : 0;
    bool holdsZero = false;
    if (wide) {
        std::u16string text(size / 2, u'\0');
        if (!text.empty())
            std::memcpy(text.data(), bytes, text.size() * 2);
        attributes.setString16(kTextKey, text.c_str(), true);
        holdsZero = text.find(u'\0') != std::u16string::npos;
    } else {
        std::string text(reinterpret_cast<const char*>(bytes), size);
        attributes.setString8(kTextKey, text.c_str(), true);
        holdsZero = text.find('\0') != std::string::npos;
    }
    if (holdsZero) {
        // An odd fill size is rounded down, 7 to 6, so that the loop finds both bytes of each
        // pair.
        std::string units(reinterpret_cast<const char*>(bytes), wide ? size & ~1u : size);
        if (wide)
            for (size_t i = 0; i < units.size(); i += 2) {
                char16 unit;
                std::memcpy(&unit, units.data() + i, 2);
                // A fixed byte order makes the stored form the same on each kind of host: A
                // (0x0041) goes as 0x00, 0x41.
                units[i] = static_cast<char>(unit >> 8);
                units[i + 1] = static_cast<char>(unit & 0xFF);
            }
        attributes.setBinary(kWholeTextKey, units.data(), static_cast<uint32>(units.size()), true);
        attributes.setInt64(kWholeTextWideKey, wide);
    } else {
        // A tree used for an earlier save may still hold these, and on reading they would win over
        // the new Text.
        attributes.remove(kWholeTextKey);
        attributes.remove(kWholeTextWideKey);
    }
    return true;
}

bool UTextEditorBuffer::takeWholeText(FAttributes& attributes) {
    uint32 size = attributes.getBinarySize(kWholeTextKey);
    const auto* bytes =
        static_cast<const uint8*>(size > 0 ? attributes.getBinaryData(kWholeTextKey) : nullptr);
    int32 width = 0;
    if (!bytes || !attributes.getInt32(kWholeTextWideKey, width) || (width != 0 && width != 1) ||
        (width == 1 && size % 2 != 0))
        return false;
    Buffer taken(size);
    if (taken.getCapacity() < size)
        return false;
    if (width == 1) {
        for (uint32 i = 0; i < size; i += 2) {
            auto unit = static_cast<char16>((bytes[i] << 8) | bytes[i + 1]);
            std::memcpy(taken.getData() + i, &unit, 2);
        }
    } else {
        std::memcpy(taken.getData(), bytes, size);
    }
    taken.setUsedSize(size);
    moveFrom(taken);
    wide = width;
    return true;
}

bool UTextEditorBuffer::loadAttributes(FAttributes& attributes) {
    // Tried in order: the older bytes, the whole text, then Text. A tree with none of them leaves
    // the text alone, but its cursor is still taken.
    uint32 dataSize = attributes.getBinarySize(kDataKey);
    const void* data = dataSize > 0 ? attributes.getBinaryData(kDataKey) : nullptr;
    bool ok = true;
    if (data) {
        // A failure is only remembered: the cursor is still read and the view refreshed with the
        // old text.
        ok = takeLegacyText(static_cast<const uint8*>(data), dataSize);
    } else if (!takeWholeText(attributes)) {
        String text;
        if (attributes.getStringObject(kTextKey, text)) {
            // An empty text has no width of its own: the binary form drops
            // it, so it reads as the 16-bit default, as a tree without one.
            int32 width = text.isWideText() || text.length() == 0 ? 1 : 0;
            uint32 size = static_cast<uint32>(text.length()) * (width ? 2 : 1);
            Buffer taken(size);
            if (size > 0 && taken.getCapacity() < size)
                return false;
            if (size > 0)
                std::memcpy(taken.getData(),
                            width ? static_cast<const void*>(text.chars16())
                                  : static_cast<const void*>(text.chars8()),
                            size);
            taken.setUsedSize(size);
            moveFrom(taken);
            wide = width;
        }
    }
    int32 storedCursor = 0;
    if (attributes.getInt32(kCursorKey, storedCursor))
        cursor = storedCursor;
    showInView();
    return ok;
}

UTextEditorBuffer* UTextEditorBuffer::clone() const {
    auto* copy = new UTextEditorBuffer(wide);
    copy->copyFrom(*this);
    copy->cursor = cursor;
    return copy;
}

}  // namespace Kestrovan
