/*
 * Lets the user pick the ports for a MIDI device and stores the choice. The constructor builds one
 * menu for each side on which the device has a port, each with a value working on a selection port
 * owned by the view. A changed value comes back through objectUpdated, which reconnects the
 * selection port and, if the device wants it, applies the choice at once; otherwise it waits for
 * "Apply". Applying writes four texts to the studio settings and then has the device reconnect.
 */
#include "devices/pmidisetupview.h"

#include "components/fmessage.h"
#include "containers/cmstring.h"
#include "containers/translatedstring.h"
#include "devices/pmididevice.h"
#include "devices/pmidiport.h"
#include "devices/pportfilter.h"
#include "devices/pportvalue.h"
#include "devices/pstudio.h"
#include "gui/controls/utextdisplay.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/views/uscheme.h"

using namespace Kestrovan;

namespace {

const uint8 setupViewClassID[16] = {0x5C, 0x92, 0x1F, 0x77, 0x0A, 0x3D, 0x4B, 0x6E,
                                    0x84, 0xB1, 0xD9, 0x26, 0x13, 0xC8, 0x7F, 0x4A};

int32 metric(UView& view, const char* name) {
    // Uses the view's own scheme, else the main one; with neither, sizes come out as 0.
    UScheme* scheme = view.getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    return scheme ? scheme->getMetric(UScheme::findMetric(name)) : 0;
}

const char16* translated(TranslatedString& holder) {
    return TranslatedString::get(holder);
}

// The owner's path from the top of the tree, or "Not Connected".
CmString* deviceText(PPort* port) {
    CmObject* owner = port ? port->getDevice() : nullptr;
    // The class is checked before the cast below; an owner that is no PDevice counts as not
    // connected.
    if (!owner || !owner->isOfClass("PDevice", true))
        return new CmString(PMidiDevice::kNotConnected);
    String path;
    static_cast<PDevice*>(owner)->getPath(path, nullptr);
    return new CmString(path.chars8());
}

CmString* portText(PPort* port) {
    if (!port)
        return new CmString(PMidiDevice::kNotConnected);
    String name(port->getName());
    return new CmString(name.chars8());
}

void connectAlone(PPort* selection, PPort* chosen) {
    // Clearing first keeps the selection port at one connection at most; a null choice leaves it
    // with none.
    selection->disconnectAll();
    if (chosen)
        selection->connect(chosen);
}

}  // namespace

MetaClass PMidiSetupView::metaClass("PMidiSetupView", &PMidiSetupView::create, setupViewClassID,
                                    &UView::metaClass);

FObject* PMidiSetupView::create() {
    return new PMidiSetupView(nullptr);
}

PMidiSetupView::PMidiSetupView(PMidiDevice* givenDevice)
    : UView(URect(0, 0, 400, 350), nullptr),
      device(givenDevice),
      outputSelection(new PMidiOutput(nullptr, "Fake", nullptr)),
      inputSelection(new PMidiInput(nullptr, "Fake", nullptr, nullptr, 0)) {
    URect row(0, 0, getWidth(), metric(*this, "datafieldheight"));
    // Without a device, or without a port on one side, the matching value stays null, which is why
    // the other methods test the values before use.
    if (device) {
        static TranslatedString inputTitle{u"MIDI Input", nullptr};
        static TranslatedString outputTitle{u"MIDI Output", nullptr};
        if (PPort* in = device->getInputPort(0, nullptr)) {
            // The sides cross: the device's input is fed by an output, so this menu offers output
            // ports, and the selection port is itself an input.
            addMenuRow(row, in, inputSelection, device->findStoredPort(true), PPortFilter::kOutputs,
                       inputValue, translated(inputTitle), kInputTag);
            // The row moves down only when the input menu exists; otherwise the output menu takes
            // the top place.
            row.offset(0, metric(*this, "margin") + metric(*this, "datafieldheight"));
        }
        if (PPort* out = device->getOutputPort(0, nullptr))
            addMenuRow(row, out, outputSelection, device->findStoredPort(false),
                       PPortFilter::kInputs, outputValue, translated(outputTitle), kOutputTag);
    }
    int32 margin = metric(*this, "margin");
    sizeToFit(margin, margin);
}

