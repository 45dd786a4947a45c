// FXmlArchive: the XML form of the attribute tree, in which settings files
// and presets are stored, and the attribute files themselves.
//
// A document is a small fixed dialect: the declaration, then a document
// element whose name the caller gives, holding one element per entry
// ("int", "float", "string", "member", "list", "bin", "obj"). Every element
// stands on a line of its own, indented three spaces per level, each line
// ended by a single carriage return; the hexadecimal lines of "bin" are
// indented by tabs. Objects are written in full the first time and as a
// reference ("obj" with name and ID) after that; objects held deeper than
// kMaxInlineDepth follow the tree. The multi-root form lists named root
// objects in "rootObjects" instead of a single tree.
//
// Reading (FXmlArchiveParser) accepts what is written here. Attribute files
// are documents stored under a bare name with the extension "xml" in the
// application's preferences folder (read also from the application's
// folder). A save writes a temporary file beside the target, flushes it to
// the disk and only then puts it in the target's place; the previous file
// stays, also as "<name>_old.xml" while the new one is being written, and
// any failure leaves it exactly as it was and is told to the user.
#pragma once

#include <atomic>
#include <functional>

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "containers/cmstring.h"
#include "containers/fbinarchive.h"

namespace Kestrovan {

class Buffer;
class CmObject;
class FAttributes;
class FFileType;
class FNPath;
class FStream;
class FXmlObjectTable;
namespace SafeSave {
class CheckedPath;
class SaveUnderWay;
}

// Tells the user about a settings file (one refused as it was loaded, or
// one that could not be saved): the application's alert box fills it in as
// it loads; empty, the text goes to the standard error output only.
inline void (*gSettingsFileNotice)(const char16* text) = nullptr;
inline const FSlot gSettingsFileNoticeSlot{&gSettingsFileNotice, "gSettingsFileNotice",
                                           "kestrovan_storage",
                                           FSlot::filledBy("kestrovan_storage")};
// Set once nobody may be there to answer a notice (the program was asked
// from outside to end, as at a logout): the notices about settings files
// then go to the standard error output only, and nothing waits for them.
inline std::atomic<bool> gSettingsNoticesUnattended{false};

class FXmlArchive : public FAttributeArchiveBase {
public:
    // Entries holding objects at this depth or deeper are written after the
    // tree, with a reference in place.
    static constexpr int32 kMaxInlineDepth = 8;
    // The suffix of the copy that keeps the previous file while a new one is
    // written.
    static constexpr const char16* kKeptSuffix = u"_old";
    // The suffix of the copy that keeps a file refused at loading once a save
    // replaces it ("Defaults.damaged"; "Defaults.damaged-2" and so on where
    // a folder holds that name); one generation, the next refused file
    // replaces it.
    static constexpr const char16* kDamagedSuffix = u".damaged";
    // The attribute file of the passwords ("Passwords.xml"): whatever mode
    // it had, it is written the user's alone (0600), and never through a
    // symbolic link.
    static constexpr const char16* kPasswordsName = u"Passwords";

    FXmlArchive(FStream* stream, int32 mode);
    // Trims the line-buffer pool to no spare buffer.
    ~FXmlArchive() override;

    // --- Writing ------------------------------------------------------------------
    // Each answers false when an object cannot be written or the stream does
    // not take what is written; what was written stays in the stream.

    // The single-root form of the tree.
    bool write(const char* rootName, FAttributes* tree);
    // The multi-root form of the two root lists.
    bool writeRootObjects(const char* rootName);
    // Set the root of that name (replacing one of the same name), borrowed:
    // the object must stay alive until the document is written.
    void addInlineRoot(const char* name, CmObject* object);
    void addReferencedRoot(const char* name, CmObject* object);

    // --- Reading ------------------------------------------------------------------

    // Appends the entries of a single-root document whose document element is
    // rootName to the tree. True when the whole document was read and its
    // document element met.
    bool read(const char* rootName, FAttributes* tree);
    // Reads a multi-root document into the root lists; with a wanted root
    // name only that referenced root and the object it names. A true
    // isoEntities switches on the tokenizer's ISO 8859-1 named references.
    bool readRootObjects(const char* rootName, const char* wantedRootName, bool isoEntities);
    // The object loads its state from the inline root of that name; false
    // when there is none.
    bool loadInlineRoot(const char* name, CmObject* object);
    // The object the referenced root of that name stands for, when it passes
    // the class test (any class for null), with one reference for the
    // caller; else null. A root naming a class the class registry shows to
    // be of another kind is not made.
    CmObject* getReferencedRoot(const char* name, const char* className);
    // The object loads its state from the document read into a new tree.
    static bool readObject(FStream* stream, const char* rootName, CmObject* object);

    // --- Attribute files ----------------------------------------------------------

    // "Kestrovan XML File", type "TEXT", extension "xml"; registered with the
    // file types.
    static FFileType& getFileType();

