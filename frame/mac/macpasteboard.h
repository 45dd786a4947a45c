// The clipboard and the drag data of the platform layer. MacPasteboard is
// the process's clipboard over the general pasteboard: putting a data
// source on it declares the types the source can give, and the owner
// produces a type's data only when some program asks for it.
// PasteboardDataPackage reads a pasteboard back as a data source (the
// clipboard's contents, or the data of a drag entering a window).
//
// Framework objects travel only inside the process, under a private type
// whose data is a random 128-bit token; the reader looks the token up in the
// process's own table, so bytes from elsewhere never name an object.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "appkit/nsdragginginfo.h"
#include "appkit/nspasteboard.h"
#include "carbon/carbondrag.h"
#include "containers/cmarray.h"
#include "gui/values/idatasource.h"
#include "gui/views/iplatformpasteboard.h"

namespace Kestrovan {
class CmLinkedList;
}

// The owner of declared data, and the source of a drag.
class DWQLCocoa1250611512_Framework_PboardType_Owner : public NSObject,
                                                       public NSPasteboardOwner,
                                                       public NSDraggingSource {
public:
    // initWithDataPackage: takes its own reference to the source.
    explicit DWQLCocoa1250611512_Framework_PboardType_Owner(Kestrovan::IDataSource* source);
    const char* className() const override {
        return "DWQLCocoa1250611512_Framework_PboardType_Owner";
    }

    void pasteboardProvideDataForType(NSPasteboard* pasteboard, const std::string& type) override;
    void provideFilenames(NSPasteboard* pasteboard);
    void provideString(NSPasteboard* pasteboard);
    void provideRTF(NSPasteboard* pasteboard);
    void provideBitmap(NSPasteboard* pasteboard);
    void provideObject(NSPasteboard* pasteboard);

    NSDragOperation draggingSourceOperationMaskForLocal(bool) override {
        return NSDragOperationGeneric;
    }
    void draggedImageEndedAt(NSImage*, NSPoint, NSDragOperation operation) override {
        ended = uint32_t(operation);
    }
    uint32_t endOperation() const { return ended; }
    Kestrovan::IDataSource* dataSource() const { return dp; }

    // The types the source can give, in declaration order.
    static std::vector<std::string> typesOf(Kestrovan::IDataSource* source);

protected:
    ~DWQLCocoa1250611512_Framework_PboardType_Owner() override;  // dealloc

private:
    Kestrovan::IDataSource* dp;
    Kestrovan::CmLinkedList* cmObjects = nullptr;
    std::string token;
    uint32_t ended = 0;
};

namespace Kestrovan {

// The private type's name ("DWQLCocoa_Framework_%x_Pasteboard_Type" with the
// desktop's address), made on first use.
const std::string& getPasteboardTypeName();

// An IDataSource over a pasteboard (which may be null: no data).
class PasteboardDataPackage : public IDataSource {
public:
    explicit PasteboardDataPackage(NSPasteboard* pasteboard);

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override;
    int32 dropReference() override;

    bool hasObjects() override;
    int32 countObjects() override;
    FUnknown* getObject(int32 index) override;
    bool hasText() override;
    bool getText(String& text) override;
    bool hasRTF() override;
    bool getRTF(String& text) override;
    bool hasPaths() override;
    int32 countPaths() override;
    // Owned by the package (kept until it goes).
    FPath* getPath(int32 index) override;
    bool hasBitmap() override;
    // Owned by the package (kept until it goes).
    UBitmap* getBitmap() override;

    NSPasteboard* getPasteboard() const { return pasteboard; }

protected:
    virtual ~PasteboardDataPackage();

private:
    bool readObjectList();

    std::atomic<int32> references{1};
    CmLinkedList* objectList = nullptr;
    NSPasteboard* pasteboard;
    CmArray madePaths;  // owns what getPath handed out
    CmArray madeBitmaps;
};

// A PasteboardDataPackage over the pasteboard a Carbon pasteboard reference
// names (no data when the name cannot be had); the Carbon window's drag
// handling makes one for an entering drag.
class CarbonPasteboardDataPackage : public PasteboardDataPackage {
public:
    explicit CarbonPasteboardDataPackage(PasteboardRef pasteboard);

protected:
    ~CarbonPasteboardDataPackage() override = default;
};

class MacPasteboard : public CmObject, public IPlatformClipboard {
    FCLASS(MacPasteboard, CmObject)

public:
    // Over the pasteboard (retained), or a new one of a unique name.
    explicit MacPasteboard(NSPasteboard* pasteboard);
    ~MacPasteboard() override;
    // A clipboard is not copied: the copy would share the owner and the
    // source without references of its own.
    CmObject* clone() const override { return nullptr; }
    MacPasteboard(const MacPasteboard&) = delete;
    MacPasteboard& operator=(const MacPasteboard&) = delete;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    void setData(IDataSource* source) override;
    IDataSource* getData() override;

    NSPasteboard* getNSPasteboard() const { return pasteboard; }
    DWQLCocoa1250611512_Framework_PboardType_Owner* getOwner() const { return owner; }

private:
    IDataSource* readSource = nullptr;
    NSPasteboard* pasteboard;
    DWQLCocoa1250611512_Framework_PboardType_Owner* owner = nullptr;
};

// The process's clipboard over the general pasteboard (not counted).
IPlatformClipboard* getPasteboard();
// Releases the process's clipboard (at exit; tests).
void releasePasteboard();
// Takes this program's data off the clipboard; another program's stays. The
// application's end calls it (ApplicationGlobals::clipboardEmptier).
void emptyOwnClipboard();
// Drags the source's data from the view; 0 none or refused, 1 moved, 2 copied.
int32 startPasteboardDrag(UView* view, IDataSource* source, UBitmap* image, const Point* offset);

}  // namespace Kestrovan
