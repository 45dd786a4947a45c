/*
 * Shows the components a service manager knows as a table, where clicking a cell can switch a
 * service on or off or open its website or mail link. A static object registers makeServicesView
 * with the manager, which leads to createView; that measures the columns and builds the view
 * around a definition. The definition collects its list once, in its constructor, and rows index
 * that list from then on. Column text comes from getColumnText, and linkOf decides for drawing,
 * cursor and clicks alike whether a cell is a link.
 */
#include "gui/lists/uservicesmatrixdef.h"

#include "components/fcomponentdescription.h"
#include "components/fservicemanager.h"
#include "containers/translatedstring.h"
#include "gui/controls/ghtmlbrowser.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/ucursor.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "storage/fnpath.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// Indexed by column number in createView, so the order must follow the column constants.
TranslatedString columnTitles[UServicesMatrixDef::kColumnCount] = {
    {u"Active", nullptr}, {u"Name", nullptr},    {u"Vendor", nullptr},  {u"File", nullptr},
    {u"Path", nullptr},   {u"Website", nullptr}, {u"Contact", nullptr}, {u"Version", nullptr}};
TranslatedString failedText{u"The Component failed to initialize!", nullptr};

constexpr int32 kTextFont = 9;
constexpr int32 kTitleFont = 4;
constexpr int32 kLinkColour = 35;

// A text shorter than the prefix simply compares unequal, so no length check is needed.
bool startsWith(const std::u16string& text, const char16* prefix) {
    return text.compare(0, std::char_traits<char16>::length(prefix), prefix) == 0;
}

std::u16string folderOf(const FNPath* path) {
    if (!path)
        return std::u16string();
    String folder(path->getFolder());
    folder.widen(0);
    std::u16string text = folder.chars16() ? folder.chars16() : u"";
    // Drops one trailing slash, so "a/b/" shows as "a/b"; an empty folder is left alone because
    // back() needs a character.
    if (!text.empty() && text.back() == u'/')
        text.pop_back();
    return text;
}

UScheme* currentScheme() {
    return UScheme::getCurrent(UScheme::mainScheme);
}

UView* makeServicesView(FServiceManager* manager, const Rect& rect) {
    return UServicesMatrixDef::createView(manager,
                                          URect(rect.left, rect.top, rect.right, rect.bottom));
}

// The list maker of the service manager, registered when the library loads.
struct RegisterMaker {
    // Runs during static initialisation, so the maker is set without any explicit call.
    RegisterMaker() { FServiceManager::servicesViewMaker = &makeServicesView; }
} registerMaker;

}  // namespace

UServicesMatrixDef::UServicesMatrixDef(FServiceManager* manager)
    : manager(manager), services(0, 10) {
    // The list only points at the descriptions and must not delete them; it is set before the
    // manager fills it.
    services.setOwnership(CmContainer::kPointsOnly);
    if (manager)
        manager->collectServices(services);
}

UServicesMatrixDef::~UServicesMatrixDef() = default;

// Gives null for a row outside the list, which drawing, cursor and edit handling each check before
// using the description.
FComponentDescription* UServicesMatrixDef::getService(int32 row) const {
    if (row < 0 || row >= services.getCount())
        return nullptr;
    return static_cast<FComponentDescription*>(services.at(row));
}

std::u16string UServicesMatrixDef::getColumnText(FComponentDescription* description, int32 column) {
    if (!description)
        return std::u16string();
    switch (column) {
        case kName:
            return description->getName();
        case kVendor:
            return description->getVendor();
        case kFile:
            return description->getFileName();
        case kPath:
            return folderOf(description->getPath());
        case kWebsite:
            return description->getUrl();
        case kContact:
            return description->getEmail();
        case kVersion:
            return description->version;
        default:
            return std::u16string();
    }
}

int32 UServicesMatrixDef::getColumnWidth(CmContainer& list, int32 column, const UFont& font) {
    // Starting at -1 tells an empty list, which gives 0, from a list of empty texts, which still
    // gets the padding. A widest text of 80 gives 80 plus kColumnPadding.
    int32 widest = -1;
    for (int32 i = 0; i < list.getSize(); i++) {
        auto* description = static_cast<FComponentDescription*>(list.at(i));
        std::u16string text = getColumnText(description, column);
        widest = std::max(widest, measureStringWidth(font, text.c_str()));
    }
    return widest < 0 ? 0 : widest + kColumnPadding;
}

// Returns the full text when it passes the browser's check for that column, and an empty string
// otherwise, so callers need only test for empty.
std::u16string UServicesMatrixDef::linkOf(FComponentDescription* description, int32 column) {
    std::u16string text = getColumnText(description, column);
    if (column == kWebsite && GHTMLBrowser::looksLikeUrl(text.c_str()))
        return text;
    if (column == kContact && GHTMLBrowser::looksLikeMailAddress(text.c_str()))
        return text;
    return std::u16string();
}

