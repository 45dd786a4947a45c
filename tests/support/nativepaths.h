// Native paths of test files: made from POSIX texts and released by scope.
#pragma once

#include <memory>
#include <string>

#include "storage/fnpath.h"

namespace KestrovanTest {

struct PathRelease {
    void operator()(Kestrovan::FPath* path) const { path->dropReference(); }
};
using PathPtr = std::unique_ptr<Kestrovan::FNPath, PathRelease>;

inline PathPtr nativePath(const std::string& posix, int16_t kind = Kestrovan::FPath::kFile) {
    PathPtr path(new Kestrovan::FNPath(kind));
    path->setFromPosixPath(posix.c_str());
    return path;
}

inline std::string posixOf(const Kestrovan::FPath* path) {
    char text[Kestrovan::FNPath::kPosixBufferSize];
    auto* native = static_cast<const Kestrovan::FNPath*>(path);
    return path && native->getPosixPath(text) ? text : "";
}

}  // namespace KestrovanTest
