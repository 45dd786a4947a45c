// PPortValue: an integer value naming one port by its port number (0: no
// port), shown as a port menu. In tag mode: each entry's tag is the port
// number of the port it names. The menu is empty while the value is idle;
// updateMenu fills it just before it is shown and releaseMenu empties it
// afterwards. A value linked to a port offers the ports of the opposite
// direction and follows the linked port's connection. Every live port value
// (clones excepted) follows the registry's changes.
//
// PDeviceOrderComparer and PPortIndexComparer, with the type and sub-type
// comparers, order the menu's ports (PPortValueSorterComparer).
#pragma once

#include "devices/pportcomparer.h"
#include "devices/pportfilter.h"
#include "gui/menus/umenuvalue.h"
#include "gui/menus/uvaluemenu.h"

class PPort;

namespace Kestrovan {
class UColumnList;
}

class PPortValue : public Kestrovan::UMenuValue, public Kestrovan::IMenuPopupSelector {
    CMCLASS(PPortValue, Kestrovan::UMenuValue)

public:
    // A new empty menu in tag mode; the filter is copied and refuses alias
    // ports; the linked port (null allowed) is referenced; the value joins
    // the list of live port values.
    PPortValue(PPort* linkedPort, const PPortFilter& filter);
    // Copies the value, the linked port (a reference of its own) and the
    // filter; the copy does not join the list of live port values.
    PPortValue(const PPortValue& other);
    ~PPortValue() override;
    PPortValue* clone() const override { return new PPortValue(*this); }
    static Kestrovan::FObject* create();

    // IMenuPopupSelector and IOptionMenu besides the menu value's faces.
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override;
    int32 addReference() override { return UMenuValue::addReference(); }
    int32 dropReference() override { return UMenuValue::dropReference(); }

    // The popup list of the menu, its top left at the screen point, for the
    // owner view; on a choice sets the value and tells the target. 1 when
    // an entry was chosen. The menu is empty again afterwards.
    int32 popup(const Kestrovan::UPoint& where, Kestrovan::UView* owner) override;
    // "[ name ] " for each of the first three connected ports, then
    // "(+n)..." for the rest; false without connections.
    static bool getConnectionText(PPort* port, Kestrovan::String& text);
    // The popup list's columns: names (at least 100 wide) and, when a listed
    // port has connections, their texts. The caller releases it.
    static Kestrovan::UColumnList* createColumnList(PPortValue* value);
    // The list's frame and style for n rows at the point: fits the rest of
    // the desktop below the point or moves up (12 rows at most then), else
    // scrolls. Fills the point's new place, width and height.
    static uint64 fitPopup(int32 rows, int32 rowHeight, int32 margin, int32 scrollBarWidth,
                           int32 desktopBottom, Kestrovan::UPoint& where, int32& width,
                           int32& height);

    // Drops the old linked port and references the new one. With a port:
    // the filter takes the port's direction (offering the opposite side),
    // and the value takes the port number of its first registered
    // connection when it has one.
    void setLinkedPort(PPort* port);
    PPort* getLinkedPort() const { return linkedPort; }
    const PPortFilter& getFilter() const { return filter; }

    // Never clamped: the range widens to take the number.
    void setValue(int32 value) override;

    // The registered port with the value's number, null when none.
    PPort* getPort() const;
    // The port's number, 0 for null; true.
    bool setPort(PPort* port);
    // The number of the linked port's first registered connection, 0 when
    // there is none; nothing without a linked port.
    void syncFromLinkedPort();
    // Tells the target (performed) when the linked port's connection no
    // longer matches the value.
    void checkLinkedPort();

    // The registry's change hook: every live port value refreshes itself.
    static void portChanged(PPort* changedPort, int32 code);
    // The number of live port values.
    static int32 countLiveValues();

    // The linked port's connection (or the value's port) by name, "Not
    // Connected" for none.
    void toString(Kestrovan::String& text) override;
    void valueToString(int32 value, Kestrovan::String& text) override;

    // Rebuilds the menu: "Not Connected" (0), a separator when ports follow,
    // the ports sorted, a separator between groups; then the range.
    virtual void updateMenu();
    // Empties the menu.
    virtual void releaseMenu();
    // The display name, or "Not Connected" for null.
    virtual void getPortText(PPort* port, Kestrovan::String& text);
    virtual const char16* getNoPortText();

    // Option menus refresh the menu before they show it (and before the keys
    // step through it) and empty it afterwards.
    void updateMenuState() override;
    void popupEnded() override { releaseMenu(); }

private:
    void setIfDiffers(int32 number);

    PPort* linkedPort = nullptr;
    PPortFilter filter;
};

// 0 unless both ports belong to different devices (PDevice); else the
// lower position among the devices' parent's children first (-1 without
// parent).
class PDeviceOrderComparer : public PPortComparer {
public:
    int32 compare(const PPort* a, const PPort* b) const override;
};

// 0 unless both ports belong to the same device (PDevice); else the lower
// port index first (getPortIndex when both answer it, else the position in
// the device's input or output list).
class PPortIndexComparer : public PPortComparer {
public:
    int32 compare(const PPort* a, const PPort* b) const override;
};

// Type, sub-type, device order, port index: the first answer not 0.
struct PPortValueSorterComparer {
    // The comparer at the position of the chain (0..3), null otherwise.
    static const PPortComparer* getComparer(int32 position);
    static int32 compare(const PPort* a, const PPort* b);
};
