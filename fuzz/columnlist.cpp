// The readers of stored column lists, column setups and custom view setups
// over untrusted bytes (they come back from defaults and presets, which are
// user files). The first byte picks the reader: 0 a column list in an
// object archive; 2 a defaults document, whose "ColumnListSetup" of the
// group "Fuzz" a column header restores by name and stores again when it
// goes; 3 an attribute tree stored as a custom view's "Setup" (with its
// "Variant") and restored by the view's settings; else an attribute tree,
// read as a column list and applied as a view's setup.
// Whatever is read keeps its columns within the readers' limits and, when
// it can be written, reads back alike; a custom view keeps each of its items once,
// its fixed item shown, and its stored state reads back alike.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/descriptions/ucustomviewsettings.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/ucolumnview.h"
#include "storage/fdefaults.h"
#include "storage/fnewarchive.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

namespace {

FMemoryStream* streamOf(const uint8_t* data, size_t size) {
    auto* stream = new FMemoryStream;
    if (size > 0)
        stream->writeRaw(data, static_cast<int64>(size));
    stream->rewind();
    return stream;
}

void check(const UColumnList& list) {
    if (list.getCount() > UColumnList::kMaxStoredColumns)
        __builtin_trap();
    for (int32 i = 0; i < list.getCount(); i++) {
        UColumn* column = list.getColumnAt(i);
        if (!column || column->getWidth() > UColumn::kMaxStoredWidth)
            __builtin_trap();
    }
    // Geometry over whatever was read must not fault.
    list.getVisibleWidth();
    list.getColumnNumberAt(50);
}

// A column's attributes may hold an object read in the archive's own form
// that has no attribute form (a socket, say): such a list cannot be written,
// and the writer says so. Whatever it writes reads back alike.
void readsBack(UColumnList& list) {
    Held<FMemoryStream> written(new FMemoryStream);
    {
        FNewArchive archive(written.get(), FArchive::kWriting);
        if (!archive.writeObject(&list))
            return;
    }
    written->rewind();
    FNewArchive archive(written.get(), FArchive::kReading);
    Held<CmObject> again(archive.readObject(UColumnList::kClassName));
    if (!again || static_cast<UColumnList*>(again.get())->getCount() != list.getCount())
        __builtin_trap();
}

// Items X, Y and the fixed Z.
UCustomViewSettings* threeItems() {
    auto* settings = new UCustomViewSettings("Fuzz", u"Fuzz");
    settings->addItem(new UCustomSettingsItem("X", nullptr, "", 0));
    settings->addItem(new UCustomSettingsItem("Y", nullptr, "", 0));
    settings->addItem(new UCustomSettingsItem("Z", nullptr, "", UCustomSettingsItem::kFixed));
    return settings;
}

void checkItems(UCustomViewSettings& settings) {
    if (settings.getItems().getCount() != 3 || !settings.findItem("X") || !settings.findItem("Y") ||
        settings.findItem("Z")->isHidden())
        __builtin_trap();
    for (int32 i = 0; i < 3; i++)
        if (settings.getItems().indexOf(settings.getItem(i)) != i)
            __builtin_trap();
}

void restoresCustomSetup(FAttributes* tree) {
    Held<FPlugDefaults> pool(new FPlugDefaults);
    FDefaultPool* installed = FDefaultPool::instance();
    FDefaultPool::setInstance(pool.get());
    pool->setObject("Fuzz", UCustomViewSettings::kSetupKey, tree->clone(), 0);
    Held<UCustomViewSettings> settings(threeItems());
    settings->restore();
    checkItems(*settings);
    // Written and read back alike.
    Held<FAttributes> state(settings->createPresetState(nullptr));
    Held<UCustomViewSettings> again(threeItems());
    if (!again->restoreState(*state))
        __builtin_trap();
    for (int32 i = 0; i < 3; i++)
        if (std::strcmp(again->getItem(i)->name.chars8(), settings->getItem(i)->name.chars8()) !=
                0 ||
            again->getItem(i)->isHidden() != settings->getItem(i)->isHidden())
            __builtin_trap();
    settings->store();
    FDefaultPool::setInstance(installed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    Held<FMemoryStream> stream(streamOf(data + 1, size - 1));
    FNewArchive archive(stream.get(), FArchive::kReading);
    if (data[0] == 0) {
        Held<CmObject> read(archive.readObject(UColumnList::kClassName));
        if (read) {
            auto* list = static_cast<UColumnList*>(read.get());
            check(*list);
            readsBack(*list);
        }
        return 0;
    }
    if (data[0] == 2) {
        // The pool reads the document as the defaults file would be read.
        Held<FPlugDefaults> pool(new FPlugDefaults);
        FDefaultPool* installed = FDefaultPool::instance();
        if (FXmlArchive::readObject(stream.get(), FDefaultPool::kRootName, pool.get())) {
            FDefaultPool::setInstance(pool.get());
            Held<UColumnList> shown(new UColumnList(UColumnList::kMove | UColumnList::kSize));
            for (int32 i = 0; i < 3; i++) shown->addColumn(40, u"Column", 20, 0, nullptr);
            {
                Held<UColumnView> header(
                    new UColumnView(URect(0, 0, 200, 16), shown.get(), nullptr));
                header->restoreSetup("Fuzz");
                if (shown->getCount() != 3)
                    __builtin_trap();
                check(*shown);
            }
            // What the header stored reads back alike.
            Held<UColumnList> again(new UColumnList(UColumnList::kMove | UColumnList::kSize));
            for (int32 i = 0; i < 3; i++) again->addColumn(40, u"Column", 20, 0, nullptr);
            if (!again->restoreSetup("Fuzz"))
                __builtin_trap();
            for (int32 i = 0; i < 3; i++)
                if (again->getColumnAt(i)->getNumber() != shown->getColumnAt(i)->getNumber() ||
                    again->getColumnAt(i)->getWidth() != shown->getColumnAt(i)->getWidth())
                    __builtin_trap();
            FDefaultPool::setInstance(installed);
        }
        return 0;
    }
    Held<CmObject> read(archive.readObject(FAttributes::kClassName));
    if (!read)
        return 0;
    auto* tree = static_cast<FAttributes*>(read.get());
    if (data[0] == 3) {
        restoresCustomSetup(tree);
        return 0;
    }
    Held<UColumnList> list(new UColumnList);
    list->loadAttributes(*tree);
    check(*list);
    readsBack(*list);
    Held<UColumnList> shown(new UColumnList);
    for (int32 i = 0; i < 3; i++) shown->addColumn(40, u"Column", -1, 0, nullptr);
    shown->applySetup(tree);
    if (shown->getCount() != 3)
        __builtin_trap();
    check(*shown);
    return 0;
}