void PMidiSetupView::addMenuRow(URect& row, PPort* devicePort, PPort* selection, PPort* stored,
                                int16 direction, PPortValue*& value, const char16* title,
                                int32 tag) {
    // A live connection wins over the stored port; with neither, the selection port starts
    // unconnected.
    if (PPort* connected = devicePort->getConnection(0))
        selection->connect(connected);
    else if (stored)
        selection->connect(stored);
    // Limits the menu to MIDI ports of the wanted direction. Leaving out "proxy" keeps
    // PDecoupledMidiInput ports off the list.
    PPortFilter filter(direction, "midi");
    filter.addExcludedSubType("virtual");
    filter.addExcludedSubType("proxy");
    // Set through the reference to the view's member, so that objectUpdated and the destructor
    // find it. The view's reference on it is dropped in the destructor.
    value = new PPortValue(selection, filter);
    auto* menu = new UOptionMenu(row, kMenuStyle, value, title, kDisplayWidth);
    // The tag tells objectUpdated which menu changed.
    menu->setValueTarget(this, tag);
    addView(menu);
}

PMidiSetupView::~PMidiSetupView() {
    // The menus (children, released after this) keep their own references
    // on the values, and each value one on its selection port.
    if (inputValue)
        inputValue->dropReference();
    // The value, still held by its menu, keeps this port alive past the dropReference below, so it
    // is disconnected here; otherwise it would stay linked to the chosen port until the menu goes.
    inputSelection->disconnectAll();
    inputSelection->dropReference();
    if (outputValue)
        outputValue->dropReference();
    outputSelection->disconnectAll();
    outputSelection->dropReference();
}

void PMidiSetupView::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || !changed->isOfClass("UValue", true)) {
        UView::objectUpdated(changed, message);
        return;
    }
    // The tag picks the side. A value with another tag, or one whose member is null, returns
    // without any signal.
    int32 tag = static_cast<UValue*>(changed)->getTag();
    if (tag == kInputTag && inputValue)
        connectAlone(inputSelection, inputValue->getPort());
    else if (tag == kOutputTag && outputValue)
        connectAlone(outputSelection, outputValue->getPort());
    else
        return;
    signalChange(1);
    if (UView* parent = getParent())
        parent->signalChange(1);
    // Devices that meet this condition take over each choice at once, without an "Apply" message.
    if (device && device->testCondition(ConstString("ApplyPortSettings")))
        applyPortSettings();
}

void PMidiSetupView::setEnabled(bool enable) {
    UView::setEnabled(enable);
    for (PPortValue* value : {inputValue, outputValue})
        if (value)
            value->setEnabled(enable);
}

int32 PMidiSetupView::handleMessage(FMessage& message) {
    // Answers 0 as well when there is no device to apply to.
    if (message.isMessage("Apply"))
        return applyPortSettings() ? 1 : 0;
    return 0;
}

bool PMidiSetupView::applyPortSettings() {
    if (!device)
        return false;
    PPort* in = inputValue ? inputValue->getPort() : nullptr;
    PPort* out = outputValue ? outputValue->getPort() : nullptr;
    // The device's name is the settings group, so devices of the same name would share their
    // entries.
    String group(device->getName());
    PStudio::setDeviceSetting(group.chars8(), PMidiDevice::kInputDeviceKey, deviceText(in));
    PStudio::setDeviceSetting(group.chars8(), PMidiDevice::kInputPortKey, portText(in));
    PStudio::setDeviceSetting(group.chars8(), PMidiDevice::kOutputDeviceKey, deviceText(out));
    PStudio::setDeviceSetting(group.chars8(), PMidiDevice::kOutputPortKey, portText(out));
    // Comes after all four settings are written, so the device reconnects with both new choices in
    // place.
    device->reconnectPorts();
    return true;
}

PMidiCustomSetupView::PMidiCustomSetupView(PMidiDevice* device, const char16* const* texts,
                                           int32 textCount, int32 style, int32 displayWidth)
    : PMidiSetupView(device) {
    URect frame(0, 0, 300, metric(*this, "datafieldheight"));
    int32 next = 0;
    // The base constructor has already made the menus; here they are only placed and labelled
    // anew.
    for (UView* child = getFirstChild(); child; child = getChildAfter(child)) {
        if (child->isOfClass("UOptionMenu", true)) {
            auto* menu = static_cast<UOptionMenu*>(child);
            menu->setFrame(frame, true);
            menu->setStyle(style);
            menu->setDisplayWidth(displayWidth);
            // Texts are used in pairs: the first menu takes 0 and 1, the second 2 and 3. The index
            // advances even when a text is lacking, so with three texts the second menu gets a
            // title and keeps its tooltip unchanged.
            if (next < textCount)
                menu->setTitle(texts[next]);
            next++;
            if (next < textCount)
                menu->setTooltip(texts[next]);
            next++;
        }
        // Read after setFrame, so a menu counts with its new height: at 20 the next frame starts
        // 23 lower. Children that are not menus take up room too.
        frame.offset(0, child->getHeight() + 3);
    }
}
