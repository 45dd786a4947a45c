// UTranslationXmlHandlerNew: reads a UTF-8 translation document from the XML
// parser and hands its languages and translations to a receiver.
//
//   <Translation>
//     <LanguageTable><language key="de">Deutsch</language></LanguageTable>
//     <StringTable><String Key="File"><de>Datei</de></String></StringTable>
//   </Translation>
//
// A backslash followed by n or t in keys and texts stands for a line feed or
// a tab. The handler makes the parse fail by stopping the parser.
#pragma once

#include <string>

#include "storage/xmlhandler.h"

namespace Kestrovan {

class ITranslationReceiver;

class UTranslationXmlHandlerNew : public XmlHandler {
    CMCLASS(UTranslationXmlHandlerNew, XmlHandler)

public:
    enum State : int32 {
        kOutside = 0,
        kInLanguageTable = 1,
        kInLanguage = 2,
        kInStringTable = 3,
        kInString = 4
    };

    UTranslationXmlHandlerNew(ITranslationReceiver* receiver, bool collectLanguages);

    void startElement(INewXmlParser* parser, const char* name, const char** attributes) override;
    void endElement(INewXmlParser* parser, const char* name) override;
    void characterData(INewXmlParser* parser, const char* text, int32 length) override;

    // A backslash followed by n becomes a line feed, followed by t a tab.
    static void unescape(std::u16string& text);

private:
    ITranslationReceiver* receiver;
    bool collectLanguages;
    std::string characters;
    std::string languageCode;
    std::u16string key;
    int32 state = kOutside;
};

}  // namespace Kestrovan
