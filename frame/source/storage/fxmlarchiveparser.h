// FXmlArchiveParser: reads the XML form of the attribute tree that
// FXmlArchive writes. Each element becomes its entry as it is met, in one
// pass without a document tree: values, sub-trees, lists, bytes and object
// records (FXmlInstance for a full "obj", FXmlReference for a reference).
// At the end every reference is tied to the record of its ID.
//
// The document is outside input: every required attribute is checked, a
// zero ID, an element out of place or text where elements belong (anything
// but white space, and in "bin" hexadecimal digits) fails the read, numbers
// that do not read give 0, and nesting is bounded by the tokenizer.
#pragma once

#include <vector>

#include "base/fstring.h"
#include "containers/fxmlobject.h"
#include "storage/fxmlparser.h"

namespace Kestrovan {

class CmArray;
class CmObject;
class FAttributes;
class FXmlArchive;
class FXmlInstance;
class FXmlReference;

class FXmlArchiveParser : public FXmlParser {
public:
    // The kinds of reading context, by what the elements are read into.
    enum ContextKind : int32 {
        kObjectContent = 0,
        kMemberContent = 1,
        kByteValue = 2,
        kIntList = 3,
        kFloatList = 4,
        kStringList = 5,
        kObjectList = 6,
        kSubList = 7,
        kSubListItem = 8,
        kDocument = 9
    };

    // Single-root reading fills tree; multi-root reading (tree null) fills
    // the two root lists, made on first use.
    FXmlArchiveParser(FStream* stream, FAttributes* tree, CmArray** referencedRoots,
                      CmArray** inlineRoots, const char* wantedRootName);
    ~FXmlArchiveParser() override;

    // Reads the document whose document element is rootName and ties the
    // references. True when the whole document was read and the document
    // element met.
    bool readDocument(const char* rootName);

    bool startElement(const char* name, CmContainer* attributes, int32 isEmpty,
                      void* userData) override;
    bool endElement(const char* name, void* userData) override;
    void characterData(const char* text, int32 length, void* userData) override;

private:
    struct Context {
        int32 kind;
        CmObject* target;
        const char* rootName;
        int32 digitCount;
        uint8 firstDigit;
    };
    struct Attributes;

    // The content of the element just opened, read in a new context.
    bool readContent(int32 kind, CmObject* target);
    FAttributes* treeTarget(const Context& context) const;

    bool readObjectElement(Context& context, const Attributes& found, bool isEmpty);
    bool readRootElement(const Attributes& found, bool isEmpty);
    bool readItem(Context& context, const Attributes& found, bool isEmpty);
    // A new reference of the ID, kept to be tied at the end (one reference
    // for the caller).
    FXmlReference* newReference(uint64 id);

    FAttributes* tree;
    CmArray** referencedRoots;
    CmArray** inlineRoots;
    FString wantedRootName;
    bool hasWantedRootName;
    uint64 wantedID;
    FXmlObjectTable table;
    // The instances in the table and the references made, one reference of
    // the parser's own on each.
    std::vector<FXmlInstance*> instances;
    std::vector<FXmlReference*> references;
    // Which instance holds which, for the ring check of the references.
    FXmlRecordTies ties;
    // The bytes of the "bin" text run being read, written to its stream as
    // the run ends.
    std::vector<uint8> runBytes;
    bool rootFound;
};

}  // namespace Kestrovan
