// UIDescription: one parsed GUI description, a tree of FTagNodes under a
// "skin" root with its sections (header, resources, scheme, templates) and
// the resource location its files are read from. UIParser reads one from an
// XML document with the framework's tokenizer, section by section.
// UGuiDescription::openSkin finds the file system and description path of a
// skin location: a folder's "skin.xml", an XML file, or a skin package.
//
// Of the description model, these are the document, its section and header
// lookups and a reader of the structure elements; resources, the view
// builder and the node classes of the other elements arrive with the rest of
// the model.
#pragma once

#include <vector>

#include "base/fstring.h"
#include "gui/descriptions/ftagnode.h"
#include "storage/fxmlparser.h"

namespace Kestrovan {

class FFileSystem;
class FPath;
class FStream;
class UBitmap;

class UIDescription {
public:
    UIDescription();
    ~UIDescription();

    UIDescription(const UIDescription&) = delete;
    UIDescription& operator=(const UIDescription&) = delete;

    FTagNode* getRoot() const { return root; }
    // The sections, created (and appended to the root) when missing.
    FTagNode* getHeaderNode() { return section(FTagNode::kHeader); }
    FTagNode* getResourcesNode() { return section(FTagNode::kResources); }
    FTagNode* getSchemeNode() { return section(FTagNode::kScheme); }
    FTagNode* getTemplatesNode() { return section(FTagNode::kTemplates); }
    // Replace the section (the old one is destroyed); the node is taken over.
    void setHeaderNode(FTagNode* node) { replaceSection(FTagNode::kHeader, node); }
    void setSchemeNode(FTagNode* node) { replaceSection(FTagNode::kScheme, node); }
    // A scheme section with at least one entry (none is created).
    bool hasSchemeEntries() const;
    // Resources need no preparing yet.
    void resolveResources() {}
    // The file system (one reference kept) and base path of its files.
    void setResourceLocation(FFileSystem* fileSystem, const FPath& basePath);
    FFileSystem* getFileSystem() const { return fileSystem; }
    // The value of the header's "info" entry of that name; false without a
    // header (none is created) or entry.
    bool getHeaderInfo(const char* key, String& out) const;
    // The header's preview bitmap: bitmap resources are not made yet, null.
    UBitmap* getPreviewBitmap() { return nullptr; }

private:
    FTagNode* findSection(int32 tag) const;
    FTagNode* section(int32 tag);
    void replaceSection(int32 tag, FTagNode* node);

    FTagNode* root;
    FFileSystem* fileSystem;
    String basePath;
};

class UIParser : public FXmlParser {
public:
    enum Section : uint32 {
        kHeaderSection = 0x1,
        kResourcesSection = 0x2,
        kSchemeSection = 0x4,
        kTemplatesSection = 0x8,
        kAllSections = 0xFF
    };

    // Reads from the stream (a reference is held); the location is where the
    // document lies.
    UIParser(FStream* stream, const FPath* location);
    ~UIParser() override;

    void setSectionMask(uint32 mask) { sectionMask = mask; }
    // False for a document that is no GUI description (its root is no
    // "skin") or that the tokenizer refuses.
    bool parse();
    // The parsed description for the caller, or null.
    UIDescription* takeDescription();
    // The error text of a failed parse.
    void getErrorText(String& out) const;

    bool startElement(const char* name, CmContainer* attributes, int32 isEmpty,
                      void* userData) override;
    bool endElement(const char* name, void* userData) override;

    // The tag id of an element name; kUnknown for another.
    static int32 tagOfElement(const char* name);

private:
    UIDescription* description;
    std::vector<FTagNode*> open;
    uint32 sectionMask;
    bool sawRoot;
    bool wrongRoot;
};

class UGuiDescription {
public:
    // The file system to read the skin from (one reference for the caller):
    // the native one for an XML file, an opened FResourceArchive for a skin
    // package; descriptionPath (a new path for the caller) names the
    // description in it. Null, with no path, when the skin cannot be opened.
    static FFileSystem* openSkin(const FPath& skinPath, FPath*& descriptionPath);
};

}  // namespace Kestrovan
