/*
 * Gives the abstract file system and iterator their do-nothing answers, and builds two working
 * operations on the virtual calls: a recursive count of folder entries and a block-wise copy
 * between two file systems. The copy opens the source before the destination, passes blocks
 * through one buffer while a scoped progress object informs the hook, then closes both streams and
 * removes an incomplete destination. An implementation that supplies opening, closing, testing and
 * removing therefore gets copying without code of its own.
 */
#include "storage/ffilesystem.h"

#include <climits>
#include <optional>

#include "containers/cmbuffer.h"
#include "containers/fstream.h"
#include "containers/translatedstring.h"
#include "storage/fpath.h"
#include "storage/uprogresshook.h"

namespace Kestrovan {

MetaClass FFileSystem::metaClass("FFileSystem", nullptr, nullptr, &CmObject::metaClass);

namespace {

TranslatedString copyingFileText{u"Copying File: ", nullptr};

// The progress of one copy: the hook's divisor (raised so that the size fits
// in 31 bits) and a cancel flag of the copy's own when the hook has none.
class CopyProgress {
public:
    // The hook must not be null. copyFile ensures this by asking for a size only when it has a
    // hook and building this object only for a size above 0.
    CopyProgress(UProgressHook* hook, int64 size, FPath* source) : hook(hook) {
        divisor = hook->getScaleDivisor();
        if (divisor < 1)
            divisor = 1;
        // With 5,000,000,000 bytes and a divisor of 1, the divisor becomes 2 + 1 = 3 and the
        // maximum 1,666,666,666, which an int32 holds.
        if (size > INT32_MAX && divisor == 1)
            divisor = static_cast<int32>(size / INT32_MAX + 1);
        // The hook now points into this object, so the object must stay at its address and the
        // destructor must take the pointer back.
        if (!hook->getCancelFlag())
            hook->setCancelFlag(&localCancel);
        hook->beginProgress();
        hook->setMin(0);
        hook->setMax(static_cast<int32>(size / divisor));
        hook->setValue(0);
        String text(TranslatedString::get(copyingFileText));
        text.appendString(source->getName());
        hook->setTitle(text.chars16());
    }
    ~CopyProgress() {
        // Comparing addresses leaves a flag that the hook brought along in place.
        if (hook->getCancelFlag() == &localCancel)
            hook->setCancelFlag(nullptr);
        hook->endProgress();
    }

