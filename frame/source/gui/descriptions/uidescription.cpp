/*
 * Holds a description as a tree of sections and answers lookups, edits and loads from it. Code
 * that can do without a section uses peekSection and tests for null; code that needs one uses the
 * section getters and relies on the result. The file system and base path from setResourceLocation
 * turn names written in the description into paths, so translations and presets load only once a
 * file system is set. Compiled scripts are kept in their nodes and reused by later requests.
 */
#include "gui/descriptions/uidescription.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "components/fpreset.h"
#include "components/fpresetpool.h"
#include "containers/cmcontainer.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"
#include "containers/itranslator.h"
#include "gui/core/utranslator.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/flogicnodes.h"
#include "gui/descriptions/fschemenodes.h"
#include "gui/descriptions/fscriptnodes.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/descriptions/ucustomviewsettings.h"
#include "gui/descriptions/uiconditions.h"
#include "gui/descriptions/uiscript.h"
#include "gui/descriptions/uiscriptcontext.h"
#include "gui/descriptions/uschemecolors.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ucolor.h"
#include "storage/ffilesystem.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "storage/fpath.h"
#include "storage/fresourcearchive.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

namespace {

constexpr int32 kPresetReadMode = 5;
constexpr const char* kPresetKey = "Preset";

// The entries of a section moved to another, sorted or appended.
void moveEntries(FTagNode* from, FTagNode* to, bool sorted) {
    // The source keeps its children during the loop, so the index stays right while the target
    // receives the same pointers. Afterwards releaseChildren must let go of them without deleting,
    // since they belong to the target. Note that appendChild is the sorted insertion and addChild
    // the plain one.
    for (int32 i = 0; i < from->getChildCount(); i++) {
        FTagNode* entry = from->getChild(i);
        if (sorted)
            to->appendChild(entry);
        else
            to->addChild(entry);
    }
    from->releaseChildren();
}

String text16(const String& text, uint32 codePage) {
    // widen converts in place, so the work is done on a copy and the node's own text keeps its
    // form.
    String wide(text);
    wide.widen(codePage);
    return wide;
}

}  // namespace

// --- UIDescription ------------------------------------------------------------

UIDescription::UIDescription()
    : root(new FSkinNode(this)), fileSystem(nullptr), basePath(nullptr) {}

UIDescription::~UIDescription() {
    delete root;
    if (fileSystem)
        fileSystem->dropReference();
    if (basePath)
        basePath->dropReference();
}

void UIDescription::setResourceLocation(FFileSystem* system, const FPath* base) {
    // The new system is referenced before the old one is dropped; if both are the same object, the
    // opposite order could destroy it in between.
    if (system)
        system->addReference();
    if (fileSystem)
        fileSystem->dropReference();
    fileSystem = system;
    if (basePath)
        basePath->dropReference();
    basePath = base ? static_cast<FPath*>(base->clone()) : nullptr;
}

// Turns a written file name into a relative path with forward slashes. For example
// "images\..\icons/./a.png" becomes "icons/a.png" and "/a.png" becomes "a.png". False means the
// name is unusable, either because it holds a colon or because nothing is left of it, as with
// "a/..".
bool UIDescription::normalizeFilePath(const String& file, String& out) {
    String text(file);
    text.widen(65001);
    text.replaceOccurrences16(u"\\", u"/", true);
    // A drive or a scheme ("c:", "file:") names no file of the folder.
    if (text.isEmpty() || text.searchForwardChar16(0, u':') >= 0)
        return false;
    // The parts below the folder; a leading separator stands for the folder
    // itself, and ".." climbs (above the folder too).
    std::vector<String> parts;
    int32 start = 0;
    const int32 length = text.length();
    // The comparison includes length so that the last part is cut too. With no separator left, end
    // becomes length and start becomes length + 1, which ends the loop. For "a/" the extra round
    // yields an empty part, which is skipped.
    while (start <= length) {
        int32 end = text.searchForwardChar16(start, u'/');
        if (end < 0)
            end = length;
        String part;
        text.copySubstring(part, start, end - start);
        start = end + 1;
        if (part.isEmpty() || part.compareFrom(0, ConstString(u".")) == 0)
            continue;
        const bool up = part.compareFrom(0, ConstString(u"..")) == 0;
        // A ".." removes the part before it only if that is a real name; otherwise it is kept. So
        // "a/../../b" drops "a", keeps the second ".." and gives "../b".
        if (up && !parts.empty() && parts.back().compareFrom(0, ConstString(u"..")) != 0)
            parts.pop_back();
        else
            parts.push_back(part);
    }
    out.assignText16(u"");
    for (const String& part : parts) {
        if (!out.isEmpty())
            out.appendText16(u"/");
        out.appendString(part);
    }
    return !out.isEmpty();
}

