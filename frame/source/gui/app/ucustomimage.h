// UCustomImage: an image view whose picture the user replaces by dropping a
// picture file on it. It shows the skin's bitmap until a file is dropped,
// then that picture, at natural size or scaled to the view (style bit 0,
// "scale"). The dropped file's path is kept in the defaults under the group
// "UCustomImage\<skin>\<base view>" (entry "Path"), so the same picture
// comes back the next time the view is shown with that skin in that place;
// the skin's reset notification forgets it. GUI descriptions make it with
// the style word "custom" (UImage::create, which needs a bitmap).
#pragma once

#include "base/fstring.h"
#include "gui/core/iskindependent.h"
#include "gui/views/uimage.h"

namespace Kestrovan {

class FNPath;
class UDragPack;
class UScaledBitmap;

class UCustomImage : public UImage, public ISkinDependent {
    FCLASS(UCustomImage, UImage)

public:
    // The defaults entry of the remembered file.
    static constexpr const char* kPathKey = "Path";

    // The key may be null (then built when the view is first attached).
    UCustomImage(const URect& frame, UBitmap* bitmap, uint32 mode, const char* key);
    ~UCustomImage() override;
    UCustomImage(const UCustomImage&) = delete;
    UCustomImage& operator=(const UCustomImage&) = delete;
    CmObject* clone() const override;

    bool drawBackground(const URect& update) override;
    bool onDragEnter(const Point& where, UDragPack* pack) override;
    bool onDragOver(const Point& where, UDragPack* pack) override;
    int32 onDrop(const Point& where, UDragPack* pack) override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

    // The skin's description was replaced: nothing to do (the skin's
    // bitmaps renew themselves).
    void skinChanged() override {}
    // The skin's second notification: back to the skin's bitmap.
    void skinEvent() override { resetToSkin(); }
    // Forgets the remembered file and shows the skin's bitmap again.
    virtual void resetToSkin();

    // The first dragged file of a registered picture type, with a reference
    // for the caller; null when there is none.
    FNPath* findImageFile(UDragPack* pack);
    // Reads the picture and shows it; false (nothing changed) when it does
    // not read.
    bool loadImageFile(FNPath* path);
    // Whether the mouse is over another view of the window that is neither
    // an image nor a frame.
    bool isOverForeignView();

    const String& getKey() const { return key; }
    uint32 getMode() const { return mode; }
    FNPath* getCustomPath() const { return customPath; }
    UScaledBitmap* getScaler() const { return scaler; }

private:
    void buildKey();

    String key;
    uint32 mode;
    FNPath* customPath = nullptr;
    UScaledBitmap* scaler = nullptr;
};

}  // namespace Kestrovan
