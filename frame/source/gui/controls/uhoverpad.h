// UHoverPad: an area of a window that reports whether the mouse pointer
// rests on it: its value is 1 while it is the hovered pad and 0 otherwise.
// At most one hover pad in the process is hovered at a time. Hovering can
// wait 75 ms ("hesitate") or need a held modifier key ("modified"), and it
// survives leaving the pad while a text edit has the keyboard focus, until
// that text edit changes. The pad draws nothing of its own; its children
// are drawn as any view's. Main thread only.
#pragma once

#include "gui/controls/ucontrol.h"

namespace Kestrovan {

class UHoverPad : public UControl {
    FCLASS(UHoverPad, UControl)

public:
    // Style bits ("hesitate", "modified").
    enum Style : int32 { kHesitate = 0x1, kModified = 0x2 };
    static constexpr int32 kHesitation = 75;  // milliseconds

    UHoverPad(const URect& frame, UValue* value, int32 style);
    ~UHoverPad() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    // "Wheel" is refused (it goes to the views underneath); "Timer" ends a
    // hesitation.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    bool onMouseDown(const Point& where) override;
    bool onMouseMove(const Point& where) override;
    bool onMouseEnter(const Point& where) override;
    bool onMouseExit(const Point& where) override;
    bool isUserEditable() override { return false; }

    // Makes the pad (or none) the hovered one: the old pad's value performs
    // 0, the new one's 1; the same pad again does nothing.
    static void setHovered(UHoverPad* pad);
    static UHoverPad* getHovered() { return hoveredPad; }
    // The text edit that keeps the hover while the pointer is away.
    static CmObject* getWatchedEdit() { return watchedEdit; }

    bool isHesitating() const { return timer != nullptr; }

private:
    struct PadCopyTag {};
    UHoverPad(const UHoverPad& source, PadCopyTag) : UControl(source, ControlCopyTag()) {}
    // Hovered while a modifier is held, else nothing hovered.
    void hoverByModifiers();
    void endTimer();
    // Drops the watched edit (and the pad's watch on it).
    static void forgetWatchedEdit();

    CmObject* timer = nullptr;

    static inline UHoverPad* hoveredPad = nullptr;
    static inline CmObject* watchedEdit = nullptr;
    static inline UHoverPad* watchingPad = nullptr;
};

}  // namespace Kestrovan
