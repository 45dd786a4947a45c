#include "gui/core/utranslator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/classfactory.h"
#include "containers/translatedstring.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/uformatconversions.h"
#include "gui/core/ulanguage.h"
#include "storage/fnposixtext.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/deadline.h"
#include "support/freshprocess.h"
#include "support/fulldiskfilesystem.h"
#include "support/notafile.h"
#include "support/recordingtranslationreceiver.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::TemporaryFolder;

namespace {

// Filled by recordAlert and emptied by SetUp. Within a test the messages add up unless the test
// clears them.
std::vector<std::u16string> alerts;

int32 recordAlert(const char16* text, int32, const char16*, const char16*, const char16*, bool*) {
    alerts.emplace_back(text ? text : u"");
    return 1;
}

// The declaration names UTF-8, so these documents go to the UTF-8 reader, which decodes entities
// such as "&amp;".
std::string document(const std::string& languages, const std::string& strings) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Translation>\n<LanguageTable>" +
           languages + "</LanguageTable>\n<StringTable>\n" + strings +
           "</StringTable>\n</Translation>\n";
}

// Mixes valid entries with ones the translator must drop: a language declared twice, a second text
// for "File", and texts whose conversions do not fit their key. The untranslate test cuts this
// string at the "fr" declaration and at the second "de" one, so both must keep their spelling and
// order.
const std::string kGerman = document(
    "<language key=\"de\">Deutsch</language><language key=\"fr\">Fran\xC3\xA7"
    "ais</language>"
    "<language key=\"de\">Zweimal</language>",
    "<String Key=\"File\"><de>Datei</de><fr>Fichier</fr></String>\n"
    "<String Key=\"File\"><de>Akte</de></String>\n"
    "<String Key=\"Same\"><de>=</de></String>\n"
    "<String Key=\"Empty\"><de></de></String>\n"
    "<String Key=\"Line\\nBreak\"><de>Zeilen\\numbruch\\tTab &amp; mehr</de></String>\n"
    "<String Key=\"Sample Rate\"><us>Sampling Rate</us><jp>x</jp></String>\n"
    "<String Key=\"Edit\"><us>Edit</us></String>\n"
    "<String Key=\"Welcome\"><us>Hello</us></String>\n"
    "<String Key=\"%d files in %s\"><de>%s Dateien</de></String>\n"
    "<String Key=\"%d of %s\"><de>%i von %s</de></String>\n"
    "<String Key=\"%s: %d\"><de>%2$d: %1$s</de></String>\n"
    "<String Key=\"Open %s\"><us>%d</us></String>\n");

class Translator : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        // Copies, taken before the folders are changed in place below; TearDown writes them back
        // for the tests that follow.
        savedPreferences = UController::getPreferencesFolder();
        savedApplication = UController::getApplicationFolder();
        mkdir((temporary / "prefs").c_str(), 0700);
        mkdir((temporary / "app").c_str(), 0700);
        UController::getPreferencesFolder().setFromPosixPath((temporary / "prefs").c_str());
        UController::getApplicationFolder().setFromPosixPath((temporary / "app").c_str());
        setApplication(&applicationStandIn);
        KestrovanTest::standInForAlertBox(&recordAlert);
        alerts.clear();
    }
    void TearDown() override {
        KestrovanTest::restoreAlertBox();
        setApplication(nullptr);
        UController::getPreferencesFolder() = savedPreferences;
        UController::getApplicationFolder() = savedApplication;
    }

    // A translator set up with the choice and the document given, as in a
    // fresh process whose application language is English.
    std::unique_ptr<UTranslator> startWith(const std::string& choice, const std::string& xml) {
        // The language is shared by the whole process, and setting up a translator changes it, so
        // an earlier test may have left German behind.
        ULanguage::instance().setLanguage(ULanguage::kEnglish);
        // An empty argument means that nothing is written, not that the file is removed. A second
        // call in the same test still finds the files of the first.
        if (!choice.empty())
            temporary.write("prefs/lang.cfg", choice);
        if (!xml.empty())
            temporary.write("app/translation.xml", xml);
        auto translator = std::make_unique<UTranslator>();
        translator->setup(false);
        return translator;
    }

    TemporaryFolder temporary;
    FNPath savedPreferences{FPath::kFolder};
    FNPath savedApplication{FPath::kFolder};
    // setup() takes the language file into account while an application is set; this empty one is
    // enough for that.
    struct StandIn : Kestrovan::UApplication {
    } applicationStandIn;
};

