// The XML form of the attribute tree: the writer and the root lists.
#include "storage/fxmlarchive.h"

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <typeinfo>

#include "containers/cmbuffer.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fmemorystream.h"
#include "containers/fstream.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"
#include "storage/fxmlescape.h"
#include "storage/fxmlparser.h"

namespace Kestrovan {

namespace {

// The smallest line buffer a writer borrows from the pool.
constexpr uint32 kLineBufferSize = 1024;
// Bytes of a "bin" element to one line of digits.
constexpr int32 kBytesPerLine = 32;

// Both constants go to put together, which spares a strlen per level, so kIndentLength must stay
// equal to the length of kIndent.
const char* const kIndent = "   ";
constexpr size_t kIndentLength = 3;

// The ID under which an object is written: an object record's own, else the
// object's address.
uint64 idOf(CmObject* object) {
    // The test accepts subclasses too, so records and references made from a document keep the ID
    // they hold.
    if (object->isOfClass(FXmlObject::kClassName, true))
        return static_cast<FXmlObject*>(object)->getID();
    return FXmlObject::identityOf(object);
}

// A reference with a target stands for its target.
CmObject* resolvedForWriting(CmObject* object) {
    // A reference without a target falls through and is returned as it is; null stays null, and
    // the caller has to test for it.
    if (object && object->isOfClass(FXmlReference::kClassName, true)) {
        if (FXmlInstance* target = static_cast<FXmlReference*>(object)->getInstance())
            return target;
    }
    return object;
}

// Meaningful only for what resolvedForWriting returned: a reference that is still a reference
// after that call has no target. Null is not allowed here.
bool isDanglingReference(CmObject* object) {
    return object->isOfClass(FXmlReference::kClassName, true);
}

// A key as 8-bit text (a 16-bit key narrowed with the default code page).
const char* keyText(const FString& key, String& narrowed) {
    // The pointer returned leads into key or into narrowed, so both must outlive its use.
    if (!key.isWideText())
        return key.chars8();
    narrowed = key;
    narrowed.narrow(0);
    return narrowed.chars8();
}

// The bytes waiting for the stream, grown by doubling; appending is inline
// so that the many short pieces of a line cost no call each.
class PendingBytes {
public:
    PendingBytes() = default;
    PendingBytes(const PendingBytes&) = delete;
    PendingBytes& operator=(const PendingBytes&) = delete;
    ~PendingBytes() { std::free(data); }

    bool put(const char* bytes, size_t count) {
        // used is at most capacity, so the subtraction cannot wrap, whereas used + count could.
        if (count > capacity - used && !grow(count))
            return false;
        // An empty piece may arrive before the first allocation, while data is still null; memcpy
        // must not be called with a null pointer even for no bytes.
        if (count)
            std::memcpy(data + used, bytes, count);
        used += count;
        return true;
    }
    // False for null text.
    bool put(const char* text) { return text && put(text, std::strlen(text)); }
    bool put(char c) {
        if (used == capacity && !grow(1))
            return false;
        data[used++] = c;
        return true;
    }
    // Drops the bytes before position, keeping those after it.
    void consume(size_t position) {
        // The two ranges can overlap, hence memmove. The capacity is kept, so the next block is
        // gathered without a new allocation.
        std::memmove(data, data + position, used - position);
        used -= position;
    }

    char* data = nullptr;
    size_t used = 0;
    size_t capacity = 0;

private:
    bool grow(size_t count) {
        // Keeps used + count within half of the size_t range, so the doubling below ends without
        // wrapping around to 0.
        if (count > SIZE_MAX / 2 - used)
            return false;
        // With nothing allocated, a request for 3 bytes gives 1024. With 1024 allocated, 1000 used
        // and 2000 more asked for, wanted goes 2048, 4096 and stops, as 3000 bytes are needed.
        size_t wanted = capacity ? capacity : kLineBufferSize;
        while (wanted < used + count) wanted *= 2;
        // The result goes to a variable of its own: when realloc fails the old block is still
        // valid, data keeps it and the destructor frees it.
        char* block = static_cast<char*>(std::realloc(data, wanted));
        if (!block)
            return false;
        data = block;
        capacity = wanted;
        return true;
    }
};

}  // namespace

// A plain memory stream is handed the lines in blocks of at least kFlushSize
// bytes (and once more at the end), so that it grows and is called once per
// block, not once per line; it receives the same bytes as line by line: only
// whole lines, and on a failure every line that was whole before it. Any
// other stream (a file whose progress hook may cancel between writes, a
// subclass with writes of its own) is handed each line as it ends.
struct FXmlArchive::Writing {
    static constexpr size_t kFlushSize = 64 * 1024;