// Resolves the name against a folder chosen from the base path: the folder of a base file, the
// full path of a named base folder, or the folder part of a base without a name. Without any of
// these a package starts at its root, while the native file system has no place to start from and
// yields null. With base file "/skins/skin.xml", "img/a.png" gives "/skins/img/a.png". The caller
// owns the new path.
FPath* UIDescription::makeFilePathIn(FFileSystem* system, const FPath* base, const String& file) {
    String relative;
    if (!system || !normalizeFilePath(file, relative))
        return nullptr;
    String folder;
    if (base && !base->getName().isEmpty()) {
        if (base->isFile()) {
            folder = base->getFolder();
        } else {
            base->getFullPath(folder);
            folder.appendText16(u"/");
        }
    } else if (base && !base->getFolder().isEmpty()) {
        folder = base->getFolder();
    } else if (system != FNFileSystem::instance()) {
        // A package without a base path: its root.
        folder.assignText16(u"/");
    } else {
        return nullptr;
    }
    folder.widen(0);
    // The sources above may or may not end in a separator; this makes sure there is one before the
    // relative part is joined on.
    if (folder.isEmpty() || folder.charAt16(folder.length() - 1) != u'/')
        folder.appendText16(u"/");
    folder.appendString(relative);
    // Cloning the base keeps its path class, so a native base gives a native path; only the folder
    // and name are then replaced.
    FPath* path = base ? static_cast<FPath*>(base->clone()) : new FPath;
    path->setFullPath(folder, FPath::kFile);
    return path;
}

FTagNode* UIDescription::findTemplate(const char* name) {
    // The lookup is made with tag 0 and the kind tested afterwards, so a child of another kind
    // found under the name gives null.
    FTagNode* found = getTemplatesNode()->lookupChild(name, 0);
    return found && found->getTagId() == FTagNode::kTemplate ? found : nullptr;
}

FTagNode* UIDescription::findShape(const char* name) {
    return getResourcesNode()->lookupChild(name, FTagNode::kShape);
}

FTagNode* UIDescription::findBitmapNode(const char* name) {
    return getResourcesNode()->lookupChild(name, FTagNode::kBitmap);
}

bool UIDescription::forgetBitmapObject(CmObject* bitmap) {
    // Only peeks, as a description without resources has no bitmap to forget. The match is by
    // object identity, not by name, and the result tells whether a node let go of the bitmap.
    FTagNode* resources = root->peekSection(FTagNode::kResources);
    if (!resources || !bitmap)
        return false;
    for (int32 i = 0; i < resources->getChildCount(); i++) {
        FTagNode* node = resources->getChild(i);
        if (node->isTag(FTagNode::kBitmap) &&
            static_cast<FBitmapNode*>(node)->getBitmapObject() == bitmap) {
            static_cast<FBitmapNode*>(node)->forgetBitmapObject();
            return true;
        }
    }
    return false;
}

FTagNode* UIDescription::findInfo(const char* key) const {
    FTagNode* header = root->peekSection(FTagNode::kHeader);
    if (!header || !key)
        return nullptr;
    // The first match wins, so with a duplicate key getHeaderInfo reads and setHeaderInfo changes
    // the same entry.
    for (int32 i = 0; i < header->getChildCount(); i++) {
        FTagNode* entry = header->getChild(i);
        if (entry->getTagId() == FTagNode::kInfo &&
            entry->name.compareFrom(0, ConstString(key)) == 0)
            return entry;
    }
    return nullptr;
}

bool UIDescription::getHeaderInfo(const char* key, String& out) const {
    if (FTagNode* info = findInfo(key)) {
        out = static_cast<FInfoNode*>(info)->value;
        return true;
    }
    // With no info entry of that key, a header bitmap of the same name answers with its path. An
    // info entry therefore hides such a bitmap. When neither exists, out keeps its earlier value.
    FTagNode* header = root->peekSection(FTagNode::kHeader);
    FTagNode* bitmap = header && key ? header->findChild(key, FTagNode::kBitmap, false) : nullptr;
    if (!bitmap)
        return false;
    out = static_cast<FBitmapNode*>(bitmap)->path;
    return true;
}

