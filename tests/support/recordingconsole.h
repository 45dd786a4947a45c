// A console that keeps every 8-bit text written to it.
#pragma once

#include <string>

#include "storage/fconsole.h"

namespace KestrovanTest {

class RecordingConsole : public Kestrovan::FConsole {
public:
    int32 write(const char* text) override {
        output += text;
        return 0;
    }
    int32 writeNow(const char16*) override { return 0; }
    char16 readChar() override { return 0; }

    std::string output;
};

}  // namespace KestrovanTest
