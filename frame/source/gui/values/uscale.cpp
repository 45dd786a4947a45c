/*
 * Maps cell indexes to positions and back by walking a list of tabs, and scales values to pixels
 * by a zoom factor that is tied to an integer by a quadratic curve. The tabs stay sorted by index
 * without duplicates, which the searches and both walks rely on. A zoom change travels from the
 * zoom value to objectUpdated, where the scale marks it and signals its own change, and
 * changeDelivered clears the mark. Clones share the zoom value, which reports to one target.
 */
#include "gui/values/uscale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "components/fmessage.h"

namespace Kestrovan {

namespace {

constexpr int32 kZoomSteps = 10000;

}  // namespace

// --- UZoomValue ---------------------------------------------------------------------------

UZoomValue::UZoomValue(double minZoom, int32 maxZoom)
    : UIntValue(0, kZoomSteps), minZoom(minZoom), maxZoom(double(maxZoom)) {}

// The share of the travel is squared: in a range of 1 to 5, the number 5000 gives t = 0.5 and a
// zoom of 1 + 4 * 0.25 = 2. An unchanged integer returns early, so an exact zoom from setZoom is
// not moved onto the curve.
void UZoomValue::setValue(int32 number) {
    int32 v = constrain(number);
    if (v == value)
        return;
    value = v;
    double t = max == min ? 0.0 : double(v - min) / double(max - min);
    zoom = minZoom + (maxZoom - minZoom) * t * t;
    signalChange(UValue::kChanged);
}

// Inverts the curve of setValue with a square root: in a range of 1 to 5, zoom 2 gives sqrt(1 / 4)
// = 0.5 and the integer 5000. The limits are put in order first because std::clamp needs low <=
// high and the constructor does not check them.
bool UZoomValue::applyZoom(double z, bool force) {
    z = std::clamp(z, std::min(minZoom, maxZoom), std::max(minZoom, maxZoom));
    if (z == zoom && !force)
        return false;
    bool changed = z != zoom;
    zoom = z;
    double s = maxZoom == minZoom ? 0.0 : std::sqrt((z - minZoom) / (maxZoom - minZoom));
    value = int32(min + int64(double(int64(max) - min) * s));
    signalChange(UValue::kChanged);
    return changed;
}

void UZoomValue::setZoom(double z, bool perform) {
    if (applyZoom(z, false) && perform)
        performed();
}

void UZoomValue::setZoomRange(double low, double high, bool perform) {
    // The negated test refuses a NaN limit as well.
    if (!(low < high))
        return;
    minZoom = low;
    maxZoom = high;
    // Forced, because the same zoom sits elsewhere on the new curve: zoom 2 is 5000 in a range of
    // 1 to 5 but 2500 in 1 to 17.
    applyZoom(zoom, true);
    if (perform)
        performed();
}

// --- UScale -------------------------------------------------------------------------------

UScale::UScale(double zoom, double minZoom, double maxZoom) {
    tabs.reserve(10);
    zoomValue = new UZoomValue(minZoom, int32(maxZoom));
    zoomValue->setTarget(this, 0, false);
    // While ready is 0, objectUpdated passes reports of the zoom value to the base class, so the
    // first zoom is not marked as a zoom change.
    zoomValue->setZoom(zoom, false);
    ready = 1;
}

UScale::~UScale() {
    if (zoomValue) {
        // A clone shares the value: only the scale it reports to lets go
        // of being its target.
        if (zoomValue->getTarget() == this)
            zoomValue->setTarget(nullptr, 0, false);
        zoomValue->dropReference();
    }
}

void UScale::setZoom(double zoom) {
    double before = zoomValue->getZoom();
    zoomValue->setZoom(zoom, false);
    if (ready && zoomValue->getZoom() != before)
        zoomValue->performed();
}

double UScale::getZoom() const {
    return zoomValue->getZoom();
}

void UScale::setZoomRange(double low, double high) {
    zoomValue->setZoomRange(low, high, false);
}

double UScale::getMaxZoom() const {
    return zoomValue->getMaxZoom();
}

double UScale::getMinZoom() const {
    return zoomValue->getMinZoom();
}

int32 UScale::zoomed(int32 size) const {
    return (flags & kZoomedSizes) ? int32(size * zoomValue->getZoom()) : size;
}

void UScale::setDefaultSize(int32 size) {
    defaultSize = size;
    if (ready)
        signalChange(UValue::kChanged);
}

int32 UScale::getDefaultSize() const {
    return zoomed(defaultSize);
}

std::vector<UTab>::iterator UScale::findTab(int32 index) {
    auto at = std::lower_bound(tabs.begin(), tabs.end(), index,
                               [](const UTab& tab, int32 i) { return tab.index < i; });
    return at != tabs.end() && at->index == index ? at : tabs.end();
}

// An unknown index opens a new cell: with tabs 2 and 5, setTab(3, 40) leaves tabs 2, 3 and 6.
void UScale::setTab(int32 index, int32 size) {
    auto found = findTab(index);
    if (found != tabs.end()) {
        if (found->size == size)
            return;
        found->size = size;
    } else {
        auto at = std::upper_bound(tabs.begin(), tabs.end(), index,
                                   [](int32 i, const UTab& tab) { return i < tab.index; });
        // Shifted before the insertion, which invalidates these iterators; the new tab must keep
        // its own index.
        for (auto later = at; later != tabs.end(); ++later) later->index++;
        tabs.insert(at, UTab{index, size});
    }
    if (ready)
        signalChange(UValue::kChanged);
}

// Takes out the cell even when no tab describes it: with tabs 2, 3 and 6, removing 4 leaves 2, 3
// and 5.
void UScale::removeTab(int32 index) {
    auto found = findTab(index);
    size_t place = found == tabs.end() ? tabs.size() : size_t(found - tabs.begin());
    for (UTab& tab : tabs)
        if (tab.index > index)
            tab.index--;
    if (place < tabs.size())
        tabs.erase(tabs.begin() + ptrdiff_t(place));
}

void UScale::removeAllTabs() {
    tabs.clear();
    if (ready)
        signalChange(UValue::kChanged);
}

int32 UScale::getTabSize(int32 at) const {
    if (at < 0 || at >= int32(tabs.size()))
        return 0;
    return zoomed(tabs[size_t(at)].size);
}

// With a default of 20 and tabs 2 (size 50) and 5 (size 10), index 4 gives 20 + 50 + 2 * 20 = 110.
// The zoom is applied once to the sum, so the dropped fractions of single cells do not add up.
int32 UScale::indexToPosition(int32 index, int32& position) const {
    int32 pos = 0, previous = 0;
    for (const UTab& tab : tabs) {
        if (tab.index > index)
            break;
        int32 gap = tab.index - previous - 1;
        if (gap > 0)
            pos += gap * defaultSize;
        pos += tab.size;
        previous = tab.index;
    }
    if (previous < index)
        pos += (index - previous) * defaultSize;
    position = zoomed(pos);
    return 1;
}

// Walks the same way as indexToPosition, with end as the far edge of the cells passed and at as
// their number. With a default of 20 and tabs 2 (size 50) and 5 (size 10), position 100 lies 30
// beyond the edge at 70, giving 2 + 1 = 3. Position 150 is past the last tab: index 6, result
// false.
bool UScale::positionToIndex(int32 position, int32& index) const {
    int32 p = position;
    if (flags & kZoomedSizes) {
        double zoom = zoomValue->getZoom();
        p = zoom == 0 ? 0 : int32(p / zoom);
    }
    // Cells of no size hold no position: everything lies before them.
    auto cells = [this](int32 length) { return defaultSize > 0 ? length / defaultSize : 0; };
    int32 at = 0, end = 0, previous = 0;
    for (const UTab& tab : tabs) {
        int32 gap = tab.index - previous - 1;
        if (gap > 0) {
            if (p < end + gap * defaultSize) {
                index = at + cells(p - end);
                return true;
            }
            at += gap;
            end += gap * defaultSize;
        }
        end += tab.size;
        if (p < end) {
            index = at;
            return true;
        }
        at++;
        previous = tab.index;
    }
    index = at + cells(p - end);
    return false;
}

int32 UScale::pixelToValue(int32 pixel) const {
    return pixelToValue(double(pixel));
}

int32 UScale::pixelToValue(double pixel) const {
    double zoom = zoomValue->getZoom();
    return zoom == 0 ? 0 : int32(pixel / zoom);
}

int32 UScale::valueToPixel(int32 v) const {
    return valueToPixel(double(v));
}

// Drops the fraction, as pixelToValue does, so a round trip can end lower: at zoom 1.5, 5 becomes
// 7 and 7 becomes 4.
int32 UScale::valueToPixel(double v) const {
    return int32(v * zoomValue->getZoom());
}

void UScale::changeDelivered() {
    CmObject::changeDelivered();
    // Cleared after the base class has run, so the mark lasts for one delivery.
    flags &= uint16(~kZoomChange);
}

bool UScale::isEqual(const CmObject* other) const {
    if (other == this)
        return true;
    if (!other || !other->isOfClass("UScale", true))
        return false;
    auto* scale = static_cast<const UScale*>(other);
    if (getMinZoom() != scale->getMinZoom() || getMaxZoom() != scale->getMaxZoom() ||
        getZoom() != scale->getZoom() || defaultSize != scale->defaultSize ||
        tabs.size() != scale->tabs.size())
        return false;
    for (size_t i = 0; i < tabs.size(); i++)
        if (tabs[i].index != scale->tabs[i].index || tabs[i].size != scale->tabs[i].size)
            return false;
    return true;
}

void UScale::objectUpdated(CmObject* changed, int32 message) {
    if (changed == zoomValue && ready) {
        flags |= kZoomChange;
        signalChange(UValue::kChanged);
        return;
    }
    CmObject::objectUpdated(changed, message);
}

int32 UScale::handleMessage(FMessage& message) {
    if ((message.isMessage("BeginEdit") || message.isMessage("EndEdit")) && editTarget &&
        message.getObject("Value") == zoomValue) {
        message.setObject("Scale", this, FMessage::kBorrow);
        editTarget->handleMessage(message);
        return 1;
    }
    return CmObject::handleMessage(message);
}

CmObject* UScale::clone() const {
    auto* copy = new UScale;
    copy->tabs = tabs;
    copy->ready = ready;
    copy->defaultSize = defaultSize;
    copy->editTarget = editTarget;
    copy->flags = flags;
    copy->zoomValue = zoomValue;
    // Balances the dropReference in the destructor of the copy; the target of the value stays as
    // it was.
    zoomValue->addReference();
    return copy;
}

}  // namespace Kestrovan