bool UIDescription::setHeaderInfo(const char* key, const String& value, bool create) {
    if (!key)
        return false;
    if (FTagNode* info = findInfo(key)) {
        static_cast<FInfoNode*>(info)->value = value;
        return true;
    }
    // Without create, an unknown key changes nothing and is reported by false.
    if (!create)
        return false;
    auto* info = new FInfoNode;
    info->name.assignText8(key);
    info->value = value;
    getHeaderNode()->addChild(info);
    return true;
}

bool UIDescription::hasSchemeEntries() const {
    FTagNode* scheme = root->peekSection(FTagNode::kScheme);
    return scheme && scheme->getChildCount() > 0;
}

bool UIDescription::findSchemeColor(const char* name, UColor& out) {
    // On a miss out is not touched, so a caller can put its default colour there beforehand.
    FTagNode* scheme = root->peekSection(FTagNode::kScheme);
    FTagNode* found = scheme ? scheme->findChild(name, FTagNode::kColor, false) : nullptr;
    if (!found)
        return false;
    const UColor& value = static_cast<FColorNode*>(found)->value;
    out.setChannels(value.red, value.green, value.blue);
    return true;
}

void UIDescription::setSchemeColor(const char* name, const UColor& color) {
    // Unlike findSchemeColor this needs the section itself, because a missing colour is added to
    // it.
    FTagNode* scheme = getSchemeNode();
    FTagNode* found = scheme->findChild(name, FTagNode::kColor, false);
    if (!found) {
        found = new FColorNode(name);
        scheme->addChild(found);
    }
    static_cast<FColorNode*>(found)->value.setChannels(color.red, color.green, color.blue);
}

bool UIDescription::saveScheme(void* scheme) {
    return USchemeColors::saveToSection(scheme, getSchemeNode());
}

bool UIDescription::getDefine(const char* name, int32& out) {
    FTagNode* found = getDefinitionsNode()->findChild(name, FTagNode::kDefine, false);
    // The result tells a define whose value is 0 from a missing one, for which out stays as it
    // was.
    if (!found)
        return false;
    out = static_cast<FDefinitionNode*>(found)->value;
    return true;
}

FTagNode* UIDescription::findScript(const char* name) {
    if (!name || !*name)
        return nullptr;
    return getScriptsNode()->findChild(name, FTagNode::kScript, false);
}

String UIDescription::getScriptSourceName(const char* name) const {
    String source;
    // Only a base path that is a file lends its name: "skin.xml" and the script "onLoad" give
    // "skin.xml@onLoad", while with a folder or no base path the result is "@onLoad". The name is
    // narrowed before 8-bit text is appended.
    if (basePath && basePath->isFile())
        source = basePath->getName();
    source.narrow(65001);
    source.appendText8("@");
    source.appendText8(name ? name : "");
    return source;
}

UIScript* UIDescription::getScript(const char* name) {
    auto* node = static_cast<FScriptNode*>(findScript(name));
    if (!node)
        return nullptr;
    if (UIScript* compiled = node->getCompiledScript())
        return compiled;
    UIScriptContext* context = UIScriptContext::defaultContext;
    if (!context)
        return nullptr;
    String source = getScriptSourceName(name);
    UIScript* compiled = context->compileScript(node, node->text, source.chars8());
    if (compiled) {
        // The node holds the script from here on, so the reference from compileScript can go. The
        // returned pointer is borrowed: a user that keeps it adds a reference, as UGraphicsView
        // does. A failed compilation is not stored, so the next request tries again.
        node->setCompiledScript(compiled);
        compiled->dropReference();
    }
    return compiled;
}

void UIDescription::runOnLoadScript() {
    UIScriptContext* context = UIScriptContext::defaultContext;
    if (!context)
        return;
    FTagNode* script = findScript("onLoad");
    const String* text = script ? script->getText() : nullptr;
    if (!text)
        return;
    String source = getScriptSourceName("onLoad");
    context->runScript(script, *text, source.chars8());
}

