// The services list: its columns and texts, links drawn shortened in link
// style with the hand cursor over them and opened through the desktop's
// opener (which refuses what is no web or mail address), the switch that
// starts and stops a service (an alert and "off" when it fails to start),
// the column widths and no view for an empty list.
#include "gui/lists/uservicesmatrixdef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fcomponentdescription.h"
#include "components/fcomponentregistry.h"
#include "components/fservicemanager.h"
#include "gui/controls/ghtmlbrowser.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/ucursor.h"
#include "gui/views/udesktop.h"
#include "matrixfixture.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/memorydefaults.h"
#include "support/recordingdrawport.h"
#include "support/recordingurlopener.h"
#include "support/testscripting.h"

using namespace Kestrovan;
using KestrovanTest::TestService;

namespace {

// A service description with its vendor and addresses.
class LinkedService : public FComponentDescription {
public:
    // In the initialisers the names url and email inside the brackets mean the parameters, which
    // are moved into the members. They are stored as given, even when they are no addresses;
    // telling a link from plain text is left to the list.
    LinkedService(const char* name, const FUID& id, std::u16string url, std::u16string email)
        : url(std::move(url)), email(std::move(email)) {
        setName(name);
        category = "Service";
        classID = id;
        createFunction = &TestService::make;
        cardinality = 1;
    }
    std::u16string getVendor() const override { return u"Kestrovan"; }
    std::u16string getUrl() const override { return url; }
    std::u16string getEmail() const override { return email; }
    std::u16string url, email;
};

// Kept outside the fixture because recordAlert() is passed as a plain function pointer and can't
// reach fixture members. SetUp() empties it for each test.
std::vector<std::u16string> alerts;
// Takes the place of the alert box: notes the text and answers 1 at once, so a test doesn't wait
// for a click. A null text is noted as an empty one.
int32 recordAlert(const char16* text, int32, const char16*, const char16*, const char16*, bool*) {
    alerts.push_back(text ? text : u"");
    return 1;
}

// Gives each test a registry of its own with two services: Alpha with working links in row 0, Beta
// with texts that are no addresses in row 1. The registry, browser and alert box are global, so
// TearDown() has to undo what SetUp() replaced.
class ServicesListTest : public KestrovanTest::MatrixFixture {
protected:
    void SetUp() override {
        MatrixFixture::SetUp();
        // Remembered before the exchange, so that TearDown() can put the previous registry back
        // for later tests.
        previousRegistry = FComponentRegistry::instance();
        FComponentRegistry::setInstance(&registry);
        TestService::reset();
        alerts.clear();
        KestrovanTest::standInForAlertBox(&recordAlert);
        GHTMLBrowser::instance = new GHTMLBrowser(0);
        registry.addComponent(new LinkedService("Alpha", FUID{0x5E41, 0, 0, 1},
                                                u"http://example.com/alpha",
                                                u"mailto:alpha@example.com"));
        registry.addComponent(
            new LinkedService("Beta", FUID{0x5E41, 0, 0, 2}, u"no address", u"nobody"));
    }
    // The list closes first, while the services and descriptions it shows still exist. The
    // services stop before the registry is exchanged, and view is cleared so that the base fixture
    // doesn't handle a released view.
    void TearDown() override {
        if (view) {
            window.removeView(view);
            view->dropReference();
            view = nullptr;
        }
        manager.stopAllServices();
        delete GHTMLBrowser::instance;
        GHTMLBrowser::instance = nullptr;
        KestrovanTest::restoreAlertBox();
        FComponentRegistry::setInstance(previousRegistry);
        TestService::reset();
        MatrixFixture::TearDown();
    }
    // Needs at least one registered service, since an empty list has no view. The view goes into
    // the inherited member, where TearDown() finds it.
    UServicesMatrixDef* openList() {
        UView* made = FServiceManager::createServicesView(&manager, Rect(0, 0, kWidth, kHeight));
        EXPECT_NE(made, nullptr);
        view = static_cast<UMatrixView*>(made);
        window.addView(view);
        return static_cast<UServicesMatrixDef*>(view->getDefinition());
    }
    // The font the cell's text is drawn in, then the text.
    std::vector<std::string> drawn(UServicesMatrixDef* list, int32 column, int32 row) {
        KestrovanTest::RecordingDrawPort port(view);
        list->drawCell(port, URect(0, 0, 120, 16), column, row);
        std::string font, text;
        // Later lines replace earlier ones, so the font and text returned are the last of each.
        // The text is cut at " 0,0", where the position begins for this cell at the origin; spaces
        // inside the text therefore survive.
        for (const std::string& line : port.take()) {
            if (line.rfind("font ", 0) == 0)
                font = line;
            else if (line.rfind("text ", 0) == 0)
                text = line.substr(0, line.find(" 0,0"));
        }
        return {font, text};
    }

    KestrovanTest::MemoryDefaultPool pool;
    FComponentRegistry registry;
    FComponentRegistry* previousRegistry = nullptr;
    FServiceManager manager;
};

}  // namespace

