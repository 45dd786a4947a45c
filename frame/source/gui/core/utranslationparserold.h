// UTranslationParserOld: the reader of translation documents that are not
// UTF-8. A small tokenizer for the part of XML the format needs (elements,
// double-quoted attributes, text, comments and processing instructions; no
// entities) that checks the format's nesting itself, converts keys and texts
// to 16-bit text and hands them to a receiver:
//
//   <Translation>
//     <LanguageTable><language key="de">Deutsch</language></LanguageTable>
//     <StringTable><String Key="File"><de>Datei</de></String></StringTable>
//   </Translation>
//
// Keys and language names are in the default code page, texts in code page
// 1252, those of "jp" in code page 932 and taken byte for byte. In values and
// texts a backslash followed by n or t stands for a line feed or a tab, one
// followed by "<", a backslash or a double quote for that character.
//
// Each level of nesting reads into a work area of its own; a document nested
// deeper than kMaxDepth levels is refused.
#pragma once

#include <memory>
#include <vector>

#include "base/ftypes.h"

namespace Kestrovan {

class ITranslationReceiver;

class UTranslationParserOld {
public:
    enum : int32 { kWorkAreaSize = 32000, kMaxAttributes = 8, kMaxDepth = 32 };

    UTranslationParserOld(ITranslationReceiver* receiver, const void* data, int32 size,
                          bool collectLanguages);
    virtual ~UTranslationParserOld();

    UTranslationParserOld(const UTranslationParserOld&) = delete;
    UTranslationParserOld& operator=(const UTranslationParserOld&) = delete;

    // Reads the content of the element of that name up to its end tag, or the
    // whole document for null. False on the first error.
    bool parse(const char* closingName);
    // The format's rules for one element; reads its content when it is open.
    bool onElement(const char* name, bool empty, int32 count, const char* const* names,
                   const char* const* values);
    // Delivers text read in the current context.
    bool onText(const char* text);

    // After a failure: the message (null when the failure has none), the
    // byte offset of the failure and the lines counted up to it.
    const char* getErrorMessage() const { return errorMessage; }
    int32 getErrorOffset() const { return static_cast<int32>(position - begin); }
    int32 getLineCount() const { return lineCount; }
    const uint8* getBegin() const { return begin; }
    const uint8* getEnd() const { return end; }

protected:
    // One byte on; the current character is 0 at or past the end.
    virtual void nextChar();

private:
    // A level's work area and how much of it is taken.
    struct WorkArea {
        char* bytes;
        int32 used;
    };

    void fail(const char* message);
    void skipWhiteSpace();
    char* readName(WorkArea& area);
    char* readAttributeValue(WorkArea& area);
    bool readText(WorkArea& area);
    bool skipProcessingInstruction(WorkArea& area);
    bool skipComment(WorkArea& area);
    bool readElement(WorkArea& area);
    bool readContent(const char* closingName, bool raw);

    ITranslationReceiver* receiver;
    const uint8* begin;
    const uint8* end;
    const uint8* position;
    const char* errorMessage = nullptr;
    int32 current = 0;
    bool inStringTable = false;
    bool inLanguageTable = false;
    const char* language = nullptr;
    const char* key = nullptr;
    int32 lineCount = 0;
    bool rawText = false;
    bool collectLanguages;
    int32 depth = 0;
    std::vector<char16> keyBuffer;
    std::vector<char16> textBuffer;
};

}  // namespace Kestrovan
