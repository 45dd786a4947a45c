// The editing application's usage profile: counting from any thread under
// one lock, the file "Usage Profile", and sending it with the user's
// consent.
#include <mutex>
#include <string>

#include "base/flock.h"
#include "containers/iptr.h"
#include "containers/translatedstring.h"
#include "edit/application/gapplication.h"
#include "edit/application/gusageprofile.h"
#include "gui/controls/ghtmlbrowser.h"
#include "storage/fdefaults.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fxmlarchive.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// The %d is filled with kMinimumUsageActions, so a translation has to keep exactly one such
// number. The same text is shown when there are too few different entries.
TranslatedString tooFewText{
    u"Too few actions, yet (less than %d). Continue working with the program and try again "
    u"later.",
    nullptr};
TranslatedString notSentText{u"The usage profile could not be saved for sending.", nullptr};

// The one lock of the counts, made once by whichever thread comes first.
FLock& usageLock() {
    static std::once_flag made;
    // The lock is not deleted at exit, so a late save or a thread still counting can take it while
    // other statics are being destroyed.
    static FLock* lock = nullptr;
    std::call_once(made, [] { lock = new FLock("FLock"); });
    return *lock;
}

// Holds the lock for the life of the object, so that each early return in the methods below
// releases it too.
class UsageGuard {
public:
    UsageGuard() { usageLock().lock(); }
    ~UsageGuard() { usageLock().unlock(); }
    UsageGuard(const UsageGuard&) = delete;
    UsageGuard& operator=(const UsageGuard&) = delete;
};

String& profileAddress() {
    static String address;
    return address;
}

// This constant exists for its initialiser, which registers the save hook before the program
// starts its work.
const bool saveHookAdded = [] {
    FDefaultPool::addSaveHook(&GApplication::saveUsageSettings);
    return true;
}();

// The path of an XML file of the name in the application's settings folder
// (made when missing), with the extension of the XML files.
Held<FNPath> settingsFile(const char* name) {
    Held<FNPath> path(new FNPath(FPath::kFile));
    path->setName(String(name));
    path->setToStandardFolder(FNPath::kPreferencesFolder, nullptr, true);
    // The extension is derived from the file type, so the type has to be set before it is applied.
    path->setFileType(FXmlArchive::getFileType());
    path->applyFileTypeExtension(false);
    return path;
}

}  // namespace

void GApplication::setUsageProfileAddress(const char16* address) {
    profileAddress().assignText16(address ? address : u"");
}

const char16* GApplication::getUsageProfileAddress() {
    return profileAddress().chars16();
}

// The order matters: the switch is restored first, because loadUsageProfile returns at once while
// profiling is off. A missing setting counts as off, and so does a stored 0 or negative number.
// The menus are filled last, after the base class has done its part.
void GApplication::waitForSkinLoad() {
    int32 profiling = 0;
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (!pool->getInt(kDefaultsSection, "Usage Profile", &profiling))
            profiling = 0;
    setUsageProfiling(profiling > 0);
    loadUsageProfile();
    UApplication::waitForSkinLoad();
    updateRecentDocumentsMenus(nullptr);
}

// Keeps one entry per pair of group and name: recording "Edit" and "Undo" twice with 1 gives a
// single entry with the count 2. The switch is tested under the lock, and counts of 0 or less are
// ignored.
void GApplication::recordUsage(const char* group, const char* name, int32 count) {
    UsageGuard guard;
    if (!usageProfiling || !group || !name || count <= 0)
        return;
    for (UsageProfile* entry : usageEntries)
        if (entry->name == name && entry->group == group) {
            entry->add(count);
            return;
        }
    usageEntries.push_back(new UsageProfile(group, name, count));
}

// Switching off keeps the entries in memory, but nothing more is counted, and saveUsageProfile
// refuses to write until it is on again.
void GApplication::setUsageProfiling(bool on) {
    UsageGuard guard;
    usageProfiling = on ? 1 : 0;
}

bool GApplication::isUsageProfiling() {
    UsageGuard guard;
    return usageProfiling != 0;
}

