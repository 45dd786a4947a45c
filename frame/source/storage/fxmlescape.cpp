/*
 * Escapes text for XML output, appending it to a caller's buffer. The 8-bit form looks each byte
 * up in a table built once from the entity rows, copies plain runs whole and writes the rest by
 * name or number. The 16-bit form replaces the markup characters first and then converts the
 * result to UTF-8. Both return false for null text or when the buffer cannot take more, and the
 * buffer may then hold part of the text.
 */
#include "storage/fxmlescape.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/fbuffer.h"
#include "base/fstoredutf8.h"
#include "base/fstring.h"
#include "storage/fxmlentities.h"

namespace Kestrovan {

namespace {

// The characters escaped in 16-bit text, by name.
struct WideEntity {
    const char16* name;
    char16 code;
    bool escaped;
};

const WideEntity kWideEntities[] = {
    {u"amp", 0x26, true},   {u"lt", 0x3C, true},   {u"gt", 0x3E, true},
    {u"apos", 0x27, false}, {u"quot", 0x22, true},
};

const WideEntity* findEscapedWideEntity(char16 c) {
    for (const WideEntity& entity : kWideEntities) {
        // The apostrophe is in the table but not marked escaped, so it is written as it is.
        if (entity.escaped && entity.code == c)
            return &entity;
    }
    return nullptr;
}

// For each byte: the escaped entity row, or null.
struct EscapeTable {
    const FXmlEntity* rows[256];
    // 1 for a byte written as it is (not the terminator, below 0x80, no
    // escaped entity).
    uint8 plain[256];
    EscapeTable() {
        for (int32 byte = 0; byte < 256; ++byte) {
            rows[byte] = findEscapedXmlEntity(static_cast<uint8>(byte));
            // The terminator counts as not plain, so the scan in plainRunLength8 stops there
            // without a length.
            plain[byte] = byte != 0 && byte < 0x80 && !rows[byte];
        }
    }
};

const EscapeTable& escapeTable() {
    // Built on the first call and shared by all later ones.
    static const EscapeTable table;
    return table;
}

}  // namespace

size_t plainRunLength8(const char* text) {
    if (!text)
        return 0;
    const EscapeTable& table = escapeTable();
    const char* p = text;
    while (table.plain[static_cast<uint8>(*p)]) ++p;
    return static_cast<size_t>(p - text);
}

bool appendEscapedText8(Buffer& out, const char* text) {
    if (!text)
        return false;
    const EscapeTable& table = escapeTable();
    // run marks the first byte not yet written. For "a<b" it appends "a", then "&lt;", moves past
    // the '<', and appends "b" at the terminator.
    const char* run = text;
    const char* p = text;
    for (;; ++p) {
        uint8 byte = static_cast<uint8>(*p);
        const FXmlEntity* entity = byte ? table.rows[byte] : nullptr;
        if (byte != 0 && !entity && byte < 0x80)
            continue;
        if (p > run && !out.appendBytes(run, static_cast<uint32>(p - run)))
            return false;
        if (byte == 0)
            return true;
        // The longest numeric form, such as "&#xe9;" for 0xE9, needs 7 bytes with its terminator.
        char escaped[16];
        if (entity)
            std::snprintf(escaped, sizeof escaped, "&%s;", entity->name);
        else
            std::snprintf(escaped, sizeof escaped, "&#x%x;", byte);
        if (!out.appendText8(escaped))
            return false;
        run = p + 1;
    }
}

bool appendEscapedText16(Buffer& out, const char16* text) {
    if (!text)
        return false;
    // Empty text succeeds here, as the length test after the conversion would take it for a
    // failure.
    if (!*text)
        return true;
    std::u16string copy;
    for (const char16* p = text; *p; ++p) {
        if (const WideEntity* entity = findEscapedWideEntity(*p)) {
            copy += u'&';
            copy += entity->name;
            copy += u';';
        } else {
            copy += *p;
        }
    }
    if (holdsLoneSurrogate(copy.c_str(), static_cast<int32>(copy.size()))) {
        // A file name's bytes that are no UTF-8 (and any other lone
        // surrogate) keep their units in the surrogates' own three bytes,
        // which the attribute-file reader takes back.
        std::string stored = toStoredUtf8(copy.c_str(), static_cast<int32>(copy.size()));
        return out.appendBytes(stored.data(), static_cast<uint32>(stored.size()));
    }
    // UTF-8 needs at most 3 bytes for one unit, and a surrogate pair takes 4 for its two; the 1 is
    // for the terminator.
    uint32 room = static_cast<uint32>(copy.size()) * 3 + 1;
    if (!out.ensureCapacity(out.getUsedSize() + room))
        return false;
    // Taken after ensureCapacity, which may move the data.
    char* dest = reinterpret_cast<char*>(out.getData() + out.getUsedSize());
    int32 written =
        ConstString::convertToNarrow(dest, copy.c_str(), static_cast<int32>(room), 65001);
    // The count includes the terminator, so 1 or less means nothing was converted, though the text
    // is not empty here.
    if (written <= 1)
        return false;
    // Without the terminator.
    return out.setUsedSize(out.getUsedSize() + static_cast<uint32>(written - 1));
}

}  // namespace Kestrovan
