// Exceptions of the window system: a name, a reason and the return
// addresses of the stack where the exception was made; and NSLog, which
// writes a formatted line to standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "appkit/nsobject.h"

class NSException {
public:
    // Records the calling stack (backtrace).
    NSException(std::string name, std::string reason);

    const std::string& name() const { return exceptionName; }
    const std::string& reason() const { return exceptionReason; }
    const std::vector<uintptr_t>& callStackReturnAddresses() const { return addresses; }

    // Throws an exception of the name and reason.
    [[noreturn]] static void raise(const std::string& name, const std::string& reason);

private:
    std::string exceptionName;
    std::string exceptionReason;
    std::vector<uintptr_t> addresses;
};

// The process's name, its id and the text of format, where each "%@" takes
// the next argument's text and "%%" is a percent sign; ends with a new line.
void NSLog(const char* format, const std::vector<std::string>& arguments);