    // stream must not be null, as typeid looks at the object behind it; write and writeRootObjects
    // test it before they make a Writing. typeid compares the exact type, so a subclass of
    // FMemoryStream gets flushSize 0, and with 0 the test in end lets no line wait.
    explicit Writing(FStream* stream)
        : stream(stream),
          scratch(CmBufferPool::instance().take(kLineBufferSize)),
          flushSize(typeid(*stream) == typeid(FMemoryStream) ? kFlushSize : 0) {}
    // The buffer goes back to the pool emptied, so the next borrower finds no text of this
    // document in it.
    ~Writing() {
        if (scratch) {
            scratch->setUsedSize(0);
            CmBufferPool::instance().returnBuffer(scratch);
        }
    }

    // Starts a line at the depth (dropping the rest of a line left unended).
    bool begin(int32 depth) {
        // complete marks the end of the last whole line, so setting used back to it discards what
        // a failed or abandoned line had added.
        out.used = complete;
        for (int32 i = 0; i < depth; i++) {
            if (!out.put(kIndent, kIndentLength))
                return false;
        }
        return true;
    }
    bool text(const char* part) { return out.put(part); }
    // One attribute: a space, the name, =, the quoted value as escape gives it.
    // A value longer than the reader takes fails the document: what is
    // written must read back.
    template <class Escape>
    bool attribute(const char* name, Escape escape) {
        // escape is a callable that appends the value to out and answers whether it could; it runs
        // here, before attribute returns, so lambdas may capture locals of the caller.
        if (!out.put(' ') || !out.put(name) || !out.put("=\"", 2))
            return false;
        // The length is taken from how far out has grown, so the limit applies to the escaped
        // text, not to the value as it was given. A value of exactly kMaxValueLength bytes still
        // passes.
        size_t start = out.used;
        return escape() && out.used - start <= static_cast<size_t>(FXmlParser::kMaxValueLength) &&
               out.put('"');
    }
    bool plainAttribute(const char* name, const char* value) {
        return attribute(name, [&] { return out.put(value); });
    }
    // 8-bit text escaped; the run that needs no escape is copied at once.
    bool escaped8(const char* text) {
        // Null is a failure here, not empty text; callers that want null written as empty pass ""
        // instead.
        if (!text)
            return false;
        // When the first character to escape is at index 3, three bytes are copied directly and
        // the rest goes through scratch. When the run reaches the terminating zero, the text is
        // done and scratch is not touched.
        size_t plain = plainRunLength8(text);
        if (!out.put(text, plain))
            return false;
        if (!text[plain])
            return true;
        // scratch is emptied first because it is shared by all values of the document and still
        // holds the one escaped before. Without a scratch buffer, text that needs escaping fails
        // the line.
        return scratch && scratch->setUsedSize(0) && appendEscapedText8(*scratch, text + plain) &&
               out.put(reinterpret_cast<const char*>(scratch->getData()), scratch->getUsedSize());
    }
    bool escaped16(const char16* text) {
        return scratch && scratch->setUsedSize(0) && appendEscapedText16(*scratch, text) &&
               out.put(reinterpret_cast<const char*>(scratch->getData()), scratch->getUsedSize());
    }
    bool keyAttribute(const char* name, const FString& key) {
        if (!key.isWideText())
            return attribute(name, [&] { return escaped8(key.chars8()); });
        // Declared outside the lambda because value may point into it; it lives until attribute
        // has copied the text.
        String narrowed;
        const char* value = keyText(key, narrowed);
        return attribute(name, [&] { return escaped8(value); });
    }
    bool numberAttribute(const char* name, int64 value) {
        // The longest int64, -9223372036854775808, has 20 characters, so 32 are enough and the
        // result of to_chars needs no error test. to_chars writes no terminating zero, hence the
        // length taken from made.ptr.
        char number[32];
        auto made = std::to_chars(number, number + sizeof number, value);
        return attribute(name, [&] { return out.put(number, size_t(made.ptr - number)); });
    }
    bool floatAttribute(const char* name, double value) {
        // At most 50 significant digits, more than the 17 that tell any two doubles apart; %g
        // drops trailing zeros, so 0.5 is written as 0.5. Very large and very small values take
        // the exponent form, which keeps the text far shorter than the buffer.
        char number[1024];
        std::snprintf(number, sizeof number, "%.50g", value);
        return plainAttribute(name, number);
    }
    bool wideAttribute(const char* name, const char16* value) {
        // A null string is written as an empty value, so the element stays in the document.
        return attribute(name, [&] { return escaped16(value ? value : u""); });
    }
    // Ends the line; whole blocks go to the stream. False when the stream
    // does not take all of them.
    bool end() {
        // The line end is added before complete moves, so a line counts as whole only with its
        // carriage return.
        if (!out.put('\r'))
            return false;
        complete = out.used;
        // For a plain memory stream with 65500 bytes waiting, a line of 100 brings complete to
        // 65600, which reaches 65536, and all of it goes out. With flushSize 0 the first
        // comparison is false for every line and flush runs at once.
        return complete < flushSize || flush();
    }
    // A whole line: indentation, the text and the line end.
    bool lineOf(int32 depth, const char* part) { return begin(depth) && text(part) && end(); }
    bool endTag(int32 depth, const char* name) {
        return begin(depth) && text("</") && text(name) && text(">") && end();
    }
    // Hands the whole lines to the stream. After the stream refused bytes
    // nothing more is offered.
    bool flush() {
        // Keeps the stream's content a clean beginning of the document: later lines must not
        // follow a gap left by refused ones.
        if (refused)
            return false;
        if (complete == 0)
            return true;
        int64 size = static_cast<int64>(complete);
        // A short write counts as a refusal like an error does; the rest is not offered again.
        refused = stream->writeRaw(out.data, size) != size;
        // Consumed even after a refusal. What stays is the unfinished line, if any, moved to the
        // front, so complete starts again at 0.
        out.consume(complete);
        complete = 0;
        return !refused;
    }
    // The end of a document: what is whole goes to the stream even when
    // writing failed, as line by line it would have.
    bool finish(bool written) {
        // flush runs before written is looked at; joined as written && flush(), a failed document
        // would lose the whole lines still waiting.
        bool flushed = flush();
        return written && flushed;
    }

