// The colour selector and its dialog: the rows follow each other (standard
// colours, brightness, red/green/blue, the text form), and only "OK" and
// "Apply" reach the selector, each as one change.
#include "gui/app/ucolorselectordialog.h"

#include <gtest/gtest.h>

#include "gui/app/dialogfixture.h"
#include "gui/controls/ucolorcell.h"
#include "gui/controls/uslider.h"
#include "gui/core/ucolorselectorface.h"
#include "gui/graphics/ucolorselector.h"
#include "gui/values/ufurthervalues.h"
#include "gui/values/unumericvalue.h"

using namespace Kestrovan;

namespace {

// Counts the selector's change messages 1 and keeps the colour each brought.
class ChangeCounter : public CmObject {
public:
    void objectUpdated(CmObject* changed, int32 message) override {
        if (message == 1 && changed && changed->isOfClass(UColorSelector::kClassName, true))
            colours.push_back(static_cast<UColorSelector*>(changed)->getColor().getRGB());
    }
    std::vector<uint32> colours;
};

UColor rgb8(int32 r, int32 g, int32 b) {
    UColor colour;
    colour.setChannels(uint16(UColorSelectorDialog::toComponent(r)),
                       uint16(UColorSelectorDialog::toComponent(g)),
                       uint16(UColorSelectorDialog::toComponent(b)));
    return colour;
}

class ColorSelectorDialogTest : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        selector.attachDependent(&counter);
    }
    void TearDown() override {
        selector.detachDependent(&counter);
        if (dialog)
            dialog->dropReference();
        DialogFixture::TearDown();
    }
    UColorSelectorDialog* open(const UColor& colour) {
        selector.setColor(colour);
        counter.colours.clear();
        dialog = new UColorSelectorDialog(URect(0, 0, 400, 310), &selector);
        return dialog;
    }
    // A push: the press performs the maximum, the release the minimum.
    static void click(UModalDialog* window, int32 tag) {
        // The standard colour cells carry tag 0 too: OK is the default button.
        UControl* button = tag == UColorSelectorDialog::kOkTag
                               ? window->getDefaultButton()
                               : UModalDialog::findControlByTag(window, tag);
        ASSERT_NE(button, nullptr) << tag;
        button->getValue()->setValueAndPerform(1);
        button->getValue()->setValueAndPerform(0);
    }
    static std::vector<int32> levels(UColorSelectorDialog* d) {
        return {d->getRed()->getValue(), d->getGreen()->getValue(), d->getBlue()->getValue(),
                d->getBrightness()->getValue()};
    }

    UColorSelector selector{0};
    ChangeCounter counter;
    UColorSelectorDialog* dialog = nullptr;
};

TEST_F(ColorSelectorDialogTest, TheFrameworkChoiceRunsTheDialogAndOkWritesBackTheSameColour) {
    EXPECT_EQ(ColorSelectorFace::runDialog, &UColorSelectorDialog::run);
    const UColor darkRed = rgb8(90, 0, 0);
    std::vector<int32> shown;
    runs.script = [&](UWindow* window) {
        ASSERT_TRUE(window->isOfClass(UColorSelectorDialog::kClassName, true));
        auto* d = static_cast<UColorSelectorDialog*>(window);
        shown = levels(d);
        EXPECT_EQ(d->getWidth(), 400);
        EXPECT_EQ(d->getHeight(), 310);
        click(d, UColorSelectorDialog::kOkTag);
        EXPECT_TRUE(window->getWindowState() & UWindow::kClosed);
    };
    // The platform's colour panel is the other choice (tested with the
    // platform layer).
    UColorSelector chooser(darkRed, 0);
    chooser.attachDependent(&counter);
    counter.colours.clear();
    EXPECT_TRUE(chooser.run());
    EXPECT_EQ(shown, (std::vector<int32>{90, 0, 0, 90}));
    EXPECT_EQ(counter.colours, (std::vector<uint32>{darkRed.getRGB()}));
    chooser.detachDependent(&counter);
}

