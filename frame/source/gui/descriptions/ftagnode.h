// FTagNode: a node of a parsed GUI description, one per XML element. A node
// has a parent (not owned), the children it owns (in document order, or in
// name order for the sorted sections), and the element's "name" and "data"
// texts. Every element tag has a node class of its own; the class answers
// the tag id of its element (its row in the tag table, 0-92) and, through
// isTag, the ids of its node base classes too (0 for every node).
//
// The binary form of a node (read/write) is its name and data as stream
// strings, each class adding its own fields after those of its base; the
// node record around them (tag, id, child count, children) is written and
// read by the compiled-skin cache.
//
// The GUI flag word (guiFlags) switches the description model's options.
// Everything here runs on the main thread; nothing locks.
#pragma once

#include <vector>

#include "base/fstring.h"

namespace Kestrovan {

class CmContainer;
class FStreamer;
class FViewNode;
class FXmlWriter;
class UFont;
class UIDescription;
class UScheme;
template <class T>
class TArray;

// The option bits of guiFlags.
enum GuiFlags : uint32 {
    kResetSchemeOnLoad = 0x1,
    kKeepComments = 0x2,
    kMergeIncludes = 0x4,
    kSortedChildren = 0x8,
    kTranslateTitles = 0x10,
};
// The GUI flag word, initially 0x1D. Inline, so one word per process.
inline uint32 guiFlags = kResetSchemeOnLoad | kMergeIncludes | kSortedChildren | kTranslateTitles;

class FTagNode {
public:
    // The rows of the tag table.
    enum Tag : int32 {
        kUnknown = 0,
        kComment = 1,
        kSkin = 2,
        kHeader = 3,
        kInfo = 4,
        kInclude = 5,
        kResources = 6,
        kRes = 7,
        kBitmap = 8,
        kFilmStrip = 9,
        kDynamicBitmap = 10,
        kThemeBitmap = 11,
        kCollection = 12,
        kSection = 13,
        kCursor = 14,
        kAnimation = 15,
        kFontResource = 16,
        kBitmapFont = 17,
        kShape = 18,
        kArea = 19,
        kPreset = 20,
        kScheme = 21,
        kColor = 22,
        kSize = 23,
        kBrush = 24,
        kPen = 25,
        kTranslations = 26,
        kScripts = 27,
        kScript = 28,
        kDefinitions = 29,
        kDefine = 30,
        kCustomSettings = 31,
        kCustomItem = 32,
        kTemplates = 33,
        kFrame = 34,
        kRow = 35,
        kCol = 36,
        kFont = 37,
        kVariant = 38,
        kController = 39,
        kSeparated = 40,
        kProperty = 41,
        kFor = 42,
        kSet = 43,
        kMutable = 44,
        kView = 45,
        kTemplate = 46,
        kControl = 47,
        kSwitch = 52,
        kText = 59,
        kEdit = 60,
        kValueBox = 61,
        kSizeHandle = 91,
        kHoverPad = 92,
        kTagCount = 93
    };
    typedef FTagNode* (*CreateFunction)();

    // Nodes nest at most this deep in the reader and in node records.
    static constexpr int32 kMaxNestingDepth = 512;
    // The tag of a node record, "EDON" read as an int32.
    static constexpr int32 kRecordTag = 0x45444F4E;

    explicit FTagNode(const char* name = nullptr);
    // Slots 0 and 1: destroys the children, then the texts.
    virtual ~FTagNode();

    FTagNode(const FTagNode&) = delete;
    FTagNode& operator=(const FTagNode&) = delete;

    // Slot 2: "name" and "data" (absent: empty).
    virtual void readAttributes(CmContainer* attributes);
    // Slot 3: "name" and "data", also when empty.
    virtual void writeAttributes(CmContainer* attributes);
    // Slot 4: prepares the children in order.
    virtual void prepare();
    // Slot 5: true.
    virtual bool isValid() const { return true; }
    // Slots 6 and 7: the element's character data; none here.
    virtual void setText(const String& text) { (void)text; }
    virtual const String* getText() const { return nullptr; }
    // Slot 8: the description the node belongs to, through its ancestors.
    virtual UIDescription* getDescription() const;
    // Slots 9 and 10: name then data as stream strings; false when one fails.
    virtual bool read(FStreamer& streamer);
    virtual bool write(FStreamer& streamer);
    // Slot 11: a new empty node of the same class.
    virtual FTagNode* newInstance() const { return new FTagNode; }
    // Slots 12 and 13.
    virtual int32 getTagId() const { return kUnknown; }
    virtual bool isTag(int32 tagId) const { return tagId == kUnknown; }