    // Asked as the refusal of a file read is told: whether this program
    // writes the file again (at its quit, or on its own as it works), a save
    // that keeps the refused file as "<name>.damaged" first. Its notice
    // promises the kept copy only then; otherwise it says that the file is
    // left as it is. The owner of the file answers (the one that writes
    // it).
    using WrittenAgain = std::function<bool()>;
    static bool alwaysWritten() { return true; }
    static bool neverWritten() { return false; }

    // A file in the preferences folder that cannot be opened or read (or is
    // no file: a folder, a named pipe, a device) is refused, and the user
    // told at once (in the log and, where the application shows alerts, in
    // an alert), naming the file and why; the next save or removal of the
    // name keeps it as "<name>.damaged" (the notice says so only where that
    // can be done and writtenAgain answers true). Loads, saves and removals
    // reach the file through no symbolic link another user may have placed,
    // on its way or at its own name (SafeSave::CheckedPath; the passwords'
    // file through none at its name): a load refused so is told as well,
    // naming the link, and leaves the link and what it names as they are.
    // The application's copy, read where the preferences folder has none,
    // is read as openProgramFile reads.
    static bool loadFile(const ConstString& name, const char* rootName, FAttributes* tree,
                         const WrittenAgain& writtenAgain = alwaysWritten);
    static bool loadObject(const ConstString& name, const char* rootName, CmObject* object);
    // False when the file cannot be written completely; the previous file is
    // then left as it was and the failure told, naming the file and the
    // system's reason (see reportFailedSave). With ask, an existing file is
    // replaced only when the user answers "Replace" to the question "Do you
    // want to replace <name>?" (showAlert); any other answer leaves it and
    // answers false, and a no is no failure.
    static bool saveFile(const ConstString& name, const char* rootName, FAttributes* tree,
                         bool askBeforeReplacing);
    static bool saveObject(const ConstString& name, const char* rootName, CmObject* object,
                           bool askBeforeReplacing);
    // Removes the file of the name from the preferences folder; a refused
    // file is kept as "<name>.damaged" (and not removed when it cannot be).
    // Where the name is the user's own link, the link goes and the file it
    // names stays as it is. A removal that fails is told as a failed save
    // is.
    static bool removeFile(const ConstString& name);
    static bool fileExists(const ConstString& name);

    // A save under way: the target, the temporary file written first and the
    // kept copy of the previous file (null when there was none).
    struct Saving {
        FNPath* target = nullptr;
        FNPath* temporary = nullptr;
        FNPath* keptCopy = nullptr;
        // Why the save did not end with the new file in place: the system's
        // error number of the call that failed (0 when none was given, as
        // when the writer refused what it was to write), the symbolic link
        // the save would not follow (SafeSave::LinkRefusal, with the file it
        // names where that lies in a missing folder), or declined when the
        // replace question answered no.
        int32 systemError = 0;
        int32 linkRefusal = 0;
        FNPath* linkedFile = nullptr;
        // The link refused where it is a folder on the file's way, not the
        // file's own name.
        FNPath* refusedLink = nullptr;
        bool declined = false;
        // The file as the user finds it, for the notices: the file a link
        // at its name leads to once the save has followed it.
        FNPath* shown = nullptr;
        // The folders the save goes through, reached through no link
        // another user may have placed and held open while it runs: target,
        // temporary and keptCopy lead through them.
        SafeSave::CheckedPath* folders = nullptr;
        // Once the replace question (where there is one) is answered, until
        // the save ends: a forced end of the process waits for it.
        SafeSave::SaveUnderWay* underWay = nullptr;
        Saving() = default;
        ~Saving();
        Saving(const Saving&) = delete;
        Saving& operator=(const Saving&) = delete;
    };
    // The file of the name in the preferences folder (made when missing),
    // or, in the application's folder, for reading; null when the name is not
    // a bare file name or there is no such folder.
    static FNPath* newFilePath(const ConstString& name, int32 location, bool create);
    static FStream* openFileForReading(const ConstString& name);
    // openFileForReading that tells whether the stream is on the file of the
    // preferences folder, which is refused when it cannot be opened.
    static FStream* openFileForLoading(const ConstString& name, bool& fromPreferences,
                                       const WrittenAgain& writtenAgain);
    // The end of a load: a failed read of the preferences folder's file
    // refuses it, a successful one takes a refusal back.
    static void loadEnded(const ConstString& name, bool fromPreferences, bool loaded,
                          const WrittenAgain& writtenAgain);
    // Before a save replaces a refused file (or a removal removes it): keeps
    // it as "<name>.damaged", or under the first numbered name of that form
    // that no folder holds (the user was told which when it was refused),
    // beside file, the file the save replaces (the one target links to;
    // target itself when null). Only the file that was refused is kept: the
    // same file (device, inode and status change) or one of the same
    // contents; another file in its place (another copy of the program saved
    // meanwhile, even while this one keeps it) is replaced as any file is,
    // and the kept copy left alone. False, with errno set and an older kept
    // copy left as it was, when it could be kept neither way (a folder is never moved:
    // EISDIR): the save must not go on.
    static bool keepRefusedFile(const ConstString& name, FNPath* target, FNPath* file);
    // A stream on a new temporary file beside the target, with the previous
    // file kept as its "_old" copy; null when the save cannot start.
    static FStream* openFileForWriting(const ConstString& name, bool ask, Saving& saving);
    // Closes the stream. When written, the temporary file is flushed to the
    // disk and put in the target's place, and the kept copy removed; in any
    // other case the temporary file and the copy go and the target stays as
    // it was. Answers whether the new file is in place.
    static bool commitFile(bool written, FStream* stream, Saving& saving);
    // Tells of the failed save of the file of the name, with the reason the
    // saving holds: to the user while a FailedSaves lives on the thread, else
    // in the log only (the caller shows what it must); nothing when the
    // replace question declined.
    static void reportFailedSave(const ConstString& name, const Saving& saving);

