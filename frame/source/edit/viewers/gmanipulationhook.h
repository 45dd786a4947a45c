// Manipulation hooks: observers a manipulator calls at every change of its
// state (1 the gesture starts, 2 each move, 3 it ends). The cross-hair hook
// keeps the viewer's cross-hair on the mouse during the gesture; the
// drawn-feedback hook paints feedback objects (a text label beside the
// mouse, for example) on the manipulator's overlay and wipes them again at
// the next step.
//
// IDrawManipFeedback is what such a feedback object implements;
// IStringFeedback draws a text label.
#pragma once

#include "base/fstring.h"
#include "containers/cmarray.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class GManipulator;
class UDrawPort;
class UView;

class GManipulationHook : public CmObject {
    FCLASS(GManipulationHook, CmObject)

public:
    // position: in the manipulator's viewer's coordinates.
    virtual void onManipulation(GManipulator* manipulator, const UPoint& position) = 0;
    virtual int32 getKind() = 0;
};

class GCrossHairCursorManipHook : public GManipulationHook {
    FCLASS(GCrossHairCursorManipHook, GManipulationHook)

public:
    // Both settings 1: the cross-hair shows both lines and its mark.
    GCrossHairCursorManipHook(int32 lineSetting, int32 markSetting)
        : markSetting(markSetting), lineSetting(lineSetting) {}
    CmObject* clone() const override {
        auto* copy = new GCrossHairCursorManipHook(lineSetting, markSetting);
        copy->shown = shown;
        return copy;
    }

    // Starts the cross-hair when the viewer (the outermost one) has none,
    // moves it, and removes it at the end only when it started it.
    void onManipulation(GManipulator* manipulator, const UPoint& position) override;
    int32 getKind() override { return 0; }

    bool startedCrossHair() const { return shown != 0; }

private:
    int32 shown = 1;
    int32 markSetting;
    int32 lineSetting;
};

// Paints a feedback for the position through the port and reports the
// painted rectangle in window coordinates.
class IDrawManipFeedback {
public:
    virtual ~IDrawManipFeedback() = default;
    virtual bool drawFeedback(UView* view, const UPoint& position, UDrawPort* port,
                              URect& drawn) = 0;
};

// A text label: 15 pixels right of the position and its height plus 2
// below it, in a white box with a black frame, 10 wider than the text.
class IStringFeedback : public IDrawManipFeedback {
public:
    bool drawFeedback(UView* view, const UPoint& position, UDrawPort* port, URect& drawn) override;
    // The label's text; false for no label.
    virtual bool getFeedbackText(UView* view, const UPoint& position, String& text,
                                 URect& rect) = 0;
};

class GDrawFeedbackEntry : public CmObject {
    FCLASS(GDrawFeedbackEntry, CmObject)

public:
    GDrawFeedbackEntry(IDrawManipFeedback* feedback, bool owned)
        : feedback(feedback), owned(owned ? 1 : 0) {}
    ~GDrawFeedbackEntry() override;
    GDrawFeedbackEntry(const GDrawFeedbackEntry&) = delete;
    GDrawFeedbackEntry& operator=(const GDrawFeedbackEntry&) = delete;
    // The same feedback, not owned: one feedback has one owner.
    CmObject* clone() const override { return new GDrawFeedbackEntry(feedback, false); }

    IDrawManipFeedback* getFeedback() const { return feedback; }
    bool isOwned() const { return owned != 0; }

private:
    IDrawManipFeedback* feedback;
    int32 owned;
};

class GDrawFeedbackManipHook : public GManipulationHook {
    FCLASS(GDrawFeedbackManipHook, GManipulationHook)

public:
    // With a feedback, its entry (owned: the entry deletes it).
    explicit GDrawFeedbackManipHook(IDrawManipFeedback* feedback = nullptr, bool owned = true);
    ~GDrawFeedbackManipHook() override;
    // Entries of the same feedbacks, none of them owned.
    CmObject* clone() const override;

    void addFeedback(IDrawManipFeedback* feedback, bool owned);
    // Wipes what the last step painted (moves and the end), then paints
    // every feedback afresh (moves and the start).
    void onManipulation(GManipulator* manipulator, const UPoint& position) override;
    int32 getKind() override { return 0; }

    const URect& getDrawn() const { return drawn; }

private:
    URect drawn;
    CmArray entries{0, 10};
};

}  // namespace Kestrovan
