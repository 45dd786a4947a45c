// WideLiteralCache: the 16-bit forms of the framework's 8-bit literals, made
// once per process. The 16-bit constants of the source files (names, texts,
// separator characters) and of the format strings come from here.
#pragma once

#include <map>
#include <mutex>

#include "base/fstring.h"

namespace Kestrovan {

class WideLiteralCache {
public:
    // The cache, made on the first call; its copies are freed at process exit.
    static WideLiteralCache* instance();

    // The 16-bit copy of a zero-terminated literal, looked up by the literal's
    // address: the same literal always gives the same pointer, valid until the
    // process exits. Every byte becomes the unit of the same value (the literal
    // is read as ISO 8859-1, no code page applies).
    const char16* fromLiteral(const char* literal);
    // The byte's value as a 16-bit character (0xE9 gives 0x00E9).
    char16 fromChar(char8 c);

    // Frees every copy and both maps (at process exit).
    static void destroy();

private:
    WideLiteralCache() = default;
    void createMaps();

    std::map<const char*, char16*>* literals = nullptr;
    std::map<char8, char16>* characters = nullptr;
    // The maps are filled from any thread that formats or converts text.
    std::mutex lock;
};

}  // namespace Kestrovan
