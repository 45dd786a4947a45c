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
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"
#include "gui/descriptions/fstructurenodes.h"
#include "gui/descriptions/uguidescription.h"

namespace Kestrovan {

class CmContainer;
class FFileSystem;
class FPath;
class FStream;
class FBitmapNode;
class UBitmap;
class UBitmapCollection;
class UBitmapFont;
class UComplexWindowShape;
class UColor;
class UCustomViewSettings;
class UAnimatedBitmap;
class UAnimation;
class UCursor;
class UIScript;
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
    // The path of a file the description names, in its folder or package
    // (one reference for the caller): the file's path below the folder, a
    // leading separator standing for the folder itself and ".." climbing,
    // above the folder too. Null for an empty path, one that names a drive
    // or a scheme, or without a resource location.
    FPath* makeFilePath(const String& file) const {
        return makeFilePathIn(fileSystem, basePath, file);
    }
    // The same for the file system and base path given (a file stands for
    // its folder).
    static FPath* makeFilePathIn(FFileSystem* fileSystem, const FPath* basePath,
                                 const String& file);
    // The path below the folder, cleaned (separators "/", no "." parts, each
    // ".." after a name taken back with it, no leading separator) into out;
    // false when nothing or a drive or scheme is named.
    static bool normalizeFilePath(const String& file, String& out);
    // Opens a file the description names (makeFilePathIn), for reading: a
    // regular file (no folder, pipe or device) of at most maxBytes. Null otherwise; opened (when
    // given) gets the file's path (one reference for the caller). The caller closes the stream
    // through the file system.
    static FStream* openFileIn(FFileSystem* fileSystem, const FPath* basePath, const String& file,
                               int64 maxBytes, FPath** opened = nullptr);
    FStream* openFile(const String& file, int64 maxBytes, FPath** opened = nullptr) const {
        return openFileIn(fileSystem, basePath, file, maxBytes, opened);
    }
    // Whether the file of the path may be opened: a regular file (a link
    // counts as what it points to; no folder, pipe or device) of at most
    // maxBytes.
    static bool isReadableFile(FFileSystem* fileSystem, FPath* path, int64 maxBytes);
    // Whether the file system has the file the description names.
    bool fileExists(const String& file) const;
    // The largest picture or cursor file read for a resource.
    static constexpr int64 kMaxResourceFileSize = int64(256) << 20;

    // The 'template' child of the templates section of that name, or null.
    FTagNode* findTemplate(const char* name);
    // The 'shape' resource, and the bitmap-family resource, of that name.
    FTagNode* findShape(const char* name);
    FTagNode* findBitmapNode(const char* name);
    // Clears the cached bitmap object of the first bitmap resource holding
    // exactly it (no reference dropped); true when one was found.
    bool forgetBitmapObject(CmObject* bitmap);
    // A resource of the resources section of that name for which isTag
    // holds for the tag (binary search while kSortedChildren is set).
    FTagNode* findResource(const char* name, int32 tagId);
    // Makes every bitmap, cursor, bitmap font and collection of the
    // resources section, then lets go of the "temporary" bitmaps (what was
    // made from them keeps what it needs) and makes the preview bitmap.
    void resolveResources();
    // Loads the cursors of the scheme section and the resources section and
    // registers each under its name; nothing without a file system.
    void registerCursors();

    // The header's 'info' value, or the 'bitmap' path, of that key; false
    // without a header (none is created) or entry.
    bool getHeaderInfo(const char* key, String& out) const;
    FTagNode* findInfo(const char* key) const;
    bool setHeaderInfo(const char* key, const String& value, bool create);
    // The header's "Preview-Bitmap", when the header section exists; null
    // otherwise.
    UBitmap* getPreviewBitmap();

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

    // --- Resources: made on first use and cached in their nodes; every
    // answer is the node's object, no reference added.
    // The bitmap of a bitmap-family node, made on first use (a file, or a
    // film strip, nine-part, theme or section bitmap over another); null
    // when it cannot be made, or when the node is met again while its own
    // bitmap is being made (a resource naming itself through others).
    UBitmap* getBitmapForNode(FTagNode* node, bool applyMask = true);
    // The same for the bitmap resource of the name; null for none.
    UBitmap* getBitmapResource(const char* name, bool applyMask = true);
    // The picture of the node's file (applyMask: with the node's mask as
    // its transparent colour); null when the file is missing, refused or
    // undecodable.
    UBitmap* loadBitmapFile(FBitmapNode* node, bool applyMask);
    UBitmap* makeDynamicBitmap(FBitmapNode* node);
    UBitmap* makeFilmStrip(FBitmapNode* node);
    UBitmap* makeThemeBitmap(FBitmapNode* node);
    UBitmap* makeSectionBitmap(FBitmapNode* node, bool applyMask);
    // The window shape of the 'shape' resource of the name: its areas are
    // the masked bitmaps of its 'area' children; null without the resource
    // or when it has no children.
    UComplexWindowShape* getShape(const char* name);

    // Moves the other's header, templates, resources, scheme and definitions
    // entries into this description.
    void merge(UIDescription* other);
    // New FPaths (the container owns them) of the header's include files
    // whose conditions hold, made from the file texts as written (the
    // reader resolves them against this description's file); the count.
    int32 collectIncludeFiles(CmContainer* container);
    // New FPaths of the header's translation files beside this description's
    // file; the count.
    int32 collectTranslationFiles(CmContainer* container);
    // Hands every readable translation file to the translator, with the
    // languages it declares.
    void loadTranslations();
    // Adds the objects stored in the 'preset' resources' files to the preset
    // pool.
    void loadPresets();
    // The settings of a 'customsettings' node (the caller's), or null.
    UCustomViewSettings* createCustomSettings(FTagNode* node);
    // New settings (the caller's) of the 'customsettings' resource of the
    // name, or null.
    UCustomViewSettings* getCustomSettings(const char* name);
    // The compiled script of the 'script' of the name (compiled on first
    // use through the default script context, no reference added); null
    // for an unknown name, without a context, or when it does not compile.
    UIScript* getScript(const char* name);
    // The source name of a script in error reports: the description file's
    // name, "@" and the script's name.
    String getScriptSourceName(const char* name) const;
    // The collection of the bitmap children of a 'collection' resource;
    // null when none of them gives a bitmap (tried again next time).
    UBitmapCollection* getCollection(const char* name);
    // The bitmap font of a 'bitmapfont' resource; null without its bitmap.
    UBitmapFont* loadBitmapFont(const char* name);
    // The cursor of a 'cursor' resource, loaded on first use; without such a
    // resource the cursor of that name (UCursor::findCursor), or null.
    UCursor* getCursor(const char* name);
    // A new animation (the caller's): a film-strip animation of an
    // 'animation' resource whose "bitmap" is a film strip, else the
    // built-in animation of the name for the target ("blend", "rotate").
    UAnimation* createAnimation(const char* name, CmObject* owner, UBitmap* target);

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

}  // namespace Kestrovan
