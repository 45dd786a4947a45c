/*
 * Shows the rows of the controller as a four-column tree and lets the user pick a replacement port
 * for one. Each override first finds out which kind of object an entry stands for, by a class-name
 * test, and treats anything else as not its own. Drawing and clicking both work on the
 * PPortMapping behind the entry: a click changes the row and refreshes the entry, and drawing
 * reads the row afresh. The replacement menu and offersPort share makeFilter, so that both agree
 * on which ports may be chosen. Nothing is applied to the real connections here.
 */
#include "devices/paliasportinformer.h"

#include "containers/cmcontainer.h"
#include "containers/translatedstring.h"
#include "devices/paliasport.h"
#include "devices/paliasportcontroller.h"
#include "devices/pdevice.h"
#include "devices/pportfilter.h"
#include "devices/pportvalue.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ufont.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/menus/uvaluemenu.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"

using namespace Kestrovan;

namespace {

TranslatedString missingPortsText{u"Missing Ports", nullptr};
TranslatedString mappedPortsText{u"Mapped Ports", nullptr};
TranslatedString mapAlwaysText{u"Map Always", nullptr};
TranslatedString unmappedText{u"Unmapped", nullptr};
TranslatedString ioText{u"I/O", nullptr};
TranslatedString inText{u"In", nullptr};
TranslatedString outText{u"Out", nullptr};

// Null while there is no default wizard; the callers then go without icon or background colour
// instead of failing.
UIDescription* description() {
    UIWizard* wizard = UIWizard::peekDefault();
    return wizard ? wizard->getDescription() : nullptr;
}

// Works on a copy, so the caller's text keeps its own width; the result is wide, so chars16 can be
// read from it.
String text16(const ConstString& text) {
    String wide(text);
    wide.widen(0);
    return wide;
}

}  // namespace

// The class test makes the cast valid. Null or an object of another class gives null, which the
// callers take as "not a row".
PPortMapping* PAliasPortInformer::asMapping(CmObject* object) {
    return object && object->isOfClass(PPortMapping::kClassName, true)
               ? static_cast<PPortMapping*>(object)
               : nullptr;
}

String PAliasPortInformer::getTitle(CmObject* object) {
    if (object && object->isOfClass(PAliasPortController::kClassName, true))
        return String(TranslatedString::get(missingPortsText));
    if (PPortMapping* mapping = asMapping(object)) {
        String title;
        PAliasPortController::getRowTitle(*mapping, title);
        return title;
    }
    if (object && object->isOfClass(PPort::kClassName, true)) {
        auto* port = static_cast<PPort*>(object);
        IDevice* device = nullptr;
        // A connected port is titled by its device. getInterface hands out a reference, so the
        // name is copied into a String before that reference is dropped.
        if (CmObject* owner = port->getDevice())
            if (owner->getInterface(IDevice::iid, reinterpret_cast<void**>(&device)) == kResultOk &&
                device) {
                String name(device->getDisplayNameText() ? device->getDisplayNameText() : u"");
                device->dropReference();
                return name;
            }
        // Reached when the port has no device, or its device does not supply IDevice.
        String name;
        port->getDisplayName(name);
        return name;
    }
    return String();
}

int32 PAliasPortInformer::getIcon(CmObject* object, bool, UBitmap*& icon) {
    PPortMapping* mapping = asMapping(object);
    PPort* alias = mapping ? mapping->getAliasPort() : nullptr;
    if (alias) {
        const char* name = alias->isType("audio")  ? "bmAudioTrack"
                           : alias->isType("midi") ? "bmMidiTrack"
                                                   : nullptr;
        if (name)
            if (UIDescription* skin = description())
                icon = skin->getBitmapResource(name);
    }
    // The answer depends on the icon pointer itself: a bitmap the caller passed in and that was
    // not replaced above also counts as given.
    return icon ? kIconGiven : kNoIcon;
}

