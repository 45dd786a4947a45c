/*
 * Reads small XML texts into description trees and checks what can be looked up, merged, resolved
 * and saved from them. Most tests go through parsed(), which runs the parser over a memory stream;
 * file tests add a temporary folder as the base for relative paths. Header entries, templates,
 * resources and scripts sit in sections that are made on first use, while lookups must leave the
 * tree untouched. Some tests change global state such as guiFlags, the condition evaluator or the
 * translator, and reset it before they check results.
 */
#include "gui/descriptions/uidescription.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "components/fpreset.h"
#include "components/fpresetpool.h"
#include "containers/cmarray.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "containers/itranslator.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/fframenodes.h"
#include "gui/descriptions/flogicnodes.h"
#include "gui/descriptions/fschemenodes.h"
#include "gui/descriptions/fscriptnodes.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/skinsupport.h"
#include "gui/descriptions/ucustomviewsettings.h"
#include "gui/descriptions/uiconditions.h"
#include "gui/descriptions/uiparser.h"
#include "gui/graphics/ucolor.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fxmlarchive.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Without a file system and base the description stands alone in memory. A failed parse is
// reported with EXPECT, since ASSERT cannot be used in a function that returns a value. The caller
// owns the result.
std::unique_ptr<UIDescription> parsed(const std::string& xml, FFileSystem* system = nullptr,
                                      const FPath* base = nullptr) {
    Held<FMemoryStream> stream(new FMemoryStream);
    stream->writeRaw(xml.data(), static_cast<int64>(xml.size()));
    stream->rewind();
    UIParser parser(stream.get(), system, base);
    EXPECT_TRUE(parser.parse());
    return std::unique_ptr<UIDescription>(parser.takeDescription(true));
}

// Returns a new path whose reference belongs to the caller. The kind says whether it is taken as a
// file or as a folder to resolve against.
FNPath* posixPathOfKind(const std::string& posix, int16 kind) {
    auto* path = new FNPath;
    path->setFromPosixPath(posix.c_str());
    path->setKind(kind);
    return path;
}

TEST(UIDescriptionSections, LookupsThatMustNotCreateSections) {
    UIDescription description;
    // These lookups run on an empty description and must find nothing. The child count of zero
    // afterwards shows that no section was made on the way.
    EXPECT_FALSE(description.hasSchemeEntries());
    UColor color;
    EXPECT_FALSE(description.findSchemeColor("back", color));
    String value;
    EXPECT_FALSE(description.getHeaderInfo("Skin-Name", value));
    EXPECT_EQ(description.findInfo("Skin-Name"), nullptr);
    EXPECT_EQ(description.getRoot()->getChildCount(), 0);

    // The number passed to named() has to match the class in the cast: 22 for a colour node here,
    // 8 for a bitmap node below.
    auto* back = static_cast<FColorNode*>(named(22, "back"));
    back->value.red = 0x1234;
    // getSchemeNode() is the call that makes the section, in contrast to the lookups above.
    description.getSchemeNode()->addChild(back);
    EXPECT_TRUE(description.hasSchemeEntries());
    EXPECT_TRUE(description.findSchemeColor("back", color));
    EXPECT_EQ(color.red, 0x1234);

    // The last argument says whether a missing entry may be created. With false the first call
    // fails, with true the second adds the entry, and the third can change it with false because
    // it now exists.
    EXPECT_FALSE(description.setHeaderInfo("Author", String("me"), false));
    EXPECT_TRUE(description.setHeaderInfo("Author", String("me"), true));
    EXPECT_TRUE(description.setHeaderInfo("Author", String("you"), false));
    EXPECT_TRUE(description.getHeaderInfo("Author", value));
    EXPECT_EQ(text8(value), "you");
    // A bitmap in the header is also found as header information, and its path serves as the
    // value.
    auto* preview = static_cast<FBitmapNode*>(named(8, "Preview-Bitmap"));
    preview->path.assignText16(u"p.png");
    description.getHeaderNode()->addChild(preview);
    EXPECT_TRUE(description.getHeaderInfo("Preview-Bitmap", value));
    EXPECT_EQ(text8(value), "p.png");
}

