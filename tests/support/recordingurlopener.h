// RecordingUrlOpener: takes the system opener's place (LSSetURLOpener) for
// its life and keeps the text of every URL handed to it instead of starting
// anything; it answers status, kCSNoErr unless a test says otherwise.
#pragma once

#include <string>
#include <vector>

#include "coreservices/lsopen.h"

namespace KestrovanTest {

class RecordingUrlOpener {
public:
    RecordingUrlOpener() { LSSetURLOpener(&record, this); }
    ~RecordingUrlOpener() { LSSetURLOpener(nullptr, nullptr); }

    RecordingUrlOpener(const RecordingUrlOpener&) = delete;
    RecordingUrlOpener& operator=(const RecordingUrlOpener&) = delete;

    // The last URL opened, or "" when none was.
    std::string last() const { return opened.empty() ? std::string() : opened.back(); }

    std::vector<std::string> opened;
    OSStatus status = kCSNoErr;

private:
    static OSStatus record(const char* url, void* context) {
        auto* self = static_cast<RecordingUrlOpener*>(context);
        self->opened.push_back(url);
        return self->status;
    }
};

}  // namespace KestrovanTest
