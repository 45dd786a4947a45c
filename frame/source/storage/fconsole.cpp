/*
 * Brings the text calls of a console down to one primitive, writeNow, which a derived console
 * supplies. print formats through the virtual printV and reaches writeNow on the calling thread,
 * while write and write8 go by way of the messenger when there is one, and receiveMessage hands
 * the text on. A deferred text can therefore appear after a print that was called later. The stdio
 * console ends the path by narrowing the text to UTF-8 and flushing it.
 */
#include "storage/fconsole.h"

#include "base/classfactory.h"
#include "containers/cmstring.h"

namespace Kestrovan {

FConsole::FConsole() = default;

// receiverPart is not in the list, so its default initialiser binds it to the new console and not
// to the one copied from.
FConsole::FConsole(const FConsole& other)
    : CmObject(), foreground(other.foreground), background(other.background) {}

FConsole::~FConsole() {
    if (IMessenger* messenger = getMessenger())
        messenger->cancel(static_cast<FObject*>(this), nullptr);
}

int32 FConsole::getInterface(const FUID& id, void** obj) {
    if (supplyInterface<IConsole>(this, id, obj) || receiverPart.supply(id, obj))
        return kResultOk;
    return CmObject::getInterface(id, obj);
}

int32 FConsole::readLine(String& line) {
    line.assignText16(u"");
    // A 0 from readChar ends the line as a CR does, so an empty line and the end of input both
    // give 0. A line feed is kept: after a, b, 13, 10 the line is "ab" and the next one starts
    // with the 10.
    for (char16 c; (c = readChar()) != 0 && c != 13;) line.appendChar16(c);
    return line.length();
}

void FConsole::swapColors() {
    int32 previous = foreground;
    foreground = background;
    background = previous;
}

int32 FConsole::write8(const char* text) {
    String wide;
    if (text && !wide.assignUtf8(text))
        wide.widen(0);
    write(wide.chars16());
    return 0;
}

int32 FConsole::printV(const char16* format, va_list args) {
    String text;
    text.formatV16(format, args);
    return writeNow(text.chars16());
}

int32 FConsole::print(const char16* format, ...) {
    va_list args;
    va_start(args, format);
    int32 result = printV(format, args);
    va_end(args);
    return result;
}

void FConsole::write(const char16* text) {
    if (!text || !text[0])
        return;
    IMessenger* messenger = getMessenger();
    IMessage* message = messenger ? createMessage(kDeferWriteMessage) : nullptr;
    if (!message) {
        writeNow(text);
        return;
    }
    auto* copy = new CmString(text);
    message->setUnknown(kTextKey, static_cast<FObject*>(copy));
    // The local reference is given up only after setUnknown, as the copy must be alive when it is
    // handed over.
    copy->dropReference();
    if (messenger->post(static_cast<FObject*>(this), message) != kResultOk)
        message->dropReference();
}

int32 FConsole::receiveMessage(IMessage* message) {
    if (!message || !message->isMessage(kDeferWriteMessage))
        return 0;
    FObject* object = FObject::unknownToObject(message->getUnknown(kTextKey));
    if (!object)
        return -1;
    int32 result = -1;
    if (object->isOfClass(CmString::kClassName, true)) {
        auto* text = static_cast<CmString*>(object);
        String wide(*text);
        wide.widen(0);
        writeNow(wide.chars16());
        result = 1;
    }
    object->dropReference();
    return result;
}

FStdConsole::FStdConsole() : FStdConsole(stdout, stdin) {}

FStdConsole::FStdConsole(FILE* output, FILE* input) : output(output), input(input) {}

int32 FStdConsole::writeNow(const char16* text) {
    if (!output || !text || !text[0])
        return 0;
    String utf8(text);
    utf8.narrow(65001);
    const char* bytes = utf8.chars8();
    if (!bytes)
        return 0;
    std::fputs(bytes, output);
    std::fflush(output);
    return ConstString(text).length();
}

char16 FStdConsole::readChar() {
    if (!input)
        return 0;
    int c = std::fgetc(input);
    // Each byte becomes a character of its own, so a two-byte UTF-8 sequence arrives as two
    // characters.
    return c == EOF ? 0 : static_cast<char16>(static_cast<uint8>(c));
}

Point& FStdConsole::getSize(Point& size) {
    size.h = output ? 80 : 0;
    size.v = output ? 25 : 0;
    return size;
}

void FStdConsole::beginLine(int32 line) {
    if (!output)
        return;
    writeNow(u"\n");
    setCursor(Point(0, line));
}

Point& FStdConsole::getCursor(Point& cursor) {
    cursor.h = 0;
    cursor.v = 0;
    return cursor;
}

int32 FStdConsole::printV(const char16* format, va_list args) {
    return output ? FConsole::printV(format, args) : 0;
}

}  // namespace Kestrovan