void UIDescription::merge(UIDescription* other) {
    // Merging a description with itself would add children to the very section being walked, and
    // the loop in moveEntries would never reach its end.
    if (!other || other == this)
        return;
    // Header, scheme and definition entries go behind those already here, so for a header key
    // present in both, findInfo still returns this description's own entry. Templates and
    // resources are searched with lookupChild and are inserted in sorted order. Scripts are not
    // moved and stay with the other description.
    moveEntries(other->getHeaderNode(), getHeaderNode(), false);
    moveEntries(other->getTemplatesNode(), getTemplatesNode(), true);
    moveEntries(other->getResourcesNode(), getResourcesNode(), true);
    moveEntries(other->getSchemeNode(), getSchemeNode(), false);
    moveEntries(other->getDefinitionsNode(), getDefinitionsNode(), false);
}

int32 UIDescription::collectIncludeFiles(CmContainer* container) {
    FTagNode* header = root->peekSection(FTagNode::kHeader);
    // The result is the container's total count, including whatever it held before the call.
    if (!header || !container)
        return container ? container->getCount() : 0;
    for (int32 i = 0; i < header->getChildCount(); i++) {
        FTagNode* entry = header->getChild(i);
        if (entry->getTagId() != FTagNode::kInclude || entry->name.isEmpty())
            continue;
        const String& condition = static_cast<FIncludeNode*>(entry)->condition;
        // An entry is left out only if it has a condition, an evaluator is set and the condition
        // fails. An empty condition always lets it through.
        IConditionEvaluator* evaluator = UIConditions::defaultEvaluator;
        if (!condition.isEmpty() && evaluator && !evaluator->evaluateCondition(condition))
            continue;
        // The file as written; the reader resolves it against this file.
        String file(entry->name);
        file.widen(65001);
        // The path is newly made and no one else keeps it, so the container has to own its
        // elements.
        container->add(new FPath(file, FPath::kFile));
    }
    return container->getCount();
}

int32 UIDescription::collectTranslationFiles(CmContainer* container) {
    FTagNode* header = root->peekSection(FTagNode::kHeader);
    if (!header || !container)
        return container ? container->getCount() : 0;
    for (int32 i = 0; i < header->getChildCount(); i++) {
        FTagNode* entry = header->getChild(i);
        if (entry->getTagId() != FTagNode::kTranslations || entry->name.isEmpty())
            continue;
        // Unlike includes, these names are resolved against the base path at once; a name that
        // gives no path is skipped.
        if (FPath* path = makeFilePath(entry->name))
            container->add(path);
    }
    return container->getCount();
}

void UIDescription::loadTranslations() {
    UTranslator* translator = UTranslator::getGlobal();
    if (!fileSystem || !translator)
        return;
    CmArray files(0, 10);
    // The array owns the collected paths and releases them when it goes out of scope, also for
    // files that are skipped.
    files.setOwnership(CmContainer::kOwns);
    collectTranslationFiles(&files);
    for (int32 i = 0; i < files.getCount(); i++) {
        auto* path = static_cast<FPath*>(files.at(i));
        int64 size = fileSystem->getFileSize(path);
        // A translation table is text; anything beyond 64 MB is no table.
        if (size <= 0 || !isReadableFile(fileSystem, path, int64(64) << 20))
            continue;
        FStream* stream = fileSystem->openRead(path, kPresetReadMode, nullptr);
        if (!stream)
            continue;
        std::vector<uint8> bytes(static_cast<size_t>(size));
        // The read may return less than was asked for, so only the bytes received are passed on.
        // The limit of 64 MB, 67108864 bytes, is also what keeps the conversion of the count to
        // int32 in range.
        int64 got = stream->readRaw(bytes.data(), size);
        // The languages a skin's table declares are offered with the others.
        if (got > 0)
            translator->loadFromMemory(bytes.data(), static_cast<int32>(got), true);
        fileSystem->closeStream(stream);
    }
}

