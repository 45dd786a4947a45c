// UStringListPanel: a string list in a window of its own, offered to other
// code through IStringListPanel. The operations answer 0 when done and 5
// when the panel has no window or list yet.
#pragma once

#include "base/funknown.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class UStringList;
class UWindow;

class IStringListPanel : public FUnknown {
public:
    static constexpr FUID iid{0x1248CDB3, 0xB55A48A9, 0xB2C43E0E, 0x8C9EC98F};

    // Makes the window (500 x 500, centred) and its list: 0, or 1 when the
    // window exists already.
    virtual int32 create(const char* title) = 0;
    // Opens or closes the window.
    virtual int32 show(bool visible) = 0;
    virtual int32 addString(const char16* text) = 0;
    virtual int32 removeAll() = 0;
    // The number of rows, 0 without a list.
    virtual int32 getCount() = 0;

protected:
    ~IStringListPanel() = default;
};

class UStringListPanel : public CmObject, public IStringListPanel {
    CMCLASS(UStringListPanel, CmObject)

public:
    // The window's style and size, and the list's style.
    static constexpr uint32 kWindowStyle = 0xD0;
    static constexpr int32 kWindowSize = 500;
    static constexpr int32 kListStyle = 0x13;

    // Without window and list.
    UStringListPanel() = default;
    // A window that is not open (never opened, or closed by show) is
    // closed for good; an open one is left to the user.
    ~UStringListPanel() override;

    UStringListPanel(const UStringListPanel&) = delete;
    UStringListPanel& operator=(const UStringListPanel&) = delete;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    int32 create(const char* title) override;
    // Closing keeps the window and its list for the next showing.
    int32 show(bool visible) override;
    int32 addString(const char16* text) override;
    int32 removeAll() override;
    int32 getCount() override;

    // A new panel without window and list.
    static FObject* createInstance();

    UStringList* getList() const { return list; }
    UWindow* getWindow() const { return window; }

private:
    // Drops the panel's references on its window and list.
    void release();

    UStringList* list = nullptr;
    UWindow* window = nullptr;
};

}  // namespace Kestrovan