// Null becomes "(null)", so it can be told from an empty text and does not crash the comparison.
std::u16string text(const char16* t) {
    return t ? std::u16string(t) : std::u16string(u"(null)");
}

// For messages: the units below 128 as they are, others as '?'.
std::string ascii(const char16* t) {
    std::string out;
    for (const char16* p = t ? t : u"(null)"; *p; ++p) out += *p < 128 ? char(*p) : '?';
    return out;
}

}  // namespace

// Missing files are a normal start: the base language is used, and no alert is shown.
TEST_F(Translator, WithoutDataEveryKeyIsItself) {
    auto translator = startWith("", "");
    EXPECT_EQ(u"File", text(translator->translate(u"File")));
    EXPECT_EQ(nullptr, translator->translate(nullptr));
    EXPECT_EQ(0, translator->getLanguageCount());
    EXPECT_STREQ("us", translator->getLanguageCode());
    EXPECT_EQ(ULanguage::kEnglish, ULanguage::instance().getLanguage());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Translator, AnswersTheCurrentLanguageThenTheBaseLanguageThenTheKey) {
    auto translator = startWith("de", kGerman);
    ASSERT_STREQ("de", translator->getLanguageCode());
    EXPECT_EQ(1, ULanguage::instance().getLanguage());
    // "%i" takes the same argument as "%d", and "%2$d: %1$s" takes the key's arguments in another
    // order, so both are kept. "%s Dateien" would read a number as a string pointer and is
    // dropped, as is the base text "%d" for "Open %s".
    struct Case {
        const char16* key;
        const char16* expected;
    } cases[] = {
        {u"File", u"Datei"},   // the first translation wins
        {u"Edit", u"Edit"},    // no entry; a base text equal to its key is not kept
        {u"Same", u"Same"},    // "=" is the key itself
        {u"Empty", u"Empty"},  // an empty text is not delivered
        {u"Line\nBreak", u"Zeilen\numbruch\tTab & mehr"},
        {u"Sample Rate", u"Sampling Rate"},      // the base language's text
        {u"%d files in %s", u"%d files in %s"},  // takes other arguments: the key
        {u"%d of %s", u"%i von %s"},
        {u"%s: %d", u"%2$d: %1$s"},
        {u"Open %s", u"Open %s"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.expected), text(translator->translate(c.key)));
    // "de" is declared twice but counts once, and its first name, "Deutsch", stays.
    ASSERT_EQ(2, translator->getLanguageCount());
    EXPECT_STREQ("fr", translator->getLanguageCodeAt(1));
    EXPECT_EQ(u"Fran\u00E7ais", text(translator->getLanguageName(1)));
    EXPECT_EQ(u"Deutsch", text(translator->getLanguageName(0)));
    EXPECT_EQ(0, translator->getCurrentLanguageIndex());
    EXPECT_EQ(nullptr, translator->getLanguageCodeAt(2));
}

// Zero means stored and 1 means refused. The refusals are a second text for a key, a language that
// is neither the current nor the base one, a base text equal to its key, and conversions that do
// not fit. A refused text does not occupy the key: "Old" can still take "Former" afterwards.
TEST_F(Translator, AddTranslationAnswersWhetherItStored) {
    auto translator = startWith("de", document("<language key=\"de\">Deutsch</language>", ""));
    EXPECT_EQ(0, translator->addTranslation(u"New", "de", u"Neu"));
    EXPECT_EQ(1, translator->addTranslation(u"New", "de", u"Frisch"));
    EXPECT_EQ(1, translator->addTranslation(u"New", "fr", u"Nouveau"));
    EXPECT_EQ(1, translator->addTranslation(u"Old", "us", u"Old"));
    EXPECT_EQ(0, translator->addTranslation(u"Old", "us", u"Former"));
    EXPECT_EQ(1, translator->addTranslation(u"%d items", "de", u"%s Dinge"));
    EXPECT_EQ(u"Neu", text(translator->translate(u"New")));
}

