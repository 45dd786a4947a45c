/*
 * Paints a panel's grey ground over its whole bounds, then the lines that texts() supplies on top
 * of it; without a current graphics context it draws nothing.
 */
#include "appkit/nspanelcontentview.h"

#include "appkit/nscontrol.h"
#include "appkit/nsfont.h"

void NSPanelContentView::drawRect(NSRect) {
    NSGraphicsContext* graphics = NSGraphicsContext::currentContext();
    CGContextRef context = graphics ? graphics->graphicsPort() : nullptr;
    if (!context)
        return;
    CGContextSetRGBFillColor(context, 0.93, 0.93, 0.93, 1);
    CGContextFillRect(context, bounds());
    NSFont* font = NSFont::controlContentFontOfSize(0);
    for (const Text& shown : texts())
        NSDrawControlText(shown.text, font, shown.rect, false, 0.1, 0.1, 0.1);
}
