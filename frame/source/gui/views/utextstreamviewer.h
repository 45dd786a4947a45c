// UTextStreamViewer: a read-only view that shows a byte stream as lines of
// text without loading it. It indexes the start of every line once (CR,
// LF, CR LF and LF CR each end a line) and, when it draws, reads only the
// visible lines, splitting them into tokens of letters or of other visible
// bytes; tokens in its keyword list are drawn in the list's colour. It grows
// its frame to the text (never narrower) inside a scroll view.
#pragma once

#include <vector>

#include "gui/graphics/ufont.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FStream;
class UDrawPort;
class UKeywordList;

class UTextStreamViewer : public UView {
    FCLASS(UTextStreamViewer, UView)

public:
    // The least width of the view.
    static constexpr int32 kMinWidth = 2500;
    // The buffer the index is read through.
    static constexpr int32 kIndexBlockSize = 10240;

    // The font of kind 3 at 14, indent 1; then setStream.
    UTextStreamViewer(const URect& frame, FStream* stream);
    UTextStreamViewer(const UTextStreamViewer& other);
    ~UTextStreamViewer() override;
    CmObject* clone() const override { return new UTextStreamViewer(*this); }

    // Holds the stream (null: none) and indexes its lines; the selection is
    // cleared, and in an open window the view is sized, scrolled to the top
    // and redrawn.
    void setStream(FStream* stream);
    FStream* getStream() const { return stream; }
    void setFont(const UFont& font);
    const UFont& getFont() const { return font; }
    // Left indent in widths of a space.
    void setIndent(int32 indent);
    // One reference held; null: no token is coloured.
    void setKeywordList(UKeywordList* list);
    UKeywordList* getKeywordList() const { return keywords; }

    // Scrolls the enclosing scroll view to the line.
    void scrollToLine(int32 line);
    // Searches the lines from the first given on (case-sensitive) and
    // scrolls to the first that holds the text; false when none does.
    bool findText(const char16* text, int32 firstLine);

    int32 getLineCount() const { return int32(lineStarts.size()); }
    const std::vector<int64>& getLineStarts() const { return lineStarts; }
    int32 getLineHeight() const { return font.getSize(); }
    int64 getSelectionStart() const { return selectionStart; }
    int64 getSelectionLength() const { return selectionLength; }

    // Rebuilds the line index from the stream.
    void buildLineIndex();
    // Height for every line and one more; width at least 2500 and the
    // parent's visible width; never narrower than now.
    void updateSize();

    // The starts of the lines of the stream's bytes, read from position 0
    // through a buffered stream: 0, then the position after each line end
    // that a byte follows. A stream that cannot be read gives just 0.
    static void collectLineStarts(FStream* stream, std::vector<int64>& starts);

    void attached(UView* parent) override;
    // "UpdateSize" sizes an open view; 1.
    int32 handleMessage(FMessage& message) override;
    // With more than 5 lines the third line is selected; always taken.
    bool onMouseDown(const Point& where) override;
    void drawContent(const URect& region) override;
    // The drawing of drawContent on a port of the view.
    void drawText(UDrawPort& port, const URect& region);

private:
    // Sets the frame through the parent's child-size request.
    void requestFrame(const URect& newFrame);
    // Reads the line's bytes (up to its line end or the stream's end).
    bool readLine(int32 line, std::string& bytes);
    void scrollTo(int32 v);

    UKeywordList* keywords = nullptr;
    FStream* stream = nullptr;
    UFont font;
    int32 indent = 1;
    std::vector<int64> lineStarts;
    int64 selectionStart = 0;
    int64 selectionLength = 0;
};

}  // namespace Kestrovan
