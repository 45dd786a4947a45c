// ShapeRecordingPort: a RecordingDrawPort that also writes down ellipses,
// polygons, bitmaps and the clip, one line per call:
//   "frameEllipse l,t,r,b 0..6.28", "fillEllipse l,t,r,b 0..6.28"
//   "framePolygon h,v h,v ...", "fillPolygon ...", "polyline ..."
//   "bitmap <class> h,v mode 0"
//   "bitmapRect <class> l,t,r,b -> l,t,r,b mode 3"
//   "image <class> l,t,r,b -> l,t,r,b alpha 128 mode 6"
//   "clip l,t,r,b"
// The clip it is given is the clip it answers.
#pragma once

#include <cstdio>
#include <string>

#include "gui/graphics/ubitmap.h"
#include "recordingdrawport.h"

namespace KestrovanTest {

class ShapeRecordingPort : public RecordingDrawPort {
public:
    using UPolygon = Kestrovan::UPolygon;
    using UBitmap = Kestrovan::UBitmap;

    explicit ShapeRecordingPort(Kestrovan::UView* view) : RecordingDrawPort(view) {}

    void frameEllipse(const URect& r, float start, float arc) override {
        lines.push_back("frameEllipse " + rectText(r) + " " + angles(start, arc));
    }
    void fillEllipse(const URect& r, float start, float arc) override {
        lines.push_back("fillEllipse " + rectText(r) + " " + angles(start, arc));
    }
    void framePolygon(const UPolygon& p) override { lines.push_back("framePolygon" + points(p)); }
    void fillPolygon(const UPolygon& p) override { lines.push_back("fillPolygon" + points(p)); }
    void drawPolyline(const UPolygon& p) override { lines.push_back("polyline" + points(p)); }
    void drawBitmap(UBitmap* b, const UPoint& p, int16 mode) override {
        lines.push_back(std::string("bitmap ") + b->getClassName() + " " + std::to_string(p.h) +
                        "," + std::to_string(p.v) + " mode " + std::to_string(mode));
    }
    void drawBitmapRect(UBitmap* b, const URect& src, const URect& dst, int16 mode) override {
        lines.push_back(std::string("bitmapRect ") + b->getClassName() + " " + rectText(src) +
                        " -> " + rectText(dst) + " mode " + std::to_string(mode));
    }
    void drawImage(UBitmap* b, const URect& src, const URect& dst, int32 alpha,
                   int16 mode) override {
        lines.push_back(std::string("image ") + b->getClassName() + " " + rectText(src) + " -> " +
                        rectText(dst) + " alpha " + std::to_string(alpha) + " mode " +
                        std::to_string(mode));
    }
    void setClipRect(const URect& r) override {
        lines.push_back("clip " + rectText(r));
        clip = r;
    }
    void getClipRect(URect& out) override { out = clip; }

private:
    static std::string angles(float start, float arc) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f..%.2f", double(start), double(arc));
        return text;
    }
    static std::string points(const UPolygon& p) {
        std::string out;
        for (int32 i = 0; i < p.getPointCount(); i++)
            out += " " + std::to_string(p.getPoint(i).h) + "," + std::to_string(p.getPoint(i).v);
        return out;
    }

    URect clip;
};

}  // namespace KestrovanTest