    // A new node of the tag table's row; null for rows 16, 24, 25 and for an
    // id outside 0-92.
    static FTagNode* createByTagId(int32 tagId);
    // The element name of the row, or null outside 0-92.
    static const char* getElementName(int32 tagId);
    // The row of the element name (exact compare, rows in order), or -1.
    static int32 findTagId(const char* element);
    // The six event-attribute names of a 'switch' (onMouseover, onMouseout,
    // onMousedown, onMouseup, onSwitchon, onSwitchoff).
    static const char* const kEventNames[6];

    // Children. Each sets the child's parent; the node owns its children.
    void addChild(FTagNode* child);
    // Sorted by name while kSortedChildren is set, else appended.
    void appendChild(FTagNode* child);
    // Before index, clamped to 0..count.
    void insertChild(FTagNode* child, int32 index);
    // Takes the child out (not destroyed, parent kept); false when it is none.
    bool removeChild(FTagNode* child);
    // Destroys every child of the tag id; answers how many.
    int32 removeChildByTag(int32 tagId);
    // Hands every child over without destroying it.
    void releaseChildren() { children.clear(); }
    int32 getChildCount() const { return static_cast<int32>(children.size()); }
    FTagNode* getChild(int32 index) const;
    FTagNode* getParent() const { return parent; }
    void setParent(FTagNode* node) { parent = node; }

    // Lookups (tagId 0: any tag; names compared exactly).
    FTagNode* findAncestor(int32 tagId) const;
    FTagNode* findChild(const char* name, int32 tagId, bool recursive) const;
    // Over the direct children, by binary search while kSortedChildren is set.
    FTagNode* lookupChild(const char* name, int32 tagId) const;
    FTagNode* findView(const char* name, bool useConditions) const;
    FTagNode* findViewInVariants(const char* name) const;
    // Adds the view elements below the node, not entering views.
    bool visitViews(TArray<FViewNode*>& container) const;
    // Every child (tagId 0), or those of the tag whose name begins with prefix.
    void collectChildren(TArray<FTagNode*>& container, int32 tagId, const char* prefix) const;
    FTagNode* getPreviousView() const;

    // The 'property' children (tag 41), counting only those.
    FTagNode* getPropertyAt(int32 index) const;
    FTagNode* getNamedPropertyAt(const char* name, int32 index) const;
    const String* getPropertyNameAt(int32 index) const;
    const String* getPropertyValueAt(int32 index) const;
    // The 'property' children of that name (null: all of them); names are
    // compared exactly, and an empty property name matches no name.
    int32 countProperties(const char* name) const;
    // The value (data) of the index-th property of that name; null when
    // there are fewer.
    const String* findProperty(const char* name, int32 index = 0) const;
    // The first property of that name as an integer ("%lld", low 32 bits, 0
    // when it holds no number) or with the boolean syntax; the default when
    // there is none.
    int32 getIntProperty(const char* name, int32 defaultValue) const;
    bool getBoolProperty(const char* name, bool defaultValue) const;

    // The font of the nearest 'font' element around the node (starting
    // with its parent), resolved into font; false, with font unchanged, when
    // there is none or it does not resolve.
    bool getEnclosingFont(UFont& font) const;

    void appendToName(const char* text);
    bool isTemporary() const;
    bool isReference() const;

    // One node and its subtree as XML.
    static bool writeXml(FXmlWriter& writer, FTagNode* node);
    // The node as one empty element, for diagnostics.
    static void getXmlText(FTagNode* node, String& out);

    String name;
    String data;

protected:
    FTagNode* parent;
    std::vector<FTagNode*> children;
};

// The scheme section's entries as the scheme's templates reach them (found
// with the node's class): the value text of a 'size', 'color' or 'font'
// entry ("%d", "#RRGGBB", the font size; empty for other nodes), and an
// entry of the tag filled from the scheme's value of the index (the metric,
// the colour, the font through FFontNode::setFromFont).
String schemeEntryValue(const FTagNode& entry);
void fillSchemeEntry(FTagNode& entry, UScheme& scheme, int32 tag, int32 index);

// The first child of that name among children sorted by name for which
// isTag(tagId) holds; binary search from 3 children on.
FTagNode* findSortedChild(const std::vector<FTagNode*>& children, const char* name, int32 tagId);

// Puts the members that every node class adds into a class derived from
// Base: its tag id, the isTag chain, newInstance and a create function.
#define KESTROVAN_TAG_NODE(Class, Base, id)           \
public:                                               \
    static constexpr int32 kTagId = id;               \
    int32 getTagId() const override {                 \
        return kTagId;                                \
    }                                                 \
    bool isTag(int32 tagId) const override {          \
        return tagId == kTagId || Base::isTag(tagId); \
    }                                                 \
    FTagNode* newInstance() const override {          \
        return new Class;                             \
    }                                                 \
    static FTagNode* create() {                       \
        return new Class;                             \
    }

}  // namespace Kestrovan
