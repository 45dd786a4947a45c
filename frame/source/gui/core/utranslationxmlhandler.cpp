/*
 * Turns the events of an XML parser into calls on a translation receiver, keeping its place in the
 * document in one state variable. A start tag sets the state and stores the language code or the
 * key, character data piles up in a shared buffer, and the end tag converts that buffer and
 * delivers it. The buffer has to be emptied between elements, or white space and earlier text
 * would run into the next translation.
 */
#include "gui/core/utranslationxmlhandler.h"

#include <cstring>
#include <vector>

#include "base/classfactory.h"
#include "base/fstring.h"
#include "containers/itranslator.h"

namespace Kestrovan {

MetaClass UTranslationXmlHandlerNew::metaClass("UTranslationXmlHandlerNew", nullptr, nullptr,
                                               &XmlHandler::metaClass);

namespace {

const uint32 kUtf8 = 65001;

// UTF-8 text as 16-bit text; empty when it does not convert.
std::u16string widened(const std::string& text) {
    // The first call, without a buffer, asks for the number of units; the second converts. The
    // zeroed extra unit keeps the result terminated.
    int32 units = ConstString::convertToWide(nullptr, text.c_str(), 0, kUtf8);
    if (units <= 0)
        return std::u16string();
    std::vector<char16> buffer(static_cast<size_t>(units) + 1, 0);
    if (ConstString::convertToWide(buffer.data(), text.c_str(), units + 1, kUtf8) <= 0)
        return std::u16string();
    return std::u16string(buffer.data());
}

// The array holds name and value in turn and ends at a null; a null array yields null as well.
const char* attributeValue(const char** attributes, const char* name) {
    for (const char** a = attributes; a && a[0] && a[1]; a += 2)
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    return nullptr;
}

}  // namespace

UTranslationXmlHandlerNew::UTranslationXmlHandlerNew(ITranslationReceiver* receiver,
                                                     bool collectLanguages)
    : receiver(receiver), collectLanguages(collectLanguages) {}

void UTranslationXmlHandlerNew::unescape(std::u16string& text) {
    // Writing the test as i + 1 keeps an empty text from wrapping below zero and leaves a
    // backslash at the end as it is. Replacing shortens the text by one, so two backslashes and an
    // n become one backslash and a line feed.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'\\')
            continue;
        char16 next = text[i + 1];
        if (next == u'n' || next == u't')
            text.replace(i, 2, 1, next == u'n' ? u'\n' : u'\t');
    }
}

void UTranslationXmlHandlerNew::startElement(INewXmlParser* parser, const char* name,
                                             const char** attributes) {
    // Inside a String each child's name is a language code, so even a child called "language" is
    // not taken for structure. Clearing drops the white space before it.
    if (state == kInString) {
        characters.clear();
        return;
    }
    if (std::strcmp(name, "LanguageTable") == 0) {
        state = kInLanguageTable;
    } else if (std::strcmp(name, "language") == 0) {
        const char* code = attributeValue(attributes, "key");
        if (state != kInLanguageTable || !code) {
            parser->stop();
            return;
        }
        languageCode = code;
        state = kInLanguage;
    } else if (std::strcmp(name, "StringTable") == 0) {
        state = kInStringTable;
    } else if (std::strcmp(name, "String") == 0) {
        const char* value = attributeValue(attributes, "Key");
        if (state != kInStringTable || !value) {
            parser->stop();
            return;
        }
        // The buffer serves here just to pass the key to widened(); the next start or end tag
        // clears it.
        characters = value;
        key = widened(characters);
        unescape(key);
        state = kInString;
    }
}

void UTranslationXmlHandlerNew::characterData(INewXmlParser*, const char* text, int32 length) {
    // The parser may deliver one text in several pieces, so they are appended and converted at the
    // end tag.
    if ((state == kInLanguage || state == kInString) && text && length > 0)
        characters.append(text, static_cast<size_t>(length));
}

void UTranslationXmlHandlerNew::endElement(INewXmlParser* parser, const char* name) {
    if (std::strcmp(name, "String") == 0) {
        state = kInStringTable;
    } else if (!characters.empty()) {
        std::u16string text = widened(characters);
        switch (state) {
            case kInLanguage:
                if (std::strcmp(name, "language") != 0) {
                    parser->stop();
                    break;
                }
                if (receiver && collectLanguages && !languageCode.empty() && !text.empty())
                    receiver->addLanguage(languageCode.c_str(), text.c_str());
                state = kInLanguageTable;
                break;
            case kInLanguageTable:
            case kInStringTable:
                state = kOutside;
                break;
            case kInString:
                if (receiver && !key.empty() && !text.empty()) {
                    unescape(text);
                    // A result of 4 ends the parse. Others, such as the 1 UTranslator returns for
                    // a text it does not take, let reading go on.
                    if (receiver->addTranslation(key.c_str(), name, text.c_str()) == 4)
                        parser->stop();
                }
                break;
            default:
                break;
        }
    }
    characters.clear();
}

}  // namespace Kestrovan
