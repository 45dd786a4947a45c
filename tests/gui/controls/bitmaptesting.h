// The bitmap pieces a skinned control draws, written down as text; with
// the gradient bitmaps and landed pixels of support/bitmappixels.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uoffscreen.h"
#include "support/bitmappixels.h"
#include "support/recordingdrawport.h"

namespace KestrovanTest {

// Writes down the bitmap pieces as "src l,t,r,b -> l,t,r,b m<mode>".
class BitmapPiecePort : public RecordingDrawPort {
public:
    using RecordingDrawPort::RecordingDrawPort;
    void drawBitmapRect(Kestrovan::UBitmap*, const URect& src, const URect& dst,
                        int16 mode) override {
        lines.push_back("src " + rectText(src) + " -> " + rectText(dst) + " m" +
                        std::to_string(mode));
    }
};

}  // namespace KestrovanTest