bool PAliasPortInformer::setupColumns(CmObject*, UColumnList* columns, int32 style) {
    if (style != 0 || !columns)
        return false;
    // The order must follow the Column enumeration, because drawCell and onEntryClick tell the
    // columns apart by index alone. Another style than 0 adds nothing.
    columns->addColumn(250, TranslatedString::get(missingPortsText), -1, 0, nullptr);
    columns->addColumn(35, TranslatedString::get(ioText), 30, 0, nullptr);
    columns->addColumn(150, TranslatedString::get(mappedPortsText), -1, 0, nullptr);
    columns->addColumn(80, TranslatedString::get(mapAlwaysText), -1, 0, nullptr);
    return true;
}

bool PAliasPortInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell,
                                  int32 column, int32) {
    // Answering false leaves the cell undrawn here. That covers the port column, whose text and
    // icon come from getTitle and getIcon.
    PPortMapping* mapping = entry ? asMapping(entry->getData()) : nullptr;
    if (!mapping || column == kPortColumn)
        return false;
    PPort* alias = mapping->getAliasPort();
    // The flag drives both the colour and the word: a missing port with kInput is painted in
    // "outputPortColor" and reads "Out", another one in "inputPortColor" and reads "In". A row
    // without alias port reads "In" and gets no background.
    const bool input = alias && alias->hasFlag(PPort::kInput);
    if (alias)
        if (UIDescription* skin = description()) {
            UColor colour;
            if (skin->findSchemeColor(input ? "outputPortColor" : "inputPortColor", colour)) {
                // The old brush is copied and put back, so the background colour does not leak
                // into what is drawn next.
                UBrush previous(port.getBrush());
                port.setBrush(UBrush(colour));
                port.paintRect(cell);
                port.setBrush(previous);
            }
        }
    UFont& font = getStyle().getFont() ? *getStyle().getFont() : port.getFont();
    if (column == kDirectionColumn) {
        port.setFont(font);
        port.drawStringInRect(TranslatedString::get(input ? outText : inText), cell, 1, 3);
    } else if (column == kMappedColumn) {
        if (PPort* dest = mapping->getDestPort()) {
            String name;
            dest->getDisplayName(name);
            port.setFont(font);
            port.drawStringInRect(text16(name).chars16(), cell, 1, 3);
        } else {
            // A copy of the font takes the grey; colouring the font itself would change the
            // style's shared font for the other cells too.
            UFont grey(font);
            grey.setColor(UColor(int32(12)));
            port.setFont(grey);
            port.drawStringInRect(TranslatedString::get(unmappedText), cell, 1, 3);
        }
    } else if (column == kMapAlwaysColumn && mapping->getDestPort()) {
        // The box appears only once a port is chosen, in step with onEntryClick, which refuses the
        // click without one. A viewer of another class, or one without a scheme, leaves the cell
        // with its background only.
        auto* viewer = dynamic_cast<GTreeViewerBase*>(getViewer(0));
        if (UScheme* scheme = viewer ? viewer->getScheme() : nullptr)
            scheme->drawCheckBoxCell(port, cell, mapping->getMapAlways(), UColor(int32(7)),
                                     UColor(int32(-1)), UColor(int32(18)), cell.getHeight() - 3);
    }
    return true;
}

// Reads the alias port untested, so a caller must make sure first that the row has one; offersPort
// and onEntryClick both do.
PPortFilter PAliasPortInformer::makeFilter(PPortMapping* mapping) {
    PPort* alias = mapping->getAliasPort();
    PPortFilter filter(alias->hasFlag(PPort::kInput) ? PPortFilter::kInputs : PPortFilter::kOutputs,
                       alias->getType());
    // No port of a device that is connected to the missing port: the menu
    // would offer a loop.
    for (int32 i = 0; i < alias->getConnectionCount(); i++) {
        PPort* connected = alias->getConnection(i);
        CmObject* owner = connected ? connected->getDevice() : nullptr;
        if (!owner || !owner->isOfClass(PDevice::kClassName, true))
            continue;
        auto* device = static_cast<PDevice*>(owner);
        // The side to exclude is the one opposite to the connected port. If the missing port is an
        // output feeding an input of device D, the menu lists outputs, and D's own outputs are
        // taken out, since choosing one would feed D from itself.
        const bool outputs = connected->hasFlag(PPort::kInput);
        const int32 count =
            outputs ? device->countOutputPorts(nullptr) : device->countInputPorts(nullptr);
        for (int32 k = 0; k < count; k++)
            filter.excludePort(outputs ? device->getOutputPort(k, nullptr)
                                       : device->getInputPort(k, nullptr));
    }
    return filter;
}