// The copies are separate objects, so the caller can read them without the lock while counting
// goes on. The caller owns one reference to each and must drop it.
std::vector<UsageProfile*> GApplication::copyUsageEntries() {
    UsageGuard guard;
    std::vector<UsageProfile*> copy;
    for (UsageProfile* entry : usageEntries)
        copy.push_back(static_cast<UsageProfile*>(entry->clone()));
    return copy;
}

void GApplication::clearUsageEntries() {
    UsageGuard guard;
    for (UsageProfile* entry : usageEntries) entry->dropReference();
    usageEntries.clear();
}

// Loaded entries are appended without being merged with those already counted, so this belongs at
// the start; a second call would count the stored actions twice. On success the references pass
// from the temporary list to usageEntries.
bool GApplication::loadUsageProfile() {
    UsageGuard guard;
    if (!usageProfiling)
        return false;
    // Read into a list of its own, so that a file that cannot be read
    // leaves the counts as they were.
    std::vector<UsageProfile*> loaded;
    UsageProfiler profiler(&loaded);
    bool read = FXmlArchive::loadObject(String(kUsageFileName), kUsageRoot, &profiler);
    if (read)
        usageEntries.insert(usageEntries.end(), loaded.begin(), loaded.end());
    else
        for (UsageProfile* entry : loaded) entry->dropReference();
    return read;
}

// The lock is held until the file is written, so the list cannot change under the profiler;
// threads that record in the meantime wait.
bool GApplication::saveUsageProfile() {
    UsageGuard guard;
    if (!usageProfiling)
        return false;
    UsageProfiler profiler(&usageEntries);
    return FXmlArchive::saveObject(String(kUsageFileName), kUsageRoot, &profiler, false);
}

// Runs as a save hook without an object, so it looks up the application itself. The switch is
// stored whether on or off, and the counts file is written while profiling is on.
void GApplication::saveUsageSettings() {
    UApplication* application = getApplication();
    if (!application || !application->isOfClass(GApplication::kClassName, true))
        return;
    auto* editing = static_cast<GApplication*>(application);
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->setInt(kDefaultsSection, "Usage Profile", editing->isUsageProfiling() ? 1 : 0);
    editing->saveUsageProfile();
}

bool GApplication::sendUsageProfile() {
    GHTMLBrowser* browser = GHTMLBrowser::instance;
    FNFileSystem* fileSystem = FNFileSystem::instance();
    if (!browser || !fileSystem)
        return false;
    // The sum is 64 bits wide because each single count can already reach the 32-bit limit.
    int64 total = 0;
    size_t entries = 0;
    {
        // The lock is confined to this block: saveUsageProfile takes it again below, and no alert
        // should keep counting threads waiting.
        UsageGuard guard;
        for (UsageProfile* entry : usageEntries) total += entry->count;
        entries = usageEntries.size();
    }
    // Both minimums must be met, enough different entries and enough actions in total.
    if (entries < size_t(kMinimumUsageEntries) || total < kMinimumUsageActions) {
        String text;
        text.format16(TranslatedString::get(tooFewText), kMinimumUsageActions);
        showAlert(text.chars16(), 0);
        return false;
    }
    Held<FNPath> file = settingsFile(kUsageFileName);
    Held<FNPath> sent = settingsFile(kSentUsageFileName);
    // The counts go only once the file is in its sent place; otherwise they
    // stay for the next try.
    bool ready = saveUsageProfile();
    // An earlier sent file is removed first to make room for the rename. Saving also fails while
    // profiling is off, so without the user's consent no mail is prepared. Both files share a
    // folder, which is why the rename needs just the new name.
    if (ready && fileSystem->exists(sent.get()))
        ready = fileSystem->remove(sent.get());
    if (ready)
        ready = fileSystem->rename(file.get(), sent->getName().chars16());
    if (!ready) {
        showAlert(TranslatedString::get(notSentText), 0);
        return false;
    }
    clearUsageEntries();
    browser->mailTo(getUsageProfileAddress(), getApplicationName().chars16(), u"");
    return true;
}

}  // namespace Kestrovan
