/*
 * Captures the call stack when an exception object is made, and writes formatted log lines to
 * standard error.
 */
#include "appkit/nsexception.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

NSException::NSException(std::string name, std::string reason)
    : exceptionName(std::move(name)), exceptionReason(std::move(reason)) {
    // At most 128 addresses are kept, innermost call first; a deeper stack loses its outermost
    // callers.
    void* frames[128];
    int count = backtrace(frames, 128);
    for (int i = 0; i < count; i++) addresses.push_back(reinterpret_cast<uintptr_t>(frames[i]));
}

void NSException::raise(const std::string& name, const std::string& reason) {
    throw NSException(name, reason);
}

void NSLog(const char* format, const std::vector<std::string>& arguments) {
    std::string line;
    size_t next = 0;
    // With the one argument "a", the format "%@ %@ 5%%" gives "a (null) 5%". A percent sign before
    // another character is copied as it is, and a null format counts as empty.
    for (const char* p = format ? format : ""; *p; p++) {
        if (p[0] == '%' && p[1] == '@') {
            if (next < arguments.size())
                line += arguments[next++];
            else
                line += "(null)";
            p++;
        } else if (p[0] == '%' && p[1] == '%') {
            line += '%';
            p++;
        } else {
            line += *p;
        }
    }
    // The name stays empty when the file cannot be opened, and the line then starts with the
    // process ID in brackets.
    char name[64] = "";
    if (FILE* comm = std::fopen("/proc/self/comm", "r")) {
        if (std::fgets(name, sizeof name, comm))
            name[std::strcspn(name, "\n")] = 0;
        std::fclose(comm);
    }
    std::fprintf(stderr, "%s[%d] %s\n", name, int(getpid()), line.c_str());
}