TEST_F(Translator, UndeclaredLanguageFallsBackToTheBaseLanguage) {
    // The file asks for "fr", but the document declares just "de", so the French text is passed
    // over even though it is there.
    auto translator = startWith(
        "fr", document("<language key=\"de\">Deutsch</language>",
                       "<String Key=\"File\"><fr>Fichier</fr><us>Document</us></String>"));
    EXPECT_STREQ("us", translator->getLanguageCode());
    EXPECT_EQ(ULanguage::kEnglish, ULanguage::instance().getLanguage());
    EXPECT_EQ(u"Document", text(translator->translate(u"File")));
}

TEST_F(Translator, OnlyTheFirstTwoBytesOfTheLanguageFileCount) {
    // One byte, or a letter followed by a zero byte, is not a code and gives the base language.
    // The last case states its length explicitly, as the zero byte would otherwise end the string.
    struct Case {
        std::string contents;
        bool exists;
        const char* expected;
    } cases[] = {{"de", true, "de"}, {"dex", true, "de"}, {"d", true, "us"},
                 {"", true, "us"},   {"", false, "us"},   {std::string("d\0", 2), true, "us"}};
    std::string xml = document("<language key=\"de\">Deutsch</language>", "");
    for (const Case& c : cases) {
        // Needed because startWith("") leaves an existing file in place, so the choice of the
        // previous case would still count.
        std::remove((temporary / "prefs/lang.cfg").c_str());
        if (c.exists)
            temporary.write("prefs/lang.cfg", c.contents);
        auto translator = startWith("", xml);
        EXPECT_STREQ(c.expected, translator->getLanguageCode()) << c.contents;
    }
}

TEST_F(Translator, UntranslateFindsTheKeyOfATranslation) {
    auto german = startWith("de", kGerman);
    EXPECT_EQ(u"File", text(german->untranslate(u"Datei")));
    // "Sampling Rate" is a text of the base language. Those are searched when the current language
    // has no entries, and German has some.
    EXPECT_EQ(nullptr, german->untranslate(u"Sampling Rate"));  // table not empty
    EXPECT_EQ(nullptr, german->untranslate(nullptr));
    // French is not declared: its table is emptied and the base texts are
    // searched.
    auto fallback = startWith("fr", kGerman.substr(0, kGerman.find("<language key=\"fr\"")) +
                                        kGerman.substr(kGerman.find("<language key=\"de\">Zw")));
    // With its declaration cut out of the document, "fr" is unknown and the translator falls back,
    // which is what brings the base texts into the search.
    ASSERT_STREQ("us", fallback->getLanguageCode());
    EXPECT_EQ(u"Sample Rate", text(fallback->untranslate(u"Sampling Rate")));
    EXPECT_EQ(nullptr, fallback->untranslate(u"Fichier"));
}

TEST_F(Translator, BestMatchesShareTheLongestBeginning) {
    auto translator = startWith("de", document("<language key=\"de\">Deutsch</language>",
                                               "<String Key=\"Save As\"><de>a</de></String>"
                                               "<String Key=\"Save All\"><de>b</de></String>"
                                               "<String Key=\"Sa\"><de>c</de></String>"
                                               "<String Key=\"Save %s\"><de>%s d</de></String>"));
    // The caller owns the array. "Save As" and "Save All" share six units with "Save Atom", "Save
    // %s" five and "Sa" two; the first three are returned, with "Save %s" in front.
    std::unique_ptr<TArray<UTranslator::Association*>> matches(
        translator->findBestMatches(u"Save Atom"));
    ASSERT_EQ(3, matches->getCount());
    EXPECT_EQ(u"Save %s", text((*matches->at(0))->key.text));
    std::u16string second = text((*matches->at(1))->key.text);
    std::u16string third = text((*matches->at(2))->key.text);
    // The two keys share equally much, so either order is accepted.
    EXPECT_TRUE((second == u"Save As" && third == u"Save All") ||
                (second == u"Save All" && third == u"Save As"));
    // The document of the first call is still in the folder, but it holds no base texts. The
    // result is then an empty array, not null.
    auto empty = startWith("us", "");
    std::unique_ptr<TArray<UTranslator::Association*>> none(empty->findBestMatches(u"Save"));
    EXPECT_EQ(0, none->getCount());
}

