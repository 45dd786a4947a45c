/*
 * Builds a service on request and fixes its answers from the shared name lists.
 */
#include "support/testscripting.h"

#include <algorithm>

#include "components/fcomponentdescription.h"

namespace KestrovanTest {

namespace {

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Kestrovan::FUnknown* TestService::make(Kestrovan::FUnknown*,
                                       Kestrovan::FComponentDescription* description) {
    auto* service = new TestService(description ? description->getName8() : "");
    // The lists are read only at creation, so a name added later leaves existing services
    // unchanged.
    service->answersLifecycle = !listed(silent, service->name);
    if (listed(failing, service->name))
        service->initializeAnswer = Kestrovan::kResultFalse;
    if (listed(refusing, service->name))
        service->terminateAnswer = Kestrovan::kResultFalse;
    // Adds no reference, so an entry is valid only while someone else holds the service.
    made.push_back(service);
    return static_cast<FObject*>(service);
}

}  // namespace KestrovanTest
