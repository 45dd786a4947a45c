/*
 * Turns the studio's list of device panels into a column of buttons in one floating window. The
 * constructor reads the list once, tags the buttons with kFirstTag plus the panel's position, fits
 * the window around the column and opens it at the right edge of the desktop. A press comes back
 * through objectUpdated, which turns the tag into the position again and has the studio toggle
 * that panel, so the positions must still match the studio's list.
 */
#include "devices/ppanelstrip.h"

#include "containers/cmlinkedlist.h"
#include "containers/translatedstring.h"
#include "devices/pstudio.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/uformlayouter.h"
#include "gui/core/udesktop.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uframe.h"
#include "gui/views/urowcolumn.h"
#include "gui/views/uscheme.h"

using namespace Kestrovan;

namespace {
TranslatedString devicesText{u"Devices", nullptr};
}

PPanelStrip::PPanelStrip(Copy) : UPanel(URect(0, 400, 100, 800), kStyle, nullptr) {}

PPanelStrip::PPanelStrip()
    : UPanel(URect(0, 400, 100, 800), kStyle, TranslatedString::get(devicesText)) {
    PStudio* studio = PStudio::getStudio();
    const int32 count = studio ? studio->countPanels() : 0;
    UScheme* scheme = getScheme();
    const int32 metric = UScheme::findMetric("buttonheight");
    const int32 buttonHeight = scheme && metric >= 0 ? scheme->getMetric(metric) : 20;
    const Rect desktop = UDesktop::instance()->getDesktopFrame();

    auto* column = new URowColumn(URect(0, 0, getWidth(), getHeight()), 2);
    column->setUniformMarginsAndLayout(kMargin, kMargin);
    CmLinkedList buttons;
    for (int32 i = 0; i < count; i++) {
        String id, title;
        studio->getPanelInfo(i, id, title);
        title.widen(0);
        UView* button = scheme ? scheme->createControl(0, URect(0, 0, 100, buttonHeight), 0,
                                                       nullptr, title.chars16())
                               : nullptr;
        // A panel without a button leaves a gap: tags follow i, so if panel 1 has none, panel 2
        // still gets tag 1002.
        if (!button)
            continue;
        button->sizeToFit(0, 0);
        if (button->isOfClass(UControl::kClassName, true))
            static_cast<UControl*>(button)->setValueTarget(this, kFirstTag + i);
        column->addView(button);
        buttons.add(button);
    }
    // Widths are made equal before the column is fitted, so that the frame and the window take the
    // final width.
    UFormLayouter::equalizeWidths(buttons.newIterator(), nullptr, 0);
    column->sizeToFit(kMargin, kMargin);
    URect area(column->getFrameSizeRect());
    addView(new UFrame(area, 2));
    addView(column);
    setSize(UPoint(area.getWidth(), area.getHeight()));
    // The window may be held wider than its buttons (its size limits).
    UPoint size;
    getSize(size);
    setPosition(UPoint(desktop.right - size.h, desktop.top + kTopOffset));
    open();
    // The platform may widen the window as it opens (its least size for a
    // titled panel): it still hangs at the right edge.
    getSize(size);
    // If a window placed at 1800 on a desktop ending at 1920 grows from 120 to 150 wide, 1800 +
    // 150 misses 1920 and it moves to 1770.
    if (getFrame().left + size.h != desktop.right)
        setPosition(UPoint(desktop.right - size.h, desktop.top + kTopOffset));
}

PPanelStrip::~PPanelStrip() = default;

void PPanelStrip::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed->isOfClass(UValue::kClassName, true)) {
        int32 tag = static_cast<UValue*>(changed)->getTag();
        // A panel tag is used up here even without a studio; other tags go on to the base class.
        if (tag >= kFirstTag) {
            if (PStudio* studio = PStudio::getStudio())
                studio->togglePanel(tag - kFirstTag);
            return;
        }
    }
    UPanel::objectUpdated(changed, message);
}

CmObject* PPanelStrip::clone() const {
    auto* copy = new PPanelStrip(Copy{});
    copyWindowFields(copy);
    return copy;
}