TEST_F(Translator, TranslateToBufferKeepsWithinTheCapacity) {
    auto translator = startWith("de", kGerman);
    // Filled with x so that a write past the given capacity shows.
    char16 buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(0, translator->translateToBuffer(u"File", buffer, 1));
    EXPECT_EQ(u"", text(buffer));
    // The capacity counts units, the closing zero included: 3 leaves room for "Da" and the zero at
    // index 2, and index 3 must stay untouched. A cut text still answers 0.
    EXPECT_EQ(0, translator->translateToBuffer(u"File", buffer, 3));
    EXPECT_EQ(u"Da", text(buffer));
    EXPECT_EQ(u'x', buffer[3]);
    EXPECT_EQ(0, translator->translateToBuffer(u"File", buffer, 8));
    EXPECT_EQ(u"Datei", text(buffer));
    // Null pointers and a capacity of 0, which has no room even for the closing zero, are refused
    // with 2.
    EXPECT_EQ(2, translator->translateToBuffer(nullptr, buffer, 8));
    EXPECT_EQ(2, translator->translateToBuffer(u"File", nullptr, 8));
    EXPECT_EQ(2, translator->translateToBuffer(u"File", buffer, 0));
    char code[4] = "xyz";
    EXPECT_EQ(0, translator->getLanguageCode(code));
    EXPECT_STREQ("de", code);
    EXPECT_EQ(0, translator->getLanguageCode(nullptr));
    EXPECT_EQ(3, translator->getVersion());
}

TEST_F(Translator, ChoosingALanguageRecordsItForTheNextStart) {
    auto translator = startWith("de", kGerman);
    // The argument is an index into the declared languages, as for getLanguageCodeAt. Choosing the
    // current language or an index out of range changes no file and shows no alert.
    translator->writeLanguageFile(0);  // the current one
    EXPECT_TRUE(alerts.empty());
    translator->writeLanguageFile(5);  // none
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ("de", temporary.read("prefs/lang.cfg"));
    translator->writeLanguageFile(1);
    EXPECT_EQ("fr", temporary.read("prefs/lang.cfg"));
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ(u"You must restart the application for the language switch to take effect.",
              alerts[0]);
    // The running translator keeps its language and texts; the new choice counts from the next
    // setup.
    EXPECT_STREQ("de", translator->getLanguageCode());
    EXPECT_EQ(u"Datei", text(translator->translate(u"File")));
}

TEST_F(Translator, ADisabledTranslatorLoadsNothing) {
    temporary.write("prefs/lang.cfg", "de");
    temporary.write("app/translation.xml", kGerman);
    UTranslator translator;
    translator.setup(true);
    EXPECT_EQ(u"File", text(translator.translate(u"File")));
    // A disabled translator refuses data handed to it directly too, not just the files.
    EXPECT_FALSE(translator.loadFromMemory(kGerman.data(), int32(kGerman.size()), true));
    EXPECT_EQ(nullptr, translator.untranslate(u"File"));
}

TEST_F(Translator, ChoosesTheReaderByTheDocumentsBeginning) {
    // The UTF-8 reader decodes the entity, the 8-bit reader keeps it.
    std::string body =
        "<Translation><StringTable><String Key=\"K\"><us>A &amp; B</us></String>"
        "</StringTable></Translation>";
    // Here "encoding" starts at byte 134, after the four bytes of the comment's opening and 130
    // spaces, which is beyond the part that is searched for it.
    std::string late = "<!--" + std::string(130, ' ') + "encoding=\"utf-8\"-->" + body;
    struct Case {
        std::string data;
        bool utf8;
    } cases[] = {
        {"\xEF\xBB\xBF" + body, true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body, true},
        {"<!-- ENCODING=\"Utf-8\" -->" + body, true},
        {"<?xml version=\"1.0\" encoding=\"MacRoman\"?>" + body, false},
        {"<?xml version=\"1.0\"?>" + body, false},
        {late, false},
    };
    for (const Case& c : cases) {
        UTranslator::ParseContext context;
        KestrovanTest::RecordingTranslationReceiver receiver;
        context.receiver = &receiver;
        context.data = c.data.data();
        context.size = int32(c.data.size());
        EXPECT_TRUE(UTranslator::parse(context, false)) << c.data;
        EXPECT_TRUE(context.errorText.isEmpty()) << c.data;
        ASSERT_EQ(1u, receiver.texts.size()) << c.data;
        // The form of the ampersand shows which reader ran, since the choice itself is not
        // reported.
        EXPECT_EQ(c.utf8 ? "K/us=A & B" : "K/us=A &amp; B", receiver.texts[0]) << c.data;
    }
    // Fewer than 4 bytes go to the 8-bit reader, which has no complaint
    // about white space alone and refuses a stray end tag.
    for (std::string tiny : {"", " \n", "</a"}) {
        UTranslator::ParseContext context;
        context.data = tiny.data();
        context.size = int32(tiny.size());
        // Reading tiny[0] of the empty string is allowed and gives the closing zero, so it falls
        // under the accepted inputs.
        EXPECT_EQ(tiny[0] != '<', UTranslator::parse(context, false)) << tiny;
    }
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Translator, AResourceIsReadOnlyThroughTheRegisteredOpener) {
    UTranslator translator;
    // Disabled first, then enabled without an opener: each state must refuse the resource for its
    // own reason.
    translator.setup(true);
    EXPECT_FALSE(translator.loadResource(nullptr, "translation.xml", true));
    translator.setup(false);
    // The opener is shared by the whole process and has to be put back for other tests.
    auto* saved = TranslatorGlobals::resourceOpener;
    TranslatorGlobals::resourceOpener = nullptr;
    EXPECT_FALSE(translator.loadResource(nullptr, "translation.xml", true));
    TranslatorGlobals::resourceOpener = saved;
}