TEST(UIDescriptionSections, TemplatesResourcesDefinesAndScripts) {
    auto description = parsed(
        "<resources><shape name=\"s\"/><bitmap name=\"b\" path=\"b.png\"/>"
        "<filmstrip name=\"f\" path=\"f.png\" framecount=\"2\"/></resources>"
        "<definitions><define name=\"width\" value=\"120\"/></definitions>"
        "<scripts><script name=\"go\">run()</script></scripts>"
        "<template name=\"main\"/>");
    // A node of another kind among the templates must be passed over, even when its name matches.
    description->getTemplatesNode()->appendChild(named(30, "notATemplate"));
    EXPECT_NE(description->findTemplate("main"), nullptr);
    EXPECT_EQ(description->findTemplate("notATemplate"), nullptr);
    EXPECT_NE(description->findShape("s"), nullptr);
    // "b" exists, but as a bitmap: the search goes by kind as well as by name. A film strip, on
    // the other hand, is found as a bitmap node.
    EXPECT_EQ(description->findShape("b"), nullptr);
    EXPECT_NE(description->findBitmapNode("f"), nullptr);
    int32 width = 0;
    EXPECT_TRUE(description->getDefine("width", width));
    EXPECT_EQ(width, 120);
    EXPECT_FALSE(description->getDefine("height", width));
    EXPECT_NE(description->findScript("go"), nullptr);

    auto* bitmap = static_cast<FBitmapNode*>(description->findBitmapNode("b"));
    Held<CmObject> object(new CmObject);
    bitmap->setBitmapObject(object.get());
    // Clears the object from the node that holds it and says whether there was one, so the second
    // call answers false.
    EXPECT_TRUE(description->forgetBitmapObject(object.get()));
    EXPECT_EQ(bitmap->getBitmapObject(), nullptr);
    EXPECT_FALSE(description->forgetBitmapObject(object.get()));
}

TEST(UIDescriptionMerge, EntriesMoveAndEqualNamesStay) {
    // Sorting is switched off before parsing, so that the children keep the order of the text and
    // the check of position 1 below is meaningful. The flags are global and are put back after the
    // merge.
    uint32 saved = guiFlags;
    guiFlags &= ~kSortedChildren;
    auto a = parsed(
        "<header><info name=\"k\" value=\"A\"/></header><template name=\"main\" data=\"A\"/>");
    auto b = parsed(
        "<header><info name=\"k\" value=\"B\"/><info name=\"only\" value=\"B\"/></header>"
        "<template name=\"main\" data=\"B\"/><scripts><script name=\"s\">x</script></scripts>"
        "<scheme><color name=\"c\"/></scheme><definitions><define name=\"d\"/></definitions>");
    // Moves nodes from the second description into the first. Where both have an entry of the same
    // name, lookups go on finding the first one's.
    a->merge(b.get());
    a->merge(nullptr);
    guiFlags = saved;
    // Both templates called "main" are now in the list, and findTemplate() returns the earlier
    // one.
    EXPECT_EQ(a->getTemplatesNode()->getChildCount(), 2);
    EXPECT_EQ(text8(a->findTemplate("main")->data), "A");
    String value;
    EXPECT_TRUE(a->getHeaderInfo("k", value));
    EXPECT_EQ(text8(value), "A");
    EXPECT_TRUE(a->getHeaderInfo("only", value));
    // A moved node must point to its new section, not to the one it came from.
    EXPECT_EQ(a->getHeaderNode()->getChild(1)->getParent(), a->getHeaderNode());
    EXPECT_TRUE(a->hasSchemeEntries());
    // Scripts are not part of a merge and stay where they were, while the templates and header
    // entries have left the second description.
    EXPECT_EQ(a->findScript("s"), nullptr);
    EXPECT_NE(b->findScript("s"), nullptr);
    EXPECT_EQ(b->getTemplatesNode()->getChildCount(), 0);
    EXPECT_EQ(b->getHeaderNode()->getChildCount(), 0);
}

