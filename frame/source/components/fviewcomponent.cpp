/*
 * Implements the view component entries and the part of the component registry that stores, counts
 * and calls them. An entry matches when its view type is equal and the object is of its class;
 * createView then calls the entry's function with the object and the caller's argument.
 */
#include "components/fviewcomponent.h"

#include "components/fcomponentregistry.h"

namespace Kestrovan {

MetaClass FViewComponent::metaClass("FViewComponent", &FViewComponent::create, nullptr,
                                    &CmObject::metaClass);

// Null names become empty strings, since a std::string must not be built from null.
FViewComponent::FViewComponent(const char* className, const char* viewType,
                               CreateFunction createFunction)
    : className(className ? className : ""),
      viewType(viewType ? viewType : ""),
      createFunction(createFunction) {}

CmObject* FViewComponent::clone() const {
    return new FViewComponent(className.c_str(), viewType.c_str(), createFunction);
}

FObject* FViewComponent::create() {
    return new FViewComponent;
}

// The registry's view components.

bool FComponentRegistry::registerViewComponent(const char* className, const char* viewType,
                                               FViewComponent::CreateFunction createFunction) {
    // The list keeps the reference that new gives, until removeAllViewComponents drops it. Entries
    // are not compared, so registering the same one twice adds it twice.
    viewComponents.push_back(new FViewComponent(className, viewType, createFunction));
    return true;
}

int32 FComponentRegistry::countViews(FObject* object, const char* viewType) const {
    if (!object || !viewType)
        return 0;
    int32 count = 0;
    // Passing true lets entries for base classes count as well.
    for (FViewComponent* view : viewComponents)
        if (view->viewType == viewType && object->isOfClass(view->className.c_str(), true))
            count++;
    return count;
}

FObject* FComponentRegistry::createView(FObject* object, void* argument, const char* viewType,
                                        int32 index) {
    if (!object || !viewType)
        return nullptr;
    // Views of the object's own class first, then of the classes it derives
    // from; index counts the matches of both walks in turn. An entry whose
    // function already made nothing is not asked twice.
    FViewComponent* asked = nullptr;
    for (bool bases : {false, true}) {
        for (FViewComponent* view : viewComponents) {
            if (view == asked || view->viewType != viewType ||
                !object->isOfClass(view->className.c_str(), bases))
                continue;
            // Each match passed over lowers index, and the match that finds it at 0 is taken. If
            // that entry makes nothing in the first walk, index is already -1, so the second walk
            // takes its first match other than asked.
            if (index-- > 0)
                continue;
            FObject* made = view->createFunction ? view->createFunction(object, argument) : nullptr;
            // The second walk's answer is final, even when it is null.
            if (made || bases)
                return made;
            asked = view;
            break;
        }
    }
    return nullptr;
}

void FComponentRegistry::removeAllViewComponents() {
    for (FViewComponent* view : viewComponents) view->dropReference();
    viewComponents.clear();
}

}  // namespace Kestrovan
