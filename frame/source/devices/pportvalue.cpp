/*
 * Holds the number of a chosen port as a menu value and runs the popup list in which the user
 * picks it. With a linked port the number follows that port's first registered connection, which
 * portChanged syncs by going through the list of live values. The menu is filled just before use:
 * updateMenu collects the ports that pass the filter, sorts them by a chain of comparers and
 * groups them with separators. The popup measures, places and shows the list, performs the value
 * with the picked entry's tag and empties the menu again.
 */
#include "devices/pportvalue.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "containers/cmarray.h"
#include "containers/translatedstring.h"
#include "devices/pdevice.h"
#include "devices/pport.h"
#include "devices/pportregistry.h"
#include "devices/pportselectiondef.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"

using namespace Kestrovan;

namespace {

const uint8 portValueClassID[16] = {0x3E, 0x61, 0x0B, 0x9C, 0x52, 0xA4, 0x4D, 0x17,
                                    0x8F, 0x25, 0xC3, 0x7A, 0x90, 0x4E, 0xD1, 0x68};

// The live port values, in the order they were made. Made on first use and
// never destroyed, so a value that dies during the exit still finds it.
std::vector<PPortValue*>& liveValues() {
    static auto* values = new std::vector<PPortValue*>;
    return *values;
}

int32 sign(int32 difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Null for a null port and for one whose owner is not a PDevice; the comparers below take that as
// a tie.
PDevice* deviceOf(const PPort* port) {
    CmObject* owner = port ? port->getDevice() : nullptr;
    return owner && owner->isOfClass("PDevice", true) ? static_cast<PDevice*>(owner) : nullptr;
}

// The port's position in its device's input list (a port with the input
// flag) or output list; -1 when it is not there.
int32 listPosition(const PDevice* device, const PPort* port) {
    bool input = port->hasFlag(PPort::kInput);
    int32 count = input ? device->countInputPorts(nullptr) : device->countOutputPorts(nullptr);
    for (int32 i = 0; i < count; i++) {
        PPort* listed =
            input ? device->getInputPort(i, nullptr) : device->getOutputPort(i, nullptr);
        if (listed == port)
            return i;
    }
    return -1;
}

int32 numberOfConnection(const PPort* linked) {
    PPort* connection = PPort::getFirstRegisteredConnection(linked);
    return connection ? connection->getIndex() : 0;
}

}  // namespace

MetaClass PPortValue::metaClass("PPortValue", &PPortValue::create, portValueClassID,
                                &UMenuValue::metaClass);

FObject* PPortValue::create() {
    return new PPortValue(nullptr, PPortFilter());
}

PPortValue::PPortValue(PPort* linked, const PPortFilter& givenFilter)
    : UMenuValue(nullptr, true), filter(givenFilter) {
    // Alias ports are not offered as a choice; updateMenu still adds one that is the linked port's
    // first registered connection.
    filter.addExcludedSubType("alias");
    setLinkedPort(linked);
    liveValues().push_back(this);
}

PPortValue::PPortValue(const PPortValue& other)
    : UMenuValue(other), linkedPort(other.linkedPort), filter(other.filter) {
    // The initialiser copied the bare pointer, so the copy needs a reference of its own for its
    // destructor to drop.
    if (linkedPort)
        linkedPort->addReference();
}

PPortValue::~PPortValue() {
    auto& values = liveValues();
    values.erase(std::remove(values.begin(), values.end(), this), values.end());
    setLinkedPort(nullptr);
}

int32 PPortValue::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IMenuPopupSelector>(this, iid, obj))
        return kResultOk;
    return UMenuValue::getInterface(iid, obj);
}

void PPortValue::setLinkedPort(PPort* port) {
    // Adding before dropping keeps the port alive when the same port is linked again and the old
    // reference was the last one.
    if (port)
        port->addReference();
    if (linkedPort)
        linkedPort->dropReference();
    linkedPort = port;
    if (!port)
        return;
    // A port connects to the opposite direction: an output port is offered inputs, any other port
    // outputs.
    filter.direction = port->isOutput() ? PPortFilter::kInputs : PPortFilter::kOutputs;
    // Without a connection the number stays as it was, whereas syncFromLinkedPort sets it to 0.
    if (PPort* connection = port->getFirstRegisteredConnection())
        setIfDiffers(connection->getIndex());
}

PPort* PPortValue::getPort() const {
    PPortRegistry* registry = PPortRegistry::peekInstance();
    return registry && getValue() != 0 ? registry->findPortByNumber(getValue()) : nullptr;
}

