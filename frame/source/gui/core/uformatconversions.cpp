#include "gui/core/uformatconversions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Kestrovan {

namespace {

// One argument: its place (1-based) and its type.
typedef std::pair<int32, std::string> Argument;

bool isDigit(char16 c) {
    return c >= u'0' && c <= u'9';
}

// Reads digits followed by '$' at p: the place, with p moved past the '$';
// else 0 and p unchanged.
int32 readPlace(const char16*& p) {
    const char16* q = p;
    int32 place = 0;
    while (isDigit(*q) && place < 100000) place = place * 10 + (*q++ - u'0');
    if (q == p || *q != u'$' || place == 0)
        return 0;
    p = q + 1;
    return place;
}

// The type class of a conversion character: integers promoted to int share
// one, so do the floating ones; unknown characters stand for themselves.
std::string typeOf(const std::string& length, char16 conversion) {
    switch (conversion) {
        case u'd':
        case u'i':
        case u'o':
        case u'u':
        case u'x':
        case u'X':
            return length + "int";
        case u'c':
        case u'C':
            return length == "l" || conversion == u'C' ? "wchar" : "int";
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            return length == "L" ? "ldouble" : "double";
        case u's':
        case u'S':
            return length == "l" || conversion == u'S' ? "wstring" : "string";
        case u'p':
            return "pointer";
        case u'n':
            return length + "count";
        case u'@':
            return "object";
        default:
            return "?" + std::to_string(static_cast<int32>(conversion));
    }
}

std::vector<Argument> argumentsOf(const char16* text) {
    std::vector<Argument> arguments;
    if (!text)
        return arguments;
    int32 next = 1;
    for (const char16* p = text; *p; ++p) {
        if (*p != u'%')
            continue;
        ++p;
        if (*p == u'%')
            continue;
        int32 place = readPlace(p);
        while (*p && *p < 0x80 && std::strchr("-+ #0'", static_cast<char>(*p))) ++p;
        // Width and precision: digits, or '*' that takes an int (of its own
        // place when one is given).
        for (int32 part = 0; part < 2; ++part) {
            if (part == 1) {
                if (*p != u'.')
                    break;
                ++p;
            }
            if (*p == u'*') {
                ++p;
                int32 starPlace = readPlace(p);
                arguments.emplace_back(starPlace ? starPlace : next++, "int");
            } else {
                while (isDigit(*p)) ++p;
            }
        }
        std::string length;
        while (*p == u'h' || *p == u'l' || *p == u'L' || *p == u'q' || *p == u'j' || *p == u'z' ||
               *p == u't')
            length += static_cast<char>(*p++);
        if (length == "h" || length == "hh")
            length.clear();
        else if (length == "q")
            length = "ll";
        arguments.emplace_back(place ? place : next++, typeOf(length, *p));
        if (!*p)
            break;
    }
    std::stable_sort(arguments.begin(), arguments.end(),
                     [](const Argument& x, const Argument& y) { return x.first < y.first; });
    return arguments;
}

}  // namespace

namespace FormatConversions {

bool sameArguments(const char16* a, const char16* b) {
    return argumentsOf(a) == argumentsOf(b);
}

}  // namespace FormatConversions

}  // namespace Kestrovan
