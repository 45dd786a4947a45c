// The native multi-line text editor behind a text editor view: the platform
// layer makes it for a platform control of class "UTextEditorView" and the
// view reaches it through this interface (getInterface on the native
// control) to set and read the text, the selection and the caret, to set
// the font and the colours, to search and to pass the edit commands.
// Positions and lengths count 16-bit characters; a selection is a start and
// an end (the end excluded). The editor keeps its own undo history and tells
// the framework nothing by itself.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class Buffer;
class UColor;
class UFont;

class IPlatformTextEditorControl : public FUnknown {
public:
    static constexpr FUID iid{0xF0B6D57D, 0x22D04286, 0x84FB1D13, 0x6212B7F1};

    // Search options of find.
    enum FindOptions : int32 { kMatchCase = 0x1, kWholeWord = 0x2 };

    virtual void setBackgroundColor(const UColor& color) = 0;
    // Also the text colour (the font's colour).
    virtual void setFont(const UFont& font) = 0;
    virtual int32 getTextLength() = 0;
    // Replaces the whole text: 16-bit text when wide, else 8-bit text in the
    // process code page; both terminated. Null text: nothing.
    virtual void setText(const void* text, bool wide) = 0;
    // Appends the whole text: wide, as 16-bit text with its terminator; else
    // narrowed to the process code page without terminator.
    virtual void getText(Buffer& out, bool wide) = 0;
    // Nothing unless 0 <= start <= end <= length.
    virtual void setSelection(int32 start, int32 end) = 0;
    virtual void scrollToLine(int32 line) = 0;
    // -1 where lines are not counted.
    virtual int32 getLineOfPosition(int32 position) = 0;
    virtual bool getSelection(int32& start, int32& end) = 0;
    // Appends the selection as 16-bit text without terminator.
    virtual bool getSelectedText(Buffer& out) = 0;
    // An empty selection there; nothing outside the text.
    virtual void setCaret(int32 position) = 0;
    virtual int32 getCaret() = 0;
    // Searches forward from `from` (below 0: from the end of the current
    // selection) and, when nothing follows, from the start of the text;
    // selects and shows the match. True when one was found.
    virtual bool find(const char16* text, int32 options, int32 from) = 0;
    // "Undo", "Redo", "Cut", "Copy", "Paste", "Select All" (whole names,
    // case-sensitive): true; any other name false.
    virtual bool doCommand(const char* name) = 0;

protected:
    ~IPlatformTextEditorControl() = default;
};

}  // namespace Kestrovan
