/*
 * Binds a view to a text buffer: the value holds one counted reference to a buffer, which is never
 * null, so the methods use it without a test. Reading copies the buffer's text out; writing goes
 * past the buffer to its view, and is dropped when no view shows it.
 */
#include "gui/values/utexteditorvalue.h"

namespace Kestrovan {

// 32EFCFF0-C281-4E9D-942E-ECED219C4688
const uint8 UTextEditorValue::kClassID[16] = {0x32, 0xEF, 0xCF, 0xF0, 0xC2, 0x81, 0x4E, 0x9D,
                                              0x94, 0x2E, 0xEC, 0xED, 0x21, 0x9C, 0x46, 0x88};

MetaClass UTextEditorValue::metaClass(nullptr, &UTextEditorValue::createInstance,
                                      UTextEditorValue::kClassID, &UValue::metaClass);

UTextEditorValue::UTextEditorValue(UTextEditorBuffer* given)
    : buffer(given ? given : new UTextEditorBuffer(1)) {
    // Only a buffer handed in needs a reference added; the new one made above brings its own,
    // which the destructor drops.
    if (given)
        given->addReference();
}

UTextEditorValue::UTextEditorValue(const UTextEditorValue& other)
    : UValue(other), buffer(other.buffer->clone()) {}

UTextEditorValue::~UTextEditorValue() {
    buffer->dropReference();
}

FObject* UTextEditorValue::createInstance() {
    return new UTextEditorValue(nullptr);
}

void UTextEditorValue::setBuffer(UTextEditorBuffer* newBuffer) {
    if (!newBuffer || newBuffer == buffer)
        return;
    newBuffer->addReference();
    buffer->dropReference();
    buffer = newBuffer;
}

UTextEditorValue* UTextEditorValue::clone() const {
    return new UTextEditorValue(*this);
}

void UTextEditorValue::toString(String& text) {
    const char* bytes = reinterpret_cast<const char*>(buffer->getData());
    const uint32 size = buffer->getUsedSize();
    if (!bytes || size == 0) {
        text = buffer->isWide() ? String(u"") : String("");
        return;
    }
    if (buffer->isWide())
        text = String(reinterpret_cast<const char16*>(bytes), int32(size / 2), true);
    else
        text = String(bytes, int32(size), true);
}

void UTextEditorValue::fromString(const char16* text) {
    ITextEditorBufferView* view = buffer->getView();
    if (!view || !text)
        return;
    // Counted in 16-bit units without the terminator, then doubled into bytes: a text of 6 units
    // goes as 12.
    uint32 length = 0;
    while (text[length]) length++;
    view->setNativeText(text, length * 2, true);
}

}  // namespace Kestrovan
