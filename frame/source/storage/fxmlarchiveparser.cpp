/*
 * Builds attribute-tree entries and object records straight from the tokenizer's callbacks.
 * readDocument starts the parse with a context naming the target; startElement picks the entry by
 * element name and, for an element with content, calls readContent, which runs a nested parse with
 * its own context. Objects and references are collected by ID along the way and tied together
 * after the parse, so a reference may come before its object. Failure travels back as a false
 * return, or through errorCode from characterData. The archive functions at the end choose between
 * one tree and named roots.
 */
#include "storage/fxmlarchiveparser.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fstoredutf8.h"
#include "containers/cmarray.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "corefoundation/hexdigits.h"
#include "storage/fxmlarchive.h"
#include "storage/fxmlattribute.h"

namespace Kestrovan {

namespace {

constexpr int32 kAppend = FAttributeEntryList::kAppend;
// Each setObject call here that passes kOwn gives up one reference: a released Held, the caller's
// share from newReference, or one added just before.
constexpr int32 kOwn = FAttributeEntryList::kOwn;

// A signed decimal number read from the first position at which one reads.
int64 readInteger(const std::string& text) {
    String parsed;
    parsed.assignText8(text.c_str());
    int64 value = 0;
    return parsed.readInt64At(&value, 0, true) ? value : 0;
}

// An unsigned decimal number read the same way; 0 when none reads.
uint64 readUnsigned(const std::string& text) {
    // Tries each offset in turn, so "id12" fails at 'i' and 'd' and reads 12 at offset 2.
    for (size_t at = 0; at < text.size(); at++) {
        const char* start = text.c_str() + at;
        char* end = nullptr;
        // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
        // turn a good number into 0.
        errno = 0;
        unsigned long long value = std::strtoull(start, &end, 10);
        if (end != start)
            return errno == ERANGE ? 0 : static_cast<uint64>(value);
    }
    return 0;
}

// A double read once from the start; 0.0 when none reads.
double readDouble(const std::string& text) {
    // strtod leaves end at the start when nothing converts; trailing text is ignored, so "1.5x"
    // gives 1.5.
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() ? value : 0.0;
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What each byte is in a text run: a hexadecimal digit's value (0 to 15),
// white space, or damage.
constexpr uint8 kWhiteSpaceByte = 16;
// Both kinds above 15 have bit 4 set, which the pair test in characterData relies on.
constexpr uint8 kDamageByte = 17;
struct TextByteKinds {
    uint8 kinds[256];
    TextByteKinds() {
        for (int32 c = 0; c < 256; c++) {
            const char byte = static_cast<char>(c);
            const int32 digit = hexDigitValue(byte);
            kinds[c] = isWhiteSpace(byte) ? kWhiteSpaceByte
                       : digit >= 0       ? static_cast<uint8>(digit)
                                          : kDamageByte;
        }
    }
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    uint8 operator[](char c) const { return kinds[static_cast<uint8>(c)]; }
};
const TextByteKinds kTextByteKinds;

bool isPureAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// The text converted to 16-bit in the code page; empty when nothing converts.
// UTF-8 may hold lone surrogates in their own three bytes, as the writer
// keeps them.
std::u16string widened(const std::string& text, uint32 codePage) {
    // The first call has no destination and measures. The count includes the terminator, so "abc"
    // gives 4 units and the result is cut to 3 below.
    int32 units = ConstString::convertToWide(nullptr, text.c_str(), 0, codePage);
    if (units <= 0) {
        std::u16string stored;
        if (codePage == 65001)
            fromStoredUtf8(text.c_str(), static_cast<int32>(std::strlen(text.c_str())), stored);
        return stored;
    }
    std::u16string wide(static_cast<size_t>(units), u'\0');
    int32 written = ConstString::convertToWide(wide.data(), text.c_str(), units, codePage);
    wide.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
    return wide;
}

}  // namespace

// The attributes of one tag that the reader looks at, copied out of the
// tokenizer's pool before any nested read reuses it. The last of a name
// counts, except "wide" and the "value" of a string item (the first).
struct FXmlArchiveParser::Attributes {
    explicit Attributes(CmContainer* list) {
        count = list ? list->getCount() : 0;
        for (int32 i = 0; i < count; i++) {
            auto* attribute = static_cast<FXmlAttribute*>(list->at(i));
            const char* name = attribute->name.chars8();
            // A copy is narrowed, so the tokenizer's own attribute keeps its form; after this each
            // value is a byte string, in UTF-8 if it was wide.
            String valueText(attribute->value);
            if (valueText.isWideText())
                valueText.narrow(65001);
            std::string value = valueText.chars8();
            if (std::strcmp(name, "name") == 0) {
                this->name = value;
                hasName = true;
            } else if (std::strcmp(name, "value") == 0) {
                // With value="1" value="2", firstValue is "1" and value is "2"; string items use
                // the first, the other readers the last.
                if (!hasValue)
                    firstValue = value;
                this->value = value;
                hasValue = true;
            } else if (std::strcmp(name, "type") == 0) {
                type = value;
                hasType = true;
            } else if (std::strcmp(name, "class") == 0) {
                className = value;
                hasClass = true;
            } else if (std::strcmp(name, "ID") == 0) {
                // A missing ID and one that does not read both end as 0, which the object and root
                // readers refuse where they need an ID.
                id = readUnsigned(value);
            } else if (std::strcmp(name, "wide") == 0 && !hasWide) {
                hasWide = true;
                wide = value == "true" || value == "1";
            }
        }
    }

