/*
 * Carries the script, custom-settings and column nodes between XML attributes, a binary stream and
 * their own fields. Style attributes are parsed from words into flag bits and written back as
 * words, while titles pass through readTitleText on the way in. In the stream form, read takes the
 * fields in the order write puts them out, so the two must be changed together. The script node
 * also holds a counted reference to its compiled script, which it gives up whenever its source or
 * attributes are read or replaced.
 */
#include "gui/descriptions/fscriptnodes.h"

#include <cstring>

#include "base/fstreamer.h"
#include "gui/descriptions/fstylewords.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/fxmlattributes.h"
#include "gui/descriptions/uiscript.h"

namespace Kestrovan {

namespace {

// The key text is made wide and then narrowed to UTF-8 (code page 65001).
// FCustomItemNode::readAttributes widens with the same code page before parsing, so both ends must
// keep the same encoding.
String keyText(const UKeyCode& key) {
    String text;
    key.toString(text, false);
    text.narrow(65001);
    return text;
}

}  // namespace

// --- 'script' ---------------------------------------------------------------------

FScriptNode::~FScriptNode() {
    setCompiledScript(nullptr);
}

void FScriptNode::setCompiledScript(UIScript* script) {
    // The new reference is taken before the old one is dropped, so passing in the script already
    // held cannot destroy it in between.
    if (script)
        script->addReference();
    if (compiledScript)
        compiledScript->dropReference();
    compiledScript = script;
}

void FScriptNode::readAttributes(CmContainer* attributes) {
    setCompiledScript(nullptr);
    FTagNode::readAttributes(attributes);
}

void FScriptNode::setText(const String& newText) {
    text = newText;
    setCompiledScript(nullptr);
}

bool FScriptNode::read(FStreamer& streamer) {
    // Dropped before any field is read, so even a read that fails part way leaves no compiled
    // script beside a text it was not made from.
    setCompiledScript(nullptr);
    if (readTagString(streamer, name))
        readTagString(streamer, data);
    return readTagString(streamer, text);
}

bool FScriptNode::write(FStreamer& streamer) {
    if (writeTagString(streamer, name))
        writeTagString(streamer, data);
    return writeTagString(streamer, text);
}

// --- 'customsettings' and 'customitem' ----------------------------------------------

void FCustomSettingsNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    title = readTitleText(getXmlAttribute(attributes, "title"));
    // The style is assigned whether or not the attribute is there, unlike in FColumnNode, which
    // keeps its old bits when "style" is missing.
    style = static_cast<uint32>(
        parseStyleFlags(getXmlAttribute(attributes, "style"), StyleWords::customSettingsStyle));
    setXmlText(category, getXmlAttribute(attributes, "category"));
}

void FCustomSettingsNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "title", title);
    setXmlAttribute(attributes, "style",
                    styleFlagsToWords(0, style, StyleWords::customSettingsStyle));
    setXmlAttribute(attributes, "category", category);
}

bool FCustomSettingsNode::read(FStreamer& streamer) {
    if (readTagString(streamer, name))
        readTagString(streamer, data);
    // The result is ignored here, so a failed style does not stop the title and category from
    // being tried.
    streamer.readUInt32(style);
    readTagString(streamer, title);
    return readTagString(streamer, category);
}

bool FCustomSettingsNode::write(FStreamer& streamer) {
    if (writeTagString(streamer, name))
        writeTagString(streamer, data);
    streamer.writeUInt32(style);
    writeTagString(streamer, title);
    return writeTagString(streamer, category);
}

void FCustomItemNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    title = readTitleText(getXmlAttribute(attributes, "title"));
    style = static_cast<uint32>(
        parseStyleFlags(getXmlAttribute(attributes, "style"), StyleWords::customItemStyle));
    setXmlText(group, getXmlAttribute(attributes, "group"));
    setXmlText(condition, getXmlAttribute(attributes, "condition"));
    setXmlText(command, getXmlAttribute(attributes, "command"));
    setXmlText(alternative, getXmlAttribute(attributes, "alternative"));
    setXmlText(controller, getXmlAttribute(attributes, "controller"));
    // Reset first, so an element without "shortcut" ends with a default key and not one left from
    // an earlier read.
    shortcut = UKeyCode();
    if (const char* key = getXmlAttribute(attributes, "shortcut")) {
        String wide(key);
        wide.widen(65001);
        // An empty text is passed as a literal, so fromString does not depend on what chars16
        // returns for an empty string.
        shortcut.fromString(wide.isEmpty() ? u"" : wide.chars16(), false);
    }
}

void FCustomItemNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "title", title);
    setXmlAttribute(attributes, "style", styleFlagsToWords(0, style, StyleWords::customItemStyle));
    setXmlAttribute(attributes, "group", group);
    setXmlAttribute(attributes, "condition", condition);
    setXmlAttribute(attributes, "command", command);
    setXmlAttribute(attributes, "alternative", alternative);
    setXmlAttribute(attributes, "controller", controller);
    setXmlAttribute(attributes, "shortcut", keyText(shortcut));
}

bool FCustomItemNode::read(FStreamer& streamer) {
    // Unlike the settings node, an item stops when its name and data fail, and its own fields then
    // keep their values.
    if (!FTagNode::read(streamer))
        return false;
    streamer.readUInt32(style);
    readTagString(streamer, title);
    readTagString(streamer, group);
    return readTagString(streamer, condition);
}

bool FCustomItemNode::write(FStreamer& streamer) {
    if (!FTagNode::write(streamer))
        return false;
    streamer.writeUInt32(style);
    writeTagString(streamer, title);
    writeTagString(streamer, group);
    return writeTagString(streamer, condition);
}

// --- 'columns' and 'column' ----------------------------------------------------------

void FColumnListNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    style = static_cast<uint32>(
        parseStyleFlags(getXmlAttribute(attributes, "style"), StyleWords::columnListStyle));
    setXmlText(autosave, getXmlAttribute(attributes, "autosave"));
}

void FColumnListNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "style", styleFlagsToWords(0, style, StyleWords::columnListStyle));
    if (!autosave.isEmpty())
        setXmlAttribute(attributes, "autosave", autosave);
}

void FColumnNode::readAttributes(CmContainer* attributes) {
    FTagNode::readAttributes(attributes);
    title = readTitleText(getXmlAttribute(attributes, "title"));
    const char* justText = getXmlAttribute(attributes, "just");
    if (!justText) {
        just = 0x1;
    } else if (std::strcmp(justText, "center") == 0) {
        just = 0;
    } else {
        just = static_cast<uint32>(parseStyleFlags(justText, StyleWords::justification));
        // Zero means centred, so words that yield no flags must become 0x1; otherwise an unknown
        // word would centre the column.
        if (!just)
            just = 0x1;
    }
    getXmlNumberAttribute(attributes, "width", width);
    getXmlNumberAttribute(attributes, "minwidth", minwidth);
    tip = readTitleText(getXmlAttribute(attributes, "tip"));
    // One attribute text holds both parts: the cell kind is taken as a single word and the options
    // as flags, and the two are combined into one value.
    if (const char* styleText = getXmlAttribute(attributes, "style"))
        style = static_cast<uint32>(parseStyleWord(styleText, StyleWords::columnKind) |
                                    parseStyleFlags(styleText, StyleWords::columnOption));
    if (const char* disableText = getXmlAttribute(attributes, "disable"))
        disable = static_cast<uint32>(parseStyleFlags(disableText, StyleWords::columnListStyle));
    // This must follow the parsing of the style, whose bitmap bit decides it. The bitmap name then
    // replaces the data that the base class has just read.
    if (style & kBitmapCell)
        setXmlText(data, getXmlAttribute(attributes, "bitmap"));
}

void FColumnNode::writeAttributes(CmContainer* attributes) {
    FTagNode::writeAttributes(attributes);
    setXmlAttribute(attributes, "title", title);
    // The two values that are not written as words are handled first: 0x1 goes out as an empty
    // text and 0 as "center", the word readAttributes tests for before it parses flags.
    if (just == 0x1)
        setXmlAttribute(attributes, "just", "");
    else if (just == 0)
        setXmlAttribute(attributes, "just", "center");
    else
        setXmlAttribute(attributes, "just", styleFlagsToWords(0, just, StyleWords::justification));
    setXmlIntAttribute(attributes, "width", width);
    setXmlIntAttribute(attributes, "minwidth", minwidth);
    setXmlAttribute(attributes, "tip", tip);
    // The low 16 bits are the kind and the high 16 the options: 0x00010010 splits into kind 0x10
    // and options 0x00010000. The separator is added only when both halves gave words, so neither
    // half leaves a stray "|".
    String kind = styleFlagsToWord(0, style & 0xFFFF, StyleWords::columnKind);
    String options = styleFlagsToWords(0, style & 0xFFFF0000u, StyleWords::columnOption);
    String words(kind);
    if (!kind.isEmpty() && !options.isEmpty())
        words.appendText8("|");
    words.appendString(options);
    setXmlAttribute(attributes, "style", words);
    // The data is written a second time under "bitmap", because that is where readAttributes looks
    // for it in a bitmap cell.
    if (style & kBitmapCell)
        setXmlAttribute(attributes, "bitmap", data);
    setXmlAttribute(attributes, "disable",
                    styleFlagsToWords(0, disable, StyleWords::columnListStyle));
}

}  // namespace Kestrovan
