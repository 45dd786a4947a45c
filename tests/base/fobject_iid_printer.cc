// Prints FObject's interface ID of this run: the object model test runs it
// twice and compares.
#include <cstdio>

#include "base/fobject.h"

int main() {
    char text[33];
    Kestrovan::FObject::iid.toHexText(text);
    std::printf("%s\n", text);
    return 0;
}
