// UScaledBitmap: a picture and its copy at the size last asked for, made
// again only when another size is asked for; a picture that already has the
// size is its own copy.
#pragma once

#include "containers/cmobject.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UBitmap;

class UScaledBitmap : public CmObject {
    FCLASS(UScaledBitmap, CmObject)

public:
    // The source gets a reference; the copy for the size is made at once.
    UScaledBitmap(UBitmap* source, const UPoint& size);
    ~UScaledBitmap() override;
    UScaledBitmap(const UScaledBitmap&) = delete;
    UScaledBitmap& operator=(const UScaledBitmap&) = delete;

    // The bitmap to draw at the size (not counted): the copy made for it, or
    // the source when it has that size; null without a source.
    UBitmap* getScaled(const UPoint& size);
    // Drops the copy and the source, takes the new one (with a reference)
    // and makes its copy for the stored size.
    void setSource(UBitmap* bitmap);

    UBitmap* getSource() const { return source; }
    UBitmap* getScaledCopy() const { return scaled; }
    const UPoint& getTargetSize() const { return targetSize; }

private:
    UBitmap* source = nullptr;
    UBitmap* scaled = nullptr;
    UPoint targetSize;
};

}  // namespace Kestrovan