    // Reports the bytes copied so far; false when the hook cancels.
    bool advanceTo(int64 total) {
        // Uses the same divisor as the maximum, so the value reaches the maximum once total equals
        // the size.
        hook->setValue(static_cast<int32>(total / divisor));
        if (!hook->isCanceled())
            return true;
        localCancel = 1;
        return false;
    }

private:
    UProgressHook* hook;
    int32 divisor;
    int32 localCancel = 0;
};

}  // namespace

FStream* FFileSystem::createFile(FPath*, int32, int32*) {
    return nullptr;
}

FStream* FFileSystem::openRead(FPath*, int32, int32*) {
    return nullptr;
}

bool FFileSystem::closeStream(FStream*) {
    return false;
}

bool FFileSystem::remove(FPath*) {
    return false;
}

bool FFileSystem::exists(FPath*) {
    return false;
}

bool FFileSystem::rename(FPath*, const char16*) {
    return false;
}

bool FFileSystem::move(FPath*, FPath*, bool) {
    return false;
}

bool FFileSystem::copy(FPath* source, FPath* destination, UProgressHook* hook, int32* error) {
    return copyFile(this, source, this, destination, hook, false, error);
}

bool FFileSystem::createFolder(FPath*) {
    return false;
}

bool FFileSystem::setCurrentFolder(FPath*) {
    return false;
}

bool FFileSystem::getVolumeName(FPath*, String&) {
    return false;
}

bool FFileSystem::removeFolder(FPath*, bool) {
    return false;
}

bool FFileSystem::getFileTime(FPath*, CmTime&, CmTime&) {
    return true;
}

int64 FFileSystem::getFileSize(FPath*) {
    return 0;
}

int64 FFileSystem::getStreamFileSize(FStream*) {
    return 0;
}

int32 FFileSystem::reservedQuery() {
    return 0;
}

int32 FFileSystem::archiveQuery(FPath*) {
    return 0;
}

bool FFileSystem::makeValidName(String&, char16, bool) {
    return true;
}

FFileIterator* FFileSystem::newIterator(FPath*, int32) {
    return nullptr;
}

int32 FFileSystem::countEntries(FPath* folder, bool countFolders, bool recursive,
                                int64* totalSize) {
    FFileIterator* iterator = newIterator(folder, kResolveAliases);
    if (!iterator)
        return 0;
    int32 count = 0;
    iterator->reset();
    while (FPath* entry = iterator->next()) {
        // The recursive call walks with an iterator of its own, so this entry stays valid
        // meanwhile. Two files and a sub-folder of three files give 6 with both options set, and 5
        // without countFolders.
        if (entry->isFolder()) {
            if (countFolders)
                count++;
            // A linked folder is counted but not entered: it may lead back up.
            if (recursive && !(entry->getFlags() & FPath::kSymbolicLink))
                count += countEntries(entry, countFolders, recursive, totalSize);
        } else {
            count++;
            if (totalSize)
                *totalSize += getFileSize(entry);
        }
    }
    iterator->dropReference();
    return count;
}

bool FFileSystem::copyFile(FFileSystem* sourceSystem, FPath* source, FFileSystem* destinationSystem,
                           FPath* destination, UProgressHook* hook, bool overwrite, int32* error) {
    // This refusal and the next return without writing to error.
    if (!sourceSystem || !destinationSystem || !sourceSystem->exists(source))
        return false;
    if (!overwrite && destinationSystem->exists(destination))
        return false;
    // The size serves the progress display alone; the loop below runs until a read yields nothing,
    // whatever size was reported.
    int64 size = hook ? sourceSystem->getFileSize(source) : 0;
    FStream* in = sourceSystem->openRead(source, kCopyReadMode, error);
    if (!in)
        return false;
    // The exclusive bit closes the gap between the test above and the creation, so without
    // overwrite the removal at the end concerns a file this call made.
    FStream* out = destinationSystem->createFile(
        destination, overwrite ? kCopyWriteMode : kCopyWriteMode | kModeExclusive, error);
    if (!out) {
        sourceSystem->closeStream(in);
        return false;
    }

    bool complete = true;
    {
        // Built in place because the hook may keep the address of its flag. The inner scope ends
        // the progress on every way out of the loop, before the streams are closed.
        std::optional<CopyProgress> progress;
        if (size > 0)
            progress.emplace(hook, size, source);
        CmBuffer buffer(kCopyBlockSize);
        int64 total = 0;
        for (;;) {
            int64 n = in->readRaw(buffer.getData(), kCopyBlockSize);
            // A read error is no end of the file: the copy would be cut short.
            if (n < 0)
                complete = false;
            if (n <= 0)
                break;
            if (out->writeRaw(buffer.getData(), n) != n) {
                complete = false;
                break;
            }
            total += n;
            // The hook is asked after the block is written, so a cancel during the last block
            // still fails the copy.
            if (progress && !progress->advanceTo(total)) {
                complete = false;
                break;
            }
        }
    }

    sourceSystem->closeStream(in);
    destinationSystem->closeStream(out);
    // Runs after both streams are closed, and with overwrite too.
    if (!complete)
        destinationSystem->remove(destination);
    return complete;
}

FFileIterator::FFileIterator(FPath* folder) : folder(folder) {
    if (folder)
        folder->addReference();
}

FFileIterator::~FFileIterator() {
    if (folder)
        folder->dropReference();
}

// The new iterator takes its own reference to the folder and carries over no position.
FFileIterator* FFileIterator::clone() const {
    return new FFileIterator(folder);
}

FPath* FFileIterator::current() {
    return nullptr;
}

FPath* FFileIterator::next() {
    return nullptr;
}

void FFileIterator::reset() {}

}  // namespace Kestrovan
