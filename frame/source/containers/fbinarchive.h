// The compact binary form of an attribute tree, in which a tree travels when
// it is saved as an object into an object archive. The form has no header of
// its own: an int32 entry count, then per entry its key, its kind and its
// value, in the stream's byte order (big-endian unless set otherwise).
// Objects other than trees, lists and bytes are written as instances (class
// name, ID, state tree) the first time they are met and as references (ID)
// after that; reading ties each reference to its instance at the end.
//
// Reading trusts nothing of the stream: every count and length is checked
// against the bytes left before anything is allocated or looped over, and
// trees nest at most kMaxDepth deep.
#pragma once

#include <utility>
#include <vector>

#include "base/ftypes.h"
#include "containers/cmarray.h"
#include "containers/fxmlobject.h"

namespace Kestrovan {

class CmObject;
class FArchive;
class FAttributes;
class FStream;
class FXmlInstance;
class FXmlObjectTable;
class FXmlReference;

// The common base of the attribute archives: the stream, the mode and the
// two lists of named roots of the multi-root form (the binary form uses
// neither).
class FAttributeArchiveBase {
public:
    enum Mode : int32 { kReading = 0, kWriting = 1 };

    // The stream is used, not owned.
    FAttributeArchiveBase(FStream* stream, int32 mode);
    virtual ~FAttributeArchiveBase();

    FAttributeArchiveBase(const FAttributeArchiveBase&) = delete;
    FAttributeArchiveBase& operator=(const FAttributeArchiveBase&) = delete;

    FStream* getStream() const { return stream; }
    int32 getMode() const { return mode; }
    // The entry lists of the named roots (null until made).
    CmArray* getReferencedRoots() const { return referencedRoots; }
    CmArray* getInlineRoots() const { return inlineRoots; }

protected:
    CmArray* referencedRoots;
    CmArray* inlineRoots;
    FStream* stream;
    int32 mode;
};

class FBinArchive : public FAttributeArchiveBase {
public:
    // The deepest nesting of trees the reader and the writer accept.
    static constexpr int32 kMaxDepth = 100;

    // The owner is the object archive around the stream; the reader needs it
    // for objects stored in the archive's own form.
    FBinArchive(FStream* stream, int32 mode, FArchive* owner);

    bool write(FAttributes* tree);
    // Adds the entries read to the tree; false for a form that cannot be
    // read or a reference that matches no instance (what was read stays).
    bool read(FAttributes* tree);

    bool writeAttributes(FAttributes* tree, FXmlObjectTable& table);
    bool writeInstance(CmObject* object, FXmlObjectTable& table);
    bool readAttributes(FAttributes* tree, FXmlObjectTable& table,
                        std::vector<FXmlReference*>& references);
    FXmlInstance* readInstance(FXmlObjectTable& table, std::vector<FXmlReference*>& references);

private:
    // The object value of an entry, from its kind on.
    bool writeObjectValue(CmObject* object, FXmlObjectTable& table);
    // An object as an item: kind 20 and its instance, or kind 21 and its ID.
    bool writeObjectItem(CmObject* object, FXmlObjectTable& table);
    // A nested tree with the depth counted; false beyond kMaxDepth.
    bool writeNested(FAttributes* tree, FXmlObjectTable& table);
    bool readNested(FAttributes* tree, FXmlObjectTable& table,
                    std::vector<FXmlReference*>& references);
    // The object body of kind under key; false fails the tree.
    bool readObjectValue(FAttributes* tree, const char* key, uint16 kind, FXmlObjectTable& table,
                         std::vector<FXmlReference*>& references);

    // An ID read as a new reference without instance, kept in references
    // (with a reference of the list's own) to be tied at the end; null when
    // the ID cannot be read.
    FXmlReference* readReference(std::vector<FXmlReference*>& references);

    // The bytes between the stream's position and its end.
    int64 bytesLeft();
    // A count that claims at least itemSize bytes per item fits the bytes
    // left.
    bool fits(int32 count, int64 itemSize) {
        return count >= 0 && static_cast<int64>(count) * itemSize <= bytesLeft();
    }

    FArchive* owner;
    // Which instance holds which, for the ring check of the references.
    FXmlRecordTies ties;
    int64 end;
    int32 depth;
};

}  // namespace Kestrovan
