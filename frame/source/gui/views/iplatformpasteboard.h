// The platform's side of the clipboard and of drags that leave or enter
// the program's windows. The platform layer installs its functions here;
// without them there is no clipboard and no drag between programs, and
// drags run inside the program only.
//
// A drag started here goes to startPasteboardDrag; a drag entering one of
// the program's windows is driven by the platform through UDragPack's
// startDrag, dragMove, leaveWindow and trackDrop. The platform reads data
// from other programs into an IDataSource (UMimeDataSource reads the
// byte forms) and wraps it in a UDataConverter with object derivation.
#pragma once

#include "base/fslotregistry.h"
#include "base/funknown.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class IDataSource;
class UBitmap;
class UView;

// The process's clipboard.
class IPlatformClipboard : public FUnknown {
public:
    static constexpr FUID iid{0x9A3C51E7, 0x2F084D6B, 0xB1E7C938, 0x56D0A4F2};

    // Puts the source on the clipboard (null empties it); takes over the
    // caller's reference.
    virtual void setData(IDataSource* source) = 0;
    // A source over the clipboard's present contents, owned by the
    // clipboard and valid until the next getData or setData.
    virtual IDataSource* getData() = 0;

protected:
    ~IPlatformClipboard() = default;
};

namespace PlatformPasteboard {
// Starts a drag of the source's data from the view and returns when it
// ends: 0 nothing happened (or the drag was refused), 1 the data was moved,
// 2 it was copied. The image and the offset may be null.
inline int32 (*startPasteboardDrag)(UView* view, IDataSource* source, UBitmap* image,
                                    const Point* offset) = nullptr;
inline const FSlot startPasteboardDragSlot{&startPasteboardDrag,
                                           "PlatformPasteboard::startPasteboardDrag",
                                           "kestrovan_gui_views", FSlot::filledBy("kestrovan_mac")};
// The process's clipboard (not counted for the caller), or null.
inline IPlatformClipboard* (*getPasteboard)() = nullptr;
inline const FSlot getPasteboardSlot{&getPasteboard, "PlatformPasteboard::getPasteboard",
                                     "kestrovan_gui_views", FSlot::filledBy("kestrovan_mac")};
}  // namespace PlatformPasteboard

}  // namespace Kestrovan
