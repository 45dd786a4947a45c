/*
 * Keeps an ordered list of converters and one of file filters, and answers requests by walking
 * them from the front. canConvert and convert rely on the converters alone, while canConvertTo and
 * convertTo fall back on the object's own class. The process-wide registry is reached through
 * Converter::instance and starts with the converter for native paths and file URLs, so that one is
 * asked before those added later. Objects handed in for conversion are borrowed, while a converted
 * result carries a reference that the caller must drop.
 */
#include "gui/values/uconverter.h"

#include <cstring>

#include "storage/fnpath.h"
#include "storage/furl.h"

namespace Kestrovan {

const FUID IObjectConverter::iid{0x674F2C33, 0x3D884CB1, 0x846E5342, 0x1B17F64D};

namespace {

// The file layer's converter of native paths and "file" URLs, as a
// registered converter.
class UrlPathObjectConverter : public FObject, public IObjectConverter {
public:
    int32 getInterface(const FUID& id, void** obj) override {
        if (supplyInterface<IObjectConverter>(this, id, obj))
            return kResultOk;
        return FObject::getInterface(id, obj);
    }
    // Both bases descend from FUnknown; these two overrides send calls through either face to the
    // one count in FObject.
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    // Gives 0 or 1 and never kStopAsking, so the registry goes on to its other converters when
    // this one declines.
    int32 canConvert(FUnknown* object, const char* targetClass) override {
        CmObject* source = asCmObject(object);
        return source && UrlPathConverter::canConvert(source, targetClass) ==
                             UrlPathConverter::kCanConvert
                   ? kCanConvert
                   : kCannotConvert;
    }
    FUnknown* convert(FUnknown* object, const char* targetClass) override {
        CmObject* source = asCmObject(object);
        if (!source)
            return nullptr;
        CmObject* made = UrlPathConverter::convert(source, targetClass);
        return made ? static_cast<FUnknown*>(static_cast<FObject*>(made)) : nullptr;
    }

private:
    static CmObject* asCmObject(FUnknown* object) {
        FObject* found = objectOfClass(object, CmObject::kClassName);
        // The downcast is valid because objectOfClass has just checked for CmObject or a class
        // derived from it.
        return static_cast<CmObject*>(found);
    }
};

// Built during static initialisation, so that the registry is there before
// any start-up code asks for it; the path converter is registered once.
Converter& registry() {
    // A function-local static is built on the first call, so another file's static initialiser may
    // get here before kBuiltAtStart has been set.
    static Converter converter;
    static bool pathConverterAdded = false;
    if (!pathConverterAdded) {
        pathConverterAdded = true;
        converter.addConverter(new UrlPathObjectConverter);
    }
    return converter;
}

[[maybe_unused]] Converter* const kBuiltAtStart = &registry();

}  // namespace

// The result is borrowed: it stays valid only while the caller keeps its own reference to the
// object.
FObject* objectOfClass(FUnknown* object, const char* className) {
    FObject* found = FObject::unknownToObject(object);
    if (!found)
        return nullptr;
    found->dropReference();  // the caller holds the object
    return found->isOfClass(className, true) ? found : nullptr;
}

Converter* Converter::instance() {
    return &registry();
}

void Converter::addConverter(IObjectConverter* converter) {
    if (!converter)
        return;
    converters.emplace_back(converter);
    converter->dropReference();  // the list's reference stands for the caller's
}

bool Converter::canConvert(FUnknown* object, const char* targetClass) {
    for (const IPtr<IObjectConverter>& converter : converters) {
        int32 answer = converter->canConvert(object, targetClass);
        if (answer == IObjectConverter::kCanConvert)
            return true;
        if (answer == IObjectConverter::kStopAsking)
            return false;
    }
    return false;
}

// Unlike canConvert, this passes over kStopAsking: with answers 1, 4 and 0 in list order,
// canConvert says false while convert uses the third converter.
FUnknown* Converter::convert(FUnknown* object, const char* targetClass) {
    for (const IPtr<IObjectConverter>& converter : converters)
        if (converter->canConvert(object, targetClass) == IObjectConverter::kCanConvert)
            return converter->convert(object, targetClass);
    return nullptr;
}

bool Converter::canConvertTo(FUnknown* object, const char* targetClass) {
    for (const IPtr<IObjectConverter>& converter : converters) {
        int32 answer = converter->canConvert(object, targetClass);
        if (answer == IObjectConverter::kCanConvert)
            return true;
        // This ends only the round of converters; an object that is already of the class still
        // counts as convertible.
        if (answer == IObjectConverter::kStopAsking)
            break;
    }
    return object && objectOfClass(object, targetClass) != nullptr;
}

FUnknown* Converter::convertTo(FUnknown* object, const char* targetClass) {
    for (const IPtr<IObjectConverter>& converter : converters) {
        if (converter->canConvert(object, targetClass) != IObjectConverter::kCanConvert)
            continue;
        if (FUnknown* made = converter->convert(object, targetClass))
            return made;
        break;  // the converter that claimed the object gave nothing
    }
    if (FObject* own = object ? objectOfClass(object, targetClass) : nullptr) {
        // objectOfClass lends its pointer, but callers of convertTo drop what they get, so the
        // object needs a reference added here.
        own->addReference();
        return own;
    }
    return nullptr;
}

// References change hands as in addConverter. Duplicates are not filtered out; the searches below
// return the earliest match.
void Converter::addFileFilter(UFileFilter* filter) {
    if (!filter)
        return;
    filters.emplace_back(filter);
    filter->dropReference();
}

UFileFilter* Converter::getFileFilter(int32 index) const {
    if (index < 0 || index >= int32(filters.size()))
        return nullptr;
    UFileFilter* filter = filters[size_t(index)];
    return filter->isOfClass(UFileFilter::kClassName, true) ? filter : nullptr;
}

UFileFilter* Converter::findFileFilter(const FFileType& type) const {
    for (const IPtr<UFileFilter>& filter : filters)
        if (filter->isOfClass(UFileFilter::kClassName, true) && filter->getFileType().matches(type))
            return filter;
    return nullptr;
}

UFileFilter* Converter::findFileFilterByName(const char* name) const {
    if (!name)
        return nullptr;
    // The comparison is exact, so "Text" does not find a filter named "text".
    for (const IPtr<UFileFilter>& filter : filters)
        if (filter->isOfClass(UFileFilter::kClassName, true) &&
            std::strcmp(filter->getName(), name) == 0)
            return filter;
    return nullptr;
}

CmObject* Converter::clone() const {
    // The copied list already holds the path converter, so nothing has to be registered again.
    auto* copy = new Converter;
    copy->converters = converters;
    copy->filters = filters;
    return copy;
}

}  // namespace Kestrovan
