// ForwardingFileSystem: the file system in place while it lives (the native
// one), installed in its place: each operation a settings save uses goes
// on to it. Test doubles derive from it and change the one they watch.
#pragma once

#include "base/ftypes.h"
#include "storage/ffilesystem.h"

namespace KestrovanTest {

class ForwardingFileSystem : public Kestrovan::FFileSystem {
public:
    ForwardingFileSystem() : native(Kestrovan::gFileSystem) { Kestrovan::gFileSystem = this; }
    ~ForwardingFileSystem() override { Kestrovan::gFileSystem = native; }
    Kestrovan::FFileSystem* clone() const override { return nullptr; }
    Kestrovan::FStream* createFile(Kestrovan::FPath* path, int32 mode, int32* error) override {
        return native->createFile(path, mode, error);
    }
    Kestrovan::FStream* openRead(Kestrovan::FPath* path, int32 mode, int32* error) override {
        return native->openRead(path, mode, error);
    }
    bool closeStream(Kestrovan::FStream* stream) override { return native->closeStream(stream); }
    bool remove(Kestrovan::FPath* file) override { return native->remove(file); }
    bool exists(Kestrovan::FPath* path) override { return native->exists(path); }
    bool rename(Kestrovan::FPath* path, const char16* name) override {
        return native->rename(path, name);
    }
    bool createFolder(Kestrovan::FPath* path) override { return native->createFolder(path); }

    Kestrovan::FFileSystem* native;
};

}  // namespace KestrovanTest
