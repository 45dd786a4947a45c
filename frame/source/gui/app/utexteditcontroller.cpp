/*
 * Connects two button values with a stream and the viewer that shows it. A pressed button arrives
 * in objectUpdated, which runs a file dialog: opening ends in setStream, which swaps the held
 * reference, hands the stream to the viewer and refreshes the title, while saving goes through
 * saveStreamTo and leaves the held stream alone. The viewer exists only after createView, which
 * gives it the current stream, so a stream set earlier is shown as well.
 */
#include "gui/app/utexteditcontroller.h"

#include <cstring>

#include "components/fmessage.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "gui/controls/uscrollview.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/values/utexteditorbuffer.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/utextstreamviewer.h"
#include "gui/views/uwindow.h"
#include "storage/ffilestream.h"
#include "storage/ffilesystem.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fsafesave.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

TranslatedString kOpenTitle{u"Open File", {}};
TranslatedString kSaveTitle{u"Save File", {}};
TranslatedString kUntitled{u"Untitled", {}};
TranslatedString kSaveFailed{u"The file could not be saved.", {}};

constexpr int32 kReadMode = 5;
constexpr int32 kWriteMode = 7;
constexpr uint64 kScrollStyle = 0x93;
constexpr int32 kHeaderHeight = 16;

// Narrows a copy, so the caller's name keeps its width; a name without characters compares as
// empty.
bool nameIs(const String& name, const char* text) {
    String narrow(name);
    narrow.narrow(0);
    return std::strcmp(narrow.chars8() ? narrow.chars8() : "", text) == 0;
}

// Copies the whole source into the destination in blocks; false when a
// block is not written whole, a read fails or the bytes written fall short
// of the source's size.
bool copyWhole(FStream* source, FStream* destination) {
    // The seek to the end yields the size, and the seek back must land on 0 before reading starts.
    // A complete copy leaves the source positioned at its end.
    const int64 size = source->seek(0, FStreamer::kSeekEnd);
    if (size < 0 || source->seek(0, FStreamer::kSeekSet) != 0)
        return false;
    uint8 block[FStream::kCopyBlockSize];
    int64 copied = 0;
    while (copied < size) {
        // The last block is cut to what remains: with blocks of 4096, 10000 bytes go as 4096, 4096
        // and 1808.
        const int64 wanted = std::min<int64>(sizeof block, size - copied);
        const int64 got = source->readRaw(block, wanted);
        // A short read is fine, since the loop asks again for the rest. A read of nothing has to
        // fail, or a source that ends early would keep the loop running forever.
        if (got <= 0)
            return false;
        if (destination->writeRaw(block, got) != got)
            return false;
        copied += got;
    }
    return copied == size;
}

}  // namespace

UTextEditController::UTextEditController(FStream* newStream) {
    setStream(newStream);
    addBoolValue(this, kOpenTag, "openFile");
    addBoolValue(this, kSaveTag, "saveFile");
    fileTypes.add(const_cast<FFileType*>(&UTextEditorBuffer::getTextFileType()));
}

// Each value is cloned under its old tag and name, so the buttons work on the copy as before. The
// copy starts without a stream and viewer, and its file type list holds the same pointers as the
// other's.
UTextEditController::UTextEditController(const UTextEditController& other) : UValueContainer() {
    for (int32 i = 0; i < other.getValueCount(); i++) {
        UValue* value = other.getValueAt(i);
        addValue(value->clone(), this, value->getTag(),
                 const_cast<UTextEditController&>(other).getNameOf(value));
    }
    for (int32 i = 0; i < other.fileTypes.getCount(); i++) fileTypes.add(other.fileTypes.at(i));
}

UTextEditController::~UTextEditController() {
    if (stream)
        stream->dropReference();
}

void UTextEditController::setStream(FStream* newStream) {
    // Taking the new reference before dropping the old one keeps the stream alive when the same
    // one is set again: its count goes from 1 to 2 and back to 1.
    if (newStream)
        newStream->addReference();
    if (stream)
        stream->dropReference();
    stream = newStream;
    if (viewer)
        viewer->setStream(stream);
    updateTitle(nullptr);
}

void UTextEditController::updateTitle(const char16* title) {
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window = desktop ? desktop->findWindowByController(this) : nullptr;
    if (!window)
        return;
    if (title) {
        window->setTitle(title);
        return;
    }
    // Other kinds of stream have no path to ask for and end at "Untitled"; the class check also
    // makes the cast below valid.
    if (stream && stream->isOfClass("FFileStream", true)) {
        if (FNPath* path = static_cast<FFileStream*>(stream)->getPath()) {
            String name(path->getName());
            name.widen(0);
            window->setTitle(name.chars16());
            return;
        }
    }
    window->setTitle(TranslatedString::get(kUntitled));
}

