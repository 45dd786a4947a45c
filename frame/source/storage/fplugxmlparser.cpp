/*
 * Lets a component drive the tokenizer and receive what it reads. init connects the stream and the
 * handler, parse runs the tokenizer, and its calls to startElement, endElement and characterData
 * pass on to the handler with this parser as first argument. The handler pointer is the shared
 * state: while it is null, parse and abort answer kNotInitialized, and once it is set, init
 * refuses another.
 */
#include "storage/fplugxmlparser.h"

#include "base/classfactory.h"
#include "containers/cmcontainer.h"
#include "containers/fstream.h"
#include "storage/fxmlattribute.h"

namespace Kestrovan {

namespace {

// Nameless class records, found by the interfaces' IDs.
MetaClass gXmlParserClass(nullptr, &FPlugXmlParser::create, IXmlParser::iid.bytes());
MetaClass gXmlParser2Class(nullptr, &FPlugXmlParser::create, IXmlParser2::iid.bytes());

}  // namespace

FObject* FPlugXmlParser::create() {
    return new FPlugXmlParser;
}

int32 FPlugXmlParser::getInterface(const FUID& iid, void** obj) {
    if (iid == FUnknown::iid || iid == IXmlParser::iid || iid == IXmlParser2::iid) {
        addReference();
        *obj = static_cast<IXmlParser2*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32 FPlugXmlParser::init(FUnknown* stream, IXmlParserHandler* newHandler) {
    if (handler)
        return kFailed;
    handler = newHandler;
    FObject* object = FObject::unknownToObject(stream);
    if (!object)
        return kInvalidArgument;
    bool isStream = object->isOfClass(FStream::kClassName, true);
    if (isStream)
        setInput(static_cast<FStream*>(object));
    // unknownToObject handed out a reference that is given back here, whether or not the object
    // proved to be a stream.
    object->dropReference();
    return isStream ? kOk : kInvalidArgument;
}

int32 FPlugXmlParser::parse(void* userData) {
    if (!handler)
        return kNotInitialized;
    return FXmlParser::parse(userData) ? kOk : kFailed;
}

int32 FPlugXmlParser::abort(int32 reason) {
    if (!handler)
        return kNotInitialized;
    // Reason 1 has its own error code and every other value counts as kMalformed. Nothing but the
    // code is set here.
    errorCode = reason == 1 ? kUnexpectedTagOrAttributes : kMalformed;
    return kOk;
}

int32 FPlugXmlParser::getCurrentElement(const char** name) {
    if (name)
        *name = getCurrentElementName();
    return kOk;
}

int32 FPlugXmlParser::setKeepWhitespace(int32 on) {
    if (on)
        options |= kKeepWhitespace;
    else
        options &= ~static_cast<uint32>(kKeepWhitespace);
    return kOk;
}

int32 FPlugXmlParser::setStopAfterRoot() {
    options |= kStopAfterRoot;
    return kOk;
}

int32 FPlugXmlParser::syncStreamPosition() {
    syncInputPosition();
    return kOk;
}

bool FPlugXmlParser::startElement(const char* name, CmContainer* attributes, int32 isEmpty,
                                  void* userData) {
    if (!handler)
        return false;
    int32 count = attributes ? attributes->getCount() : 0;
    // The arrays below have a fixed size on the stack, so the count is checked before they are
    // filled: 50 attributes pass, 51 refuse the tag.
    if (count > kMaxAttributes)
        return false;
    const char* names[kMaxAttributes];
    const char* values[kMaxAttributes];
    for (int32 i = 0; i < count; ++i) {
        auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
        // The handler receives pointers into the attributes' own strings, not copies.
        names[i] = attribute->name.chars8();
        values[i] = attribute->value.chars8();
    }
    return handler->startElement(this, name, count, names, values, isEmpty, userData) != 0;
}

bool FPlugXmlParser::endElement(const char* name, void* userData) {
    if (!handler)
        return false;
    return handler->endElement(this, name, userData) != 0;
}

void FPlugXmlParser::characterData(const char* text, int32 length, void* userData) {
    if (handler)
        handler->characterData(this, text, length, userData);
}

}  // namespace Kestrovan
