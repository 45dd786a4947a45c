// The offscreen context as plug-in code drives it: every call of its
// drawing and offscreen interfaces, with the sizes, rectangles, styles,
// colours, texts, polygons and alpha floors the input gives. Sizes that
// pass the context's checks and would make more than a million pixels are
// not asked for (the limit per side lets a bitmap of a gigabyte through).
#include <cstdint>
#include <string>

#include "base/classfactory.h"
#include "fuzzinput.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufont.h"
#include "gui/views/uhostview.h"
#include "gui/views/uoffscreencontext.h"

using namespace Kestrovan;

namespace {

// Joins four bytes, most significant first: 00 00 01 00 gives 256 and FF FF FF FF gives -1. The
// shifting is done unsigned, so that high bits never pass through a signed overflow.
int32 number(KestrovanFuzz::Input& in) {
    uint32 value = 0;
    for (int i = 0; i < 4; i++) value = value << 8 | in.byte();
    return int32(value);
}

// Small values most of the time, any value now and then.
int32 coordinate(KestrovanFuzz::Input& in) {
    // Bytes 0 to 199 give -20 to 179 directly, so 20 gives 0. Bytes from 200 up are only a marker,
    // and the value comes from the next four bytes.
    uint8 kind = in.byte();
    return kind < 200 ? int32(kind) - 20 : number(in);
}

// The sides are read independently and not put in order, so empty and inverted rectangles reach
// the drawing calls too. Separate statements keep the order of the reads fixed.
Rect rect(KestrovanFuzz::Input& in) {
    Rect r;
    r.left = coordinate(in);
    r.top = coordinate(in);
    r.right = coordinate(in);
    r.bottom = coordinate(in);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input in(data, size);
    auto* offscreen =
        ClassFactory::instance()->createInstance<IOffscreenContext>(IOffscreenContext::iid.bytes());
    // The three pointers name one object with a single reference to give up, which is dropped
    // through offscreen at the end.
    auto* context = static_cast<UOffscreenContext*>(offscreen);
    IDrawContext* draw = context;
    // Lives across all steps, so its points pile up: a later case 6 draws the earlier points as
    // well.
    auto* polygon = new UHostPolygon;
    // Each step spends one byte on the stop test and another on the choice of call. Colours, font,
    // clip and bitmap aren't reset between steps, so their order matters.
    for (int step = 0; step < 64 && in.byte() != 0xFF; step++) {
        switch (in.byte() % 12) {
            case 0: {
                int32 width = number(in), height = number(in);
                bool passes = width > 0 && height > 0 && width <= UOffscreenContext::kMaxSide &&
                              height <= UOffscreenContext::kMaxSide;
                // A size that fails the check is still passed on, so that the context's own
                // refusal runs: -5 by 10 is asked for. Of the passing sizes, 1024 by 1024 is just
                // allowed. The product is taken in 64 bits because two large sides would overflow
                // 32.
                if (!passes || int64(width) * height <= (1 << 20))
                    offscreen->createBitmap(width, height);
                break;
            }
            case 1: {
                // The remainder plus one keeps each side from 1 to 64, never zero: a byte of 63
                // gives 64, and 64 gives 1.
                auto* bitmap = new UDIBitmap(Point(in.byte() % 64 + 1, in.byte() % 64 + 1), 32);
                offscreen->attachBitmap(static_cast<FObject*>(bitmap));
                bitmap->dropReference();
                break;
            }
            case 2: {
                void* out = nullptr;
                offscreen->getBitmap(&out, number(in));
                break;
            }
            case 3:
                // Dividing by 255 maps the byte onto 0 to 1 inclusive, so 51 gives 0.2.
                draw->setFillColor(uint32(number(in)), float(in.byte()) / 255.0f);
                draw->setFrameColor(uint32(number(in)), coordinate(in), float(in.byte()) / 255.0f);
                break;
            case 4: {
                Rect r = rect(in);
                // Subtracting one makes the style run from -1 to 254, so a negative value is tried
                // as well.
                draw->drawRect(&r, int32(in.byte()) - 1);
                break;
            }
            case 5: {
                Rect r = rect(in);
                draw->drawEllipse(&r, int32(in.byte()) - 1);
                break;
            }
            case 6: {
                Point p(coordinate(in), coordinate(in));
                // The point is added before drawing, so the polygon is never empty here, though
                // the first draw has just one point.
                polygon->addPoint(&p);
                if (in.byte() & 1)
                    draw->drawPolygon(static_cast<IPolygon*>(polygon), int32(in.byte() % 4));
                else
                    draw->drawPolyline(static_cast<IPolygon*>(polygon));
                break;
            }
            case 7: {
                Rect r = rect(in);
                int32 alignment = in.byte(), inset = coordinate(in);
                std::u16string text = in.text16();
                draw->drawString(text.c_str(), &r, alignment, inset);
                int32 width = 0;
                draw->getStringWidth(text.c_str(), &width);
                break;
            }
            case 8: {
                Rect r = rect(in);
                draw->setClipRect(&r);
                // Reads the clip back into the same rectangle. The clip set here stays in force
                // for later steps.
                draw->getClipRect(&r);
                break;
            }
            case 9: {
                int32 fontSize = in.byte() % 96;
                int16 style = int16(in.byte());
                std::u16string name = in.text16();
                // The last argument runs from 0 to just under 4, in steps of 1/64: a byte of 96
                // gives 1.5. The size may be 0.
                draw->setFont(name.c_str(), fontSize, style, float(in.byte()) / 64.0f);
                draw->setFontColor(uint32(number(in)));
                break;
            }
            case 10: {
                Point from(coordinate(in), coordinate(in)), to(coordinate(in), coordinate(in));
                draw->drawLine(&from, &to);
                break;
            }
            case 11: {
                void* out = nullptr;
                // The context is handed a bitmap it gave out itself. The coordinates are read only
                // when the call returns 0, so the bytes this step uses depend on the earlier
                // steps.
                if (offscreen->getBitmap(&out, 0) == 0) {
                    Rect source = rect(in), dest = rect(in);
                    Point at(coordinate(in), coordinate(in));
                    auto* bitmap = static_cast<FUnknown*>(out);
                    draw->drawImage(bitmap, &source, &dest, in.byte());
                    draw->drawBitmapRect(bitmap, &source, &dest);
                    draw->drawBitmap(bitmap, &at);
                }
                break;
            }
        }
    }
    polygon->dropReference();
    offscreen->dropReference();
    return 0;
}
