// UIDescription: one parsed GUI description, the tree of description nodes
// under its 'skin' root with the sections (header, resources, scheme,
// templates, scripts, definitions), and the resource location (a file system
// object and the description's folder or package) from which its files are
// read. It finds templates and resources by name, answers header, scheme and
// definition lookups, merges other descriptions into itself, loads the
// translations and presets its header and resources name, and writes itself
// back as XML.
//
// Files named by a description (includes, translations, presets) are taken
// as paths relative to its folder or package: "\" and "/" separate, "." is
// dropped, and an absolute path or one with ".." is refused.
//
// UGuiDescription::openSkin finds the file system and description path of a
// skin location: a folder's "skin.xml", an XML file, or a skin package.
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"
#include "gui/descriptions/fstructurenodes.h"

namespace Kestrovan {

class CmContainer;
class FFileSystem;
class FPath;
class FStream;
class UBitmap;
class UColor;
class UCustomViewSettings;
class UAnimatedBitmap;
class UAnimation;
class UCursor;
class UView;

class UIDescription : public CmObject {
    FCLASS(UIDescription, CmObject)

public:
    UIDescription();
    ~UIDescription() override;

    UIDescription(const UIDescription&) = delete;
    UIDescription& operator=(const UIDescription&) = delete;
    const MetaClass* getMetaClass() const override { return nullptr; }
    // A description is never cloned: null.
    CmObject* clone() const override { return nullptr; }

    FSkinNode* getRoot() const { return root; }
    // The sections, created (and appended to the root) when missing.
    FTagNode* getHeaderNode() { return root->getHeaderNode(); }
    FTagNode* getResourcesNode() { return root->getResourcesNode(); }
    FTagNode* getSchemeNode() { return root->getSchemeNode(); }
    FTagNode* getTemplatesNode() { return root->getTemplatesNode(); }
    FTagNode* getScriptsNode() { return root->getScriptsNode(); }
    FTagNode* getDefinitionsNode() { return root->getDefinitionsNode(); }
    // Replace the section (the old one is destroyed); the node is taken over.
    void setHeaderNode(FTagNode* node) { root->setHeaderNode(node); }
    void setSchemeNode(FTagNode* node) { root->setSchemeNode(node); }

    // The file system (one reference kept; may be null) and the folder or
    // package of the description (null: empty; a file stands for its folder).
    void setResourceLocation(FFileSystem* fileSystem, const FPath* basePath);
    void setResourceLocation(FFileSystem* fileSystem, const FPath& basePath) {
        setResourceLocation(fileSystem, &basePath);
    }
    FFileSystem* getFileSystem() const { return fileSystem; }
    const FPath* getBasePath() const { return basePath; }
    // The path of a file the description names, inside its folder or
    // package (one reference for the caller); null for an empty, absolute or
    // ".." path, or without a resource location.
    FPath* makeFilePath(const String& file) const;
    // The same path cleaned (separators "/", no "." parts) into out; false
    // for an empty or absolute path or one with "..".
    static bool normalizeFilePath(const String& file, String& out);

    // The 'template' child of the templates section of that name, or null.
    FTagNode* findTemplate(const char* name);
    // The 'shape' resource, and the bitmap-family resource, of that name.
    FTagNode* findShape(const char* name);
    FTagNode* findBitmapNode(const char* name);
    // Clears the cached bitmap object of the first bitmap resource holding
    // exactly it (no reference dropped); true when one was found.
    bool forgetBitmapObject(CmObject* bitmap);
    // Resources need no preparing yet.
    void resolveResources() {}

    // The header's 'info' value, or the 'bitmap' path, of that key; false
    // without a header (none is created) or entry.
    bool getHeaderInfo(const char* key, String& out) const;
    FTagNode* findInfo(const char* key) const;
    bool setHeaderInfo(const char* key, const String& value, bool create);
    // The header's preview bitmap: bitmap resources are not made yet, null.
    UBitmap* getPreviewBitmap() { return nullptr; }

    // A scheme section with at least one entry (none is created).
    bool hasSchemeEntries() const;
    bool findSchemeColor(const char* name, UColor& out);
    // Gives the 'color' entry of that name in the scheme section (made and
    // appended when there is none) the colour.
    void setSchemeColor(const char* name, const UColor& color);
    // The scheme's colours, metrics and fonts into the scheme section; false
    // when no scheme can write them.
    bool saveScheme(void* scheme);
    // The integer value of the 'define' of that name.
    bool getDefine(const char* name, int32& out);
    FTagNode* findScript(const char* name);
    // Runs the script "onLoad" through the default script context
    // (UIScriptContext); nothing without a context or without the script.
    void runOnLoadScript();
    // The bitmap of a bitmap-family resource node: the object the node
    // holds, no reference added; null when it holds none. (Bitmaps are made
    // from the resources' files by the resource resolution, which caches
    // them in their nodes.)
    UBitmap* getBitmapForNode(FTagNode* node);
    // The same for the bitmap resource of the name; null for none.
    UBitmap* getBitmapResource(const char* name);
    // The window shape of the 'shape' resource of the name, no reference
    // added. Shapes are not made from their resources yet: null.
    CmObject* getShape(const char* name);

    // Moves the other's header, templates, resources, scheme and definitions
    // entries into this description.
    void merge(UIDescription* other);
    // New FPaths (the container owns them) of the header's include files
    // whose conditions hold, and of its translation files; the count.
    int32 collectIncludeFiles(CmContainer* container);
    int32 collectTranslationFiles(CmContainer* container);
    // Hands every readable translation file to the translator.
    void loadTranslations();
    // Adds the attribute trees of the 'preset' resources to the preset pool.
    void loadPresets();
    // The settings of a 'customsettings' node (the caller's), or null.
    UCustomViewSettings* createCustomSettings(FTagNode* node);
    // New settings (the caller's) of the 'customsettings' resource of the
    // name, or null.
    UCustomViewSettings* getCustomSettings(const char* name);
    // The 'script' of the scripts section of the name, or null.
    FTagNode* getScript(const char* name) { return name && *name ? findScript(name) : nullptr; }
    // Resources the view builder asks for by name. Collections, bitmap
    // fonts, cursors and animations are not made from their resources yet:
    // each answers null, which the builder takes as a missing resource.
    CmObject* getCollection(const char* name);
    CmObject* loadBitmapFont(const char* name);
    UCursor* getCursor(const char* name);
    UAnimation* createAnimation(const char* text, UView* view, UAnimatedBitmap* bitmap);

    // The XML form of the description. writeXml is true only when the whole
    // text reached the stream; saveXml writes a new file and puts it in the
    // place of the old one only once it is complete.
    bool writeXml(FStream* stream);
    bool saveXml(const FPath& path);

private:
    FSkinNode* root;
    FFileSystem* fileSystem;
    FPath* basePath;
};

// The XML write level: 0 the sections and templates as top-level elements,
// 1 inside 'skin', 2 also the 'templates' element kept. Inline, so one word
// per process.
inline int32 xmlWriteLevel = 0;

class UGuiDescription {
public:
    // The file system to read the skin from (one reference for the caller):
    // the native one for an XML file, an opened FResourceArchive for a skin
    // package; descriptionPath (a new path for the caller) names the
    // description in it. Null, with no path, when the skin cannot be opened.
    static FFileSystem* openSkin(const FPath& skinPath, FPath*& descriptionPath);
};

}  // namespace Kestrovan
