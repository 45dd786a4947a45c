/*
 * Redraws the progress on a console after each change: the setters store the new state and call
 * show, which picks the drawing by style. The cursor read at construction stays the anchor of each
 * drawing, and the nesting count kept by UProgressHook stops inner operations from drawing at
 * their start and end. Without a console the state is still kept, but nothing is drawn.
 */
#include "storage/fconsolehook.h"

#include <algorithm>

#include "storage/fconsole.h"

namespace Kestrovan {

FConsoleHook::FConsoleHook(FConsole* console, int32 style, const char16* title)
    : console(console), style(style), title(title ? title : u"") {
    if (console)
        console->getCursor(cursor);
}

void FConsoleHook::beginProgress() {
    UProgressHook::beginProgress();
    if (nesting == 1)
        show();
}

void FConsoleHook::endProgress() {
    UProgressHook::endProgress();
    if (nesting != 0)
        return;
    value = kRange;
    status.assignText16(u"");
    show();
}

void FConsoleHook::setTitle(const char16* text) {
    status.assignText16(text ? text : u"");
    show();
}

void FConsoleHook::setValue(int32 newValue) {
    value = std::clamp(newValue, 0, kRange);
    show();
}

void FConsoleHook::advance(int32 amount) {
    // The sum is made in 64 bits so that a large amount cannot overflow before the clamp: 50 plus
    // 2147483647 ends as 100.
    value = static_cast<int32>(std::clamp<int64>(static_cast<int64>(value) + amount, 0, kRange));
    show();
}

void FConsoleHook::show() {
    if (!console)
        return;
    double progress = getNormalized();
    switch (style) {
        case kBar: {
            console->beginLine(cursor.v);
            Point size;
            console->getSize(size);
            // Adding 0.5 rounds to the nearest column: 33 of 100 on 80 columns is 26.4, so 26
            // blocks.
            int32 filled = static_cast<int32>(progress * size.h + 0.5);
            String bar;
            bar.assignChar16(kBlock, filled);
            if (filled > 0)
                console->writeNow(bar.chars16());
            int32 column = size.h / 2 - 4;
            console->setCursor(Point(column, cursor.v));
            // The percentage starts at column 36 of 80. At value 45 the bar has 36 blocks and ends
            // before it; at 46 it has 37 and reaches under it, so the colours are swapped for the
            // print and swapped back after it.
            bool swapped = filled > column;
            if (swapped)
                console->swapColors();
            console->print(u"%.2f %%", progress * 100);
            if (swapped)
                console->swapColors();
            break;
        }
        case kStatusLine:
            console->beginLine(cursor.v);
            console->print(u"(%.2f %%) %s %s...", progress * 100, title.chars16(),
                           status.chars16());
            break;
        case kSpinner: {
            static constexpr char16 kSpinner[] = u"|/-\\|/-\\";
            char16 shown[2] = {kSpinner[spinnerIndex % 8], 0};
            spinnerIndex++;
            console->setCursor(cursor);
            console->writeNow(shown);
            break;
        }
        default:
            break;
    }
}

}  // namespace Kestrovan