    int32 count = 0;
    std::string name, value, firstValue, type, className;
    bool hasName = false, hasValue = false, hasType = false, hasClass = false, hasWide = false;
    bool wide = false;
    uint64 id = 0;
};

// The flag beside the copied name keeps "no root asked for" (null) apart from an empty name.
// wantedID stays 0, meaning no filter, until readRootElement meets the wanted root.
FXmlArchiveParser::FXmlArchiveParser(FStream* stream, FAttributes* tree, CmArray** referencedRoots,
                                     CmArray** inlineRoots, const char* wantedRootName)
    : FXmlParser(stream),
      tree(tree),
      referencedRoots(referencedRoots),
      inlineRoots(inlineRoots),
      wantedRootName(wantedRootName),
      hasWantedRootName(wantedRootName != nullptr),
      wantedID(0),
      rootFound(false) {}

FXmlArchiveParser::~FXmlArchiveParser() {
    // The table is emptied while the parser still holds its reference on each record; entries and
    // root lists hold their own, so their records live on.
    table.removeAll();
    for (FXmlInstance* instance : instances) instance->dropReference();
    for (FXmlReference* reference : references) reference->dropReference();
}

bool FXmlArchiveParser::readDocument(const char* rootName) {
    if (!rootName)
        return false;
    // A UTF-8 byte order mark before the declaration, as some editors put
    // in front of a file they save, is no text of the document.
    if (peekChar(0) == 0xEF && peekChar(1) == 0xBB && peekChar(2) == 0xBF)
        for (int i = 0; i < 3; i++) getChar();
    // The tree is null when named roots are read; treeTarget then gives null at document level,
    // and value elements there fail.
    Context document{kDocument, tree, rootName, 0, 0};
    // characterData cannot return a failure, so errorCode is checked beside the parse result.
    if (!parse(&document) || errorCode != kNoError || !rootFound)
        return false;
    // A document cut off before its elements close (a file truncated on
    // the disk) is not whole.
    if (openElements.getCount() > 0)
        return false;
    // A reference inside the state of the instance it names (directly or
    // through other instances) fails the read: tied, the records would hold
    // each other forever.
    for (size_t i = 0; i < references.size(); i++) {
        // The index i is also the reference's number in ties, because newReference adds to both in
        // step.
        FXmlReference* reference = references[i];
        FXmlObject* record = table.findRecord(reference->getID());
        // A reference whose ID has no instance in the table stays untied and does not fail the
        // read.
        if (!record || !record->isOfClass(FXmlInstance::kClassName, true))
            continue;
        if (!ties.tieReference(i, reference->getID()))
            return false;
        reference->setInstance(static_cast<FXmlInstance*>(record));
    }
    return true;
}

bool FXmlArchiveParser::readContent(int32 kind, CmObject* target) {
    // The context can live on the stack because the nested parse ends before this returns. Callers
    // come here only for elements that are not empty, since an empty one has no content to read.
    Context context{kind, target, nullptr, 0, 0};
    return parse(&context) && errorCode == kNoError;
}

// Gives null for list and byte contexts, which is how startElement notices an int, string or
// member placed where no named entry can go.
FAttributes* FXmlArchiveParser::treeTarget(const Context& context) const {
    if (context.kind == kDocument)
        return tree;
    if (context.target && context.target->isOfClass(FAttributes::kClassName, true))
        return static_cast<FAttributes*>(context.target);
    return nullptr;
}

FXmlReference* FXmlArchiveParser::newReference(uint64 id) {
    auto* reference = new FXmlReference(id);
    // The reference from new goes to the caller; this added one is the parser's, dropped in the
    // destructor.
    reference->addReference();
    references.push_back(reference);
    ties.addReference();
    return reference;
}

// Nothing is left to do at an end tag: startElement stores an entry with content itself once
// readContent returns.
bool FXmlArchiveParser::endElement(const char*, void*) {
    return true;
}

// Returning true goes on with the document and false fails it. Names are compared before the
// context is considered, so each branch checks for itself that it has a target to write to.
bool FXmlArchiveParser::startElement(const char* name, CmContainer* attributeList, int32 isEmpty,
                                     void* userData) {
    // Elements inside a skipped object, or met after a stop was asked for, pass without being
    // looked at.
    if (skipping || stopRequested)
        return true;
    auto& context = *static_cast<Context*>(userData);
    Attributes found(attributeList);
    bool empty = isEmpty != 0;
    FAttributes* target = treeTarget(context);
    FAttributeEntryList* entries = target ? &target->entries : nullptr;
    const char* key = found.name.c_str();

    if (std::strcmp(name, "int") == 0) {
        if (!target)
            return false;
        // A number without a name is passed over, while one with a name but no value is stored as
        // 0.
        if (found.hasName)
            entries->setInt(key, found.hasValue ? readInteger(found.value) : 0, kAppend);
        return true;
    }
    if (std::strcmp(name, "float") == 0) {
        if (!target)
            return false;
        if (found.hasName)
            entries->setFloat(key, found.hasValue ? readDouble(found.value) : 0.0, kAppend);
        return true;
    }
    if (std::strcmp(name, "string") == 0) {
        if (!target)
            return false;
        // A string with no name, no value or an empty value makes no entry, and the read goes on.
        if (!found.hasName || !found.hasValue || found.value.empty())
            return true;
        // Plain ASCII is kept as 8-bit text unless the element says wide, so "abc" with
        // wide="true" is still stored as 16-bit.
        if (!found.wide && isPureAscii(found.value)) {
            entries->setString8(key, found.value.c_str(), false, kAppend);
            return true;
        }
        std::u16string text = widened(found.value, found.wide ? 65001 : 0);
        if (!text.empty())
            entries->setString16(key, text.c_str(), false, kAppend);
        return true;
    }
    if (std::strcmp(name, "bin") == 0) {
        if (!target || !found.hasName)
            return false;
        // Held drops the stream if its content fails to read; release passes it to the entry. An
        // empty "bin" stores an empty stream.
        Held<FMemoryStream> bytes(new FMemoryStream);
        if (!empty && !readContent(kByteValue, bytes.get()))
            return false;
        entries->setObject(key, bytes.release(), kOwn, kAppend);
        return true;
    }
    if (std::strcmp(name, "list") == 0) {
        if (!target || !found.hasName || !found.hasType)
            return false;
        // The kind and the list class must be chosen as a pair: readItem casts the target by the
        // kind alone, without checking its class.
        int32 kind;
        CmObject* list;
        if (found.type == "obj") {
            kind = kObjectList;
            list = new FObjectList(true);
        } else if (found.type == "list") {
            kind = kSubList;
            list = new FSubList;
        } else if (found.type == "int") {
            kind = kIntList;
            list = new FIntList;
        } else if (found.type == "float") {
            kind = kFloatList;
            list = new FFloatList;
        } else if (found.type == "string") {
            kind = kStringList;
            list = new FStringList(true);
        } else {
            // An unknown list type adds no entry and does not fail the read.
            return true;
        }
        Held<CmObject> held(list);
        if (!empty && !readContent(kind, list))
            return false;
        entries->setObject(key, held.release(), kOwn, kAppend);
        return true;
    }
    if (std::strcmp(name, "member") == 0) {
        if (!target || !found.hasName)
            return false;
        Held<FAttributes> sub(FAttributes::newTree());
        // An empty member still stores its new, empty sub-tree.
        if (!sub || (!empty && !readContent(kMemberContent, sub.get())))
            return false;
        entries->setObject(key, sub.release(), kOwn);
        return true;
    }
    if (std::strcmp(name, "item") == 0)
        return readItem(context, found, empty);
    if (std::strcmp(name, "obj") == 0)
        return readObjectElement(context, found, empty);
    // Just a wrapper: the elements inside it arrive in the same context as itself.
    if (std::strcmp(name, "rootObjects") == 0)
        return true;
    if (std::strcmp(name, "root") == 0)
        return readRootElement(found, empty);
    // Tested last, so a document element named like one of the elements above, such as "list", is
    // taken for that element and never sets rootFound.
    if (context.kind == kDocument && context.rootName && std::strcmp(name, context.rootName) == 0) {
        rootFound = true;
        return true;
    }
    return false;
}

bool FXmlArchiveParser::readItem(Context& context, const Attributes& found, bool isEmpty) {
    switch (context.kind) {
        case kIntList:
            // Number items carry their value as an attribute, so an item with content is refused.
            // A missing value adds 0, which keeps the later items at their positions.
            if (!isEmpty)
                return false;
            static_cast<FIntList*>(context.target)
                ->add(found.hasValue ? readInteger(found.value) : 0);
            return true;
        case kFloatList:
            if (!isEmpty)
                return false;
            static_cast<FFloatList*>(context.target)
                ->add(found.hasValue ? readDouble(found.value) : 0.0);
            return true;
        case kStringList: {
            if (!isEmpty)
                return false;
            // Unlike the number lists, a string item without a value adds nothing, so the later
            // strings move up one place.
            if (!found.hasValue)
                return true;
            // The parser's codePage is used here, where the "string" element chooses by its "wide"
            // attribute.
            std::u16string text = widened(found.firstValue, static_cast<uint32>(codePage));
            static_cast<FStringList*>(context.target)->add(text.c_str());
            return true;
        }
        case kObjectList: {
            // An object list item holds the ID as its value, not in "ID": value="7" adds a
            // reference to 7, and a zero or missing value fails the read.
            uint64 id = found.hasValue ? static_cast<uint64>(readInteger(found.value)) : 0;
            if (!isEmpty || id == 0)
                return false;
            static_cast<FObjectList*>(context.target)->add(newReference(id));
            return true;
        }
        case kSubList: {
            if (isEmpty)
                return false;
            Held<FAttributes> sub(FAttributes::newTree());
            if (!sub || !readContent(kSubListItem, sub.get()))
                return false;
            // The result of add is passed on, so a list that refuses the sub-tree fails the read.
            return static_cast<FSubList*>(context.target)->add(sub.release());
        }
        // In tree, byte and document contexts an item is passed over.
        default:
            return true;
    }
}

// A "class" attribute marks a full object with its state; without one the element only refers to
// an ID. Both need an ID other than 0.
bool FXmlArchiveParser::readObjectElement(Context& context, const Attributes& found, bool isEmpty) {
    if (found.count == 0 || found.id == 0)
        return false;
    FAttributes* target = treeTarget(context);
    FObjectList* list = context.target && context.target->isOfClass(FObjectList::kClassName, true)
                            ? static_cast<FObjectList*>(context.target)
                            : nullptr;
    if (found.hasClass) {
        // The filter works from the wanted root onwards, because wantedID is set when that root is
        // met; objects read before it are kept.
        if (wantedID != 0 && found.id != wantedID) {
            if (!isEmpty)
                skipElement();
            return true;
        }
        Held<FAttributes> state(FAttributes::newTree());
        if (!state)
            return false;
        // References made between open and close count as held by this instance, for the ring
        // check in readDocument. The close comes before the result is tested, so the two stay
        // paired when the content fails.
        ties.openInstance(found.id);
        bool read = isEmpty || readContent(kObjectContent, state.get());
        ties.closeInstance();
        if (!read)
            return false;
        auto* instance = new FXmlInstance(found.id, state.release(), found.className.c_str());
        // The parser keeps the reference from new. An entry or list that also takes the instance
        // gets one added for it; with neither, the instance is reachable through the table by its
        // ID.
        instances.push_back(instance);
        table.add(instance);
        if (target && found.hasName) {
            instance->addReference();
            target->entries.setObject(found.name.c_str(), instance, kOwn, kAppend);
        } else if (list) {
            instance->addReference();
            list->add(instance);
        }
        // A count of 1 means the root's own reference is the sole one so far, so the wanted
        // object's state refers to nothing else and the rest need not be read.
        if (wantedID != 0 && found.id == wantedID && references.size() == 1)
            stopRequested = 1;
        return true;
    }
    // A reference needs a name even inside an object list, which does not use it.
    if (!found.hasName || (!target && !list))
        return false;
    FXmlReference* reference = newReference(found.id);
    if (target)
        target->entries.setObject(found.name.c_str(), reference, kOwn, kAppend);
    else
        list->add(reference);
    return true;
}

bool FXmlArchiveParser::readRootElement(const Attributes& found, bool isEmpty) {
    // A root has a place only in a document of named roots.
    if (!referencedRoots || !inlineRoots || !found.hasName)
        return false;
    // The archive's list pointer is taken by reference, so the list made here on first use stays
    // with the archive after the parser is gone.
    auto rootList = [](CmArray*& list) {
        if (!list) {
            list = new CmArray(0, 10);
            list->setOwnership(CmContainer::kOwns);
        }
        return list;
    };
    auto append = [&](CmArray*& list, CmObject* object) {
        // The record is keyed by the root's name, which loadInlineRoot and getReferencedRoot
        // search by, and takes over the caller's reference on the object.
        auto* record = new FStringIDAttribute(found.name.c_str());
        record->setObject(object, FAttributeValue::kOwned);
        rootList(list)->add(record);
    };
    // A root with content holds its state in place and needs no ID. It is kept whatever root is
    // wanted, as the name is compared for referenced roots only.
    if (!isEmpty) {
        Held<FAttributes> state(FAttributes::newTree());
        if (!state || !readContent(kObjectContent, state.get()))
            return false;
        append(*inlineRoots, state.release());
        return true;
    }
    if (found.id == 0)
        return false;
    if (hasWantedRootName) {
        // Other roots are passed over without a reference, which the count test in
        // readObjectElement depends on.
        if (std::strcmp(wantedRootName.chars8(), found.name.c_str()) != 0)
            return true;
        wantedID = found.id;
    }
    append(*referencedRoots, newReference(found.id));
    return true;
}

void FXmlArchiveParser::characterData(const char* text, int32 length, void* userData) {
    auto& context = *static_cast<Context*>(userData);
    // Between elements the writer puts line ends and indentation only, and
    // in "bin" hexadecimal digits. Any other byte is damage: the tokenizer
    // takes everything up to the enclosing end tag as this text, so read on
    // and the elements in it would be lost without a word.
    const bool bytesWanted = context.kind == kByteValue && context.target &&
                             context.target->isOfClass(FMemoryStream::kClassName, true);
    if (!bytesWanted) {
        for (int32 i = 0; i < length; i++) {
            if (kTextByteKinds[text[i]] != kWhiteSpaceByte) {
                errorCode = kMalformed;
                return;
            }
        }
        return;
    }
    auto* bytes = static_cast<FMemoryStream*>(context.target);
    // A call with length 0 marks the end of a text run.
    if (length == 0) {
        // The run's bytes, gathered as they were read, go to the stream in
        // one write: byte by byte it would grow a step at a time.
        if (!runBytes.empty())
            bytes->writeRaw(runBytes.data(), static_cast<int64>(runBytes.size()));
        runBytes.clear();
        bytes->trimCapacity();
        // Back to the start, so that whoever takes the stream reads from its first byte.
        bytes->seek(0, FStreamer::kSeekSet);
        context.digitCount = 0;
        return;
    }
    const size_t kept = runBytes.size();
    // Room for the most bytes this piece can give, counting a digit carried in: 3 characters after
    // a carried digit make 2 bytes, and 3 / 2 + 1 is 2.
    runBytes.resize(kept + static_cast<size_t>(length) / 2 + 1);
    uint8* out = runBytes.data() + kept;
    for (int32 i = 0; i < length; i++) {
        // Two digits of one byte, as the writer puts them: at once.
        if (context.digitCount == 0 && i + 1 < length) {
            const uint8 high = kTextByteKinds[text[i]];
            const uint8 low = kTextByteKinds[text[i + 1]];
            // Below 16 only if both are digits: '4' and 'F' give 4 | 15 = 15 and the byte 0x4F,
            // while '4' and a space give 4 | 16 = 20 and go the slow way.
            if ((high | low) < 16) {
                *out++ = static_cast<uint8>((high << 4) | low);
                i++;
                continue;
            }
        }
        const uint8 kind = kTextByteKinds[text[i]];
        if (kind == kWhiteSpaceByte)
            continue;
        if (kind == kDamageByte) {
            // The bytes gathered so far are thrown away, so none of a damaged run reaches the
            // stream.
            runBytes.clear();
            errorCode = kMalformed;
            return;
        }
        if (context.digitCount == 0) {
            // The first digit waits in the context, so a pair may be split by white space or
            // between two calls: "4" and then "F" still give 0x4F.
            context.firstDigit = kind;
            context.digitCount = 1;
        } else {
            *out++ = static_cast<uint8>((context.firstDigit << 4) | kind);
            context.digitCount = 0;
        }
    }
    // Cuts the spare room off again. The pointer is still valid, as nothing resized the vector
    // since it was taken.
    runBytes.resize(static_cast<size_t>(out - runBytes.data()));
}

// --- The reading operations of FXmlArchive --------------------------------------------

bool FXmlArchive::read(const char* rootName, FAttributes* tree) {
    if (!stream || !tree)
        return false;
    // Without root lists, a "root" element fails this read.
    FXmlArchiveParser parser(stream, tree, nullptr, nullptr, nullptr);
    return parser.readDocument(rootName);
}

bool FXmlArchive::readRootObjects(const char* rootName, const char* wantedRootName,
                                  bool isoEntities) {
    if (!stream)
        return false;
    // The roots go into the archive's own lists as they are met, so those read before a failure
    // remain there.
    FXmlArchiveParser parser(stream, nullptr, &referencedRoots, &inlineRoots, wantedRootName);
    if (isoEntities)
        parser.setOptions(parser.getOptions() | FXmlParser::kIsoEntities);
    return parser.readDocument(rootName);
}

bool FXmlArchive::loadInlineRoot(const char* name, CmObject* object) {
    if (!name || !object || !inlineRoots)
        return false;
    // A record with just the name serves as the key to search for.
    FStringIDAttribute probe(name);
    auto* record = static_cast<FStringIDAttribute*>(inlineRoots->findEqual(&probe));
    CmObject* tree = record ? record->getObject() : nullptr;
    if (!tree || !tree->isOfClass(FAttributes::kClassName, true))
        return false;
    return object->loadAttributes(*static_cast<FAttributes*>(tree));
}

CmObject* FXmlArchive::getReferencedRoot(const char* name, const char* className) {
    if (!name || !referencedRoots)
        return nullptr;
    FStringIDAttribute probe(name);
    auto* record = static_cast<FStringIDAttribute*>(referencedRoots->findEqual(&probe));
    // A root naming a class of another kind than the one asked for is not
    // made.
    CmObject* object = FXmlObject::asObjectOf(record ? record->getObject() : nullptr, className);
    if (!object)
        return nullptr;
    // The caller gets a reference of its own and must drop it.
    object->addReference();
    return object;
}

bool FXmlArchive::readObject(FStream* stream, const char* rootName, CmObject* object) {
    if (!stream || !object)
        return false;
    Held<FAttributes> tree(FAttributes::newTree());
    if (!tree)
        return false;
    FXmlArchive archive(stream, kReading);
    // The object is loaded only after the whole document has read, so a failed read leaves it
    // untouched.
    return archive.read(rootName, tree.get()) && object->loadAttributes(*tree);
}

}  // namespace Kestrovan
