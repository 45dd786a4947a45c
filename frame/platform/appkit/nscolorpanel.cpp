/*
 * Edits one colour through three sliders and three text fields that share the integer levels.
 * Input from either kind of control becomes a full set of levels in setLevels, which builds a new
 * colour and passes it to edit; edit stores it, derives the levels again and calls show to bring
 * every control and the preview into line. The starting colour is held separately, so that end can
 * put it back on a cancel. A session begins with setColor and finishes in ok or cancel, both of
 * which go through end.
 */
#include "appkit/nscolorpanel.h"

#include <algorithm>
#include <cmath>

#include "appkit/nsbutton.h"
#include "appkit/nscolor.h"
#include "appkit/nspanelcontentview.h"
#include "appkit/nsslider.h"
#include "appkit/nsstringobject.h"

namespace {

constexpr CGFloat kWidth = 300;
constexpr CGFloat kHeight = 212;
constexpr CGFloat kMargin = 12;
constexpr CGFloat kPreviewHeight = 52;
constexpr CGFloat kFirstRow = 76;
constexpr CGFloat kRowStep = 30;
constexpr CGFloat kRowHeight = 22;
constexpr CGFloat kButtonTop = 176;
constexpr CGFloat kButtonWidth = 88;
constexpr CGFloat kButtonHeight = 24;

const char16_t* const kChannelNames[3] = {u"Red", u"Green", u"Blue"};

// Channels 0, 1 and 2 start at 76, 106 and 136; the last row ends at 158, above the buttons at
// 176.
CGFloat rowTop(int channel) {
    return kFirstRow + kRowStep * channel;
}

// The panel's ground and the rows' names.
class NSColorPanelContent : public NSPanelContentView {
public:
    explicit NSColorPanelContent(NSRect frame) : NSPanelContentView(frame) {}
    const char* className() const override { return "NSColorPanelContent"; }
    std::vector<Text> texts() const override {
        std::vector<Text> names;
        for (int channel = 0; channel < 3; channel++)
            names.push_back(
                {kChannelNames[channel], CGRectMake(kMargin, rowTop(channel), 48, kRowHeight)});
        return names;
    }
};

// A field of a channel: takes all its text when it gets the keyboard, and
// hands what was typed to the panel when the editing ends.
class NSColorPanelField : public NSTextField {
public:
    NSColorPanelField(NSRect frame, NSColorPanel* panel) : NSTextField(frame), panel(panel) {}
    const char* className() const override { return "NSColorPanelField"; }
    // The base class runs first, as the editor is asked for only once the field has tried to take
    // the keyboard; without an editor nothing is selected.
    bool becomeFirstResponder() override {
        bool took = NSTextField::becomeFirstResponder();
        if (NSTextView* editor = currentEditor())
            editor->selectAll();
        return took;
    }
    // The base class finishes the editing before the panel reads the text, since the panel may
    // write a corrected number back into this field.
    void textDidEndEditing(NSTextView* view) override {
        NSTextField::textDidEndEditing(view);
        panel->fieldEdited(this);
    }

private:
    NSColorPanel* panel;  // not retained: the panel owns the field
};

}  // namespace

// The edited colour on the left two thirds, the starting colour on the
// right, in a grey rim.
class NSColorPanelPreview : public NSView {
public:
    explicit NSColorPanelPreview(NSRect frame) : NSView(frame) {}
    const char* className() const override { return "NSColorPanelPreview"; }
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    // Both pointers are replaced by show whenever the panel's colours change. Any new path that
    // releases one of those colours must reach show before the next drawing, or the preview would
    // use a dead object.
    NSColor* edited = nullptr;  // not retained: the panel holds both
    NSColor* starting = nullptr;
    void drawRect(NSRect) override {
        NSGraphicsContext* graphics = NSGraphicsContext::currentContext();
        CGContextRef context = graphics ? graphics->graphicsPort() : nullptr;
        if (!context)
            return;
        NSRect all = bounds();
        // Rounding down puts the seam on a whole pixel: a width of 276 gives 184 for the edited
        // colour and 92 for the starting one.
        CGFloat split = std::floor(all.size.width * 2 / 3);
        fill(context, edited, CGRectMake(0, 0, split, all.size.height));
        fill(context, starting, CGRectMake(split, 0, all.size.width - split, all.size.height));
        CGContextSetRGBStrokeColor(context, 0.55, 0.55, 0.55, 1);
        CGContextSetLineWidth(context, 1);
        // The half-pixel inset centres the one-pixel line inside the edge pixels, so it is neither
        // blurred nor cut off by the bounds.
        CGContextStrokeRect(context, NSInsetRect(all, 0.5, 0.5));
    }

private:
    // Paints opaque whatever the colour's alpha is, and paints white when there is no colour.
    static void fill(CGContextRef context, NSColor* colour, NSRect part) {
        if (colour)
            CGContextSetRGBFillColor(context, colour->redComponent(), colour->greenComponent(),
                                     colour->blueComponent(), 1);
        else
            CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        CGContextFillRect(context, part);
    }
};