bool UServicesMatrixDef::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) {
    FComponentDescription* description = getService(row);
    if (!description)
        return false;
    UScheme* scheme = matrixView ? matrixView->getScheme() : currentScheme();
    if (!scheme)
        return false;
    port.setFont(scheme->getFont(kTextFont));
    UFont linkFont(scheme->getFont(kTextFont));
    linkFont.setStyleBits(UFont::kUnderline);
    // On a selected row the link keeps the font's own colour and is marked by the underline alone.
    if (!matrixView || !matrixView->isRowSelected(row))
        linkFont.setColor(scheme->getColor(kLinkColour));

    if (column == kActive) {
        const bool active = description->active != 0;
        scheme->drawEdgeFrame(port, cell, active);
        // The inner area is one pixel smaller on each side so that erasing it leaves the edge
        // frame standing; the check mark goes on last.
        URect inner(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
        port.eraseRect(inner);
        if (active)
            scheme->drawCheckMark(port, cell, UColor(int32(0)));
        return true;
    }
    std::u16string text = getColumnText(description, column);
    if (column == kWebsite || column == kContact) {
        // The link test uses the unshortened text, before the prefix is cut for display.
        if (!linkOf(description, column).empty())
            port.setFont(linkFont);
        const char16* prefix = column == kWebsite ? u"http://" : u"mailto:";
        if (startsWith(text, prefix))
            text.erase(0, 7);
    }
    port.drawStringInRect(text.c_str(), cell, 1, 2);
    return true;
}

bool UServicesMatrixDef::mouseOverCell(int32 column, int32 row) {
    if (!matrixView)
        return true;
    FComponentDescription* description = getService(row);
    // The cursor is reset over every other cell, otherwise the hand would remain after the mouse
    // leaves a link.
    if (description && (column == kWebsite || column == kContact) &&
        !linkOf(description, column).empty())
        matrixView->setCursor(UCursor::findCursor("pointhand"));
    else
        matrixView->resetCursor();
    return true;
}

void UServicesMatrixDef::switchService(FComponentDescription* description, int32 row) {
    if (!manager)
        return;
    if (!description->active) {
        // The flag is raised before the start call and taken back if that fails; stopping below
        // mirrors this, though without an alert.
        description->active = 1;
        if (!manager->startServiceByID(description->getClassID())) {
            showAlert(TranslatedString::get(failedText));
            description->active = 0;
        }
    } else {
        description->active = 0;
        if (!manager->stopService(description->getClassID()))
            description->active = 1;
    }
    // Saving comes after any rollback, so the stored state is the one the service ended up with,
    // and the redraw shows the same.
    manager->saveAvailability();
    if (matrixView)
        matrixView->redrawRow(row);
}

bool UServicesMatrixDef::editCell(const URect&, int32 column, int32 row, bool) {
    FComponentDescription* description = getService(row);
    if (!description)
        return false;
    if (column == kActive) {
        switchService(description, row);
    } else if (column == kWebsite || column == kContact) {
        // Empty when the cell's text is no link, so a click there does nothing; the same holds
        // while no browser instance exists.
        std::u16string link = linkOf(description, column);
        if (!link.empty() && GHTMLBrowser::instance) {
            if (column == kWebsite)
                GHTMLBrowser::instance->openURL(link.c_str());
            else
                GHTMLBrowser::instance->mailTo(link.c_str(), description->getName().c_str(),
                                               nullptr);
        }
    }
    // The result is false even after a click was acted on, as no inline editor is opened for these
    // cells.
    return false;
}

void UServicesMatrixDef::setMatrixView(UMatrixView* view) {
    // The count comes from the list collected in the constructor, so services added to the manager
    // later do not appear in this view.
    if (view)
        view->setRowCount(services.getCount());
    UMatrixDef::setMatrixView(view);
}

UMatrixView* UServicesMatrixDef::createView(FServiceManager* manager, const URect& rect) {
    if (!manager)
        return nullptr;
    // A separate list, used to detect that there is nothing to show and to measure the widths; it
    // too only points, so its end leaves the descriptions intact.
    CmArray found(0, 10);
    found.setOwnership(CmContainer::kPointsOnly);
    manager->collectServices(found);
    if (found.getCount() == 0)
        return nullptr;
    auto* definition = new UServicesMatrixDef(manager);
    UScheme* scheme = currentScheme();
    auto* columns = new UColumnList(UColumnList::kMove | UColumnList::kSize);
    for (int32 column = 0; column < kColumnCount; column++) {
        const char16* title = TranslatedString::get(columnTitles[column]);
        int32 width = 0;
        // The first column holds a check box and no text, so its title sets the width. The others
        // are sized by their cell texts alone, and without a scheme every width is 0.
        if (scheme && column == kActive)
            width = measureStringWidth(scheme->getFont(kTitleFont), title) + kColumnPadding;
        else if (scheme)
            width = getColumnWidth(found, column, scheme->getFont(kTextFont));
        columns->addColumn(width, title, -1, 0, nullptr);
    }
    // The view takes over the references to the definition and the columns, so neither is released
    // here.
    auto* view = new UMatrixView(rect, kViewStyle, definition, columns);
    view->setWheelSteps(16, 16);
    view->setAttachFlags(UView::kAttachAll);
    return view;
}

}  // namespace Kestrovan