// Deliberately not the restart notice: a choice that was not stored would
// be lost at the restart the notice asks for.
TEST_F(Translator, AFailedSaveSaysSoInsteadOfTheRestartNoticeAndKeepsTheOldFile) {
    auto translator = startWith("de", kGerman);
    {
        // The new file's bytes meet a full disk.
        KestrovanTest::FullDiskFileSystem full;
        translator->writeLanguageFile(1);
    }
    // Read after the full disk is gone. The old choice is still complete, so the failed save did
    // not cut or empty it.
    EXPECT_EQ("de", temporary.read("prefs/lang.cfg"));
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ(u"The language choice could not be saved.", alerts[0]);

    // A preferences folder others may write to (another user may have
    // placed what it holds) is not written into.
    ASSERT_EQ(0, chmod((temporary / "prefs").c_str(), 0777));
    translator->writeLanguageFile(1);
    // Restored before the folder is examined, and so that the fixture's folder is private again.
    ASSERT_EQ(0, chmod((temporary / "prefs").c_str(), 0700));
    EXPECT_EQ("de", temporary.read("prefs/lang.cfg"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temporary / "prefs"))
        names.push_back(entry.path().filename().string());
    // The failed saves must not leave a half-written file beside the old one.
    EXPECT_EQ(std::vector<std::string>{"lang.cfg"}, names);
    // The alerts were not cleared in between, so this is the second failure's message.
    ASSERT_EQ(2u, alerts.size());
    EXPECT_EQ(u"The language choice could not be saved.", alerts[1]);
}

// The file system that plants a link to the victim at the name of the first
// file a save makes, as the file is about to be made.
class PlantingFileSystem : public KestrovanTest::ForwardingFileSystem {
public:
    explicit PlantingFileSystem(std::string target) : victim(std::move(target)) {}
    // Acts on the first file made and then just forwards, because planted is no longer empty. The
    // link is put there right before the real call, so a check of the name made earlier by the
    // save cannot have seen it.
    FStream* createFile(FPath* path, int32 mode, int32* error) override {
        if (PosixText name(path); planted.empty() && name) {
            EXPECT_EQ(0, symlink(victim.c_str(), name));
            // The name as its folder's own path gives it: the save may
            // reach the folder through one it holds open.
            const std::string text(name);
            const size_t slash = text.rfind('/');
            // Only the folder part is resolved. Resolving the whole name would follow the new link
            // and give the victim's path instead.
            planted = std::filesystem::canonical(text.substr(0, slash)).string() +
                      text.substr(slash);
        }
        return native->createFile(path, mode, error);
    }
    std::string victim;
    std::string planted;
};