    FStream* stream;
    // Borrowed from the pool for the life of the writer; the escaping methods test it for null
    // before use.
    CmBuffer* scratch;
    // The pending size from which whole lines go to the stream.
    size_t flushSize;
    PendingBytes out;
    // The number of bytes in out that form whole lines; it is at most out.used, and the bytes
    // between the two belong to the line being built.
    size_t complete = 0;
    bool refused = false;
    // The objects written in full or queued for it, compared by identity. An object is entered
    // before its content is written, so one that leads back to itself is met there as already
    // known and becomes a reference instead of an endless recursion.
    FXmlObjectTable written;
    // Objects whose full form follows later, in the order they were met. Writing one can append
    // more.
    std::deque<CmObject*> pending;
};

FXmlArchive::FXmlArchive(FStream* stream, int32 mode) : FAttributeArchiveBase(stream, mode) {}

FXmlArchive::~FXmlArchive() {
    CmBufferPool::instance().trim(0);
}

// --- Root lists ---------------------------------------------------------------------

void FXmlArchive::setRoot(CmArray*& list, const char* name, CmObject* object, uint16 ownership) {
    if (!name)
        return;
    if (!list) {
        // The list owns its records, while the objects in the records are held according to the
        // ownership passed in.
        list = new CmArray(0, 10);
        list->setOwnership(CmContainer::kOwns);
    }
    // A record on the stack that serves only as the search key for findEqual.
    FStringIDAttribute probe(name);
    auto* record = static_cast<FStringIDAttribute*>(list->findEqual(&probe));
    if (!record) {
        record = new FStringIDAttribute(name);
        list->add(record);
    }
    // A record found under the name is reused, so a replaced root keeps its place in the list and
    // thus in the document.
    record->setObject(object, ownership);
}

// writeRootObjects puts the state of such a root directly inside its "root" element, without an
// ID.
void FXmlArchive::addInlineRoot(const char* name, CmObject* object) {
    setRoot(inlineRoots, name, object, 0);
}

// writeRootObjects gives such a root a line with name and ID, and the object itself follows after
// "rootObjects".
void FXmlArchive::addReferencedRoot(const char* name, CmObject* object) {
    setRoot(referencedRoots, name, object, 0);
}

CmObject* FXmlArchive::rootObject(CmObject* entry) {
    // The entries of both root lists are made by setRoot or hold the same record type, so the cast
    // is unchecked; other lists must not be passed.
    auto* record = static_cast<FStringIDAttribute*>(entry);
    if (CmObject* object = record->getObject())
        return object;
    FUnknown* unknown = record->getUnknown();
    FObject* behind = unknown ? FObject::unknownToObject(unknown) : nullptr;
    if (!behind)
        return nullptr;
    // Dropped at once, so this path hands the caller no reference to release; the pointer is
    // borrowed.
    behind->dropReference();
    // An object that is no CmObject counts as no root object, and writeRootObjects then fails the
    // document.
    return behind->isOfClass(CmObject::kClassName, true) ? static_cast<CmObject*>(behind) : nullptr;
}

// --- Writing --------------------------------------------------------------------------

bool FXmlArchive::write(const char* rootName, FAttributes* tree) {
    if (!stream || !rootName || !tree)
        return false;
    Writing writing(stream);
    // The chain stops at the first step that fails, and finish gets its result, so the lines
    // completed until then still go out. rootName is written unescaped in both tags, so it has to
    // be a valid element name. The pending objects come after the tree but inside the document
    // element.
    return writing.finish(writing.lineOf(0, "<?xml version=\"1.0\" encoding=\"utf-8\"?>") &&
                          writing.begin(0) && writing.text("<") && writing.text(rootName) &&
                          writing.text(">") && writing.end() && writeEntries(tree, writing, 1) &&
                          writePending(writing) && writing.endTag(0, rootName));
}

bool FXmlArchive::writeRootObjects(const char* rootName) {
    if (!stream || !rootName)
        return false;
    Writing writing(stream);
    // The lines whole before a failure still reach the stream.
    auto lines = [&]() -> bool {
        if (!writing.lineOf(0, "<?xml version=\"1.0\" encoding=\"utf-8\"?>") || !writing.begin(0) ||
            !writing.text("<") || !writing.text(rootName) || !writing.text(">") || !writing.end() ||
            !writing.lineOf(1, "<rootObjects>"))
            return false;
        // The referenced roots come first: they are in written before an inline root is saved, so
        // an inline root holding one of them writes a reference to it.
        for (int32 i = 0; referencedRoots && i < referencedRoots->getCount(); i++) {
            auto* record = static_cast<FStringIDAttribute*>(referencedRoots->at(i));
            CmObject* object = rootObject(record);
            if (!object)
                return false;
            // An object listed under two names is queued once; both names still get their line,
            // with the same ID.
            if (!writing.written.containsIdentical(object)) {
                writing.written.add(object);
                writing.pending.push_back(object);
            }
            // The ID is unsigned but written as int64, so one with its top bit set appears as a
            // negative number with the same 64 bits.
            if (!writing.begin(2) || !writing.text("<root") ||
                !writing.keyAttribute("name", record->getKey()) ||
                !writing.numberAttribute("ID", static_cast<int64>(idOf(object))) ||
                !writing.text("/>") || !writing.end())
                return false;
        }
        for (int32 i = 0; inlineRoots && i < inlineRoots->getCount(); i++) {
            auto* record = static_cast<FStringIDAttribute*>(inlineRoots->at(i));
            CmObject* object = rootObject(record);
            if (!object)
                return false;
            // A fresh tree per root, released at the end of the pass. An object that cannot save
            // its state fails the whole document rather than leaving its root out.
            Held<FAttributes> state(FAttributes::newTree());
            if (!state || !object->saveAttributes(*state))
                return false;
            if (!writing.begin(2) || !writing.text("<root") ||
                !writing.keyAttribute("name", record->getKey()) || !writing.text(">") ||
                !writing.end() || !writeEntries(state.get(), writing, 3) ||
                !writing.endTag(2, "root"))
                return false;
        }
        // "rootObjects" is closed before the queue is written, so the full objects stand beside it
        // as children of the document element.
        return writing.endTag(1, "rootObjects") && writePending(writing) &&
               writing.endTag(0, rootName);
    };
    return writing.finish(lines());
}

bool FXmlArchive::writePending(Writing& writing) {
    // With an empty queue not even the separating empty line is written.
    if (writing.pending.empty())
        return true;
    if (!writing.lineOf(0, ""))
        return false;
    // The queue is tested again after each object, because writeObject may have queued deeper
    // ones. The depth starts again at 1, so a long chain of objects is spread over several passes
    // instead of growing the recursion.
    while (!writing.pending.empty()) {
        CmObject* object = writing.pending.front();
        writing.pending.pop_front();
        if (!writeObject(object, writing, 1, nullptr) || !writing.lineOf(0, ""))
            return false;
    }
    return true;
}

bool FXmlArchive::writeEntries(FAttributes* tree, Writing& writing, int32 depth) {
    // A null tree or one without entries writes nothing and succeeds.
    CmArray* entries = tree ? tree->getEntries() : nullptr;
    for (int32 i = 0; entries && i < entries->getCount(); i++) {
        auto* record = static_cast<FStringIDAttribute*>(entries->at(i));
        const FString& key = record->getKey();
        // Writes an entry that fits in one element. value appends the attributes after the name
        // and may add more than one, as wide text does.
        auto simple = [&](const char* element, auto value) {
            return writing.begin(depth) && writing.text("<") && writing.text(element) &&
                   writing.keyAttribute("name", key) && value() && writing.text("/>") &&
                   writing.end();
        };
        // Starts as true so that an entry left out (no object, an empty list, a kind without an
        // element) counts as success; only a failed write ends the loop.
        bool done = true;
        switch (record->getKind()) {
            case FAttributeValue::kInt:
                done = simple("int",
                              [&] { return writing.numberAttribute("value", record->getInt64()); });
                break;
            case FAttributeValue::kFloat:
                done = simple("float",
                              [&] { return writing.floatAttribute("value", record->getFloat()); });
                break;
            case FAttributeValue::kText:
                // Wide text carries the extra attribute wide="true"; 8-bit text has no such mark,
                // so a reader can tell the two apart.
                if (record->isWide()) {
                    done = simple("string", [&] {
                        return writing.wideAttribute("value", record->getString16()) &&
                               writing.plainAttribute("wide", "true");
                    });
                } else {
                    done = simple("string", [&] {
                        const char* text = record->getString8();
                        return writing.attribute(
                            "value", [&] { return writing.escaped8(text ? text : ""); });
                    });
                }
                break;
            case FAttributeValue::kObject: {
                CmObject* object = record->getObject();
                if (!object)
                    break;
                // Writes the start tag on its own line; a caller adds the matching endTag at the
                // same depth. type is null for elements without a type attribute.
                auto open = [&](const char* element, const char* type) {
                    return writing.begin(depth) && writing.text("<") && writing.text(element) &&
                           writing.keyAttribute("name", key) &&
                           (!type || writing.plainAttribute("type", type)) && writing.text(">") &&
                           writing.end();
                };
                // The exact class is asked for: a subclass of FAttributes does not become a
                // "member" but goes on to the tests below. Each nested tree adds a level, which
                // counts towards kMaxInlineDepth.
                if (object->isExactClass(FAttributes::kClassName)) {
                    done = open("member", nullptr) &&
                           writeEntries(static_cast<FAttributes*>(object), writing, depth + 1) &&
                           writing.endTag(depth, "member");
                } else if (object->isOfClass(FAttrList::kClassName, true)) {
                    int32 count = static_cast<FAttrList*>(object)->getCount();
                    // An empty list leaves no trace in the document, so on reading it looks like
                    // an entry that was not there.
                    if (count == 0)
                        break;
                    // One value of a list, a level below the list's own tag and without a name.
                    auto item = [&](auto value) {
                        return writing.begin(depth + 1) && writing.text("<item") && value() &&
                               writing.text("/>") && writing.end();
                    };
                    if (object->isExactClass(FIntList::kClassName)) {
                        auto* list = static_cast<FIntList*>(object);
                        done = open("list", "int");
                        for (int32 k = 0; done && k < count; k++)
                            done =
                                item([&] { return writing.numberAttribute("value", list->at(k)); });
                    } else if (object->isExactClass(FFloatList::kClassName)) {
                        auto* list = static_cast<FFloatList*>(object);
                        done = open("list", "float");
                        for (int32 k = 0; done && k < count; k++)
                            done =
                                item([&] { return writing.floatAttribute("value", list->at(k)); });
                    } else if (object->isExactClass(FStringList::kClassName)) {
                        auto* list = static_cast<FStringList*>(object);
                        done = open("list", "string");
                        for (int32 k = 0; done && k < count; k++)
                            done =
                                item([&] { return writing.wideAttribute("value", list->at(k)); });
                    } else if (object->isExactClass(FSubList::kClassName)) {
                        auto* list = static_cast<FSubList*>(object);
                        done = open("list", "list");
                        for (int32 k = 0; done && k < count; k++) {
                            // The nested tree has no name, so an "item" encloses it, with its
                            // entries two levels below the list.
                            done = writing.lineOf(depth + 1, "<item>") &&
                                   writeEntries(list->at(k), writing, depth + 2) &&
                                   writing.endTag(depth + 1, "item");
                        }
                    } else if (object->isExactClass(FObjectList::kClassName)) {
                        auto* list = static_cast<FObjectList*>(object);
                        done = open("list", "obj");
                        for (int32 k = 0; done && k < count; k++) {
                            CmObject* element = resolvedForWriting(list->at(k));
                            // Null elements are left out without a placeholder: a list of A, null,
                            // B is written with two elements, and B moves up to the second
                            // position.
                            if (!element)
                                continue;
                            if (!isDanglingReference(element) &&
                                !writing.written.containsIdentical(element)) {
                                // Entered before the object is written, so a list inside it that
                                // holds the same object gets an ID line.
                                writing.written.add(element);
                                done = writeObject(element, writing, depth + 1, nullptr);
                            } else {
                                // Taken for an object already known and for a reference without a
                                // target; both are written as an ID alone.
                                done = item([&] {
                                    return writing.numberAttribute(
                                        "value", static_cast<int64>(idOf(element)));
                                });
                            }
                        }
                    } else {
                        break;  // no list form of its own
                    }
                    done = done && writing.endTag(depth, "list");
                } else if (object->isExactClass(CmBuffer::kClassName) ||
                           object->isExactClass(FAttrBuffer::kClassName) ||
                           object->isExactClass(FMemoryStream::kClassName)) {
                    const uint8* data;
                    int64 size;
                    if (object->isExactClass(CmBuffer::kClassName)) {
                        data = static_cast<CmBuffer*>(object)->getData();
                        // A CmBuffer is written with its whole capacity, not just its used size,
                        // unlike the two other classes, which give their size.
                        size = static_cast<CmBuffer*>(object)->getCapacity();
                    } else if (object->isExactClass(FAttrBuffer::kClassName)) {
                        data =
                            static_cast<const uint8*>(static_cast<FAttrBuffer*>(object)->getData());
                        size = static_cast<FAttrBuffer*>(object)->getSize();
                    } else {
                        data = static_cast<FMemoryStream*>(object)->getData();
                        size = static_cast<FMemoryStream*>(object)->getSize();
                    }
                    // Without data the element has its two tags and no lines between them.
                    if (!data)
                        size = 0;
                    done = open("bin", nullptr);
                    static const char kDigits[] = "0123456789ABCDEF";
                    // 70 bytes give three lines of 32, 32 and 6 bytes, that is 64, 64 and 12
                    // digits.
                    for (int64 at = 0; done && at < size; at += kBytesPerLine) {
                        done = writing.begin(0);
                        // t runs from 0 to depth inclusive, so the line gets one tab more than the
                        // depth: at depth 1, two tabs. begin(0) adds no spaces before them.
                        for (int32 t = 0; done && t <= depth; t++) done = writing.text("\t");
                        int64 stop = at + kBytesPerLine < size ? at + kBytesPerLine : size;
                        for (int64 b = at; done && b < stop; b++) {
                            // The high half of the byte comes first, so 0xA7 gives A and then 7.
                            done = writing.out.put(kDigits[data[b] >> 4]) &&
                                   writing.out.put(kDigits[data[b] & 0x0F]);
                        }
                        done = done && writing.end();
                    }
                    done = done && writing.endTag(depth, "bin");
                } else {
                    CmObject* resolved = resolvedForWriting(object);
                    // Tested on the resolved object, so an object and a reference to it count as
                    // the same one and are written in full once.
                    bool full = !isDanglingReference(resolved) &&
                                !writing.written.containsIdentical(resolved);
                    if (full) {
                        writing.written.add(resolved);
                        // At depth 7 the object is written in place, with the entry's name. At
                        // depth 8 it is queued, and the line below leaves name and ID, by which
                        // the full form without a name is found.
                        if (depth < kMaxInlineDepth) {
                            done = writeObject(resolved, writing, depth, &key);
                            break;
                        }
                        writing.pending.push_back(resolved);
                    }
                    // Reached by three kinds of object: one already known, one just queued and a
                    // reference without a target.
                    done = writing.begin(depth) && writing.text("<obj") &&
                           writing.keyAttribute("name", key) &&
                           writing.numberAttribute("ID", static_cast<int64>(idOf(resolved))) &&
                           writing.text("/>") && writing.end();
                }
                break;
            }
            default:
                break;
        }
        // Stops at the first failed entry; the false travels up through all levels to finish.
        if (!done)
            return false;
    }
    return true;
}

bool FXmlArchive::writeObject(CmObject* object, Writing& writing, int32 depth,
                              const FString* name) {
    if (!object)
        return false;
    // Points either at the attributes an instance already has or at the tree in made, which owns
    // it until the element is written.
    FAttributes* state = nullptr;
    Held<FAttributes> made;
    String className;
    uint64 id = 0;
    if (object->isOfClass(FXmlInstance::kClassName, true)) {
        auto* instance = static_cast<FXmlInstance*>(object);
        state = instance->getAttributes();
        // An instance that still has its attributes is written from them, under the class name and
        // ID it came with, without making the real object.
        if (state) {
            className = instance->getInstanceClassName();
            className.narrow(0);
            id = instance->getID();
        } else {
            // Without attributes the object the instance stands for is written in its place; when
            // there is none, the write fails.
            object = instance->resolve();
            if (!object)
                return false;
        }
    }
    if (!state) {
        // Used for ordinary objects and for resolved instances alike: the object saves its state
        // into a new tree, which writeEntries then writes like any other.
        made.reset(FAttributes::newTree());
        if (!made || !object->saveAttributes(*made))
            return false;
        state = made.get();
        className.assignText8(FXmlObject::storedClassName(object));
        id = FXmlObject::identityOf(object);
    }
    // The class name is put in unescaped and without the length test of attribute. name is null
    // for list elements and queued objects, which are known by their ID.
    return writing.begin(depth) && writing.text("<obj class=\"") &&
           writing.text(className.chars8()) && writing.text("\"") &&
           (!name || writing.keyAttribute("name", *name)) &&
           writing.numberAttribute("ID", static_cast<int64>(id)) && writing.text(">") &&
           writing.end() && writeEntries(state, writing, depth + 1) && writing.endTag(depth, "obj");
}

}  // namespace Kestrovan