TEST(UIDescriptionFiles, FilePathsAreTakenBelowTheDescriptionsFolder) {
    // Both kinds of slash separate, and "." and empty parts drop out. A ".." removes the part
    // before it, or stays if there is none: in "a/../../x" the first takes away "a" and the second
    // remains, giving "../x". A path that ends up empty is refused, and so is a drive letter.
    const struct {
        const char16* file;
        const char* normalized;  // null: refused
    } cases[] = {
        {u"a/b.xml", "a/b.xml"},
        {u"a\\b\\c.xml", "a/b/c.xml"},
        {u"./a//b.xml", "a/b.xml"},
        // From the separator on: the folder itself.
        {u"/etc/passwd", "etc/passwd"},
        {u"\\etc\\passwd", "etc/passwd"},
        // ".." climbs, above the folder too.
        {u"../x.xml", "../x.xml"},
        {u"a/../../x", "../x"},
        {u"a\\..\\b", "b"},
        {u"c:\\x.xml", nullptr},
        {u"", nullptr},
        {u"./", nullptr},
        {u"a/..", nullptr},
    };
    for (const auto& c : cases) {
        String out;
        bool ok = UIDescription::normalizeFilePath(String(c.file), out);
        EXPECT_EQ(ok, c.normalized != nullptr) << text8(String(c.file));
        // The output is compared only when the path was accepted.
        if (ok) {
            EXPECT_EQ(text8(out), c.normalized);
        }
    }

    KestrovanTest::TemporaryFolder folder;
    Held<FNPath> skin(posixPathOfKind(folder / "skin.xml", FPath::kFile));
    UIDescription description;
    EXPECT_EQ(description.makeFilePath(String("a.xml")), nullptr);  // no location yet
    // The location is the description file itself. Relative names are then taken from the folder
    // that contains it.
    description.setResourceLocation(FNFileSystem::instance(), skin.get());
    for (const auto& [file, full] :
         {std::pair<const char*, std::string>{"sub\\a.xml", folder / "sub/a.xml"},
          {"../a.xml", folder / "../a.xml"}}) {
        Held<FPath> made(description.makeFilePath(String(file)));
        ASSERT_NE(made, nullptr) << file;
        String text;
        made->getFullPath(text);
        EXPECT_EQ(text8(text), full) << file;
    }
}

TEST(UIDescriptionFiles, IncludesKeepSlashesAndHonourConditions) {
    KestrovanTest::TemporaryFolder folder;
    Held<FNPath> base(posixPathOfKind(folder.path(), FPath::kFolder));
    auto description = parsed(
        "<header><include file=\"a\\b\\c.xml\"/><include file=\"off.xml\" condition=\"off\"/>"
        "<include file=\"../escape.xml\"/><translations file=\"lang/t.xml\"/></header>",
        FNFileSystem::instance(), base.get());
    // The node's name holds the path with forward slashes, but writing the node gives back the
    // text as it was read.
    FTagNode* include = description->getHeaderNode()->getChild(0);
    EXPECT_EQ(text8(include->name), "a/b/c.xml");
    String xml;
    FTagNode::getXmlText(include, xml);
    EXPECT_EQ(text8(xml), "<include file=\"a\\b\\c.xml\"/>");

    // The files as written: the reader resolves (and refuses) them.
    auto texts = [](CmArray& files) {
        // Reads the full text of each collected path. The arrays are set to own their entries, so
        // the path objects go with them.
        std::vector<std::string> result;
        for (int32 i = 0; i < files.getCount(); i++) {
            String text;
            static_cast<FPath*>(files.at(i))->getFullPath(text);
            result.push_back(text8(text));
        }
        return result;
    };
    CmArray files(0, 10);
    files.setOwnership(CmContainer::kOwns);
    EXPECT_EQ(description->collectIncludeFiles(&files), 3);  // no builder: no condition test
    EXPECT_EQ(texts(files), (std::vector<std::string>{"a/b/c.xml", "off.xml", "../escape.xml"}));
    Condition condition;
    // The evaluator is a global pointer to a local object, so it is set back to null as soon as
    // the call is over.
    UIConditions::defaultEvaluator = &condition;
    CmArray decided(0, 10);
    decided.setOwnership(CmContainer::kOwns);
    // The same header gives two files now, since the condition "off" does not hold. Before,
    // without an evaluator, the condition was not tested and the file was listed.
    EXPECT_EQ(description->collectIncludeFiles(&decided), 2);
    UIConditions::defaultEvaluator = nullptr;
    EXPECT_EQ(texts(decided), (std::vector<std::string>{"a/b/c.xml", "../escape.xml"}));

    // A description read from memory has no file system, and still lists
    // what it includes.
    auto inMemory = parsed("<header><include file=\"parts/more.xml\"/></header>");
    CmArray listed(0, 10);
    listed.setOwnership(CmContainer::kOwns);
    EXPECT_EQ(inMemory->collectIncludeFiles(&listed), 1);
    EXPECT_EQ(texts(listed), std::vector<std::string>{"parts/more.xml"});
    CmArray translations(0, 10);
    translations.setOwnership(CmContainer::kOwns);
    // Translations are collected separately and did not count among the includes above.
    EXPECT_EQ(description->collectTranslationFiles(&translations), 1);
}

