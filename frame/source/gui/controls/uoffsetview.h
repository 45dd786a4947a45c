// Containers that values move and resize. UOffsetView shifts all its
// children together inside its frame: a horizontal and a vertical value,
// each normalised to 0..1, place the block of children between the left
// (top) and right (bottom) edges. UStretchView resizes its first child: the
// values set how far it extends from a fixed edge or from the centre, down
// to a minimum share. Both lay their children out again whenever one of
// their values changes and whenever they are attached to or removed from an
// open window. Their own control value plays no part.
//
// The description's control classes "uoffsetview" and "ustretchview" are
// registered by the description library (gui/descriptions/uoffsetviewclass.cpp).
#pragma once

#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UOffsetView : public UControl {
    FCLASS(UOffsetView, UControl)

public:
    // Style bits and their description words.
    enum Style : int32 {
        kInvertX = 0x1,         // "invert-xvalue"
        kInvertY = 0x2,         // "invert-yvalue"
        kStretchLeft = 0x10,    // "stretch-left": the right edge stays
        kStretchTop = 0x20,     // "stretch-top": the bottom edge stays
        kStretchRight = 0x40,   // "stretch-right": the left edge stays
        kStretchBottom = 0x80,  // "stretch-bottom": the top edge stays
        kStretchAll = 0xF0,     // "stretch-all": from the centre
    };

    // Each value (may be null) gets the view as dependent and a reference;
    // the layout runs once.
    UOffsetView(const URect& frame, UValue* xValue, UValue* yValue, int32 style);
    ~UOffsetView() override;

    // A change (1) of the x or y value lays out again; nothing else.
    void objectUpdated(CmObject* changed, int32 message) override;
    CmObject* clone() const override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

    virtual void updateLayout();

    UValue* getXValue() const { return xValue; }
    UValue* getYValue() const { return yValue; }

protected:
    struct OffsetCopyTag {};
    UOffsetView(const UOffsetView& source, OffsetCopyTag);
    // The value's normalised position, inverted by the style bit.
    float position(UValue* value, int32 invertBit) const;

    UValue* xValue = nullptr;
    UValue* yValue = nullptr;
};

class UStretchView : public UOffsetView {
    FCLASS(UStretchView, UControl)

public:
    // The minimums are fractions; 0 takes the value's minimum / maximum.
    // The layout takes a share below 0 as 0 and one beyond 1 as 1.
    // Each value is also asked for a deferred change, so the layout runs
    // again once that is delivered.
    UStretchView(const URect& frame, UValue* xValue, UValue* yValue, int32 style, float xMinimum,
                 float yMinimum);

    CmObject* clone() const override;
    void updateLayout() override;

    float getXMinimum() const { return xMinimum; }
    float getYMinimum() const { return yMinimum; }

    // One direction of the layout: the edges (low, high) of a child in an
    // extent, for the value's position n and the minimum share m.
    static void stretch(int32& low, int32& high, int32 extent, float n, float m, bool fromLow,
                        bool fromHigh);

private:
    UStretchView(const UStretchView& source, OffsetCopyTag);
    float minimum(UValue* value, float given) const;

    float xMinimum = 0;
    float yMinimum = 0;
};

}  // namespace Kestrovan