TEST_F(ColorSelectorDialogTest, ApplyKeepsTheDialogOpenAndCancelLeavesTheSelectorAlone) {
    UColorSelectorDialog* d = open(rgb8(90, 0, 0));
    d->getGreen()->setValueAndPerform(40);
    click(d, UColorSelectorDialog::kApplyTag);
    d->getBlue()->setValueAndPerform(10);
    click(d, UColorSelectorDialog::kApplyTag);
    EXPECT_FALSE(d->getWindowState() & UWindow::kClosed);
    EXPECT_EQ(counter.colours, (std::vector<uint32>{0x5A2800u, 0x5A280Au}));
    d->getRed()->setValueAndPerform(1);
    // Closing drops the window's own reference; the test's stays.
    d->addReference();
    click(d, UColorSelectorDialog::kCancelTag);
    EXPECT_TRUE(d->getWindowState() & UWindow::kClosed);
    EXPECT_EQ(counter.colours.size(), 2u);
    EXPECT_EQ(selector.getColor().getRGB(), 0x5A280Au);
}

TEST_F(ColorSelectorDialogTest, TheRowsFollowEachOther) {
    UColorSelectorDialog* d = open(rgb8(90, 0, 0));
    // A component moved: the brightness follows, and the components come
    // back through the brightness row once, without it changing the base.
    d->getRed()->setValueAndPerform(200);
    EXPECT_EQ(levels(d), (std::vector<int32>{200, 0, 0, 200}));
    EXPECT_EQ(d->getBaseColor(), rgb8(200, 0, 0));
    UColor text;
    d->getColorText()->getColor(text);
    EXPECT_EQ(text.getRGB(), 0xC80000u);

    // The brightness scales the base colour.
    d->getGreen()->setValueAndPerform(100);
    d->getBrightness()->setValueAndPerform(100);
    EXPECT_EQ(levels(d), (std::vector<int32>{100, 50, 0, 100}));
    EXPECT_EQ(d->getPreview()->getColor().getRGB(), 0x643200u);

    // Standard colour 32 is Black 70.
    d->getStandardIndex()->setValueAndPerform(32);
    EXPECT_EQ(levels(d), (std::vector<int32>{70, 70, 70, 70}));

    // The text form sets everything but performs nothing.
    d->getColorText()->fromString(u"#102030");
    d->getColorText()->performed();
    EXPECT_EQ(levels(d), (std::vector<int32>{16, 32, 48, 48}));
    EXPECT_EQ(d->getBrightnessSlider()->getIntValue(), 48);
    EXPECT_EQ(d->getPreview()->getColor().getRGB(), 0x102030u);
    EXPECT_TRUE(counter.colours.empty()) << "nothing reaches the selector before OK or Apply";
}

TEST_F(ColorSelectorDialogTest, FromBlackTheBrightnessRowGivesGreys) {
    UColorSelectorDialog* d = open(UColor(int32(0)));
    EXPECT_EQ(d->getBaseColor(), UColor(int32(1)));
    d->getBrightness()->setValueAndPerform(128);
    EXPECT_EQ(levels(d), (std::vector<int32>{128, 128, 128, 128}));
    // A standard black keeps white as the base too.
    d->getStandardIndex()->setValueAndPerform(0);
    EXPECT_EQ(d->getBaseColor(), UColor(int32(1)));
    d->getBrightness()->setValueAndPerform(30);
    EXPECT_EQ(levels(d), (std::vector<int32>{30, 30, 30, 30}));
}

TEST(ColorSelectorConversions, LevelsAndComponentsRoundAsTheRowsNeed) {
    struct Case {
        int32 level, component;
    } cases[] = {{0, 0}, {1, 256}, {90, 23040}, {128, 32768}, {255, 65280}};
    for (const Case& c : cases) {
        EXPECT_EQ(UColorSelectorDialog::toComponent(c.level), c.component) << c.level;
        EXPECT_EQ(UColorSelectorDialog::toLevel(c.component, true), c.level) << c.level;
    }
    // 0x7FFF is 127.99...: nearest 128, truncated 127.
    EXPECT_EQ(UColorSelectorDialog::toLevel(0x7FFF, true), 128);
    EXPECT_EQ(UColorSelectorDialog::toLevel(0x7FFF, false), 127);
    UColor colour;
    colour.setChannels(0x1000, 0x7FFF, 0x2000);
    EXPECT_EQ(UColorSelectorDialog::brightnessOf(colour, false), 127);
}

}  // namespace