int32 UTextEditController::handleMessage(FMessage& message) {
    // updateTitle does nothing while no window has this controller, as when the constructor calls
    // setStream, so the title is set here once the window is about to open.
    if (message.isMessage("Before Open")) {
        updateTitle(nullptr);
        return 1;
    }
    return 0;
}

void UTextEditController::objectUpdated(CmObject* changed, int32) {
    if (!changed || !changed->isOfClass("UValue", true))
        return;
    auto* value = static_cast<UValue*>(changed);
    // Skips values that belong to another container, and a button's return to 0.
    if (indexOfValue(value) < 0 || value->getValue() <= 0)
        return;
    // Saving without a stream is ignored here, so saveToChosenFile can count on having one.
    if (value->getTag() == kOpenTag)
        openChosenFile();
    else if (value->getTag() == kSaveTag && stream)
        saveToChosenFile();
}

UView* UTextEditController::createView(FTagNode* element) {
    if (!element || !nameIs(element->name, "editView"))
        return nullptr;
    URect rect(0, 0, 200, 200);
    // The tag id must be checked before the cast, because a plain node has no rectangle. Without
    // one the view is 200 x 200.
    if (element->getTagId() >= FTagNode::kView)
        if (URect* r = static_cast<FViewNode*>(element)->getRect()) {
            rect = *r;
            // getRect hands over a reference, which is given back once the values are copied.
            r->dropReference();
        }
    // The viewer lies inside the scroll view, so its rectangle starts at 0: a view from (10, 20)
    // to (210, 120) gives a viewer of (0, 0, 200, 100).
    URect inside(0, 0, rect.getWidth(), rect.getHeight());
    viewer = new UTextStreamViewer(inside, stream);
    return new UScrollView(rect, kScrollStyle, viewer, kHeaderHeight);
}

void UTextEditController::openChosenFile() {
    Held<FNPath> chosen(runFileSelector(TranslatedString::get(kOpenTitle),
                                        fileTypes.getCount() ? &fileTypes : nullptr, 0, nullptr,
                                        nullptr, 0, nullptr));
    // No path means that no file was chosen; the shown stream then stays, as it does when the file
    // cannot be opened.
    if (!chosen || !gFileSystem)
        return;
    FStream* opened = gFileSystem->openRead(chosen.get(), kReadMode, nullptr);
    if (!opened)
        return;
    setStream(opened);
    // setStream has taken its own reference, so the one from openRead is given back.
    opened->dropReference();
}

bool UTextEditController::saveStreamTo(FStream* source, FNPath* target) {
    if (!source || !target || !gFileSystem)
        return false;
    Held<FNPath> temporary(static_cast<FNPath*>(target->clone()));
    String name(target->getName());
    name.widen(0);
    // The temporary name is the whole target name plus a suffix: "notes.txt" becomes
    // "notes.txt.saving".
    name.appendText16(u".saving");
    temporary->setName(name);
    FFileSystem* system = gFileSystem;
    // A leftover of an earlier save would make the exclusive create below fail.
    system->remove(temporary.get());
    FStream* written =
        system->createFile(temporary.get(), kWriteMode | FFileSystem::kModeExclusive, nullptr);
    if (!written)
        return false;
    bool complete = copyWhole(source, written) && SafeSave::flushToDisk(written);
    // The close stands left of the && so that it runs even after a failed copy; its own failure
    // counts too, since late write errors can show up there.
    complete = system->closeStream(written) && complete;
    if (complete && SafeSave::replaceFile(temporary.get(), target))
        return true;
    // Reached when copying, flushing, closing or replacing failed.
    system->remove(temporary.get());
    return false;
}

void UTextEditController::saveToChosenFile() {
    FNFileSystem* native = FNFileSystem::instance();
    if (!native)
        return;
    Held<FNPath> chosen(native->runSaveSelector(TranslatedString::get(kSaveTitle),
                                                fileTypes.getCount() ? &fileTypes : nullptr, 0,
                                                nullptr, nullptr, 0, nullptr));
    if (!chosen)
        return;
    if (!saveStreamTo(stream, chosen.get())) {
        // The old file and the title stay.
        showAlert(TranslatedString::get(kSaveFailed), 0);
        return;
    }
    // The held stream is still the old one, so the new name is passed in and not taken from the
    // stream's path.
    String title(chosen->getName());
    title.widen(0);
    updateTitle(title.chars16());
}

}  // namespace Kestrovan
