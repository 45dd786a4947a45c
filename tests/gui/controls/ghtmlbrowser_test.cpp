// The URL and mail opener: which texts reach the system opener and in what
// form, mail requests percent-encoded, local files with their fragments,
// the posted requests, and link views that post their links.
#include "gui/controls/ghtmlbrowser.h"

#include <gtest/gtest.h>

#include <string>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "gui/app/controllerfixture.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/ulinkview.h"
#include "gui/core/uelementmakers.h"
#include "gui/views/uscheme.h"
#include "support/alertboxstandin.h"
#include "support/nativepaths.h"
#include "support/recordingurlopener.h"

using namespace Kestrovan;

namespace {

using KestrovanTest::RecordingUrlOpener;

class HTMLBrowserTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        alerts.clear();
        KestrovanTest::standInForAlertBox([](const char16* text, int32, const char16*,
                                             const char16*, const char16*, bool*) -> int32 {
            alerts.push_back(KestrovanTest::text8(String(text)));
            return 1;
        });
    }
    void TearDown() override {
        if (browser) {
            // The static pointer would outlive the browser and dangle into the next test, so it is
            // cleared first. Tests that never set it lose nothing by this.
            GHTMLBrowser::instance = nullptr;
            browser->dropReference();
        }
        ControllerFixture::TearDown();
    }
    // Runs the messenger's delivery passes until nothing is left.
    void deliver() {
        // The number of passes is fixed, so a message that posts a further one can still be
        // delivered in a later pass, and one that keeps posting cannot hang the test.
        for (int i = 0; i < 5; i++) FMessenger::instance()->dispatchPosted();
    }

    RecordingUrlOpener opener;
    // Made with the fixture object, before SetUp runs. The fixture holds this reference until
    // TearDown.
    GHTMLBrowser* browser = new GHTMLBrowser(0);
    static inline std::vector<std::string> alerts;
};

// Link texts come from descriptions and plug-ins: a file URL or another
// program's scheme handed to the desktop's opener could start a program. Only
// web and mail URLs reach it; anything refused answers false.
TEST_F(HTMLBrowserTest, RefusesUrlsThatCouldRunAProgramOnlyWebAndMailReachTheOpener) {
    struct Case {
        const char16* url;
        bool opened;
    } cases[] = {
        {u"http://example.org/page?x=1#top", true},
        {u"HTTPS://example.org/", true},
        {u"ftp://files.example.org/pub", true},
        {u"mailto:someone@example.org", true},
        {u"file:///etc/passwd", false},
        {u"javascript:alert(1)", false},
        {u"/usr/bin/xterm", false},
        {u"-e http://example.org", false},
        {u"smb://server/share", false},
        {u"http://example.org/a b", false},  // not a well-formed URL
        {u"", false},
    };
    for (const Case& c : cases) {
        opener.opened.clear();
        EXPECT_EQ(browser->openURL(c.url), c.opened) << KestrovanTest::text8(String(c.url));
        // The record is checked apart from the answer: a URL that was refused with false but still
        // handed on would fail here.
        EXPECT_EQ(opener.opened.size(), c.opened ? 1u : 0u);
    }
    EXPECT_FALSE(browser->openURL(nullptr));

    // An opener that cannot start answers false.
    opener.status = -10814;
    EXPECT_FALSE(browser->openURL(u"http://example.org/"));
}

TEST_F(HTMLBrowserTest, AUrlHandlerIsAskedFirst) {
    struct Handler : IURLHandler {
        int32 answer = 0;
        std::u16string seen;
        int32 openURL(const char16* url) override {
            seen = url;
            return answer;
        }
    } handler;
    browser->setURLHandler(&handler);
    handler.answer = 1;
    // A non-zero answer means the handler has dealt with the URL, so the opener's list stays
    // empty. With 0, below, the same URL goes on to the opener.
    EXPECT_TRUE(browser->openURL(u"http://example.org/"));
    EXPECT_TRUE(opener.opened.empty());
    handler.answer = 0;
    EXPECT_TRUE(browser->openURL(u"http://example.org/"));
    EXPECT_EQ(handler.seen, u"http://example.org/");
    EXPECT_EQ(opener.opened.size(), 1u);
}

