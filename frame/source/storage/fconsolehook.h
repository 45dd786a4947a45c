// FConsoleHook: a progress hook that draws the progress of an operation on a
// console: as a bar with the percentage on it, as a status line, or as a
// spinner. Its progress value runs from 0 to 100; its status text is the
// last text set.
#pragma once

#include "base/fstring.h"
#include "base/rect.h"
#include "storage/uprogresshook.h"

namespace Kestrovan {

class FConsole;

class FConsoleHook : public UProgressHook {
public:
    enum Style : int32 { kBar = 0, kStatusLine = 1, kSpinner = 2 };
    static constexpr int32 kRange = 100;
    // The bar's block character.
    static constexpr char16 kBlock = u'\u2588';

    // Keeps the console's cursor as the place to draw; the console is not
    // owned.
    FConsoleHook(FConsole* console, int32 style, const char16* title);

    // beginProgress draws when the nesting became 1; endProgress, when it reaches 0, sets the
    // value full and the status text empty and draws.
    void beginProgress() override;
    void endProgress() override;
    // Each stores, then draws.
    void setTitle(const char16* text) override;
    void setValue(int32 value) override;
    void advance(int32 amount) override;
    int32 getValue() const override { return value; }

    // The value mapped to 0..1.
    double getNormalized() const { return static_cast<double>(value) / kRange; }
    const String& getStatus() const { return status; }

    // Draws the progress in the hook's style.
    void show();

private:
    FConsole* console;
    int32 style;
    Point cursor;
    String title;
    int32 spinnerIndex = 0;
    int32 value = 0;
    String status;
};

}  // namespace Kestrovan
