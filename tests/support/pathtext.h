// Texts of paths and strings as UTF-16, for comparisons in tests.
#pragma once

#include <string>

#include "containers/cmstring.h"
#include "storage/fpath.h"

namespace KestrovanTest {

inline std::u16string utf16Of(const Kestrovan::String& string) {
    return std::u16string(string.chars16());
}

inline std::u16string fullPathOf(const Kestrovan::FPath& path) {
    Kestrovan::FString full;
    path.getFullPath(full);
    return utf16Of(full);
}

}  // namespace KestrovanTest
