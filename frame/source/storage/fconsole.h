// FConsole: the base of consoles that show text and read keys, with a few
// cursor and colour operations. FConsole::write may be called from any
// thread: with a messenger the text reaches the console on the main thread
// as the message "DeferWrite", else it is written at once. FStdConsole: the
// console over the process's standard output and input (or two handles of
// the caller's), writing text as UTF-8.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "base/fstring.h"
#include "base/rect.h"
#include "containers/cmobject.h"
#include "storage/fmessagereceiverpart.h"

namespace Kestrovan {

// The console as components see it.
class IConsole : public FUnknown {
public:
    // 5E0C7B12A39F4D6E8B21F07C9A4D3E58
    static constexpr FUID iid{0x5E0C7B12, 0xA39F4D6E, 0x8B21F07C, 0x9A4D3E58};
    // Writes the 8-bit (UTF-8) text; 0.
    virtual int32 write(const char* text) = 0;

protected:
    ~IConsole() = default;
};

class FConsole : public CmObject, public IConsole {
    FCLASS(FConsole, CmObject)

public:
    // The message that carries a deferred text, its CmString under
    // kTextKey.
    static constexpr const char* kDeferWriteMessage = "DeferWrite";
    static constexpr const char* kTextKey = "CmString";

    // Colours 7 on 0.
    FConsole();
    // Takes back the texts still posted to it.
    ~FConsole() override;

    int32 getInterface(const FUID& id, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // Writes the text now; its result is the console's own.
    virtual int32 writeNow(const char16* text) = 0;
    virtual void newLine() { writeNow(u"\n"); }
    // One character typed; 0 when none.
    virtual char16 readChar() = 0;
    // The characters up to (without) a CR or the end; the length.
    virtual int32 readLine(String& line);
    virtual int32 reserved1() { return 0; }
    // The size in columns (h) and lines (v); the base leaves the point.
    virtual Point& getSize(Point& size) { return size; }
    virtual void reserved2() {}
    virtual void beginLine(int32 /*line*/) {}
    virtual void setForeground(int32 colour) { foreground = colour; }
    virtual void setBackground(int32 colour) { background = colour; }
    virtual void swapColors();
    virtual Point& getCursor(Point& cursor) { return cursor; }
    virtual void setCursor(const Point& /*cursor*/) {}
    virtual void reserved3() {}
    virtual bool isAvailable() { return true; }
    virtual void reserved4() {}
    // The 8-bit (UTF-8) text through write; 0.
    virtual int32 write8(const char* text);
    // The 16-bit format (String::formatV16) through writeNow.
    virtual int32 printV(const char16* format, va_list args);

    // From any thread: an empty text writes nothing; with a messenger the
    // text is posted to this console, else written at once.
    void write(const char16* text);
    // IConsole
    int32 write(const char* text) override { return write8(text); }
    int32 print(const char16* format, ...);

    // "DeferWrite": its text to writeNow, 1 (-1 without a text); 0 for any
    // other message.
    int32 receiveMessage(IMessage* message);

    int32 getForeground() const { return foreground; }
    int32 getBackground() const { return background; }

protected:
    FConsole(const FConsole& other);

    int32 foreground = 7;
    int32 background = 0;

private:
    FMessageReceiverPart<FConsole> receiverPart{*this};
};

class FStdConsole : public FConsole {
    FCLASS(FStdConsole, FConsole)

public:
    // Over the process's standard output and input.
    FStdConsole();
    // Over the caller's handles (either may be null); they are not closed.
    FStdConsole(FILE* output, FILE* input);

    // With an output and a text of at least one character: the text as UTF-8,
    // answering its length; else 0.
    int32 writeNow(const char16* text) override;
    // One byte of the input; 0 without an input or at its end.
    char16 readChar() override;
    // 80 by 25 with an output, else 0 by 0.
    Point& getSize(Point& size) override;
    // With an output: a new line, then the cursor to column 0 of the line.
    void beginLine(int32 line) override;
    Point& getCursor(Point& cursor) override;
    bool isAvailable() override { return output != nullptr; }
    int32 printV(const char16* format, va_list args) override;

    FStdConsole* clone() const override { return new FStdConsole(*this); }

private:
    FStdConsole(const FStdConsole& other) = default;

    FILE* output;
    FILE* input;
};

}  // namespace Kestrovan