bool PPortValue::setPort(PPort* port) {
    setIfDiffers(port ? port->getIndex() : 0);
    return true;
}

void PPortValue::syncFromLinkedPort() {
    if (linkedPort)
        setIfDiffers(numberOfConnection(linkedPort));
}

// Performs the value when its number and the linked port's actual connection disagree;
// syncFromLinkedPort goes the other way and adapts the number to the connection.
void PPortValue::checkLinkedPort() {
    if (numberOfConnection(linkedPort) != getValue())
        performed();
}

void PPortValue::setIfDiffers(int32 number) {
    if (number != getValue())
        setValue(number);
}

void PPortValue::setValue(int32 number) {
    // A port value is never clamped: the menu (and so the range) is empty
    // while the value is idle, so the range widens to take the number.
    if (number < getMin())
        setMin(number);
    if (number > getMax())
        setMax(number);
    UMenuValue::setValue(number);
}

void PPortValue::portChanged(PPort* changedPort, int32 code) {
    // A copy: a value's target may make or destroy port values.
    std::vector<PPortValue*> values = liveValues();
    for (PPortValue* value : values) {
        auto& live = liveValues();
        // The target of an earlier value may have destroyed this one, so the pointer is looked for
        // in the current list before it is used.
        if (std::find(live.begin(), live.end(), value) == live.end())
            continue;
        // A linked value ignores changes to ports of another type; a value without a linked port
        // is not filtered here.
        if (value->linkedPort &&
            !value->linkedPort->isType(changedPort ? changedPort->getType() : nullptr))
            continue;
        // A new name leaves the number as it is, so setIfDiffers would pass nothing on; the change
        // of the text is signalled directly.
        if (code == PPortRegistry::kUserNameChanged)
            value->signalChange(kChanged);
        else if (value->linkedPort)
            value->syncFromLinkedPort();
    }
}

int32 PPortValue::countLiveValues() {
    return static_cast<int32>(liveValues().size());
}

// With a linked port the text comes from its connection and not from the number, so the two can
// differ until the value is synced.
void PPortValue::toString(String& text) {
    getPortText(linkedPort ? linkedPort->getFirstRegisteredConnection() : getPort(), text);
}

void PPortValue::valueToString(int32 number, String& text) {
    PPortRegistry* registry = PPortRegistry::peekInstance();
    getPortText(registry && number != 0 ? registry->findPortByNumber(number) : nullptr, text);
}

void PPortValue::getPortText(PPort* port, String& text) {
    if (port)
        port->getDisplayName(text);
    else
        text.assignText16(getNoPortText());
}

const char16* PPortValue::getNoPortText() {
    static TranslatedString noPort{u"Not Connected", nullptr};
    return TranslatedString::get(noPort);
}

void PPortValue::updateMenu() {
    CmArray candidates;
    if (PPortRegistry* registry = PPortRegistry::peekInstance())
        registry->collectPorts(filter, &candidates);
    // The present connection is listed even when the filter refuses it, so that the menu has an
    // entry for it.
    if (PPort* connection = PPort::getFirstRegisteredConnection(linkedPort)) {
        if (!candidates.containsIdentical(connection))
            candidates.add(connection);
    }

    // Equal ports go after those already in place, so they keep the
    // registry's order.
    std::vector<PPort*> sorted;
    for (int32 i = 0; i < candidates.getCount(); i++) {
        CmObject* object = candidates.at(i);
        if (!object || !object->isOfClass("PPort", true))
            continue;
        auto* port = static_cast<PPort*>(object);
        auto place = std::upper_bound(sorted.begin(), sorted.end(), port,
                                      [](const PPort* a, const PPort* b) {
                                          return PPortValueSorterComparer::compare(a, b) < 0;
                                      });
        sorted.insert(place, port);
    }

    UMenu* menu = getUMenu();
    menu->removeAllItems();
    menu->addCommandItem(getNoPortText(), 0);
    if (!sorted.empty())
        menu->addSeparator();
    PPort* previous = nullptr;
    for (PPort* port : sorted) {
        // If the comparer tells B1 from A2 but not A1 from A2, the rows are the no-port entry, a
        // separator, A1, A2, a separator and B1. The first port adds none here, as a separator
        // already follows the no-port entry.
        if (previous && PStdPortSorterComparer::compare(previous, port) != 0)
            menu->addSeparator();
        String title;
        getPortText(port, title);
        title.widen(0);
        menu->addCommandItem(title.chars16(), port->getIndex());
        previous = port;
    }
    updateRange();
}

void PPortValue::releaseMenu() {
    getUMenu()->removeAllItems();
}

