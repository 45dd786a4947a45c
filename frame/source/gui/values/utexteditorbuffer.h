// UTextEditorBuffer: the text a text editor edits, held as 8-bit or 16-bit
// text in a growable byte block (16-bit text in host order, two bytes a
// character; the fill size is in bytes in both widths), with the cursor as
// last taken from the view and the one view that shows it. It is stored in
// object archives and attribute trees, tells UTF-8 texts from others when
// they are loaded and exchanges its text with its view. Line ends pass
// through unchanged; no byte-order mark is ever written.
#pragma once

#include "base/fstring.h"
#include "containers/cmbuffer.h"
#include "containers/ffiletype.h"

namespace Kestrovan {

class UTextEditorBuffer;

// What the buffer asks of the view that shows it; the text editor view
// answers it.
class ITextEditorBufferView {
public:
    // Replaces the buffer's bytes (and width) with the native editor's text.
    virtual void storeTextToBuffer(UTextEditorBuffer& buffer) = 0;
    // The native editor's insertion point in characters.
    virtual int32 getCursor() = 0;
    // Shows text of byteCount bytes: 16-bit when wide, else 8-bit.
    virtual void setNativeText(const void* text, uint32 byteCount, bool wide) = 0;

protected:
    ~ITextEditorBufferView() = default;
};

class UTextEditorBuffer : public CmBuffer {
    CMCLASS(UTextEditorBuffer, CmBuffer)

public:
    // The code page of UTF-8 text.
    static constexpr uint32 kUtf8CodePage = 65001;
    // Leading bytes searched for an encoding declaration.
    static constexpr uint32 kDeclarationWindow = 128;

    // Empty, no view, cursor 0; 16-bit text when wide is not 0.
    explicit UTextEditorBuffer(int32 wide = 1);
    ~UTextEditorBuffer() override;

    // The registered create function: an empty 16-bit buffer.
    static FObject* create();

    // The file type "Text File" ("TXT", extension "txt"), registered once.
    static const FFileType& getTextFileType();

    bool isWide() const { return wide != 0; }
    int32 getCursor() const { return cursor; }
    void setCursor(int32 position) { cursor = position; }
    ITextEditorBufferView* getView() const { return view; }
    // Set by the view that shows the buffer; not owned.
    void setView(ITextEditorBufferView* newView) { view = newView; }
    // Characters of the text (bytes / 2 for 16-bit text).
    uint32 getCharCount() const { return wide ? getUsedSize() / 2 : getUsedSize(); }

    // In-place conversion to 16-bit text from the code page (true at once
    // when already 16-bit) and to 8-bit text in the code page (true at once
    // when already 8-bit). A failure leaves the bytes and the width.
    bool widen(uint32 codePage) override;
    bool narrow(uint32 codePage) override;

    // 8-bit text beginning with the UTF-8 mark (removed) or declaring
    // encoding="utf-8" (any case) within its first 128 bytes becomes 16-bit
    // text from UTF-8. Texts of 3 bytes or fewer and 16-bit texts are left.
    void detectEncoding();

    // Width from the argument, fill size 0 (the capacity stays).
    void reset(int32 newWide);
    // The other's bytes, fill size, grow step and width; view and cursor stay.
    void assign(const UTextEditorBuffer& other);

    // Whether any character is a letter or a digit 0-9. In 8-bit text only
    // ASCII letters and digits count.
    bool containsAlphanumeric() const;
    // The first maxChars characters with line ends and tabs as spaces,
    // trimmed of white space; true when that is not empty.
    bool getPreviewText(String& result, int32 maxChars) const;

    // Takes the view's text and cursor (nothing without a view).
    void syncFromView();
    // Gives the text, after detectEncoding, to the view (nothing without one).
    void pushToView();

    // The archive form: five zero words (an empty buffer to readers of the
    // old form), then the attribute tree. Reading takes either form by the
    // class version.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    // "Cursor" (integer) and "Text" (a text of the buffer's width). Text
    // values end at a zero character, so a text holding one also goes
    // whole into "TextUnits" (bytes) and "TextWide" (0 or 1), which win
    // over "Text" when read. Reading also takes the older "Data" bytes
    // (8-bit text in the process code page), which win over both.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    // A copy of the bytes, cursor and width, shown by no view.
    UTextEditorBuffer* clone() const override;

private:
    // Replaces the bytes with the 16-bit form of size bytes of 8-bit text in
    // the process code page (up to the first zero byte). False, with nothing
    // changed, when they cannot be converted.
    bool takeLegacyText(const uint8* bytes, uint32 size);
    // Takes the whole text that saveAttributes stores beside "Text" when
    // the text holds a zero character; false, with nothing changed, when
    // the tree has none (or it does not fit its width).
    bool takeWholeText(FAttributes& attributes);
    void showInView();

    ITextEditorBufferView* view = nullptr;
    int32 cursor = 0;
    int32 wide = 1;
};

}  // namespace Kestrovan
