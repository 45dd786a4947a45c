// Window layouts: UWindowState holds one window's state (the ID of the
// factory that can make the window again and the window's own attribute
// tree); UWindowLayout holds one arrangement of windows: a name, an ID for
// the commands, the states in capture order, the front-to-back order as
// positions into the states, flags and the size of the screen on which it
// was captured. Both have an attribute form (the global layouts file and a
// document's workspaces) and a binary form (versions 3 to 6 are read,
// version 5 is written).
//
// Capturing records the open panels and document windows that a registered
// factory recognises; applying creates or reuses the windows a layout
// names, places them (scaled down to a smaller screen), closes the other
// factory-made windows that their factories let go, and restores the order
// from front to back and maximisation. Main thread only.
#pragma once

#include <vector>

#include "containers/cmdlinkedlist.h"
#include "containers/cmstring.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class FAttributes;
class FMemoryStream;
class UWindow;
class UWindowFactory;

class UWindowState : public CmObject {
    CMCLASS(UWindowState, CmObject)

public:
    // The largest state blob of the old binary form.
    static constexpr int32 kMaxBlobSize = 0xFFFFF;

    explicit UWindowState(const char* factoryID = nullptr);
    UWindowState(const UWindowState& other);
    ~UWindowState() override;
    UWindowState& operator=(const UWindowState&) = delete;
    static FObject* create();
    CmObject* clone() const override;

    // "Factory ID" and, with a tree, "State".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    // The old binary form (read only): the factory ID, an int32 count and
    // that many bytes into the blob; the byte order is the blob's.
    bool readOldForm(FArchive& archive, int16 byteOrder);

    // The stored frame: false without a tree, for a minimised window or
    // without "Position"; a missing "Size" gives 10 x 10.
    bool getFrame(URect& frame, String& factoryID);
    // A new window from the tree through the state's factory, or null.
    UWindow* createWindow(CmObject* context);
    // The tree applied to the window through the state's factory.
    bool applyTo(UWindow* window);
    // The tree made (or emptied) and filled by the factory.
    bool capture(UWindowFactory* factory, UWindow* window, CmObject* context);

    const FString& getFactoryID() const { return factoryID; }
    void setFactoryID(const char* id) { factoryID.assignText8(id ? id : ""); }
    FAttributes* getTree() const { return tree; }
    // The state holds the tree (a reference added); null drops it.
    void setTree(FAttributes* newTree);
    FMemoryStream* getBlob() const { return blob; }

private:
    FString factoryID;
    FMemoryStream* blob;
    FAttributes* tree = nullptr;
};

class UWindowLayout : public CmObject {
    CMCLASS(UWindowLayout, CmObject)

public:
    enum Flags : uint16 { kCaptured = 0x2, kWorkspace = 0x4, kLocked = 0x8 };
    // The version of the binary form written.
    static constexpr int32 kVersion = 5;
    // The most window states the binary form reads.
    static constexpr int32 kMaxStates = 1000;

    UWindowLayout();
    UWindowLayout(const UWindowLayout& other);
    ~UWindowLayout() override;
    UWindowLayout& operator=(const UWindowLayout&) = delete;
    static FObject* create();
    CmObject* clone() const override;

    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;

    // --- Capturing and applying ----------------------------------------------

    // The open panels and document windows that have a factory. True.
    bool capture(CmObject* context);
    // True when the layout was applied.
    bool apply(CmObject* context);
    // Moves the window to the state's position scaled by the factors and,
    // when it can be sized, scales its present size.
    static void placeWindow(double fx, double fy, UWindow* window, UWindowState* state);
    // Marks the window as the one the next apply uses for its state; true
    // when the window took the state.
    bool restoreWindow(CmObject* context, UWindow* window);
    // The restore marks: the state and the window the next apply uses.
    static UWindowState* getMarkedState() { return markedState; }
    static UWindow* getMarkedWindow() { return markedWindow; }
    static void clearMarks() {
        markedState = nullptr;
        markedWindow = nullptr;
    }

    // --- Fields ----------------------------------------------------------------

    int32 getID() const { return id; }
    void setID(int32 newID) { id = newID; }
    const FString& getName() const { return name; }
    void setName(const ConstString& text) { name = text; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 newFlags) { flags = newFlags; }
    void setFlag(uint16 bits, bool on) { flags = on ? flags | bits : flags & ~bits; }
    bool isCaptured() const { return (flags & kCaptured) != 0; }
    bool isWorkspace() const { return (flags & kWorkspace) != 0; }
    bool isLocked() const { return (flags & kLocked) != 0; }
    int32 getScreenWidth() const { return screenWidth; }
    int32 getScreenHeight() const { return screenHeight; }
    void setScreenSize(int32 width, int32 height) {
        screenWidth = width;
        screenHeight = height;
    }
    CmDLinkedList& getStates() { return states; }
    int32 countStates() const { return states.getCount(); }
    UWindowState* getState(int32 index) const;
    const std::vector<int32>& getZOrder() const { return zOrder; }
    std::vector<int32>& getZOrder() { return zOrder; }
    // getFrame of the state at the index; false when there is none.
    bool getStateFrame(int32 index, URect& frame, String& factoryID);

private:
    bool readStates(FArchive& archive, int32 version, int16 byteOrder);
    bool readZOrder(FArchive& archive);

    int32 id = -1;
    FString name;
    CmDLinkedList states;
    std::vector<int32> zOrder;
    uint16 flags = 0;
    int32 screenWidth = 0;
    int32 screenHeight = 0;

    static inline UWindowState* markedState = nullptr;
    static inline UWindow* markedWindow = nullptr;
};

}  // namespace Kestrovan