TEST_F(ServicesListTest, ColumnsShowTheDescriptionsWithLinksShortened) {
    UServicesMatrixDef* list = openList();
    ASSERT_EQ(list->countServices(), 2);
    EXPECT_NE(view->getColumnList()->getColumnAt(7), nullptr);
    FComponentDescription* alpha = list->getService(0);
    EXPECT_EQ(UServicesMatrixDef::getColumnText(alpha, 1), u"Alpha");
    EXPECT_EQ(UServicesMatrixDef::getColumnText(alpha, 2), u"Kestrovan");
    EXPECT_EQ(UServicesMatrixDef::getColumnText(alpha, 5), u"http://example.com/alpha");
    EXPECT_EQ(UServicesMatrixDef::getColumnText(alpha, 9), u"");
    EXPECT_EQ(list->getService(2), nullptr);

    std::vector<std::string> web = drawn(list, 5, 0);
    EXPECT_EQ(web.back(), "text example.com/alpha");
    std::vector<std::string> mail = drawn(list, 6, 0);
    EXPECT_EQ(mail.back(), "text alpha@example.com");
    EXPECT_NE(mail[0], drawn(list, 1, 0)[0]) << "a link in the link font";
    EXPECT_EQ(drawn(list, 5, 1)[0], drawn(list, 1, 1)[0]) << "no address, no link font";
    KestrovanTest::RecordingDrawPort port(view);
    // Row 7 lies beyond the two services: nothing is drawn and the answer is false.
    EXPECT_FALSE(list->drawCell(port, URect(0, 0, 10, 10), 1, 7));
}

TEST_F(ServicesListTest, LinksOpenThroughTheOpenerAndTheHandShowsOverThem) {
    UServicesMatrixDef* list = openList();
    // Has to exist before the first click, as it receives the addresses that would otherwise go to
    // the desktop.
    KestrovanTest::RecordingUrlOpener opener;
    // A click on a link answers false because no editor opens; the opening is a side effect. Of
    // the four clicks, only the two on Alpha's row reach the opener.
    EXPECT_FALSE(list->editCell(URect(), 5, 0, false));
    EXPECT_FALSE(list->editCell(URect(), 6, 0, false));
    EXPECT_FALSE(list->editCell(URect(), 5, 1, false));
    EXPECT_FALSE(list->editCell(URect(), 6, 1, false));
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0], "http://example.com/alpha");
    // Compares the beginning only: the mail gets a subject that starts with the service's name,
    // and what follows is left open.
    EXPECT_EQ(opener.opened[1].rfind("mailto:alpha@example.com?subject=Alpha", 0), 0u)
        << opener.opened[1];

    auto* hand = new UCursor(nullptr);
    UCursor::registerCursor("pointhand", hand);
    EXPECT_TRUE(list->mouseOverCell(5, 0));
    EXPECT_EQ(UDesktop::instance()->getCursor(), hand);
    // Beta's text is no link, so the hand is taken away again (null), yet the call still answers
    // true.
    EXPECT_TRUE(list->mouseOverCell(5, 1));
    EXPECT_EQ(UDesktop::instance()->getCursor(), nullptr);
    // The name is cleared before the test drops its reference, so it no longer leads to this
    // cursor.
    UCursor::registerCursor("pointhand", nullptr);
    hand->dropReference();
}

TEST_F(ServicesListTest, TheSwitchStartsAndStopsAndAFailedStartIsShownOff) {
    UServicesMatrixDef* list = openList();
    FComponentDescription* alpha = list->getService(0);
    FComponentDescription* beta = list->getService(1);
    // Set to off so that the first click is a start whatever the state was. The clicks take it
    // from 0 to 1 and back to 0, and the manager has an instance only in between.
    alpha->active = 0;
    EXPECT_FALSE(list->editCell(URect(), 0, 0, false));
    EXPECT_EQ(alpha->active, 1);
    EXPECT_NE(manager.getServiceInstance(alpha->getClassID()), nullptr);
    EXPECT_FALSE(list->editCell(URect(), 0, 0, false));
    EXPECT_EQ(alpha->active, 0);
    EXPECT_EQ(manager.getServiceInstance(alpha->getClassID()), nullptr);

    // Makes the start of Beta fail by its name. The switch falls back to 0 and exactly one alert
    // appears.
    TestService::failing.push_back("Beta");
    beta->active = 0;
    list->editCell(URect(), 0, 1, false);
    EXPECT_EQ(beta->active, 0);
    EXPECT_EQ(alerts, std::vector<std::u16string>{u"The Component failed to initialize!"});

    // A stop the service refuses leaves it on.
    TestService::failing.clear();
    TestService::refusing.push_back("Beta");
    // This click starts Beta, 0 to 1. The next one asks it to stop, which it refuses, so the
    // switch stays at 1.
    list->editCell(URect(), 0, 1, false);
    EXPECT_EQ(beta->active, 1);
    list->editCell(URect(), 0, 1, false);
    EXPECT_EQ(beta->active, 1);
    // Beta is still running here; with the refusal lifted, stopAllServices() in TearDown() can end
    // it.
    TestService::refusing.clear();
}

TEST_F(ServicesListTest, ColumnsAreAsWideAsTheirWidestTextAndAnEmptyListHasNoView) {
    CmArray services(0, 10);
    manager.collectServices(services);
    const UFont& font = scheme.getFont(9);
    const int32 widest =
        std::max(measureStringWidth(font, u"Alpha"), measureStringWidth(font, u"Beta"));
    // The widest text plus 8 pixels: a name 40 wide gives a column of 48. With no services the
    // width is 0, without the 8.
    EXPECT_EQ(UServicesMatrixDef::getColumnWidth(services, 1, font), widest + 8);
    CmArray none(0, 10);
    EXPECT_EQ(UServicesMatrixDef::getColumnWidth(none, 1, font), 0);

    registry.removeAllComponents();
    EXPECT_EQ(FServiceManager::createServicesView(&manager, Rect(0, 0, 100, 100)), nullptr);
}
