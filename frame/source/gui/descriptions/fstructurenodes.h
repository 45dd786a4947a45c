// The node classes of a description's structure: the root 'skin' (which
// knows its UIDescription and caches its sections), the sections 'header',
// 'resources', 'templates' and 'scheme', the header's 'info', 'include' and
// 'translations' entries, and 'comment', which keeps an XML comment.
#pragma once

#include "gui/descriptions/ftagnode.h"

namespace Kestrovan {

class FCommentNode : public FTagNode {
    KESTROVAN_TAG_NODE(FCommentNode, FTagNode, kComment)
public:
    // "comment" into name and back.
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
};

class FHeaderNode : public FTagNode {
    KESTROVAN_TAG_NODE(FHeaderNode, FTagNode, kHeader)
};

class FResourcesNode : public FTagNode {
    KESTROVAN_TAG_NODE(FResourcesNode, FTagNode, kResources)
};

class FSchemeNode : public FTagNode {
    KESTROVAN_TAG_NODE(FSchemeNode, FTagNode, kScheme)
};

class FTemplatesNode : public FTagNode {
    KESTROVAN_TAG_NODE(FTemplatesNode, FTagNode, kTemplates)
};

class FInfoNode : public FTagNode {
    KESTROVAN_TAG_NODE(FInfoNode, FTagNode, kInfo)
public:
    // "name", "data", "value".
    void readAttributes(CmContainer* attributes) override;
    void writeAttributes(CmContainer* attributes) override;
    // name, data, value.
    bool read(FStreamer& streamer) override;
    bool write(FStreamer& streamer) override;

    String value;
};

// The file (16-bit, with "/" separators) is kept in name; the binary form
// holds name and data only, not the condition.
class FIncludeNode : public FTagNode {
    KESTROVAN_TAG_NODE(FIncludeNode, FTagNode, kInclude)
public:
    // "file" (UTF-8, every "\" turned into "/") and "condition".
    void readAttributes(CmContainer* attributes) override;
    // "file" with "\" separators, "condition".
    void writeAttributes(CmContainer* attributes) override;

    String condition;
};

class FTranslationsNode : public FIncludeNode {
    KESTROVAN_TAG_NODE(FTranslationsNode, FIncludeNode, kTranslations)
};

class FSkinNode : public FTagNode {
    KESTROVAN_TAG_NODE(FSkinNode, FTagNode, kSkin)
public:
    FSkinNode() = default;
    explicit FSkinNode(UIDescription* owner) : owner(owner) {}

    UIDescription* getDescription() const override { return owner; }
    void setOwner(UIDescription* description) { owner = description; }

    // The section, created (empty, appended) when missing.
    FTagNode* getHeaderNode() { return section(header, kHeader); }
    FTagNode* getResourcesNode() { return section(resources, kResources); }
    FTagNode* getSchemeNode() { return section(scheme, kScheme); }
    FTagNode* getTemplatesNode() { return section(templates, kTemplates); }
    FTagNode* getScriptsNode() { return section(scripts, kScripts); }
    FTagNode* getDefinitionsNode() { return section(definitions, kDefinitions); }
    // The cached section, or the first child of the tag; never created.
    FTagNode* peekSection(int32 tagId) const;
    // Replaces the section: the old one is removed and destroyed, the node
    // (taken over) appended and cached.
    void setHeaderNode(FTagNode* node) { replaceSection(header, node); }
    void setSchemeNode(FTagNode* node) { replaceSection(scheme, node); }

private:
    FTagNode* section(FTagNode*& cache, int32 tagId);
    void replaceSection(FTagNode*& cache, FTagNode* node);

    UIDescription* owner = nullptr;
    FTagNode* header = nullptr;
    FTagNode* resources = nullptr;
    FTagNode* scheme = nullptr;
    FTagNode* templates = nullptr;
    FTagNode* scripts = nullptr;
    FTagNode* definitions = nullptr;
};

}  // namespace Kestrovan
