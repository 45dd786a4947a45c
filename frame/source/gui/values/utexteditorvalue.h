// UTextEditorValue: the value a text editor view is bound to. It holds the
// editor's UTextEditorBuffer (one reference, never null) and gives its text
// as the value's text; a text set through the value goes straight to the
// view that shows the buffer (the buffer takes it at the view's next store).
// Registered by class ID only.
#pragma once

#include "gui/values/utexteditorbuffer.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

class UTextEditorValue : public UValue {
    CMCLASS(UTextEditorValue, UValue)

public:
    static const uint8 kClassID[16];

    // Holds the buffer (a reference added); null: a new empty 16-bit one.
    explicit UTextEditorValue(UTextEditorBuffer* buffer = nullptr);
    // A copy of the other's value with a copy of its buffer.
    UTextEditorValue(const UTextEditorValue& other);
    ~UTextEditorValue() override;

    // The registered create function: a value over a new empty 16-bit buffer.
    static FObject* createInstance();

    UTextEditorBuffer* getBuffer() const { return buffer; }
    // The view's setBuffer swaps it; the value holds the new one (a reference
    // added) and drops the old.
    void setBuffer(UTextEditorBuffer* newBuffer);

    UTextEditorValue* clone() const override;
    // The buffer's text in the buffer's width.
    void toString(String& text) override;
    // To the native editor of the view that shows the buffer, as 16-bit text;
    // the buffer itself is unchanged.
    void fromString(const char16* text) override;

private:
    UTextEditorBuffer* buffer;
};

}  // namespace Kestrovan