void PPortValue::updateMenuState() {
    updateMenu();
    UMenuValue::updateMenuState();
}

// Ports of one device tie and are left to the next comparer. A device without a parent has
// position -1 and so goes before one at position 0.
int32 PDeviceOrderComparer::compare(const PPort* a, const PPort* b) const {
    PDevice* first = deviceOf(a);
    PDevice* second = deviceOf(b);
    if (!first || !second || first == second)
        return 0;
    auto position = [](PDevice* device) {
        FNode* parent = device->getParent();
        return parent ? parent->indexOfChild(device) : -1;
    };
    return sign(position(first) - position(second));
}

int32 PPortIndexComparer::compare(const PPort* a, const PPort* b) const {
    PDevice* device = deviceOf(a);
    if (!device || device != deviceOf(b))
        return 0;
    int32 first = 0;
    int32 second = 0;
    // Both ports must be compared by the same kind of number: when either has no port index, the
    // positions in the device's lists replace both, including a first index already read.
    if (!a->getPortIndex(first) || !b->getPortIndex(second)) {
        first = listPosition(device, a);
        second = listPosition(device, b);
    }
    return sign(first - second);
}

// The order of the cases is the order of the sort keys, the most significant first; the null after
// the last one ends the loop in compare.
const PPortComparer* PPortValueSorterComparer::getComparer(int32 position) {
    static const PPortTypeComparer type;
    static const PPortSubTypeComparer subType;
    static const PDeviceOrderComparer deviceOrder;
    static const PPortIndexComparer portIndex;
    switch (position) {
        case 0:
            return &type;
        case 1:
            return &subType;
        case 2:
            return &deviceOrder;
        case 3:
            return &portIndex;
        default:
            return nullptr;
    }
}

int32 PPortValueSorterComparer::compare(const PPort* a, const PPort* b) {
    for (int32 position = 0; const PPortComparer* comparer = getComparer(position); position++) {
        if (int32 result = comparer->compare(a, b))
            return result;
    }
    return 0;
}

// --- The popup list -----------------------------------------------------------------------

namespace {

// The number of rows for which fitPopup moves the list up; a longer list scrolls when it still
// does not fit.
constexpr int32 kMaxMovedRows = 12;
constexpr uint64 kListStyle = 0x20000010;
constexpr uint64 kScrollingListStyle = 0x20000012;

UScheme* listScheme(UView* owner) {
    UScheme* scheme = owner ? owner->getScheme() : nullptr;
    return scheme ? scheme : UScheme::getCurrent(UScheme::mainScheme);
}

// Gives 0 without a scheme, which is one reason why fitPopup checks the row height before dividing
// by it.
int32 metric(UScheme* scheme, const char* name) {
    return scheme ? scheme->getMetric(UScheme::findMetric(name)) : 0;
}

PPort* registeredPort(int32 number) {
    PPortRegistry* registry = PPortRegistry::peekInstance();
    return registry && number != 0 ? registry->findPortByNumber(number) : nullptr;
}

// The row to show first: the current port's entry; else the first entry of
// a port without connections; else 0.
int32 rowToShow(PPortValue& value, UMenu& menu) {
    // A registered port without an entry gives row 0; the search for a free port is only for a
    // value that has no registered port.
    if (registeredPort(value.getValue())) {
        UMenuItem* entry = menu.findItemByTag(value.getValue());
        return entry ? std::max(0, menu.indexOfItem(entry)) : 0;
    }
    for (int32 row = 0; row < menu.getItemCount(); row++) {
        PPort* port = registeredPort(menu.getItem(row)->getItemTag());
        if (port && port->getConnectionCount() == 0)
            return row;
    }
    return 0;
}

}  // namespace

// Names at most three connections and counts the rest: five ports A to E give "[ A ] [ B ] [ C ]
// (+2)...". A null connection is skipped but still uses up one of the three places. True means
// that the port has connections, not that a name was written.
bool PPortValue::getConnectionText(PPort* port, String& text) {
    text.assignText16(u"");
    int32 count = port ? port->getConnectionCount() : 0;
    if (count == 0)
        return false;
    for (int32 i = 0; i < std::min(count, int32(3)); i++) {
        PPort* connected = port->getConnection(i);
        if (!connected)
            continue;
        String name;
        connected->getDisplayName(name);
        name.widen(0);
        text.appendText8("[ ");
        text.appendText16(name.chars16());
        text.appendText8(" ] ");
    }
    if (count > 3)
        text.appendText8(("(+" + std::to_string(count - 3) + ")...").c_str());
    return true;
}