TEST_F(HTMLBrowserTest, MailRequestsAreEncodedInTheirOrder) {
    // A null subject or body leaves its part out, and the first part present follows '?', the next
    // '&'. Inside a part '&', '=' and '/' are encoded while '@' stays. A '?' in the address
    // becomes %3F, so it cannot begin the query. A space becomes %20 and a plus sign %2B; the
    // accented letter becomes its two UTF-8 bytes, %C3%A9. A lone line feed and a CR LF pair both
    // end as %0D%0A.
    struct Case {
        const char16 *address, *subject, *body;
        const char* url;
    } cases[] = {
        {u"a@b.org", u"Hi", nullptr, "mailto:a@b.org?subject=Hi"},
        {u"a@b.org", u"Hi", u"Text", "mailto:a@b.org?subject=Hi&body=Text"},
        {u"a@b.org", nullptr, u"Text", "mailto:a@b.org?body=Text"},
        {u"a@b.org", nullptr, nullptr, "mailto:a@b.org"},
        {u"mailto:a@b.org", u"Hi", nullptr, "mailto:a@b.org?subject=Hi"},
        // Parts of a subject cannot add recipients or attachments.
        {u"a@b.org", u"x&cc=evil@c.org&attach=/etc/passwd", nullptr,
         "mailto:a@b.org?subject=x%26cc%3Devil@c.org%26attach%3D%2Fetc%2Fpasswd"},
        {u"a@b.org?cc=evil@c.org", nullptr, nullptr, "mailto:a@b.org%3Fcc%3Devil@c.org"},
        {u"a@b.org", u"Caf\u00e9 100% +1", u"one\ntwo\r\nthree",
         "mailto:a@b.org?subject=Caf%C3%A9%20100%25%20%2B1&body=one%0D%0Atwo%0D%0Athree"},
    };
    for (const Case& c : cases) {
        opener.opened.clear();
        EXPECT_TRUE(browser->mailTo(c.address, c.subject, c.body));
        EXPECT_EQ(opener.last(), c.url);
    }
}

TEST_F(HTMLBrowserTest, AFileOpensWithItsFragmentAfterTheName) {
    // The file must exist, since openFile reports a missing one instead of opening it. The space
    // in its name is there to be encoded.
    ASSERT_TRUE(folder.write("home/read me.html", "<html/>"));
    auto path = KestrovanTest::nativePath(folder / "home/read me.html");
    EXPECT_TRUE(browser->openFile(*path, u"part 2"));
    // Name and fragment are encoded separately and joined by a literal '#': "read me.html" and
    // "part 2" give "read%20me.html#part%202".
    EXPECT_EQ(opener.last(), "file://" + folder.path() + "/home/read%20me.html#part%202");
    EXPECT_TRUE(browser->openFile(*path, nullptr));
    EXPECT_EQ(opener.last(), "file://" + folder.path() + "/home/read%20me.html");
    EXPECT_TRUE(alerts.empty());
}

TEST_F(HTMLBrowserTest, AMissingFileIsReportedAndNotOpened) {
    auto path = KestrovanTest::nativePath(folder / "home/gone.html");
    EXPECT_FALSE(browser->openFile(*path, u"x"));
    EXPECT_TRUE(opener.opened.empty());
    // Asserted, not just expected, because the next line indexes the first alert.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("gone.html could not be found."), std::string::npos) << alerts[0];
}

