// Native paths of test files: made from POSIX texts and released by scope,
// and their texts read back as UTF-8.
#pragma once

#include <string>

#include "containers/iptr.h"
#include "storage/fnpath.h"

namespace KestrovanTest {

using PathPtr = Kestrovan::Held<Kestrovan::FNPath>;

inline PathPtr nativePath(const std::string& posix, int16_t kind = Kestrovan::FPath::kFile) {
    PathPtr path(new Kestrovan::FNPath(kind));
    path->setFromPosixPath(posix.c_str());
    return path;
}

// A text as UTF-8; empty when it does not convert.
inline std::string text8(const Kestrovan::ConstString& text) {
    Kestrovan::String copy(text);
    copy.narrow(65001);
    return copy.chars8() ? copy.chars8() : "";
}

inline std::string posixOf(const Kestrovan::FPath* path) {
    char text[Kestrovan::FNPath::kPosixBufferSize];
    auto* native = static_cast<const Kestrovan::FNPath*>(path);
    return path && native->getPosixPath(text) ? text : "";
}

}  // namespace KestrovanTest
