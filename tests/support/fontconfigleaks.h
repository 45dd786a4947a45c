// Fontconfig keeps its configuration and font cache for the life of the
// process and frees nothing at exit. A test program that draws text includes
// this header in exactly one of its sources, so that the leak check does not
// report those blocks.
#pragma once

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