TEST_F(HTMLBrowserTest, TheCommandLineIsTheScriptsInModeTwoAndTheUrlOtherwise) {
    String line;
    browser->makeCommandLine(u"http://x.org/", line);
    EXPECT_EQ(KestrovanTest::text8(line), "http://x.org/");
    GHTMLBrowser scripted(2);
    // The same string is passed again, so this also shows that the earlier command line is
    // replaced and not appended to.
    scripted.makeCommandLine(u"http://x.org/", line);
    // The URL stands in single quotes within the double-quoted argument, and the closing '&' makes
    // a shell run the script in the background.
    EXPECT_EQ(KestrovanTest::text8(line),
              std::string(scripted.getApplicationFolder()) +
                  "/browser.sh netscape \"-no-about-splash -remote 'http://x.org/'\" &");
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(HTMLBrowserTest, PostedRequestsOpenOnDeliveryAndEmptyOnesDoNothing) {
    GHTMLBrowser::postOpenURL(browser, u"http://example.org/");
    GHTMLBrowser::postMailTo(browser, u"a@b.org");
    GHTMLBrowser::postOpenURL(browser, u"");
    deliver();
    // Three requests were posted, but the empty one leaves no record. The other two arrive in the
    // order they were posted.
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0], "http://example.org/");
    EXPECT_EQ(opener.opened[1], "mailto:a@b.org");

    // A message without an "address" is still recognised by its name and answers 1. Only an
    // unknown name answers 0.
    FMessage empty("openURL");
    EXPECT_EQ(browser->handleMessage(empty), 1);
    FMessage other("closeURL");
    EXPECT_EQ(browser->handleMessage(other), 0);
    // Even a refused URL answers 1.
    FMessage refused("openURL");
    refused.setString16("address", u"file:///etc/passwd");
    EXPECT_EQ(browser->handleMessage(refused), 1);
    // Still the two from the delivery above: neither the message without an address nor the
    // refused one added to them.
    EXPECT_EQ(opener.opened.size(), 2u);
}

TEST_F(HTMLBrowserTest, ABrowserThatGoesTakesBackWhatWasPostedToIt) {
    GHTMLBrowser* doomed = new GHTMLBrowser(0);
    GHTMLBrowser::postOpenURL(doomed, u"http://example.org/");
    // Proves that a request really was waiting; without this the empty record at the end would
    // show nothing.
    EXPECT_TRUE(FMessenger::instance()->hasPosted(doomed, "openURL"));
    // This drops the test's only reference. A message left in the queue would be delivered to an
    // object that is gone, so the browser has to withdraw it as it goes.
    doomed->dropReference();
    deliver();
    EXPECT_TRUE(opener.opened.empty());
}

TEST(HTMLBrowserText, UrlsAndMailAddressesAreRecognisedByTheirForm) {
    // For a URL a host without a dot passes, as "localhost" does, but a dot with nothing after it
    // fails. Mail addresses follow the same rule after the '@': "name@host" passes and
    // "name@host." does not.
    struct Case {
        const char16* text;
        bool url, mail;
    } cases[] = {
        {u"http://example.org", true, false},
        {u"http://localhost", true, false},
        {u"http://example.", false, false},  // nothing after the last dot
        {u"http:/", false, false},           // no rest after the slash
        {u"http:", false, false},            // no slash
        {u"example.org/x", false, false},    // no colon
        {u":/x", false, false},              // nothing before the colon
        {u"name@host.org", false, true},
        {u"name@host", false, true},
        {u"@host.org", false, false},
        {u"name@", false, false},
        {u"name@host.", false, false},
        {u"", false, false},
    };
    for (const Case& c : cases) {
        // Both questions are put to each text, so a URL taken for a mail address, or the reverse,
        // fails as well.
        EXPECT_EQ(GHTMLBrowser::looksLikeUrl(c.text), c.url)
            << KestrovanTest::text8(String(c.text));
        EXPECT_EQ(GHTMLBrowser::looksLikeMailAddress(c.text), c.mail)
            << KestrovanTest::text8(String(c.text));
    }
    EXPECT_FALSE(GHTMLBrowser::looksLikeUrl(nullptr));
    EXPECT_FALSE(GHTMLBrowser::looksLikeMailAddress(nullptr));
}