// A link planted where the language choice is written, between the check
// of the name and the file's making, is not followed: the file it names
// stays as it was, and the choice is stored all the same.
TEST_F(Translator, ALinkPlantedWhereTheChoiceIsWrittenIsNotFollowed) {
    auto translator = startWith("de", kGerman);
    ASSERT_TRUE(temporary.write("victim", "must not change"));
    // Made after the translator is set up, so that the first file created through it belongs to
    // the save.
    PlantingFileSystem planting(temporary / "victim");
    translator->writeLanguageFile(1);
    EXPECT_EQ("must not change", temporary.read("victim"));
    EXPECT_EQ("fr", temporary.read("prefs/lang.cfg"));
    struct stat status;
    // Empty would mean that no file was created through the planting file system, and the checks
    // above would prove nothing.
    ASSERT_FALSE(planting.planted.empty());
    // lstat looks at the link itself; stat would follow it and describe the victim.
    ASSERT_EQ(0, lstat(planting.planted.c_str(), &status));
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the planted link stays as it was";
}

// A language file that is no file is refused as the settings files are,
// without waiting, and the next choice keeps it as "lang.cfg.damaged"
// beside the new file; a folder cannot be moved aside, so that choice is
// not saved and the folder stays.
TEST_F(Translator, ALanguageFileThatIsNoFileIsRefusedAndKeptByTheNextChoice) {
    int folders = 0;
    for (const KestrovanTest::NotAFile& entry : KestrovanTest::kNotAFile) {
        SCOPED_TRACE(entry.kind);
        // Each kind gets its own folder, prefs1, prefs2 and so on, since the previous round leaves
        // its entry or a damaged copy behind.
        const std::string prefs = "prefs" + std::to_string(++folders);
        ASSERT_EQ(0, mkdir((temporary / prefs).c_str(), 0700));
        UController::getPreferencesFolder().setFromPosixPath((temporary / prefs).c_str());
        const std::string file = temporary / prefs + "/lang.cfg";
        ASSERT_TRUE(KestrovanTest::makeNotAFile(entry, file));
        // The inode lets the test see later that the same entry was kept or moved, not replaced by
        // one of the same kind.
        const ino_t inode = KestrovanTest::inodeAt(file);
        alerts.clear();
        // Declared outside the block, so the deadline covers the reading alone while the
        // translator lives on for the save below.
        std::unique_ptr<UTranslator> translator;
        {
            KestrovanTest::Deadline deadline(
                10, "reading the language file, " + std::string(entry.kind));
            // The empty choice is essential: a text here would be written to the fixture's own
            // "prefs" folder, which is not the one in use.
            translator = startWith("", kGerman);
        }
        ASSERT_EQ(1u, alerts.size());
        EXPECT_NE(std::string::npos,
                  ascii(alerts[0].c_str())
                      .find("\"" + file + "\" could not be read (" + entry.reason + ")"))
            << ascii(alerts[0].c_str());
        alerts.clear();
        // The unreadable file left the base language in force, so index 1, "fr", is a real change
        // and leads to a save.
        translator->writeLanguageFile(1);
        ASSERT_EQ(1u, alerts.size());
        if (entry.type == S_IFDIR) {
            EXPECT_EQ(u"The language choice could not be saved.", alerts[0]);
            EXPECT_TRUE(KestrovanTest::isStillThere(entry, file, inode));
        } else {
            EXPECT_EQ("fr", temporary.read(prefs + "/lang.cfg"));
            EXPECT_TRUE(KestrovanTest::isStillThere(entry, file + ".damaged", inode));
        }
    }
}

TEST_F(Translator, AMalformedDocumentIsReportedAndKeepsWhatCameBefore) {
    std::string broken = document("<language key=\"de\">Deutsch</language>",
                                  "<String Key=\"File\"><de>Datei</de></String>"
                                  "<String><de>Ohne</de></String>"
                                  "<String Key=\"Edit\"><de>Bearbeiten</de></String>");
    auto translator = startWith("de", broken);
    // The whole load gives one alert, however many entries follow the faulty one.
    ASSERT_EQ(1u, alerts.size());
    EXPECT_FALSE(alerts[0].empty());
    EXPECT_EQ(u"Datei", text(translator->translate(u"File")));
    // "Edit" comes after the String without a key. Reading stops at that fault, so the well-formed
    // entry behind it is not loaded.
    EXPECT_EQ(u"Edit", text(translator->translate(u"Edit")));

    alerts.clear();
    std::string unclosed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Translation><StringTable>";
    UTranslator::ParseContext context;
    context.receiver = translator.get();
    context.data = unclosed.data();
    context.size = int32(unclosed.size());
    // With true the failure is shown as an alert as well; with false, as in the other tests, it
    // stays in the context.
    EXPECT_FALSE(UTranslator::parse(context, true));
    EXPECT_GT(context.errorLine, 0);
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ(std::u16string(context.errorText.chars16()), alerts[0]);
}

