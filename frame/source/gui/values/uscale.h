// UScale: a zoomable one-dimensional geometry. It maps cell boundaries (an
// index counting cells) to pixel positions and back; every cell has the
// default size unless a tab gives it its own, and all sizes can be
// multiplied by the zoom factor of the scale's zoom value.
//
// UZoomValue: the integer value 0..10000 behind a zoom control. The integer
// and the zoom factor are tied by a quadratic curve, so that the lower part
// of the control's travel gives fine zoom steps.
#pragma once

#include <vector>

#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class UZoomValue : public UIntValue {
    FCLASS(UZoomValue, UIntValue)

public:
    // The integer value 0..10000 at 0, zoom 1.0.
    UZoomValue(double minZoom, int32 maxZoom);
    UZoomValue(const UZoomValue& other) = default;
    UZoomValue* clone() const override { return new UZoomValue(*this); }

    // The integer value moves the zoom along the curve; change 1 when it
    // changed.
    void setValue(int32 value) override;
    using UIntValue::setValue;

    // Clamped to the zoom range; the integer value follows. Performs when
    // asked to and the zoom changed.
    void setZoom(double zoom, bool perform);
    double getZoom() const { return zoom; }
    double getMinZoom() const { return minZoom; }
    double getMaxZoom() const { return maxZoom; }
    // Nothing unless min < max; the current zoom is clamped to the new
    // limits and the integer value recomputed (change 1 always).
    void setZoomRange(double min, double max, bool perform);

private:
    // The zoom (clamped) applied; true when it changed. With force the
    // integer value is recomputed and signalled even when it did not.
    bool applyZoom(double zoom, bool force);

    double zoom = 1.0;
    double minZoom;
    double maxZoom;
};

struct UTab {
    int32 index;
    int32 size;
};

class UScale : public CmObject {
    FCLASS(UScale, CmObject)

public:
    enum Flags : uint16 { kZoomedSizes = 0x2, kZoomChange = 0x4 };

    // The zoom value runs from minZoom to maxZoom (its fraction dropped).
    UScale(double zoom, double minZoom, double maxZoom);
    ~UScale() override;
    UScale(const UScale&) = delete;
    UScale& operator=(const UScale&) = delete;

    virtual void setZoom(double zoom);
    virtual double getZoom() const;
    virtual UZoomValue* getZoomValue() const { return zoomValue; }
    virtual void setZoomRange(double min, double max);
    virtual double getMaxZoom() const;
    virtual double getMinZoom() const;
    virtual int32 getTabCount() const { return int32(tabs.size()); }
    virtual void setDefaultSize(int32 size);
    // Zoomed with kZoomedSizes.
    virtual int32 getDefaultSize() const;
    // A new cell before the tabs of larger index, or a new size for an
    // existing one.
    virtual void setTab(int32 index, int32 size);
    virtual void removeTab(int32 index);
    virtual void removeAllTabs();
    // The size of the tab at that place of the tab list (not its index).
    virtual int32 getTabSize(int32 at) const;
    virtual int32 getPosition(int32 index, int32& position) const {
        return indexToPosition(index, position);
    }
    // The position of boundary index (after that many cells); 1.
    virtual int32 indexToPosition(int32 index, int32& position) const;
    // The number of complete cells before the position; true when the
    // position lies inside a cell before the last tab. Index 0 for a
    // default size of 0.
    virtual bool positionToIndex(int32 position, int32& index) const;
    // Pixels to values and back by the zoom factor (0 for a zoom of 0).
    virtual int32 pixelToValue(int32 pixel) const;
    virtual int32 pixelToValue(double pixel) const;
    virtual int32 valueToPixel(int32 value) const;
    virtual int32 valueToPixel(double value) const;

    void changeDelivered() override;
    bool isEqual(const CmObject* other) const override;
    // A user edit of the zoom value: change 1 with kZoomChange set.
    void objectUpdated(CmObject* changed, int32 message) override;
    // "BeginEdit" and "EndEdit" of the zoom value go to the edit target.
    int32 handleMessage(FMessage& message) override;
    // Copies the tabs and settings; shares the zoom value (a reference of
    // its own).
    CmObject* clone() const override;

    const std::vector<UTab>& getTabs() const { return tabs; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 newFlags) { flags = newFlags; }
    CmObject* getEditTarget() const { return editTarget; }
    void setEditTarget(CmObject* target) { editTarget = target; }

private:
    UScale() = default;
    int32 zoomed(int32 size) const;
    std::vector<UTab>::iterator findTab(int32 index);

    std::vector<UTab> tabs;
    int32 ready = 0;
    int32 defaultSize = 20;
    UZoomValue* zoomValue = nullptr;
    CmObject* editTarget = nullptr;
    uint16 flags = 0;
};

}  // namespace Kestrovan