NSColorPanel::NSColorPanel()
    : NSModalPanel(CGRectMake(100, 100, kWidth, kHeight),
                   NSTitledWindowMask | NSClosableWindowMask) {
    setTitle("Colors");
    // The shared instance lives in a static pointer and is shown again later, so closing must not
    // release it.
    setReleasedWhenClosed(false);
    auto* content = new NSColorPanelContent(CGRectMake(0, 0, kWidth, kHeight));
    setContentView(content);
    // Here and below, the creating reference is given up once the view is in the tree. The
    // pointers kept in the panel's members are therefore not owned, and the destructor releases
    // only the two colours.
    content->release();
    swatch =
        new NSColorPanelPreview(CGRectMake(kMargin, kMargin, kWidth - 2 * kMargin, kPreviewHeight));
    content->addSubview(swatch);
    swatch->release();
    for (int channel = 0; channel < 3; channel++) {
        sliders[channel] = new NSSlider(CGRectMake(64, rowTop(channel), 160, kRowHeight));
        sliders[channel]->setMaxValue(255);
        // The slider runs from 0 to 255, so a key press moves it by exactly one level.
        sliders[channel]->setKeyIncrement(1);
        sliders[channel]->setTarget(this);
        sliders[channel]->setAction("sliderMoved:");
        content->addSubview(sliders[channel]);
        sliders[channel]->release();
        fields[channel] = new NSColorPanelField(
            CGRectMake(kWidth - kMargin - 56, rowTop(channel), 56, kRowHeight), this);
        fields[channel]->setAlignment(NSRightTextAlignment);
        fields[channel]->setDelegate(this);
        content->addSubview(fields[channel]);
        fields[channel]->release();
    }
    // Laid out from the right edge: Cancel starts at 104 and OK at 200, with 8 between them.
    cancelControl = new NSButton(CGRectMake(kWidth - kMargin - 2 * kButtonWidth - 8, kButtonTop,
                                            kButtonWidth, kButtonHeight));
    cancelControl->setTitle(u"Cancel");
    cancelControl->setTarget(this);
    cancelControl->setAction("cancel:");
    content->addSubview(cancelControl);
    cancelControl->release();
    okControl = new NSButton(
        CGRectMake(kWidth - kMargin - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight));
    okControl->setTitle(u"OK");
    okControl->setKeyEquivalent(u"\r");
    okControl->setTarget(this);
    okControl->setAction("ok:");
    content->addSubview(okControl);
    okControl->release();
    show();
}

NSColorPanel::~NSColorPanel() {
    if (current)
        current->release();
    if (original)
        original->release();
}

// Created on the first call and never released, so callers must not release it either.
NSColorPanel* NSColorPanel::sharedColorPanel() {
    static NSColorPanel* panel = new NSColorPanel;
    return panel;
}

NSView* NSColorPanel::preview() const {
    return swatch;
}

int NSColorPanel::levelOf(double component) {
    return int(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}

// The new colour is retained before the old one is released, so passing the same object again
// cannot destroy it. The starting colour is stored before edit runs, because edit calls show,
// which hands both colours to the preview.
void NSColorPanel::setColor(NSColor* newColor) {
    if (newColor)
        newColor->retain();
    if (original)
        original->release();
    original = newColor;
    accepted = false;
    edit(newColor);
    makeFirstResponder(sliders[kRed]);
}

// Retains before releasing for the same reason: a cancel may pass the very colour being edited.
// With a null colour the levels keep their former values.
void NSColorPanel::edit(NSColor* colour) {
    if (colour)
        colour->retain();
    if (current)
        current->release();
    current = colour;
    if (current) {
        levels[kRed] = levelOf(current->redComponent());
        levels[kGreen] = levelOf(current->greenComponent());
        levels[kBlue] = levelOf(current->blueComponent());
    }
    show();
}

void NSColorPanel::setLevels(const int next[3]) {
    // Unchanged levels leave the colour object alone, which keeps its exact components and its
    // space. A component of 0.5 shows as 128, and rebuilding it from that level would turn it into
    // about 0.502. Without a current colour one is built even from equal levels.
    if (std::equal(next, next + 3, levels) && current)
        return;
    edit(NSColor::colorWithCalibratedRed(next[kRed] / 255.0, next[kGreen] / 255.0,
                                         next[kBlue] / 255.0,
                                         current ? current->alphaComponent() : 1.0));
}

// Writes the levels to the controls and never reads from them, so text not yet taken from a field
// is overwritten.
void NSColorPanel::show() {
    for (int channel = 0; channel < 3; channel++) {
        sliders[channel]->setIntValue(levels[channel]);
        const std::u16string text = NSUTF16FromUTF8(std::to_string(levels[channel]));
        if (fields[channel]->stringValue() != text)
            fields[channel]->setStringValue(text);
    }
    swatch->edited = current;
    swatch->starting = original;
    swatch->setNeedsDisplay(true);
}

// Spaces around the number are ignored, but an empty field, a sign or an inner space fails and
// leaves out untouched. For example, " 12 " gives 12, "300" gives 255 and "1 2" fails.
bool NSColorPanel::fieldLevel(int channel, int& out) const {
    const std::string text = NSUTF8FromUTF16(fields[channel]->stringValue());
    size_t start = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    if (start == std::string::npos)
        return false;
    int value = 0;
    for (size_t i = start; i <= end; i++) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        // The cap keeps a long run of digits from overflowing the int, while staying above 255 so
        // that the final limit still applies.
        value = std::min(value * 10 + (text[i] - '0'), 1000);
    }
    out = std::min(value, 255);
    return true;
}