void UIDescription::loadPresets() {
    FTagNode* resources = root->peekSection(FTagNode::kResources);
    if (!fileSystem || !resources)
        return;
    for (int32 i = 0; i < resources->getChildCount(); i++) {
        FTagNode* node = resources->getChild(i);
        if (node->getTagId() != FTagNode::kPreset)
            continue;
        auto* preset = static_cast<FPresetNode*>(node);
        FStream* stream = openFile(preset->path, kMaxResourceFileSize);
        if (!stream)
            continue;
        // The root element is named after the preset's data kind: "Reverb" is read from
        // "ReverbPreset", and empty data from plain "Preset".
        String rootName(preset->data);
        rootName.narrow(65001);
        rootName.appendText8("Preset");
        CmObject* object = nullptr;
        {
            // The tree owns what it has read and ends with this block, so the object found in it
            // gets a reference before that. The archive ends here too, before its stream is closed
            // below.
            Held<FAttributes> tree(FAttributes::newTree());
            FXmlArchive archive(stream, FArchive::kReading);
            // Any object stored under the key is the preset; a record of a
            // class that is no object of the framework is never made.
            if (tree && archive.read(rootName.chars8(), tree.get()))
                object = FXmlObject::asObjectOf(FXmlObject::storedValue(*tree, kPresetKey),
                                                CmObject::kClassName);
            if (object)
                object->addReference();
        }
        fileSystem->closeStream(stream);
        if (!object)
            continue;
        String listName = text16(preset->data, 65001);
        String presetName = text16(preset->name, 65001);
        FPresetList* list = FPresetPool::instance()->getPresetList(
            listName.isEmpty() ? u"" : listName.chars16(), 0, nullptr);
        if (!list) {
            // With no list to receive the object, the reference taken above must be dropped here.
            object->dropReference();
            continue;
        }
        // The flag is passed inverted: the argument is false for a preset marked kTemporary and
        // true for the others.
        list->addPreset(object, presetName.isEmpty() ? u"" : presetName.chars16(),
                        (preset->flags & FPresetNode::kTemporary) == 0, -1);
    }
}

UCustomViewSettings* UIDescription::getCustomSettings(const char* name) {
    if (!name || !*name)
        return nullptr;
    // An unknown name hands null on, which createCustomSettings answers with null. Each successful
    // call builds a new settings object.
    return createCustomSettings(
        getResourcesNode()->findChild(name, FTagNode::kCustomSettings, false));
}

UCustomViewSettings* UIDescription::createCustomSettings(FTagNode* node) {
    if (!node || node->getTagId() != FTagNode::kCustomSettings)
        return nullptr;
    auto* source = static_cast<FCustomSettingsNode*>(node);
    String name(source->name);
    name.narrow(65001);
    String title = text16(source->title, 0);
    auto* settings = new UCustomViewSettings(name.isEmpty() ? "" : name.chars8(),
                                             title.isEmpty() ? u"" : title.chars16());
    // Just the low 16 bits of the style are kept, so 0x12345 becomes 0x2345.
    settings->setStyle(static_cast<uint16>(source->style & 0xFFFF));
    for (int32 i = 0; i < node->getChildCount(); i++) {
        FTagNode* child = node->getChild(i);
        if (child->getTagId() != FTagNode::kCustomItem)
            continue;
        auto* entry = static_cast<FCustomItemNode*>(child);
        String itemName(entry->name), condition(entry->condition);
        itemName.narrow(65001);
        condition.narrow(65001);
        // Declared outside the block below because titleText may point into it until the item is
        // constructed. An entry without a title passes null, not an empty string, and a title with
        // no translation keeps its own text.
        String itemTitle;
        const char16* titleText = nullptr;
        if (!entry->title.isEmpty()) {
            itemTitle = text16(entry->title, 0);
            titleText = itemTitle.chars16();
            if ((guiFlags & kTranslateTitles) && TranslatorGlobals::translator)
                if (const char16* translated = TranslatorGlobals::translator->translate(titleText))
                    titleText = translated;
        }
        auto* item = new UCustomSettingsItem(itemName.isEmpty() ? "" : itemName.chars8(), titleText,
                                             condition.isEmpty() ? "" : condition.chars8(),
                                             static_cast<uint16>(entry->style & 0xFFFF));
        if (!entry->controller.isEmpty()) {
            String controller = text16(entry->controller, 65001);
            item->setControllerName(controller.chars16());
        }
        String group(entry->group);
        group.narrow(65001);
        // An empty group is read as "0". The number is cut to 16 bits, so 70000 would arrive as
        // 4464.
        item->setGroup(static_cast<int16>(parseXmlInt(group.isEmpty() ? "0" : group.chars8(), 0)));
        item->setAlternative(entry->alternative);
        // Bit 0x8 decides where the item goes: style 0x9 makes a variant, 0x1 an ordinary item.
        // The bit also stays in the style given to the item above.
        if (entry->style & 0x8)
            settings->addVariant(item);
        else
            settings->addItem(item);
    }
    // Comes after the loop, when all items and variants have been added, and runs for settings
    // without items too.
    settings->complete();
    return settings;
}

}  // namespace Kestrovan
