/*
 * Reads web links from an XML stream into an owned array and finds them again by id. load()
 * empties the array and hands it to a reference-counted handler, whose element callbacks track the
 * position in the document with flags: root, language list, entry, block of the chosen language,
 * title or url. The language list has to come before the entries, because the first entry settles
 * on "us" when no language is known yet. Text is gathered as bytes and becomes 16-bit text when an
 * entry ends.
 */
#include "gui/app/ulinkcollection.h"

#include <cstring>

#include "containers/iptr.h"
#include "gui/core/ulanguage.h"
#include "storage/fxmlparser2.h"

namespace Kestrovan {

namespace {

bool same(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// An empty String matches no name, so an unset language cannot open or close a block.
bool same(const char* a, const String& b) {
    return !b.isEmpty() && std::strcmp(a, b.chars8()) == 0;
}

const char* applicationLanguageCode() {
    const char* code = ULanguage::getCode(ULanguage::instance().getLanguage());
    return code ? code : "us";
}

// UTF-8 bytes as 16-bit text; bytes that are not UTF-8 are taken as they
// are.
String wideFromUtf8(const String& bytes) {
    String text;
    if (!text.assignUtf8(bytes.chars8()))
        text.widen(0);
    return text;
}

}  // namespace

// --- ULinkCollectionEntry --------------------------------------------------------

ULinkCollectionEntry::ULinkCollectionEntry(const char* idText, const char16* titleText,
                                           const char16* urlText)
    : id(idText ? idText : "") {
    title.assignText16(titleText ? titleText : u"");
    url.assignText16(urlText ? urlText : u"");
}

// --- ULinkCollection -------------------------------------------------------------

ULinkCollection::ULinkCollection() {
    links.setOwnership(CmContainer::kOwns);
}

ULinkCollection::ULinkCollection(const ULinkCollection& other) : CmObject(), links(other.links) {}

bool ULinkCollection::load(IBStream* stream) {
    // Emptied before the stream is tested, so a null stream also leaves no old links behind.
    links.removeAll();
    if (!stream)
        return false;
    auto* handler = new ULinkCollectionParser(links);
    Held<FXmlParser2> parser(new FXmlParser2(handler));
    // The handler stops the parser at the root's end, which the expat
    // reader reports as a failure: a collection read to its root's end is
    // read, whatever the parser answers.
    parser->parse(stream);
    // Read before the reference is dropped, since the last drop deletes the handler.
    bool finished = handler->isFinished();
    handler->dropReference();
    return finished;
}

// A linear search; the entry returned stays the collection's, with no reference added for the
// caller, so the next load() can destroy it.
ULinkCollectionEntry* ULinkCollection::findEntry(const char* id) const {
    if (!id)
        return nullptr;
    for (int32 i = 0; i < links.getCount(); i++) {
        auto* entry = static_cast<ULinkCollectionEntry*>(links.at(i));
        if (entry && std::strcmp(entry->getId().chars8(), id) == 0)
            return entry;
    }
    return nullptr;
}

// --- ULinkCollectionParser -------------------------------------------------------

ULinkCollectionParser::ULinkCollectionParser(CmArray& target) : target(target) {}

int32 ULinkCollectionParser::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<INewXmlHandler>(this, iid, obj) ||
        supplyInterface<FUnknown>(static_cast<FUnknown*>(this), iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

int32 ULinkCollectionParser::addReference() {
    return ++references;
}

int32 ULinkCollectionParser::dropReference() {
    int32 left = --references;
    if (left == 0)
        delete this;
    return left;
}

void ULinkCollectionParser::startElement(INewXmlParser* parser, const char* name,
                                         const char** attributes) {
    if (!inRoot) {
        if (same(name, "LinkCollection"))
            inRoot = 1;
        return;
    }
    if (!inEntry) {
        if (same(name, "languages")) {
            inLanguages = 1;
        } else if (same(name, "entry")) {
            if (language.isEmpty())
                language.assignText8("us");
            const char* given = nullptr;
            // Attributes come as name and value pairs ended by a null, such as "id", "news", null;
            // the pointer itself may be null.
            for (int32 i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2)
                if (same(attributes[i], "id")) {
                    given = attributes[i + 1];
                    break;
                }
            if (!given) {
                parser->stop();
                return;
            }
            id.assignText8(given);
            inEntry = 1;
        } else if (inLanguages) {
            // The first listed language is taken, then replaced if the application's turns up:
            // with fr, us, de listed, an application in de ends with de and one in es stays with
            // fr.
            if (same(name, applicationLanguageCode()) || language.isEmpty())
                language.assignText8(name);
        }
        return;
    }
    if (!inLanguage) {
        // Blocks of other languages leave the flag at 0, so their titles and urls are passed over.
        if (same(name, language))
            inLanguage = 1;
        return;
    }
    if (same(name, "title"))
        inTitle = 1;
    else if (same(name, "url"))
        inUrl = 1;
}

void ULinkCollectionParser::characterData(INewXmlParser*, const char* text, int32 length) {
    if (!inEntry || !inLanguage || length <= 0)
        return;
    // The text of one element can arrive in several pieces, hence the appending.
    if (inUrl)
        url.appendText8(text, length);
    else if (inTitle)
        title.appendText8(text, length);
}

void ULinkCollectionParser::endElement(INewXmlParser* parser, const char* name) {
    if (!inEntry) {
        if (same(name, "languages"))
            inLanguages = 0;
        else if (inRoot && same(name, "LinkCollection")) {
            finished = true;
            parser->stop();
        }
        return;
    }
    if (inUrl && same(name, "url")) {
        inUrl = 0;
    } else if (inTitle && same(name, "title")) {
        inTitle = 0;
    } else if (inLanguage && same(name, language)) {
        inLanguage = 0;
    } else if (same(name, "entry")) {
        // An entry without a block in the chosen language has no title or url here and is left
        // out.
        if (!id.isEmpty() && !title.isEmpty() && !url.isEmpty()) {
            String wideTitle = wideFromUtf8(title);
            String wideUrl = wideFromUtf8(url);
            auto* entry =
                new ULinkCollectionEntry(id.chars8(), wideTitle.chars16(), wideUrl.chars16());
            // The array takes over the entry's first reference; when it refuses, the entry is
            // released here.
            if (!target.add(entry))
                entry->dropReference();
        }
        id.assignText8("");
        title.assignText8("");
        url.assignText8("");
        inEntry = 0;
        inLanguage = inTitle = inUrl = 0;
    }
}

}  // namespace Kestrovan