// Adds what a link view needs: a main scheme with its colours and fonts set up, and a published
// browser to post to.
class LinkViewTest : public HTMLBrowserTest {
protected:
    void SetUp() override {
        HTMLBrowserTest::SetUp();
        scheme.initColors();
        scheme.initFonts();
        savedScheme = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        GHTMLBrowser::instance = browser;
    }
    void TearDown() override {
        // The scheme is a member of this fixture, so the global pointer must go back to the saved
        // one before the fixture is destroyed.
        UScheme::mainScheme = savedScheme;
        HTMLBrowserTest::TearDown();
    }
    USystemScheme scheme;
    UScheme* savedScheme = nullptr;
};

TEST_F(LinkViewTest, AClickPostsTheLinkAndAMailLinkItsAddressAlone) {
    ULinkView* web = ULinkView::create(URect(0, 0, 200, 20), u"Home", u"http://example.org/");
    ULinkView* mail = ULinkView::create(URect(0, 0, 200, 20), u"Write", u"mailto:a@b.org");
    EXPECT_TRUE(web->onMouseDown(Point(2, 2)));
    // The click only queues the request; nothing reaches the opener until deliver() runs.
    EXPECT_TRUE(FMessenger::instance()->hasPosted(browser, "openURL"));
    EXPECT_TRUE(mail->onMouseDown(Point(2, 2)));
    deliver();
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0], "http://example.org/");
    EXPECT_EQ(opener.opened[1], "mailto:a@b.org");

    // Without a browser, or without a link, the view's own handling applies.
    GHTMLBrowser::instance = nullptr;
    web->onMouseDown(Point(2, 2));
    // The browser is put back so that the next click tests the empty link alone.
    GHTMLBrowser::instance = browser;
    web->setLink(u"");
    web->onMouseDown(Point(2, 2));
    deliver();
    EXPECT_EQ(opener.opened.size(), 2u);
    web->dropReference();
    mail->dropReference();
}

TEST_F(LinkViewTest, ALabelledLinkShowsItsTextUnderlinedInTheLinkColour) {
    ULinkView* view = ULinkView::create(URect(10, 10, 300, 40), u"Site", u"http://example.org/");
    auto* label = static_cast<ULabel*>(view->getLabelView());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(KestrovanTest::text8(String(label->getTitle())), "Site");
    // Masked, so other style bits of the label's font do not matter.
    EXPECT_EQ(label->getFont().getStyle() & UFont::kUnderline, UFont::kUnderline);
    EXPECT_TRUE(label->getFont().getColor() == scheme.getColor(35));
    EXPECT_EQ(label->getAttachFlags(), uint32(UView::kAttachAll));
    String tip;
    view->getTooltip(Point(), tip);
    EXPECT_EQ(KestrovanTest::text8(tip), "http://example.org/");
    view->setTitle(u"Other");
    EXPECT_EQ(KestrovanTest::text8(String(label->getTitle())), "Other");

    auto* copy = static_cast<ULinkView*>(view->clone());
    EXPECT_EQ(KestrovanTest::text8(copy->getLink()), "http://example.org/");
    ASSERT_NE(copy->getLabelView(), nullptr);
    // The clone must have a label of its own; a shared one would belong to two views.
    EXPECT_NE(copy->getLabelView(), label);
    copy->dropReference();
    view->dropReference();

    // The description element's maker.
    ASSERT_NE(UElementMakers::linkView, nullptr);
    UView* made = UElementMakers::linkView(URect(0, 0, 100, 20), nullptr, "mailto:a@b.org");
    EXPECT_EQ(KestrovanTest::text8(static_cast<ULinkView*>(made)->getLink()), "mailto:a@b.org");
    // The maker was given a null title, and without one the view has no label.
    EXPECT_EQ(static_cast<ULinkView*>(made)->getLabelView(), nullptr);
    made->dropReference();
}

}  // namespace