    // While one lives on a thread (the save of all settings at quit), the
    // failed saves of that thread are told to the user together, in one
    // notice, when the outermost one goes.
    class FailedSaves {
    public:
        FailedSaves();
        ~FailedSaves();
        FailedSaves(const FailedSaves&) = delete;
        FailedSaves& operator=(const FailedSaves&) = delete;

    private:
        FailedSaves* outer;
    };

    // Another file that the framework reads by itself from the preferences
    // folder (the language choice, presets, key command sets, caches,
    // binary archives), opened for reading as the settings files are:
    // reached through no link another user may have placed, opened without
    // waiting, and refused unless it is a file (a folder, a named pipe, a
    // socket or a device is not). Null when nothing is at its name, or when
    // it is refused: that is told once, as a settings file's refusal is,
    // and the next save that calls keepRefusedFile with the same name keeps
    // it as "<name>.damaged" (which the notice promises where writtenAgain
    // answers true). name is the file's name in the notices; refused, where
    // given, tells a refusal from a missing file.
    static FStream* openSettingsFile(FNPath* path, const ConstString& name, bool* refused = nullptr,
                                     const WrittenAgain& writtenAgain = alwaysWritten);
    // A file that comes with the program (in its application folder), read
    // as the program itself is: opened without waiting, and only when it is
    // a regular file; null for anything else (a named pipe, a folder, a
    // missing file), and nothing is told: it is no settings file of the
    // user's.
    static FStream* openProgramFile(FNPath* path);
    // Such a file written, the counterpart of openSettingsFile: the target
    // is reached as a settings file is, from the root of its path through
    // no link or folder another user may have placed (its missing folders
    // made; the user's own link at its name followed), and never replaces a
    // file of another user's; nothing is written where it is not. What
    // write puts into the stream goes to a new file of this process's
    // beside the target (SafeSave::createTemporaryFile, so that no link
    // planted there is followed) that, once on the disk, takes the target's
    // place in one step; a refused file at the target's name is kept first
    // (keepRefusedFile). Where replace is false, a file at the name stays
    // and the write fails. False, the target as it was, when a step fails
    // or write answers false.
    static bool writeSettingsFile(FNPath* target, const std::function<bool(FStream*)>& write,
                                  bool replace = true);

    // While one lives on a thread (the start of the program), the files
    // refused at loading on that thread are told together when the
    // outermost one goes: one notice for each reason, naming every file
    // refused for it; then the notices asked for meanwhile before an alert
    // could be shown whole (hold). Once a quit request has come
    // (gSettingsNoticesUnattended), what is still to be told goes to the
    // standard error output alone.
    class RefusedLoads {
    public:
        RefusedLoads();
        ~RefusedLoads();
        RefusedLoads(const RefusedLoads&) = delete;
        RefusedLoads& operator=(const RefusedLoads&) = delete;

        // The notice (an alert with its OK alone) waits to be told with the
        // start's notices; false when none are gathered on this thread.
        static bool hold(const char16* text);
        // Tells at once what the start's notices still hold untold: the
        // notices after the one being shown, where a quit comes while it
        // waits for its OK. A save keeps no refused file before this.
        static void tellTheRest();

    private:
        RefusedLoads* outer;
    };

private:
    struct Writing;

    // A tree's entries at the depth; false when an object cannot be written
    // or a write falls short.
    bool writeEntries(FAttributes* tree, Writing& writing, int32 depth);
    // One full "obj" element, named when name is not null.
    bool writeObject(CmObject* object, Writing& writing, int32 depth, const FString* name);
    // The objects queued meanwhile, each after an empty line.
    bool writePending(Writing& writing);
    // The object of a root entry, or null.
    static CmObject* rootObject(CmObject* record);
    // Sets the root of the name in the list (made on first use).
    static void setRoot(CmArray*& list, const char* name, CmObject* object, uint16 ownership);

    friend class FXmlArchiveParser;
};

}  // namespace Kestrovan