UColumnList* PPortValue::createColumnList(PPortValue* value) {
    int32 nameWidth = 100;
    int32 connectionWidth = 0;
    UMenu* menu = value ? value->getUMenu() : nullptr;
    UScheme* scheme = listScheme(nullptr);
    if (menu) {
        UFont plain;
        if (scheme)
            plain = scheme->getFont(UMatrixView::kListFont);
        UFont bold(plain);
        bold.setStyleBits(UFont::kBold);
        const int32 rowHeight = metric(scheme, "listrowheight");
        for (int32 row = 0; row < menu->getItemCount(); row++) {
            UMenuItem* entry = menu->getItem(row);
            if (entry->isSeparator())
                continue;
            // Measured in bold because the current row is drawn bold; the row height is the room
            // for the check mark. With rows 18 high, a title 90 wide needs 18 + 10 + 90 = 118.
            nameWidth =
                std::max(nameWidth, rowHeight + 10 + measureStringWidth(bold, entry->getTitle()));
            String connections;
            if (getConnectionText(registeredPort(entry->getItemTag()), connections)) {
                connections.widen(0);
                connectionWidth = std::max(connectionWidth,
                                           measureStringWidth(plain, connections.chars16()) + 10);
            }
        }
    }
    // Each column's minimum is its measured width (-1), so no resize
    // narrows a column below its texts.
    auto* columns = new UColumnList(2);
    columns->addColumn(nameWidth, nullptr, -1, 0, nullptr);
    if (connectionWidth > 0)
        columns->addColumn(connectionWidth, nullptr, -1, 0, nullptr);
    return columns;
}

// Takes the wished position and the width of the columns and changes them where needed. With rows
// 20 high, a margin of 4 and a bottom of 800, ten rows at 700 need 204 and move up to 596, where
// they just fit without scrolling.
uint64 PPortValue::fitPopup(int32 rows, int32 rowHeight, int32 margin, int32 scrollBarWidth,
                            int32 bottom, UPoint& where, int32& width, int32& height) {
    height = rows * rowHeight + margin;
    if (where.v + height <= bottom)
        return kListStyle;
    // Thirty such rows at 700 would need 604; the list makes room for twelve only, moves up to 800
    // - 244 = 556 and scrolls.
    int32 shown = std::min(rows, kMaxMovedRows);
    int32 movedHeight = shown * rowHeight + margin;
    if (movedHeight > bottom - where.v)
        where.v = bottom - movedHeight;
    if (where.v + height <= bottom || rowHeight <= 0)
        return kListStyle;
    int32 fitting = (bottom - where.v - margin) / rowHeight + 1;
    height = fitting * rowHeight + margin;
    width += scrollBarWidth;
    return kScrollingListStyle;
}

// Returns 1 when an entry was picked, including the no-port entry with tag 0, and 0 when the popup
// ended without a choice.
int32 PPortValue::popup(const UPoint& at, UView* owner) {
    // The menu comes first, because the column widths, the height and the definition's row count
    // are all taken from its entries.
    updateMenu();
    UMenu* menu = getUMenu();
    if (!menu)
        return 0;
    UColumnList* columns = createColumnList(this);
    int32 width = columns->getVisibleWidth();
    UScheme* scheme = listScheme(owner);
    UPoint where(at);
    int32 height = 0;
    // Without a desktop there is no limit, so the list keeps its position and full height.
    int32 bottom = INT_MAX;
    if (UDesktop* desktop = UDesktop::peekInstance())
        bottom = desktop->getDesktopFrame().bottom;
    uint64 style =
        fitPopup(menu->getItemCount(), metric(scheme, "listrowheight"), metric(scheme, "margin"),
                 metric(scheme, "scrollbarwidth"), bottom, where, width, height);

    auto* definition = new PPortSelectionDef(this);
    auto* list = new UMatrixView(URect(0, 0, width, height), style, definition, columns, -1, 0x10);
    list->scrollToCell(0, rowToShow(*this, *menu));

    int32 row = -1;
    int32 column = -1;
    bool chosen = false;
    {
        // The selector keeps a bare pointer to the list, so its scope ends before the list is
        // released.
        PPortPopupSelector selector(list, owner);
        if (selector.popup(where, &row, &column, 0) && row >= 0) {
            UMenuItem* entry = menu->getItem(row);
            if (entry && !entry->isSeparator()) {
                setValueAndPerform(entry->getItemTag());
                chosen = true;
            }
        }
    }
    // The view releases the definition and the column list.
    list->dropReference();
    // Emptied only after the list is released, because the definition reads the entries for
    // drawing and selecting.
    releaseMenu();
    return chosen ? 1 : 0;
}
