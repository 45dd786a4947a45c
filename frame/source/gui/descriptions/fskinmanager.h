// FSkinManager: the skins of the application. It finds them in the skins
// folder (inside the application's bundle, else the user's own "Skins"
// folder in the settings folder, else the bundle's "Resources"), keeps the
// valid ones as FSkinPacks with the information of their headers, marks the
// current one and offers them as a list value and a menu. A skin is a folder
// holding "skin.xml", an XML file, or a skin package ("skin.krf"); it is
// valid for this application when its header has no "Application" entry or
// one that names the application.
//
// Skins are looked for only in the application's own folders and in the
// user's own skin folder; links found there are not followed.
#pragma once

#include "containers/cmarray.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class FMessage;
class UBitmap;
class UIDescription;
class UMenu;
class UStringListValue;

class FSkinPack : public CmObject {
    CMCLASS(FSkinPack, CmObject)

public:
    explicit FSkinPack(const FPath* path = nullptr);
    ~FSkinPack() override;

    // Another pack of an equal path; anything else by identity.
    bool isEqual(const CmObject* other) const override;
    // Its own copies of the path and the texts, a reference of the bitmap.
    FSkinPack* clone() const override;
    static FObject* create() { return new FSkinPack; }

    // name + " - " + the path's file name.
    void getTitle(String& out) const;
    // "Skin-Name", "Author", "Contact", "Comment" and the preview bitmap of
    // the description's header; missing entries leave the text as it was.
    void readInfo(UIDescription* description);

    FPath* getPath() const { return path; }
    UBitmap* getPreviewBitmap() const { return previewBitmap; }

    String name;
    String author;
    String contact;
    String comment;

private:
    FPath* path;
    UBitmap* previewBitmap;
};

class FSkinManager : public CmObject {
    CMCLASS(FSkinManager, CmObject)

public:
    FSkinManager();
    ~FSkinManager() override;

    // The packs (copies) and current skin's position, default path.
    FSkinManager* clone() const override;
    static FObject* create() { return new FSkinManager; }

    // The process-wide manager, owned by the application (null until set).
    static FSkinManager* getInstance() { return instance; }
    static void setInstance(FSkinManager* manager) { instance = manager; }

    // Lists the valid skins of the skins folder; the number listed.
    int32 scanSkins(const ConstString& defaultSkinName);
    bool validatePack(FSkinPack* pack, bool showErrors);
    bool validateSkin(FPath* path, bool showErrors);
    bool addIfValid(FPath* path);
    bool containsSkin(FPath* path);
    // Makes the skin current, listing it when it is new.
    void addSkin(FPath* path, UIDescription* description);
    FSkinPack* getSkin(int32 index) const;
    int32 countSkins() const { return skins.getCount(); }
    FSkinPack* getCurrentSkin() const { return currentSkin; }
    const FNPath& getDefaultSkinPath() const { return defaultSkinPath; }

    // A new value of the titles, set to the current skin.
    UStringListValue* createSkinListValue();
    // A new menu of the process-wide manager's skins, "Skins".
    static UMenu* createSkinMenu(CmObject* handler);

    // "MenuSelect" posts "loadSkin" for the pack of the "Tag"; "loadSkin"
    // asks the application to load the "path".
    int32 handleMessage(FMessage& message) override;

    // A folder holding "skin.xml", an XML file or a resource archive file.
    static bool isSkinLocation(FNPath* item);

private:
    enum SkinsFolder { kSkinsFolderFound, kNoSkinsFolder, kRootReached };
    // The skins folder: "Skins" in the application folder, else the "skins"
    // folder inside the bundle, beside it and one and two folders further up
    // (the last taken as it is). kRootReached when the way up reaches the
    // file system's root first.
    SkinsFolder findSkinsFolder(FNPath& folder);

    CmArray skins;
    FSkinPack* currentSkin;
    FNPath defaultSkinPath;

    static inline FSkinManager* instance = nullptr;
};

}  // namespace Kestrovan