// Translates the key "Title" to "Titel" and returns other keys unchanged. It lives on the stack,
// so the reference calls return a constant and delete nothing.
class RecordingTranslator : public ITranslator2 {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return -1;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    int32 loadTranslationData(const void*, int32, int32*) override { return 1; }
    int32 getVersion() override { return 3; }
    int32 getLanguageCode(char* buffer) override {
        if (buffer)
            buffer[0] = 0;
        return 0;
    }
    int32 translateToBuffer(const char16*, char16*, int32) override { return 2; }
    const char16* translate(const char16* key) override {
        // Compares the characters and not the pointers, as the key may come from another buffer.
        return std::u16string(key) == u"Title" ? u"Titel" : key;
    }
    int32 loadTranslationResource(void*, const char*, const char*) override { return 1; }
};

// A translation document declaring the language and giving the key an
// English text.
std::string translationDocument(const char* language, const char* key, const char* text) {
    // The language is declared in the table, while the text stands under "us" whatever the
    // language. "fr", "Title" and "Heading" thus declare French and give the key the text
    // "Heading".
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Translation><LanguageTable>"
               "<language key=\"") +
           language + "\">" + language + "</language></LanguageTable><StringTable><String Key=\"" +
           key + "\"><us>" + text + "</us></String></StringTable></Translation>\n";
}

// The header's translation files reach the translator with their
// languages.
TEST(UIDescriptionFiles, TranslationsOfTheHeaderReachTheTranslatorWithTheirLanguages) {
    KestrovanTest::TemporaryFolder folder;
    folder.makeFolder("lang");
    ASSERT_TRUE(folder.write("lang/t.xml", translationDocument("fr", "Title", "Heading")));
    ASSERT_TRUE(folder.write("secret.xml", translationDocument("de", "Secret", "Read")));
    // Has to exist before the description is parsed, since no later call loads the translations.
    KestrovanTest::SkinTranslator translator;
    Held<FNPath> skinFolder(posixPathOfKind(folder.path(), FPath::kFolder));
    auto description = parsed(
        "<header><translations file=\"lang\\t.xml\"/><translations file=\"missing.xml\"/>"
        "<translations file=\"../secret.xml\"/></header>",
        FNFileSystem::instance(), skinFolder.get());
    // The first file is found although its path is written with a backslash.
    EXPECT_EQ(translator.translate(u"Title"), "Heading");
    EXPECT_EQ(translator.languages(), std::vector<std::string>{"fr"});
    EXPECT_EQ(translator.translate(u"Secret"), "Secret");
}

// A preset file as the preset lists write it: the attribute tree under
// "Preset" in a document whose element is the list name and "Preset".
// With another object under "Preset", the file names that object's class.
std::string presetFile(const char* element, CmObject* other = nullptr) {
    // Builds the file in memory with the same archive class that writes XML. Passing another
    // object replaces the attribute set under "Preset" and nothing else.
    Held<FAttributes> tree(FAttributes::newTree());
    Held<FAttributes> preset(FAttributes::newTree());
    preset->setInt64("Volume", 7);
    // Borrowed, because the Held or the caller goes on owning the object. It has to live until the
    // archive has written it.
    tree->setOptionalObject("Preset", other ? other : preset.get(), FAttributes::kBorrow);
    Held<FMemoryStream> stream(new FMemoryStream);
    {
        // The archive is closed by the end of the scope before the stream's bytes are taken.
        FXmlArchive archive(stream.get(), FArchive::kWriting);
        EXPECT_TRUE(archive.write(element, tree.get()));
    }
    return std::string(reinterpret_cast<const char*>(stream->getData()),
                       static_cast<size_t>(stream->getSize()));
}