void NSColorPanel::takeFields() {
    // Starts from the present levels, so a field that fails to parse keeps its channel as it was.
    int next[3] = {levels[kRed], levels[kGreen], levels[kBlue]};
    for (int channel = 0; channel < 3; channel++) fieldLevel(channel, next[channel]);
    setLevels(next);
    // A field that held no number shows its level again.
    show();
}

void NSColorPanel::fieldEdited(NSTextField*) {
    takeFields();
}

int NSColorPanel::channelOf(const NSObject* control) const {
    for (int channel = 0; channel < 3; channel++)
        if (control == sliders[channel] || control == fields[channel])
            return channel;
    return -1;
}

void NSColorPanel::moveKeyboard(NSView* from, bool forward) {
    if (forward)
        selectKeyViewFollowingView(from);
    else
        selectKeyViewPrecedingView(from);
}

// The answer and the colour are settled before the panel hides, because hiding is what lets the
// modal caller go on and read them. If the edit started without a colour, a cancel leaves the
// edited one in place.
void NSColorPanel::end(bool ok) {
    accepted = ok;
    if (!ok && original)
        edit(original);
    orderOut();
}

// Fields are read first, so that text not yet taken goes into the accepted colour.
void NSColorPanel::ok() {
    takeFields();
    end(true);
}

void NSColorPanel::cancel() {
    end(false);
}

// A refusal by the delegate leaves the panel open and the edit untouched.
void NSColorPanel::performClose() {
    if (delegate() && !delegate()->windowShouldClose(this))
        return;
    cancel();
}

void NSColorPanel::keyDown(NSEvent* event) {
    if (event->keyCode() == kVK_Tab)
        moveKeyboard(dynamic_cast<NSView*>(firstResponder()),
                     !(event->modifierFlags() & NSShiftKeyMask));
    else
        NSModalPanel::keyDown(event);
}

// Returns true for the commands handled here, and false to leave any other command to the caller.
bool NSColorPanel::controlTextViewDoCommandBySelector(NSTextField* field, NSTextView*,
                                                      SEL command) {
    if (NSEqualSelectors(command, "insertNewline:")) {
        ok();
        return true;
    }
    if (NSEqualSelectors(command, "cancelOperation:")) {
        cancel();
        return true;
    }
    const bool forward = NSEqualSelectors(command, "insertTab:");
    if (forward || NSEqualSelectors(command, "insertBacktab:")) {
        // The field's editing ends first (its text is taken), so that the
        // keyboard leaves the field rather than going to its editor.
        field->endEditing();
        takeFields();
        moveKeyboard(field, forward);
        return true;
    }
    return false;
}

// The names listed here must match those tryToPerform handles.
bool NSColorPanel::respondsToSelector(SEL action) const {
    return NSEqualSelectors(action, "ok:") || NSEqualSelectors(action, "cancel:") ||
           NSEqualSelectors(action, "sliderMoved:");
}

bool NSColorPanel::tryToPerform(SEL action, NSObject* sender) {
    if (NSEqualSelectors(action, "ok:")) {
        ok();
    } else if (NSEqualSelectors(action, "cancel:")) {
        cancel();
    } else if (NSEqualSelectors(action, "sliderMoved:")) {
        // A sender that is not one of the row controls is refused. Otherwise only its channel is
        // replaced, and the other two come from the stored levels.
        int channel = channelOf(sender);
        if (channel < 0)
            return false;
        int next[3] = {levels[kRed], levels[kGreen], levels[kBlue]};
        next[channel] = sliders[channel]->intValue();
        setLevels(next);
    } else {
        return false;
    }
    return true;
}
