// FullDiskFileSystem: the native file system, installed while it lives,
// whose new files lie on a full disk. A file is made and named as usual,
// but from its first write its stream writes to /dev/full, so the bytes
// that reach the system are refused as on a full disk (ENOSPC) through the
// stream's own calls. The handle is changed only once writing begins, so
// nothing done to the new file before (its mode) reaches the device.
#pragma once

#include <cstdio>

#include "base/ftypes.h"
#include "storage/ffilestream.h"
#include "storage/uprogresshook.h"
#include "support/forwardingfilesystem.h"

namespace KestrovanTest {

class FullDiskFileSystem : public ForwardingFileSystem {
public:
    Kestrovan::FStream* createFile(Kestrovan::FPath* path, int32 mode, int32* error) override {
        Kestrovan::FStream* stream = native->createFile(path, mode, error);
        if (stream && stream->isOfClass(Kestrovan::FFileStream::kClassName, true)) {
            hook.stream = static_cast<Kestrovan::FFileStream*>(stream);
            stream->setProgressHook(&hook);
        }
        return stream;
    }
    bool closeStream(Kestrovan::FStream* stream) override {
        if (stream == hook.stream)
            hook.stream = nullptr;
        return native->closeStream(stream);
    }

    // Hears of every write before it is made.
    class Hook : public Kestrovan::UProgressHook {
    public:
        Hook() { setCancelFlag(&cancelled); }
        void setValue(int32 value) override {
            used = value;
            if (!stream || !stream->getFile())
                return;
            if (FILE* full = std::fopen("/dev/full", "w")) {
                std::fclose(stream->getFile());
                stream->setFile(full);
            }
            stream = nullptr;
        }
        int32 getValue() const override { return used; }
        Kestrovan::FFileStream* stream = nullptr;
        int32 used = 0;
        int32 cancelled = 0;
    } hook;
};

}  // namespace KestrovanTest
