// UIconBitmap: draws a system icon, the icon of a file or one of the
// alert icons, through the platform's icon services. Without an icon it is
// a plain bitmap of its size.
#pragma once

#include "carbon/iconservices.h"
#include "gui/graphics/ubitmap.h"

namespace Kestrovan {

class FNPath;

class UIconBitmap : public UBitmap {
    FCLASS(UIconBitmap, UBitmap)

public:
    // The icon kinds of the constructors by kind; any other value is taken
    // as the four-character icon type itself.
    enum Kind : int32 { kCaution = 0, kStop = 1, kNote = 2 };
    static constexpr int32 kIconSize = 128;

    // The icon acquired once more; 128 x 128.
    explicit UIconBitmap(IconRef icon);
    // The icon of the file; 128 x 128, or 0 x 0 without an icon.
    explicit UIconBitmap(const FNPath& path);
    // The same at the size given, icon or not.
    UIconBitmap(const UPoint& size, const FNPath& path);
    // The icon of the kind; 128 x 128 when found.
    explicit UIconBitmap(int32 kind);
    UIconBitmap(const UPoint& size, int32 kind);
    ~UIconBitmap() override;
    CmObject* clone() const override;

    IconRef getIcon() const { return icon; }
    // The icon type of a kind.
    static OSType typeOfKind(int32 kind);

    // Modes 5 and 8: the disabled look; without an icon the plain bitmap;
    // else the icon centred in the destination (shrunk when it is smaller
    // than the source).
    void draw(UDrawDevice* device, const URect& sourceRect, const URect& destRect,
              int16 mode) override;

private:
    void takeFileIcon(const FNPath& path);
    void takeKindIcon(int32 kind);

    IconRef icon = nullptr;
};

}  // namespace Kestrovan
