// The colour panel of the window-system stand-in, one per process: at the
// top the colour being edited beside the colour it started from; one row
// each for red, green and blue, with a slider and a field (0 to 255); at
// the bottom Cancel and OK. Given a colour (setColor) and shown, it is run
// modally by its caller until it hides: OK (or Return) keeps the edited
// colour and answers accepted; Cancel, Escape and the close box put the
// starting colour back. Tab and Shift-Tab move the keyboard between the
// sliders, fields and buttons; the arrow keys move a focused slider.
#pragma once

#include "appkit/nsaction.h"
#include "appkit/nstextfield.h"
#include "appkit/nswindow.h"

class NSButton;
class NSColor;
class NSColorPanelPreview;
class NSSlider;

class NSColorPanel : public NSModalPanel, public NSTextFieldDelegate, public NSActionTarget {
public:
    const char* className() const override { return "NSColorPanel"; }
    // The one panel of the process (kept for its life).
    static NSColorPanel* sharedColorPanel();

    // Starts an edit from the colour (retained): it is shown, edited, and
    // what a Cancel comes back to; no answer yet, the red slider has the
    // keyboard.
    void setColor(NSColor* newColor);
    // The colour as edited so far (the starting one after a Cancel).
    NSColor* color() const { return current; }
    // Whether the edit ended with OK.
    bool isAccepted() const { return accepted; }

    // The buttons' work; each hides the panel.
    void ok() override;
    void cancel() override;

    // Channels: 0 red, 1 green, 2 blue.
    enum Channel { kRed = 0, kGreen = 1, kBlue = 2 };
    // The controls, for tests that operate them through the window.
    NSSlider* slider(int channel) const { return sliders[channel]; }
    NSTextField* field(int channel) const { return fields[channel]; }
    NSButton* okButton() const { return okControl; }
    NSButton* cancelButton() const { return cancelControl; }
    NSView* preview() const;
    // A channel as a level from 0 to 255.
    int level(int channel) const { return levels[channel]; }

    // The close box cancels (when the delegate lets the panel close).
    void performClose() override;
    // Tab and Shift-Tab move the keyboard on; Return and Escape as the
    // panel's (OK, Cancel).
    void keyDown(NSEvent* event) override;
    // NSTextFieldDelegate: Return, Tab and Escape in a field.
    bool controlTextViewDoCommandBySelector(NSTextField* field, NSTextView*, SEL command) override;
    // NSActionTarget: "ok:", "cancel:", "sliderMoved:".
    bool respondsToSelector(SEL action) const override;
    bool tryToPerform(SEL action, NSObject* sender) override;
    // A field stopped being edited: its text is taken.
    void fieldEdited(NSTextField* field);

    // The colour a channel shows before any edit: its component, rounded.
    static int levelOf(double component);

private:
    NSColorPanel();
    ~NSColorPanel() override;
    // The colour (retained) is the one edited, its levels shown by every
    // control.
    void edit(NSColor* colour);
    // The levels become the edited colour.
    void setLevels(const int next[3]);
    void show();
    // A field's text as a level; false when it holds no number.
    bool fieldLevel(int channel, int& out) const;
    void takeFields();
    int channelOf(const NSObject* control) const;
    void moveKeyboard(NSView* from, bool forward);
    void end(bool ok);

    NSColor* current = nullptr;
    NSColor* original = nullptr;
    int levels[3] = {0, 0, 0};
    bool accepted = false;
    NSSlider* sliders[3] = {};
    NSTextField* fields[3] = {};
    NSColorPanelPreview* swatch = nullptr;
    NSButton* okControl = nullptr;
    NSButton* cancelControl = nullptr;
};
