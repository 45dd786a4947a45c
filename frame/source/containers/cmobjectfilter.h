// CmObjectFilter: a test that an object passes or fails. The views define the
// filters themselves (by class, by identity, ...); the object containers only
// ask them through accept.
#pragma once

namespace Kestrovan {

class CmObject;

class CmObjectFilter {
public:
    virtual ~CmObjectFilter() = default;

    // True when the object passes.
    virtual bool accept(CmObject* object) = 0;
};

}  // namespace Kestrovan
