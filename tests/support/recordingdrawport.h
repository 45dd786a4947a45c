// A drawing port that writes down what is drawn on it, one line per call:
//   "pen #RRGGBB w2 aa"   (width; "aa" when antialiased)
//   "brush #RRGGBB a0.9"  (alpha only when not 1)
//   "font <family> <size> #RRGGBB"
//   "shadow 2,2" / "shadow none"
//   "move h,v", "line h,v"
//   "paint l,t,r,b", "frame l,t,r,b", "round l,t,r,b 15"
//   "text <text> l,t,r,b align 0 inset 4"
//   "string <text> h,v"   (drawn at a point)
// Strings are measured as 6 pixels per character, 14 high, so that what
// depends on a measure is the same on every machine. With forwarding on,
// every call also draws through the real port.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/upen.h"
#include "gui/graphics/ushadow.h"
#include "gui/views/udrawport.h"
#include "support/recttext.h"

namespace KestrovanTest {

class RecordingDrawPort : public Kestrovan::UDrawPort {
public:
    using Point = Kestrovan::Point;
    using UPoint = Kestrovan::UPoint;
    using URect = Kestrovan::URect;

    explicit RecordingDrawPort(Kestrovan::UView* view, bool forward = false)
        : UDrawPort(view), forward(forward) {}

    static std::string rectText(const Kestrovan::Rect& r) { return rectFigures(r); }
    static std::string colourText(const Kestrovan::UColor& c) {
        char text[16];
        std::snprintf(text, sizeof(text), "#%06X", c.getRGB());
        return text;
    }
    static std::string utf8(const char16* text) {
        std::string out;
        for (; text && *text; text++) out += *text < 0x80 ? static_cast<char>(*text) : '?';
        return out;
    }

    void moveTo(const UPoint& p) override {
        record("move " + std::to_string(p.h) + "," + std::to_string(p.v));
        if (forward)
            UDrawPort::moveTo(p);
    }
    void lineTo(const UPoint& p) override {
        record("line " + std::to_string(p.h) + "," + std::to_string(p.v));
        if (forward)
            UDrawPort::lineTo(p);
    }
    void paintRect(const URect& r) override {
        record("paint " + rectText(r));
        if (forward)
            UDrawPort::paintRect(r);
    }
    void frameRect(const URect& r) override {
        record("frame " + rectText(r));
        if (forward)
            UDrawPort::frameRect(r);
    }
    void fillRoundRect(const URect& r, int32 radius) override {
        record("round " + rectText(r) + " " + std::to_string(radius));
        if (forward)
            UDrawPort::fillRoundRect(r, radius);
    }
    void setPen(const Kestrovan::UPen& pen) override {
        record("pen " + colourText(pen.color) + " w" + std::to_string(pen.width) +
               (pen.antialias ? " aa" : ""));
        UDrawPort::setPen(pen);
    }
    Kestrovan::UBrush& setBrush(const Kestrovan::UBrush& brush) override {
        char alpha[16] = "";
        if (brush.alpha != 1.0f)
            std::snprintf(alpha, sizeof(alpha), " a%g", brush.alpha);
        record("brush " + colourText(brush.color) + alpha);
        return UDrawPort::setBrush(brush);
    }
    void setFont(const Kestrovan::UFont& font) override {
        record("font " + utf8(font.getName()) + " " + std::to_string(font.getSize()) + " " +
               colourText(font.getColor()));
        UDrawPort::setFont(font);
    }
    void setShadow(const Kestrovan::UShadow* shadow) override {
        record(shadow ? "shadow " + std::to_string(shadow->offset.h) + "," +
                            std::to_string(shadow->offset.v)
                      : std::string("shadow none"));
        if (forward)
            UDrawPort::setShadow(shadow);
    }
    void drawString(const char16* text, const UPoint& p) override {
        record("string " + utf8(text) + " " + std::to_string(p.h) + "," + std::to_string(p.v));
        if (forward)
            UDrawPort::drawString(text, p);
    }
    void drawStringInRect(const char16* text, const URect& r, int32 flags, int32 inset) override {
        record("text " + utf8(text) + " " + rectText(r) + " align " + std::to_string(flags) +
               " inset " + std::to_string(inset));
        if (forward)
            UDrawPort::drawStringInRect(text, r, flags, inset);
    }
    void getStringRect(const char16* text, URect& out) override {
        out = URect(0, 0, 6 * static_cast<int32>(utf8(text).size()), 14);
    }
    int32 getStringWidth(const char16* text) override {
        return 6 * static_cast<int32>(utf8(text).size());
    }

    // The lines recorded since the last call, which forgets them.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    // The last of the lines recorded since the last take that begins with
    // the prefix, or empty; forgets them all.
    std::string takeLast(const std::string& prefix) {
        std::string found;
        for (const std::string& line : take())
            if (line.rfind(prefix, 0) == 0)
                found = line;
        return found;
    }
    std::vector<std::string> lines;

private:
    void record(const std::string& line) { lines.push_back(line); }
    bool forward;
};

}  // namespace KestrovanTest
