// UIParser: reads a GUI description in XML into a new UIDescription with the
// framework's tokenizer. Each element name is looked up in the tag table, its
// node made and filled from the element's attributes, checked, and filed in
// the section the reader is in (header, resources, scheme, templates,
// scripts, definitions); an element its section does not accept fails the
// parse with "Unexpected Tag!" (code 5). Unknown elements, and nodes that are
// not valid, are skipped with their content.
//
// Content is read by nested parses; elements nest at most
// FTagNode::kMaxNestingDepth deep, deeper input fails the parse.
#pragma once

#include "base/fstring.h"
#include "storage/fxmlparser.h"

namespace Kestrovan {

class FCommentNode;
class FFileSystem;
class FPath;
class FStream;
class FTagNode;
class UIDescription;

// While true, every parsed node is checked with isValid and dropped when it
// is not. Inline, so one switch per process.
inline bool validateParsedNodes = true;

class UIParser : public FXmlParser {
public:
    enum Section : uint32 {
        kTopLevel = 0,
        kHeaderSection = 0x1,
        kResourcesSection = 0x2,
        kSchemeSection = 0x4,
        kTemplatesSection = 0x8,
        kScriptsSection = 0x10,
        kDefinitionsSection = 0x20,
        kAllSections = 0xFF
    };

    // Reads the caller's text (not copied; it must outlive the parse).
    UIParser(const char* text, int32 length);
    // Reads the stream (a reference is held); a non-null file system becomes
    // the description's resource location, with the base path when given.
    UIParser(FStream* stream, FFileSystem* fileSystem, const FPath* basePath = nullptr);
    // Destroys the description unless it was taken.
    ~UIParser() override;

    void setSectionMask(uint32 mask) { sectionMask = mask; }
    uint32 getSectionMask() const { return sectionMask; }
    // The context is the condition evaluator (IConditionEvaluator) that
    // decides the 'variant' elements outside templates; null reads them all.
    bool parse(void* context = nullptr);
    // The description for the caller (null when taken already); prepare
    // prepares its templates (when a node read has anything to prepare).
    UIDescription* takeDescription(bool prepare = false);
    // The tokenizer's error text of a failed parse.
    void getErrorText(String& out) const;

    bool startElement(const char* name, CmContainer* attributes, int32 isEmpty,
                      void* context) override;
    bool endElement(const char* name, void* context) override;
    void characterData(const char* text, int32 length, void* context) override;
    void comment(const char* text, void* context, int32 isLast) override;

private:
    // Reads the element's content by a nested parse, skipping it when asked.
    bool readContent(bool skip, void* context);
    // Files the node by the state; false (the node destroyed) when the
    // state does not take it. discard is set for nodes that are not kept.
    bool fileNode(FTagNode* node, bool& discard, bool& readSkipped, bool& conditional);

    UIDescription* description;
    uint32 sectionMask;
    uint32 state;
    FTagNode* parent;
    bool skippingContent;
    FCommentNode* pendingComment;
    int32 depth;
    // Whether a node read has something of its own to prepare.
    bool pendingPreparation = false;
};

}  // namespace Kestrovan
