// Fontconfig keeps its configuration and font cache for the life of the
// process and frees nothing at exit. A test program that draws text includes
// this header in exactly one of its sources, so that the leak check does not
// report those blocks.
//
// Pango loads fonts on a thread of its own through GLib and fontconfig, which
// synchronise with futexes that ThreadSanitizer does not see: the races it
// reports inside those libraries are not ours.
#pragma once

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __tsan_default_suppressions() {
    return "race:libglib-2.0.so\nrace:libfontconfig.so\nrace:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n";
}
