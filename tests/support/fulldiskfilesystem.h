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
#include "storage/ffilesystem.h"
#include "storage/uprogresshook.h"

namespace KestrovanTest {

class FullDiskFileSystem : public Kestrovan::FFileSystem {
public:
    FullDiskFileSystem() : native(Kestrovan::gFileSystem) { Kestrovan::gFileSystem = this; }
    ~FullDiskFileSystem() override { Kestrovan::gFileSystem = native; }
    Kestrovan::FFileSystem* clone() const override { return nullptr; }
    Kestrovan::FStream* createFile(Kestrovan::FPath* path, int32 mode, int32* error) override {
        Kestrovan::FStream* stream = native->createFile(path, mode, error);
        if (stream && stream->isOfClass(Kestrovan::FFileStream::kClassName, true)) {
            hook.stream = static_cast<Kestrovan::FFileStream*>(stream);
            stream->setProgressHook(&hook);
        }
        return stream;
    }
    Kestrovan::FStream* openRead(Kestrovan::FPath* path, int32 mode, int32* error) override {
        return native->openRead(path, mode, error);
    }
    bool closeStream(Kestrovan::FStream* stream) override {
        if (stream == hook.stream)
            hook.stream = nullptr;
        return native->closeStream(stream);
    }
    bool remove(Kestrovan::FPath* file) override { return native->remove(file); }
    bool exists(Kestrovan::FPath* path) override { return native->exists(path); }
    bool rename(Kestrovan::FPath* path, const char16* name) override {
        return native->rename(path, name);
    }
    bool createFolder(Kestrovan::FPath* path) override { return native->createFolder(path); }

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
    Kestrovan::FFileSystem* native;
};

}  // namespace KestrovanTest
