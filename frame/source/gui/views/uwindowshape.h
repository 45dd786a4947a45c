// Window shapes: an outline of a window other than its rectangle.
// UWindow::setShape takes a shape through IWindowShape and applies it.
//
// UWindowShape is the plain outline: the rectangle, or a picture whose
// pixels of one colour lie outside the window. UComplexWindowShape is an
// outline made of areas (UShapeArea views) inside an area view that follows
// the window's size; each area stands for a part shape and sits at the
// sides it is attached to.
//
// Applying a shape cuts the native window to its outline: the pixels of
// the picture that are not of the outside colour (nor fully transparent),
// or for a complex shape the outlines of its areas' shapes where the areas
// sit. An outline that covers nothing leaves the window its rectangle, as
// does the plain shape without a picture.
#pragma once

#include <vector>

#include "gui/graphics/ucolor.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class UBitmap;
class UWindow;

class IWindowShape : public FUnknown {
public:
    // 526C5A2B7B754B249095C6547CA89757.
    static constexpr FUID iid{0x526C5A2B, 0x7B754B24, 0x9095C654, 0x7CA89757};

    // Applies the shape to the window; answers the window's native handle
    // (null when it has no platform window).
    virtual void* apply(UWindow* window) = 0;
    // Applies the shape again after the window changed.
    virtual void update(UWindow* window) = 0;

protected:
    ~IWindowShape() = default;
};

class UWindowShape : public CmObject, public IWindowShape {
    FCLASS(UWindowShape, CmObject)

public:
    // The rectangle.
    UWindowShape() = default;
    // The picture's outline: the pixels of the colour lie outside. The
    // shape keeps a reference on the picture.
    UWindowShape(UBitmap* bitmap, const UColor& outside);
    ~UWindowShape() override;
    UWindowShape(const UWindowShape&) = delete;
    UWindowShape& operator=(const UWindowShape&) = delete;
    const MetaClass* getMetaClass() const override { return nullptr; }
    CmObject* clone() const override { return nullptr; }

    // IWindowShape and FUnknown answer the object; anything else -1.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // Cuts the window to the outline (collectOutline at 0, 0).
    void* apply(UWindow* window) override;
    void update(UWindow*) override {}

    // Adds the rectangles of the outline, moved by the offset: those of the
    // picture's rows where its pixels lie inside.
    virtual void collectOutline(std::vector<Rect>& rects, const Point& offset);

    UBitmap* getBitmap() const { return bitmap; }
    const UColor& getOutsideColor() const { return outside; }

protected:
    // Hands the outline (window coordinates) to the window's native window;
    // answers the native handle.
    static void* applyOutline(UWindow* window, const std::vector<Rect>& rects);

private:
    UBitmap* bitmap = nullptr;
    UColor outside;
    // The picture's rectangles, made on the first request.
    std::vector<Rect> pictureRects;
    bool measured = false;
};

// One area of a complex shape: a view that keeps its owner (the part
// shape it stands for, one reference held when it is one) and draws
// nothing.
class UShapeArea : public UView {
    FCLASS(UShapeArea, UView)

public:
    explicit UShapeArea(IWindowShape* owner);
    ~UShapeArea() override;
    IWindowShape* getOwner() const { return owner; }

private:
    IWindowShape* owner;
};

class UComplexWindowShape : public UWindowShape {
    FCLASS(UComplexWindowShape, UWindowShape)

public:
    // An area view of 0, 0, 100, 100 without areas.
    UComplexWindowShape();
    ~UComplexWindowShape() override;

    // A new area (owned by the area view) for the owner: at the area view's top left, moved to its
    // right edge when attached right (0x400) and to its bottom edge when
    // attached bottom (0x800), then by the offset; it follows the area
    // view's size by the attach flags.
    void addArea(IWindowShape* owner, int16 attachFlags, const UPoint* offset);
    UView* getAreaView() const { return areaView; }

    // The area view takes the window's size (0, 0, width, height), so that
    // the areas follow their sides, and the window is cut to the outlines
    // of the areas' shapes where the areas sit.
    void* apply(UWindow* window) override;
    void update(UWindow* window) override { apply(window); }
    void collectOutline(std::vector<Rect>& rects, const Point& offset) override;
    // The frames of the areas (window coordinates) at the last apply.
    const std::vector<Rect>& getOutline() const { return outline; }

private:
    UView* areaView;
    std::vector<Rect> outline;
};

}  // namespace Kestrovan