// Alias ports are refused before the filter is asked, as one missing port cannot replace another.
bool PAliasPortInformer::offersPort(PPortMapping* mapping, PPort* port) {
    if (!mapping || !mapping->getAliasPort() || !port ||
        port->isOfClass(PAliasPort::kClassName, true))
        return false;
    return makeFilter(mapping).matches(port);
}

bool PAliasPortInformer::choosePort(PPortMapping* mapping, GTreeEntry* entry, const URect& cell,
                                    ITreeViewer* viewer) {
    PPortFilter filter = makeFilter(mapping);
    auto* value = new PPortValue(nullptr, filter);
    if (mapping->getDestPort())
        value->setPort(mapping->getDestPort());
    // The menu opens below the cell, so its bottom left corner is turned into screen coordinates.
    // With a viewer of another class the corner stays in local ones.
    Point corner(cell.left, cell.bottom);
    if (auto* view = dynamic_cast<GTreeViewerBase*>(viewer))
        view->localToScreenPoint(corner);
    int32 chosen = popupValueMenu(value, UPoint(corner.h, corner.v), false, false);
    // A negative result leaves the row as it was. Otherwise the port is read before the value is
    // released below, and a null port brings the row back to "Unmapped".
    if (chosen >= 0) {
        mapping->setDestPort(value->getPort());
        refreshObject(entry, false, false);
    }
    // Drops the reference from new. The click counts as handled even when nothing was chosen.
    value->dropReference();
    return true;
}

bool PAliasPortInformer::onEntryClick(GTreeEntry* entry, const URect& cell, int32 column,
                                      ITreeViewer* viewer, int32 flags) {
    PPortMapping* mapping = entry ? asMapping(entry->getData()) : nullptr;
    // A click with bit 0x2 or 0x4 in its flags is not handled here. The alias port is tested
    // because choosePort goes on to makeFilter, which needs it.
    if ((flags & (0x2 | 0x4)) || !mapping || !mapping->getAliasPort())
        return false;
    if (column == kMapAlwaysColumn) {
        if (!mapping->getDestPort())
            return false;
        // Any state other than 0 turns to 0, and 0 turns to 1.
        mapping->setMapAlways(mapping->getMapAlways() ? 0 : 1);
        refreshObject(entry, false, false);
        return true;
    }
    if (column == kMappedColumn)
        return choosePort(mapping, entry, cell, viewer);
    return false;
}

bool PAliasPortInformer::mayHaveChildren(CmObject* object, GTreeEntry*) {
    // Only ports are leaves; a null object is taken as a possible parent.
    return !object || !object->isOfClass(PPort::kClassName, true);
}

bool PAliasPortInformer::getChildren(CmObject* object, CmContainer& list, int32&) {
    if (object && object->isOfClass(PAliasPortController::kClassName, true)) {
        auto* controller = static_cast<PAliasPortController*>(object);
        // Rows go in with the controller's order, which keeps its sorting in the tree.
        for (int32 i = 0; i < controller->countMappings(); i++) list.add(controller->getMapping(i));
        return true;
    }
    if (PPortMapping* mapping = asMapping(object)) {
        if (PPort* alias = mapping->getAliasPort())
            for (int32 i = 0; i < alias->getConnectionCount(); i++)
                if (PPort* connected = alias->getConnection(i))
                    list.add(connected);
        // True means that the object is known here, even when the list stayed empty.
        return true;
    }
    return false;
}

int32 PAliasPortInformer::hasChildren(CmObject* object, bool foldersOnly) {
    // The root answers 1 without counting, so it counts as a parent even with no rows. A row has
    // children only when ports are wanted as well as folders.
    if (object && object->isOfClass(PAliasPortController::kClassName, true))
        return 1;
    if (PPortMapping* mapping = asMapping(object))
        return !foldersOnly && mapping->getAliasPort() &&
                       mapping->getAliasPort()->getConnectionCount() > 0
                   ? 1
                   : 0;
    return 0;
}