TEST(UIDescriptionFiles, AnyObjectStoredAsThePresetIsTaken) {
    KestrovanTest::TemporaryFolder folder;
    // The element is the list name from the data attribute, "SkinList", followed by "Preset".
    std::string tree = presetFile("SkinListPreset");
    ASSERT_TRUE(folder.write("tree.xml", tree));
    // A file naming another class for the stored object.
    Held<UColor> color(new UColor(0x123456u));
    std::string colour = presetFile("SkinListPreset", color.get());
    // Makes sure that the file really names the other class. Otherwise the check on the loaded
    // object would prove nothing.
    ASSERT_NE(colour.find("UColor"), std::string::npos) << colour;
    ASSERT_TRUE(folder.write("colour.xml", colour));
    Held<FNPath> base(posixPathOfKind(folder.path(), FPath::kFolder));
    auto description = parsed(
        "<resources><preset name=\"Tree\" data=\"SkinList\" path=\"tree.xml\" "
        "flags=\"temporary\"/>"
        "<preset name=\"Colour\" data=\"SkinList\" path=\"colour.xml\"/>"
        "<preset name=\"Out\" data=\"SkinList\" path=\"../tree.xml\"/></resources>",
        FNFileSystem::instance(), base.get());
    ASSERT_EQ(description->getResourcesNode()->getChildCount(), 3);
    // Reads the files behind the preset nodes and puts the stored objects into the pool's list of
    // that name.
    description->loadPresets();
    FPresetList* list = FPresetPool::instance()->findList(String(u"SkinList"));
    ASSERT_NE(list, nullptr);
    // In the order of the resources, which are sorted by name.
    ASSERT_EQ(list->countPresets(), 2);
    EXPECT_EQ(text8(String(list->getPresetName(0))), "Colour");
    CmObject* stored = list->getPresetObject(0);
    ASSERT_NE(stored, nullptr);
    // The class is checked before the cast, since the file decides what kind of object is stored.
    ASSERT_TRUE(stored->isOfClass("UColor", true));
    EXPECT_EQ(static_cast<UColor*>(stored)->getRGB(), 0x123456u);
    EXPECT_TRUE(list->isPresetModifiable(0));
    EXPECT_EQ(text8(String(list->getPresetName(1))), "Tree");
    stored = list->getPresetObject(1);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->isOfClass(FAttributes::kClassName, true));
    // "Tree" carries the flag "temporary" and cannot be modified. "Colour" has no flags and can.
    EXPECT_FALSE(list->isPresetModifiable(1));
}

TEST(UIDescriptionCustomSettings, ItemsAndVariantsFromTheNodes) {
    RecordingTranslator translator;
    TranslatorGlobals::translator = &translator;
    auto* node = new FCustomSettingsNode("mixer");
    node->title.assignText8("Mixer");
    // More than the settings keep: their style is the low 16 bits, so 0x10005 becomes 5.
    node->style = 0x10005;
    auto* item = new FCustomItemNode("fader");
    item->title.assignText8("Title");
    // The group is given as text, and "x3" is read as group 3.
    item->group.assignText8("x3");
    item->controller.assignText8("channel");
    item->style = 0x1;
    auto* variant = new FCustomItemNode("wide");
    // This style makes the node a variant, so it ends up in the second list and not among the
    // items.
    variant->style = 0x8;
    node->addChild(item);
    // A child of another kind, which must not become an item or a variant.
    node->addChild(named(41, "ignored"));
    node->addChild(variant);
    UIDescription description;
    description.getResourcesNode()->appendChild(node);
    Held<UCustomViewSettings> settings(description.createCustomSettings(node));
    // Reset before the first ASSERT, which could leave the test early and let the global point to
    // a dead object.
    TranslatorGlobals::translator = nullptr;
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getStyle(), 5);
    EXPECT_TRUE(settings->isComplete());
    ASSERT_EQ(settings->getItems().getCount(), 1);
    ASSERT_EQ(settings->getVariants().getCount(), 1);
    auto* made = static_cast<UCustomSettingsItem*>(settings->getItems().at(0));
    EXPECT_EQ(text8(made->title), "Titel");
    EXPECT_EQ(made->group, 3);
    EXPECT_EQ(text8(made->controllerName), "channel");
    // A node that is not a settings node gives null.
    std::unique_ptr<FTagNode> loose(named(0, "x"));
    EXPECT_EQ(description.createCustomSettings(loose.get()), nullptr);
}

TEST(UIDescriptionFiles, SaveXmlReplacesTheFileOnlyWhenComplete) {
    KestrovanTest::TemporaryFolder folder;
    auto description = parsed("<header><info name=\"Skin-Name\" value=\"Blue\"/></header>");
    Held<FNPath> target(posixPathOfKind(folder / "out.xml", FPath::kFile));
    ASSERT_TRUE(description->saveXml(*target));
    // The saved file is parsed again, so the check covers the written text and not the description
    // in memory.
    auto back = parsed(folder.read("out.xml"));
    String value;
    EXPECT_TRUE(back->getHeaderInfo("Skin-Name", value));
    EXPECT_EQ(text8(value), "Blue");
    // A plain file stands where the path needs a folder, so the target cannot be created and
    // saveXml() has to say so.
    ASSERT_TRUE(folder.write("plain", "not a folder"));
    Held<FNPath> nowhere(posixPathOfKind(folder / "plain/out.xml", FPath::kFile));
    EXPECT_FALSE(description->saveXml(*nowhere));
}

}  // namespace
