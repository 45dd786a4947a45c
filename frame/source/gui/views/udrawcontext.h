// UDrawContext: the framework's IDrawContext. It turns every call of outside
// code into calls on one drawing device: a UDrawPort made for a view (the
// host view's client gets one for each repaint) or, in an offscreen context,
// an offscreen over a bitmap. Colours become pens, brushes and fonts; font,
// polygon and bitmap arguments are used only when they are framework objects
// of the class "UFont", "UHostPolygon" or "UBitmap" (or a subclass).
// Without a device every call does nothing; so does a call whose rect or
// point argument is null.
#pragma once

#include "base/fobject.h"
#include "gui/views/idrawcontext.h"

namespace Kestrovan {

class CmObject;
class UDrawDevice;

class UDrawContext : public FObject, public IDrawContext {
    FCLASS(UDrawContext, FObject)

public:
    // No device (an offscreen context sets one later).
    UDrawContext() = default;
    // Holds a reference to the device.
    explicit UDrawContext(UDrawDevice* device);
    ~UDrawContext() override;
    UDrawContext(const UDrawContext&) = delete;
    UDrawContext& operator=(const UDrawContext&) = delete;

    // FUnknown: IDrawContext, else as FObject.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    // Drops the current device; a null one gives 1 (none now), otherwise it
    // is held with a reference added and the answer is 0.
    int32 setPort(UDrawDevice* device);
    UDrawDevice* getPort() const { return port; }

    // IDrawContext
    void setFrameColor(uint32 color, int32 width, float alpha) override;
    void setFillColor(uint32 color, float alpha) override;
    void setFont(const char16* name, int32 size, int16 style, float factor) override;
    void setFontObject(FUnknown* font) override;
    void setFontColor(uint32 color) override;
    void drawLine(const Point* from, const Point* to) override;
    void drawRect(const Rect* rect, int32 style) override;
    void drawEllipse(const Rect* rect, int32 style) override;
    void drawPolygon(FUnknown* polygon, int32 style) override;
    void drawPolyline(FUnknown* polygon) override;
    void drawString(const char16* text, const Rect* rect, int32 alignment, int32 inset) override;
    int32 getStringWidth(const char16* text, int32* width) override;
    void drawBitmap(FUnknown* bitmap, const Point* where) override;
    void setClipRect(const Rect* rect) override;
    void getClipRect(Rect* rect) override;
    void drawBitmapRect(FUnknown* bitmap, const Rect* source, const Rect* dest) override;
    void scrollRect(const Rect* rect, const Point* delta) override;
    void drawImage(FUnknown* bitmap, const Rect* source, const Rect* dest, int32 alpha) override;

    // The framework object behind an interface argument when its class test
    // accepts the name (subclasses included); null otherwise. No reference
    // is added: the caller keeps the object alive.
    static CmObject* objectOfClass(FUnknown* unknown, const char* className);

private:
    UDrawDevice* port = nullptr;
};

}  // namespace Kestrovan
