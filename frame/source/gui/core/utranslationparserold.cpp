/*
 * Reads a translation document from memory in a single pass and hands language names and
 * translations to a receiver as they are met, without building a tree. readContent loops over
 * text, tags, comments and instructions; readElement collects a tag's attributes, and onElement
 * checks them and calls readContent again for the content, so the recursion follows the nesting.
 * The table flags, key and language record where the reader stands, and onText decides by them
 * what a piece of text means. A failure at one level returns false through all the levels above
 * it.
 */
#include "gui/core/utranslationparserold.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/fstring.h"
#include "containers/itranslator.h"
#include "gui/core/ulanguage.h"

namespace Kestrovan {

namespace {

const uint32 kDefaultCodePage = 0;
const uint32 kJapaneseCodePage = 932;
const uint32 kWesternCodePage = 1252;
const int32 kStopReading = 4;

const char* const kNameNotLegal = "Name is not legal";
const char* const kNameTooLong = "Name too long";
const char* const kValueInvalid = "Attribute value invalid (or too long)";
const char* const kFieldNotValid = "Attribute field not valid";
const char* const kTooManyPairs = "Too many attribute/value pairs";
const char* const kUnexpectedEndTag = "Non expected end tag";
const char* const kEndTagSyntax = "syntax error at end tag";
const char* const kInstructionTooLong = "Too long processing instruction";
const char* const kInstructionNotClosed = "Non closed processing instruction ( '<? ... ?>')";
const char* const kUnsupportedBang = "Non supported '<!' tag";
const char* const kCommentTooLong = "Too long comment";
const char* const kCommentNotClosed = "Non closed comment";
const char* const kNoAttributesHere = "This tag doesn't support attributes (or unknown tag)!";
const char* const kTagNotHere = "This tag is not supported in that context!";
const char* const kLanguageNeedsKey = "The language tag requires a single key/value pair!";
const char* const kLanguageAttributeName = "This tag doesnt support this attribute name!";
const char* const kKeyAlreadySet = "The string key is already set!";
const char* const kStringNeedsKey = "The string tag requires a single 'key' attribute with value!";
const char* const kStringAttributeName = "The string tag doesn't support this attribute name!";
const char* const kKeyFirst = "You must set the string key first!";
const char* const kNoPairsHere = "Attribute/value pairs are not supported in that context!";
const char* const kTranslationOpen = "You haven't finished the previous translation!";
const char* const kNoLanguageCode = "The language code is not set! Can't read a language name yet!";
const char* const kNoRawText = "The context is not valid for raw text yet!";
const char* const kNoKey = "The key is not set!";
const char* const kNoLanguage = "The language is not set!";
const char* const kTooDeep = "Elements nested too deeply";

bool isWhite(int32 c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A first character of a name: letters, digits, "_", ":" and every byte
// outside the printable range but the line and tab controls.
bool isNameStart(int32 c) {
    // Bytes from 0x80 arrive as negative numbers because current is read as a signed byte, so the
    // test c < 32 below is what admits them to names. The 0 that marks the end passes too, which
    // is why readName also tests the position.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == ':')
        return true;
    return (c < 32 || c > 127) && c != '\t' && c != '\n' && c != '\r';
}

bool isNameChar(int32 c) {
    return isNameStart(c) || c == '.' || c == '-';
}

bool isJapanese(const char* language) {
    return language && strcasecmp(language, ULanguage::getCode(ULanguage::kJapanese)) == 0;
}

// The text converted into the buffer; false when it converts to nothing.
bool widen(std::vector<char16>& buffer, const char* text, uint32 codePage) {
    // The first call has no buffer and only measures. A count of 1 or less means there is nothing
    // to deliver; onText then skips the piece and reads on instead of failing.
    int32 units = ConstString::convertToWide(nullptr, text, 0, codePage);
    if (units <= 1)
        return false;
    buffer.assign(static_cast<size_t>(units) + 1, 0);
    return ConstString::convertToWide(buffer.data(), text, units + 1, codePage) > 1;
}

}  // namespace

UTranslationParserOld::UTranslationParserOld(ITranslationReceiver* receiver, const void* data,
                                             int32 size, bool collectLanguages)
    : receiver(receiver),
      begin(static_cast<const uint8*>(data)),
      end(static_cast<const uint8*>(data) + (data && size > 0 ? size : 0)),
      position(begin),
      collectLanguages(collectLanguages) {
    // Null data or a size of 0 or less starts at the end, where current is 0.
    current = position < end ? static_cast<int8>(*position) : 0;
}

UTranslationParserOld::~UTranslationParserOld() = default;

void UTranslationParserOld::nextChar() {
    if (position < end)
        ++position;
    current = position < end ? static_cast<int8>(*position) : 0;
}

// The callers return false without setting another message on the way out, so the one from the
// innermost failure stays.
void UTranslationParserOld::fail(const char* message) {
    errorMessage = message;
}

void UTranslationParserOld::skipWhiteSpace() {
    while (isWhite(current)) {
        int32 c = current;
        nextChar();
        if (c == '\n' || c == '\r') {
            ++lineCount;
            // Either order of the two characters is one line break: "\r\n" adds 1 to lineCount,
            // "\n\n" adds 2.
            int32 other = c == '\n' ? '\r' : '\n';
            if (current == other)
                nextChar();
        }
    }
}

// The name stays in the work area and used moves past its terminating zero, so a tag's name,
// attributes and values lie one behind the other and remain valid together. Data that ends inside
// or right after a name fails.
char* UTranslationParserOld::readName(WorkArea& area) {
    if (!isNameStart(current) || position >= end) {
        fail(position >= end ? kNameTooLong : kNameNotLegal);
        return nullptr;
    }
    char* name = area.bytes + area.used;
    int32 n = 0;
    while (position < end && isNameChar(current)) {
        if (area.used + n + 1 >= kWorkAreaSize) {
            fail(kNameTooLong);
            return nullptr;
        }
        name[n++] = static_cast<char>(current);
        nextChar();
    }
    if (position >= end) {
        fail(kNameTooLong);
        return nullptr;
    }
    name[n] = 0;
    area.used += n + 1;
    return name;
}

char* UTranslationParserOld::readAttributeValue(WorkArea& area) {
    if (current != '"') {
        fail(kValueInvalid);
        return nullptr;
    }
    nextChar();
    char* value = area.bytes + area.used;
    int32 n = 0;
    while (position < end && current != '"') {
        int32 c = current;
        if (c == '\\' && position + 1 < end) {
            // A backslash is resolved before n, t, <, another backslash or a quote, and otherwise
            // stays in the value. So a\"b gives a"b, and the escaped quote does not end the value.
            int32 following = static_cast<int8>(position[1]);
            if (following == 'n' || following == 't' || following == '<' || following == '\\' ||
                following == '"') {
                nextChar();
                c = following == 'n' ? '\n' : following == 't' ? '\t' : following;
            }
        }
        if (area.used + n + 1 >= kWorkAreaSize) {
            fail(kValueInvalid);
            return nullptr;
        }
        value[n++] = static_cast<char>(c);
        nextChar();
    }
    if (current == '"')
        nextChar();
    value[n] = 0;
    area.used += n + 1;
    return value;
}

bool UTranslationParserOld::readText(WorkArea& area) {
    // Japanese text is decoded as code page 932, where the second byte of a character can be 0x5C,
    // the backslash. Resolving escapes byte by byte would damage such characters, so backslashes
    // are left alone. The search for '<' needs no such exception, as 0x3C is not a second byte
    // there.
    bool asIs = isJapanese(language);
    char* text = area.bytes + area.used;
    int32 n = 0;
    while (position < end && current != '<') {
        int32 c = current;
        if (!asIs && c == '\\' && position + 1 < end) {
            int32 following = static_cast<int8>(position[1]);
            if (following == 'n' || following == 't' || following == '<' || following == '\\' ||
                following == '"') {
                nextChar();
                c = following == 'n' ? '\n' : following == 't' ? '\t' : following;
            }
        }
        if (area.used + n + 1 >= kWorkAreaSize)
            return false;
        text[n++] = static_cast<char>(c);
        nextChar();
    }
    // Here used is not advanced: onText converts the text at once, and the next round of
    // readContent starts the work area afresh.
    text[n] = 0;
    return true;
}

bool UTranslationParserOld::skipProcessingInstruction(WorkArea& area) {
    // After "<?".
    int32 n = 0;
    while (position < end) {
        if (current == '?' && position + 1 < end && position[1] == '>') {
            nextChar();
            nextChar();
            return true;
        }
        // Nothing is stored, but the length is held to the limit of the work area all the same.
        if (area.used + ++n >= kWorkAreaSize) {
            fail(kInstructionTooLong);
            return false;
        }
        nextChar();
    }
    fail(kInstructionNotClosed);
    return false;
}

bool UTranslationParserOld::skipComment(WorkArea& area) {
    // After "<!".
    if (current != '-' || position + 1 >= end || position[1] != '-') {
        fail(kUnsupportedBang);
        return false;
    }
    nextChar();
    nextChar();
    int32 n = 0;
    while (position < end) {
        if (current == '-' && end - position >= 3 && position[1] == '-' && position[2] == '>') {
            nextChar();
            nextChar();
            nextChar();
            return true;
        }
        if (area.used + ++n >= kWorkAreaSize) {
            fail(kCommentTooLong);
            return false;
        }
        nextChar();
    }
    fail(kCommentNotClosed);
    return false;
}

bool UTranslationParserOld::readElement(WorkArea& area) {
    // After "<".
    char* name = readName(area);
    if (!name)
        return false;
    const char* names[kMaxAttributes];
    const char* values[kMaxAttributes];
    int32 count = 0;
    for (;;) {
        skipWhiteSpace();
        if (current == 0 && position >= end)
            return false;
        if (current == '>' || current == '/')
            break;
        if (count == kMaxAttributes) {
            fail(kTooManyPairs);
            return false;
        }
        char* attribute = readName(area);
        if (!attribute)
            return false;
        skipWhiteSpace();
        if (current != '=') {
            fail(kFieldNotValid);
            return false;
        }
        nextChar();
        skipWhiteSpace();
        char* value = readAttributeValue(area);
        if (!value)
            return false;
        names[count] = attribute;
        values[count] = value;
        ++count;
    }
    bool empty = current == '/';
    if (empty) {
        nextChar();
        if (current != '>')
            return false;
    }
    // The '>' must be consumed first, because onElement reads the element's content from this
    // position on.
    nextChar();
    return onElement(name, empty, count, names, values);
}

bool UTranslationParserOld::parse(const char* closingName) {
    return readContent(closingName, false);
}

bool UTranslationParserOld::readContent(const char* closingName, bool raw) {
    if (depth >= kMaxDepth) {
        fail(kTooDeep);
        return false;
    }
    // Each level has its own work area because key and language point into the area of the level
    // that read the tag. With a shared one, the content would overwrite them while onText still
    // needs them.
    std::unique_ptr<char[]> bytes(new char[kWorkAreaSize]);
    ++depth;
    // Every exit from the loop is a break, so the mode and the depth are put back on failure too.
    bool savedRaw = rawText;
    rawText = raw;
    bool result = false;
    for (;;) {
        WorkArea area{bytes.get(), 0};
        const uint8* before = position;
        if (!rawText)
            skipWhiteSpace();
        // A zero byte ends the reading just as the end of the data does. That is a proper end for
        // the document, which has no closing name, but not for an element still waiting for its
        // end tag.
        if (current == 0) {
            result = closingName == nullptr;
            break;
        }
        if (current != '<') {
            // White space before text belongs to it, so the reader steps back to where the round
            // began; before a tag it stays skipped. In raw mode nothing was skipped, so even a
            // translation of one blank reaches onText.
            position = before;
            current = position < end ? static_cast<int8>(*position) : 0;
            if (!readText(area) || !onText(area.bytes))
                break;
            continue;
        }
        nextChar();
        if (current == '/') {
            nextChar();
            char* name = readName(area);
            if (!name)
                break;
            if (!closingName || std::strcmp(name, closingName) != 0) {
                fail(kUnexpectedEndTag);
                break;
            }
            skipWhiteSpace();
            if (current != '>') {
                if (position < end)
                    fail(kEndTagSyntax);
                break;
            }
            nextChar();
            result = true;
            break;
        }
        if (current == '?') {
            nextChar();
            if (!skipProcessingInstruction(area))
                break;
            continue;
        }
        if (current == '!') {
            nextChar();
            if (!skipComment(area))
                break;
            continue;
        }
        if (!readElement(area))
            break;
    }
    rawText = savedRaw;
    --depth;
    return result;
}

bool UTranslationParserOld::onElement(const char* name, bool empty, int32 count,
                                      const char* const* names, const char* const* values) {
    if (inLanguageTable) {
        if (std::strcmp(name, "language") != 0) {
            fail(kTagNotHere);
            return false;
        }
        if (count != 1) {
            fail(kLanguageNeedsKey);
            return false;
        }
        if (std::strcmp(names[0], "key") != 0) {
            fail(kLanguageAttributeName);
            return false;
        }
        language = values[0];
        bool ok = empty || readContent("language", false);
        language = nullptr;
        return ok;
    }
    if (inStringTable) {
        if (std::strcmp(name, "String") == 0) {
            if (key) {
                fail(kKeyAlreadySet);
                return false;
            }
            if (count != 1) {
                fail(kStringNeedsKey);
                return false;
            }
            if (std::strcmp(names[0], "Key") != 0) {
                fail(kStringAttributeName);
                return false;
            }
            // If a String with the Key "Open" holds an element de with the text "Datei", key is
            // "Open" while the content is read, the inner element's name becomes the language, and
            // the receiver gets "Open", "de" and "Datei".
            key = values[0];
            bool ok = empty || readContent("String", false);
            key = nullptr;
            return ok;
        }
        if (!key) {
            fail(kKeyFirst);
            return false;
        }
        if (count != 0) {
            fail(kNoPairsHere);
            return false;
        }
        // A language that is still set means this tag stands inside a translation, which may not
        // hold further elements.
        if (language) {
            fail(kTranslationOpen);
            return false;
        }
        language = name;
        bool ok = empty || readContent(name, true);
        language = nullptr;
        return ok;
    }
    if (count != 0) {
        fail(kNoAttributesHere);
        return false;
    }
    bool* flag = nullptr;
    if (std::strcmp(name, "LanguageTable") == 0)
        flag = &inLanguageTable;
    else if (std::strcmp(name, "StringTable") == 0)
        flag = &inStringTable;
    else if (std::strcmp(name, "Translation") != 0) {
        fail(kTagNotHere);
        return false;
    }
    if (empty)
        return true;
    // Both table flags are false whenever this point is reached, so clearing the flag afterwards
    // restores the earlier state. Translation has no flag: the tables are accepted inside it just
    // as they are without it.
    if (flag)
        *flag = true;
    bool ok = readContent(name, false);
    if (flag)
        *flag = false;
    return ok;
}

bool UTranslationParserOld::onText(const char* text) {
    if (inLanguageTable) {
        if (!language) {
            fail(kNoLanguageCode);
            return false;
        }
        if (receiver && collectLanguages && widen(textBuffer, text, kDefaultCodePage))
            receiver->addLanguage(language, textBuffer.data());
        return true;
    }
    if (!inStringTable) {
        fail(kNoRawText);
        return false;
    }
    if (!key) {
        fail(kNoKey);
        return false;
    }
    if (!language) {
        fail(kNoLanguage);
        return false;
    }
    if (!receiver)
        return true;
    // The key is read in the default code page whatever the language; only the text's depends on
    // it. Two buffers are needed since both strings are passed in one call.
    uint32 codePage = isJapanese(language) ? kJapaneseCodePage : kWesternCodePage;
    if (!widen(keyBuffer, key, kDefaultCodePage) || !widen(textBuffer, text, codePage))
        return true;
    // A 4 from the receiver ends the whole read without a message from here. A comment inside a
    // translation splits its text, so the receiver is then called once for each piece with the
    // same key and language.
    return receiver->addTranslation(keyBuffer.data(), language, textBuffer.data()) != kStopReading;
}

}  // namespace Kestrovan