// The hash goes through the key unit by unit: it multiplies the bucket so far by 63, adds the unit
// and takes the remainder by the number of buckets.
TEST(TranslatorKeyHash, AtMostThirtyUnitsCountEachReadAsSigned) {
    std::u16string common(30, u'k');
    std::u16string a = common + u"a", b = common + u"b";
    UTranslator::Association first(a.c_str()), second(b.c_str());
    EXPECT_EQ(UTranslator::hashKey(first, 2048), UTranslator::hashKey(second, 2048))
        << "keys alike in their first 30 units share a bucket";
    // The 30 units alone give the same bucket too, so the 31st has no influence at all.
    EXPECT_EQ(UTranslator::hashKey(first, 2048),
              UTranslator::hashKey(UTranslator::Association(common.c_str()), 2048));
    // An empty key and a null key both land in bucket 0, with nothing read through the null
    // pointer.
    EXPECT_EQ(0, UTranslator::hashKey(UTranslator::Association(u""), 2048));
    EXPECT_EQ(0, UTranslator::hashKey(UTranslator::Association(), 2048));
    // "ab" gives 97 * 63 + 98 = 6209, which leaves 65 modulo 2048. For the last case each unit
    // leaves 1 modulo 0x7FFFFFFF; 63 + 0xFFFFFFFF wraps to 62, where a wider sum would give 64.
    struct Case {
        const char16* key;
        // The counts differ on purpose. With 2048 buckets the sign would not show, because 0xFFFF
        // and 0xFFFFFFFF both leave 2047.
        int32 buckets;
        int32 bucket;
    } cases[] = {
        {u"ab", 2048, (97 * 63 + 98) % 2048},
        // A unit above 0x7FFF counts as a negative number: 0xFFFF is -1,
        // 0xFFFFFFFF in 32 bits, which leaves 3 modulo 7 (unsigned, 0xFFFF
        // would leave 1).
        {u"\uFFFF", 7, 3},
        {u"\u8000a", 1000, int32((uint32(0xFFFF8000u) % 1000 * 63 + 97) % 1000)},
        // The sums wrap at 32 bits.
        {u"\uFFFF\uFFFF", 0x7FFFFFFF,
         int32((0xFFFFFFFFu % 0x7FFFFFFFu * 63u + 0xFFFFFFFFu) % 0x7FFFFFFFu)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bucket, UTranslator::hashKey(UTranslator::Association(c.key), c.buckets))
            << c.buckets;
}

// Keys that share their bucket are still told apart by their whole text.
TEST_F(Translator, KeysAlikeInTheirFirstThirtyUnitsKeepTheirOwnTranslations) {
    // The two keys have 31 units and differ in the last, which the hash ignores, so both sit in
    // one bucket.
    const std::string common(30, 'k');
    const std::string strings = "<String Key=\"" + common + "a\"><de>A</de></String>\n" +
                                "<String Key=\"" + common + "b\"><de>B</de></String>\n";
    auto translator = startWith("de", document("<language key=\"de\">Deutsch</language>", strings));
    const std::u16string key(30, u'k');
    EXPECT_EQ(u"A", text(translator->translate((key + u"a").c_str())));
    EXPECT_EQ(u"B", text(translator->translate((key + u"b").c_str())));
    // A third key of that bucket has no entry and must come back as itself, not as a neighbour's
    // text.
    EXPECT_EQ(key + u"c", text(translator->translate((key + u"c").c_str())));
    EXPECT_EQ(key + u"b", text(translator->untranslate(u"B")));
}

TEST(FormatConversions, TranslationsMustTakeTheKeysArguments) {
    struct Case {
        const char16* key;
        const char16* text;
        // What counts is the arguments read, not how they are printed: flags, width and precision
        // may differ, and "%hd" equals "%d" because a short is passed as an int. A star reads an
        // extra int, "%ld" may read a wider value, and "%n" writes through a pointer, so these
        // differ. "% o" in "50% off" is an octal conversion with a space flag, while a percent
        // sign at the very end is none.
        bool same;
    } cases[] = {
        {u"plain", u"schlicht", true},
        {u"%d of %s", u"%i von %s", true},
        {u"%x", u"%u", true},
        {u"%.2f %s", u"%g %s", true},
        {u"%-8d|%05.1f", u"%d|%f", true},
        {u"100%%", u"100 %%", true},
        {u"%s: %d", u"%2$d: %1$s", true},
        {u"%*d", u"%d", false},
        {u"%*d", u"%*i", true},
        {u"%d files", u"%s Dateien", false},
        {u"%d files", u"Dateien", false},
        {u"files", u"%s Dateien", false},
        {u"%ld", u"%d", false},
        {u"%lld", u"%qd", true},
        {u"%hd", u"%d", true},
        {u"%s", u"%n", false},
        {u"50%", u"50 %", true},
        {u"50% off", u"50 % weniger", false},
        {nullptr, u"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.same, FormatConversions::sameArguments(c.key, c.text))
            << ascii(c.key) << " / " << ascii(c.text);
}

// The process's own translator: holders and the class factory reach it. It
// is set up once per process and stays so: the checks run in a freshly
// started child.

namespace {

// Must run before anything in the process has set up the global translator, which the second check
// makes sure of.
void reachTheGlobalTranslator(TemporaryFolder& temporary) {
    UTranslator* global = UTranslator::getGlobal();
    ASSERT_NE(nullptr, global);
    ASSERT_FALSE(global->isSetUp());
    TranslatedString early{u"Global Early", nullptr};
    TranslatedString late{u"Global Late", nullptr};
    TranslatedString emptyKey{u"", nullptr};
    // A null key is treated like an empty one and yields an empty text, not null.
    TranslatedString nullKey{nullptr, nullptr};
    // A lookup before setup puts the key itself into the holder, which is why this text stays
    // untranslated after setup.
    EXPECT_EQ(u"Global Early", text(TranslatedString::get(early)));

    temporary.write("prefs/lang.cfg", "de");
    temporary.write("app/translation.xml",
                    document("<language key=\"de\">Deutsch</language>",
                             "<String Key=\"Global Early\"><de>Fr\xC3\xBCh</de></String>"
                             "<String Key=\"Global Late\"><de>Sp\xC3\xA4t</de></String>"));
    global->setup(false);
    EXPECT_EQ(u"Global Early", text(TranslatedString::get(early)));  // kept
    const char16* first = TranslatedString::get(late);
    EXPECT_EQ(u"Sp\u00E4t", text(first));
    // Compares the pointers, not the texts: the second call must return the very same string.
    EXPECT_EQ(first, TranslatedString::get(late));  // looked up once
    EXPECT_EQ(u"", text(TranslatedString::get(emptyKey)));
    EXPECT_EQ(u"", text(TranslatedString::get(nullKey)));

    // Both interface ids are used as class ids, and either must lead to an object that answers
    // with the texts loaded above.
    for (const FUID& iid : {ITranslator::iid, ITranslator2::iid}) {
        FObject* object = ClassFactory::instance()->createByCID(iid.bytes());
        ASSERT_NE(nullptr, object);
        ITranslator2* translator = queryInterface<ITranslator2>(object);
        ASSERT_NE(nullptr, translator);
        EXPECT_EQ(u"Sp\u00E4t", text(translator->translate(u"Global Late")));
        // The query added a reference of its own. Giving it back leaves 1, the one from the
        // creation, which the next line drops.
        EXPECT_EQ(1, translator->dropReference());
        object->dropReference();
    }
}

}  // namespace

TEST_F(Translator, HoldersAndComponentsReachTheGlobalTranslator) {
    // In this style the child starts the test program anew and comes here through SetUp, so it has
    // an untouched global translator and a temporary folder of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            reachTheGlobalTranslator(temporary);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Translator, BeforeTheApplicationHasItsFoldersNoLanguageFileIsUsed) {
    temporary.write("prefs/lang.cfg", "de");
    // Undoes part of SetUp: the folders are still set and the language file exists, but without an
    // application that file must not be read.
    setApplication(nullptr);
    auto translator = startWith("", kGerman);
    EXPECT_STREQ("us", translator->getLanguageCode());
    EXPECT_EQ(u"File", text(translator->translate(u"File")));
    // The save is refused as well: the file keeps "de", and the user is told by one alert.
    translator->writeLanguageFile(1);
    EXPECT_EQ("de", temporary.read("prefs/lang.cfg"));
    EXPECT_EQ(1u, alerts.size());
}
