/*
 * Builds the tree of devices and answers questions about their parameters, ports, channels and
 * windows. Parameter calls on a node end in perform, which a subclass answers, typically by
 * handing a table to performTable; that makes a value ready when it is first asked for and targets
 * it at the node. Nodes are addressed by paths of class IDs, which appendPath writes and
 * resolvePath reads back. A PDevice adds two lists of ports that it owns and a "Channels" child
 * made on demand. Ports must be disconnected and unregistered before they leave their list.
 * PDeviceTree holds the root and builds the preset menu over it.
 */
#include "devices/pdevice.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "components/fcomponentregistry.h"
#include "components/fmessage.h"
#include "containers/cmuid.h"
#include "containers/translatedstring.h"
#include "devices/ideviceautomation.h"
#include "devices/pport.h"
#include "devices/pportregistry.h"
#include "devices/ppresetbank.h"
#include "devices/ppresetchoice.h"
#include "devices/ppresetchoicevalue.h"
#include "gui/app/udocwindow.h"
#include "gui/descriptions/fcontrolnodes.h"
#include "gui/graphics/ugeometry.h"
#include "gui/menus/umenu.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

MetaClass PDeviceNode::metaClass("PDeviceNode", nullptr, nullptr, &FNode::metaClass);
MetaClass PDeviceTree::metaClass("PDeviceTree", &PDeviceTree::create, nullptr, &FTree::metaClass);
MetaClass PDevice::metaClass("PDevice", &PDevice::create, nullptr, &PDeviceNode::metaClass);

namespace {

TranslatedString mixerChannelText{u"Mixerchannel", nullptr};
TranslatedString childrenText{u" children", nullptr};

// From a display name to the display name shown instead; lives until the end
// of the process.
std::map<std::u16string, std::u16string>& displayNameAliases() {
    // Allocated once and not deleted, so code that runs during the teardown of static objects can
    // still look names up.
    static auto* aliases = new std::map<std::u16string, std::u16string>;
    return *aliases;
}

// The shared buffers of the device face's text answers.
String& sharedBuffer(int32 index) {
    // Buffer 0 holds a parameter name, 1 a label and 2 a path. The buffers are common to all
    // nodes, so an answer lasts only until the next question of the same kind; a caller that needs
    // it longer must copy it.
    static String* buffers[3] = {new String, new String, new String};
    return *buffers[index];
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// "%d" from the text: blanks, a sign and digits; -1 when none can be read or
// the number does not fit.
int32 readTagNumber(const char* text) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise reject
    // a good number. Reading stops at the first character that is no digit: "1025]" gives 1025.
    errno = 0;
    long number = std::strtol(text, &end, 10);
    // The two limits matter where long has 64 bits; with 32 bits ERANGE alone catches the
    // overflow.
    if (end == text || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
        return -1;
    return static_cast<int32>(number);
}

}  // namespace

// --- PDeviceNode ----------------------------------------------------------------

CmUID& PDeviceNode::defaultClassID(int32 index) {
    static CmUID* ids[2] = {nullptr, nullptr};
    // The initialiser of a local static runs once, so every node refers to the same two ID
    // objects.
    static const bool made = [] {
        const char* texts[2] = {"AB9705CD467B4D7A946C8860C504F492",
                                "CA1729D088FC4857937F78CC37D45B48"};
        for (int32 i = 0; i < 2; i++) {
            ids[i] = new CmUID;
            ids[i]->fromHexText(texts[i]);
        }
        return true;
    }();
    (void)made;
    // Any index other than 0 gives the second ID.
    return *ids[index == 0 ? 0 : 1];
}

PDeviceNode::PDeviceNode(const char* name, const char16* displayText, FNode* parent)
    : FNode(name, parent) {
    init(name, displayText);
}

PDeviceNode::PDeviceNode() : FNode() {
    init(nullptr, nullptr);
}

// Shared by both constructors. The values made here exist for the node's whole life, while the
// preset choice and the automation objects start as null and must be tested before use.
void PDeviceNode::init(const char* nodeName, const char16* displayText) {
    className.assignText8(nodeName ? nodeName : "");
    writeEnable = new UValue;
    readEnable = new UValue;
    disableAutomation = nullptr;
    flags = 0;
    presetChoice = nullptr;
    automation = nullptr;
    modified = 0;
    classIDs.setOwnership(CmContainer::kShares);
    // The defaults come first into the list, and addClassID later puts a more specific ID in front
    // of them.
    classIDs.append(&defaultClassID(0));
    classIDs.append(&defaultClassID(1));
    displayName = new UStringValue;
    // The name shown is the given text, else the translation of the node name, else the node name
    // itself. An empty translation counts as none.
    if (displayText) {
        displayName->setString(displayText);
    } else if (nodeName) {
        String wide(getName());
        wide.widen(0);
        const char16* key = wide.chars16();
        const char16* translated =
            TranslatorGlobals::translator ? TranslatorGlobals::translator->translate(key) : nullptr;
        displayName->setString(translated && *translated ? translated : key);
    }
}

PDeviceNode::~PDeviceNode() {
    // Goes out before any member is released, while the node's values can still be read.
    FObject::signalChange(2);
    // These two may never have been made. The write, read and name values come from init and are
    // released without a test.
    for (UValue* value : {presetChoice, disableAutomation}) {
        if (value)
            value->dropReference();
    }
    if (automation)
        automation->dropReference();
    classIDs.removeAll();
    writeEnable->dropReference();
    readEnable->dropReference();
    displayName->dropReference();
}

int32 PDeviceNode::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IController>(this, iid, obj) || supplyInterface<IDevice2>(this, iid, obj))
        return kResultOk;
    if (iid == IDevice::iid) {
        // The caller gets a reference of its own and has to drop it.
        addReference();
        *obj = static_cast<IDevice*>(this);
        return kResultOk;
    }
    return FNode::getInterface(iid, obj);
}

PDeviceNode* PDeviceNode::clone() const {
    auto* copy = new PDeviceNode;
    copy->copyNodeFrom(*this);
    return copy;
}

// Copies names, flags, class IDs, enable states and the modified count. Children, preset choice
// and automation objects stay behind. The parent pointer is taken over, but the copy is not
// entered among the parent's children.
void PDeviceNode::copyNodeFrom(const PDeviceNode& other) {
    name = other.name;
    parent = other.parent;
    className = other.className;
    displayName->setString(other.displayName->getString().chars16());
    flags = other.flags;
    classIDs.removeAll();
    classIDs.appendAll(other.classIDs);
    writeEnable->setValue(other.writeEnable->getValue());
    readEnable->setValue(other.readEnable->getValue());
    modified = other.modified;
}

// Null and nodes of other classes give null, so loops over mixed children can use it as both test
// and cast.
PDeviceNode* PDeviceNode::asDeviceNode(FNode* node) {
    return node && node->isOfClass(kClassName, true) ? static_cast<PDeviceNode*>(node) : nullptr;
}

FNode* PDeviceNode::findChild(const char* childName) {
    // The node name goes first; only when no child has it are the display names tried, and the
    // first match wins.
    if (FNode* found = FNode::findChild(childName))
        return found;
    if (!childName)
        return nullptr;
    String wanted(childName);
    for (int32 i = 0; i < countChildren(); i++) {
        PDeviceNode* child = asDeviceNode(getChild(i));
        if (child && child->getDisplayName().compareFrom(0, wanted) == 0)
            return child;
    }
    return nullptr;
}

// A plain node asks upwards until a class that overrides this answers; past the top the result is
// null.
PDevice* PDeviceNode::getDevice() {
    PDeviceNode* up = asDeviceNode(getParent());
    return up ? up->getDevice() : nullptr;
}

void PDeviceNode::setDisplayName(const char16* text) {
    // The target is set at the first renaming, so that the perform below reports to this node
    // under kDisplayNameTag.
    if (!displayName->getTarget())
        displayName->setTarget(this, kDisplayNameTag, false);
    std::u16string chosen = text ? text : u"";
    auto& aliases = displayNameAliases();
    // The alias is looked up once and not followed further: with A shown as B and B shown as C,
    // naming a node A shows B. An empty alias leaves the name as it is.
    auto alias = aliases.find(chosen);
    if (alias != aliases.end() && !alias->second.empty())
        chosen = alias->second;
    displayName->setStringAndPerform(chosen.c_str());
}

void PDeviceNode::addDisplayNameAlias(const char16* name, const char16* alias) {
    // A second call for the same name replaces the first, and a null alias is stored as empty,
    // which switches the replacement off.
    if (name)
        displayNameAliases()[name] = alias ? alias : u"";
}

String& PDeviceNode::getDisplayName() {
    // The answer is a member refreshed by each call. Changing it does not rename the node, and a
    // reference kept from before shows the new name only after the next call.
    displayText = displayName->getString();
    return displayText;
}

int32 PDeviceNode::countClassIDs() const {
    return classIDs.getCount();
}

CmUID* PDeviceNode::getClassID(int32 index) const {
    return index >= 0 ? static_cast<CmUID*>(classIDs.at(index)) : nullptr;
}

void PDeviceNode::addClassID(CmUID* id) {
    // In front, because appendPath writes the ID at index 0 into a path.
    classIDs.prepend(id);
}

bool PDeviceNode::hasClassID(const FUID& id) const {
    for (int32 i = 0; i < countClassIDs(); i++) {
        if (static_cast<const FUID&>(*getClassID(i)) == id)
            return true;
    }
    return false;
}

// The count has to come from an override of perform itself: performTable answers this selector
// with 0, and so does the base.
int32 PDeviceNode::countParameters() {
    return static_cast<int32>(perform(kCountParameters, 0, nullptr));
}

int32 PDeviceNode::getParameterTag(int32 index) {
    return static_cast<int32>(perform(kTagAt, index, nullptr));
}

namespace {
// False for a null answer, with the output untouched. The text is copied at once, since it may lie
// in a buffer that the next question overwrites. The output may be null when only the existence
// matters.
bool copyText(intptr_t answer, String* out) {
    auto* text = reinterpret_cast<const char16*>(answer);
    if (!text)
        return false;
    if (out)
        out->assignText16(text);
    return true;
}
}  // namespace

bool PDeviceNode::getParameterName(int32 tag, String* out) {
    return copyText(perform(kTitleOfTag, tag, nullptr), out);
}

bool PDeviceNode::getParameterNameAt(int32 index, String* out) {
    return getParameterName(getParameterTag(index), out);
}

bool PDeviceNode::getParameterLabel(int32 tag, String* out) {
    return copyText(perform(kLabelOfTag, tag, nullptr), out);
}

bool PDeviceNode::isParameterAutomatable(int32 tag) {
    return perform(kIsAutomatable, tag, nullptr) != 0;
}

// The tag goes out even when the answer is false, and -1 then says that the index has no
// parameter.
bool PDeviceNode::isParameterAutomatableAt(int32 index, int32* tagOut) {
    int32 tag = getParameterTag(index);
    if (tagOut)
        *tagOut = tag;
    return tag != -1 && isParameterAutomatable(tag);
}

// The pointer travels through perform as an integer. With performTable behind it, this call also
// sets the value up, so it is more than a plain read.
UValue* PDeviceNode::getParameterValue(int32 tag) {
    return reinterpret_cast<UValue*>(perform(kValueOfTag, tag, nullptr));
}

void PDeviceNode::setParameter(int32 tag, int32 value) {
    // An unknown tag is ignored without notice.
    if (UValue* parameter = getParameterValue(tag))
        parameter->setValueAndPerform(value);
}

int32 PDeviceNode::getParameter(int32 tag) {
    UValue* parameter = getParameterValue(tag);
    // An unknown tag reads as 0, which can't be told from a parameter that stands at 0.
    return parameter ? parameter->getValue() : 0;
}

PDeviceNode* PDeviceNode::getValueOwner(UValue*) {
    return nullptr;
}

const char* PDeviceNode::getParameterKey(int32 tag) {
    switch (tag) {
        case 0x401:
            // Only a node with an automation scope of its own has a volume key.
            return hasFlag(kAutomationScope) ? "volume" : nullptr;
        case 0x402:
        // Two tags share "pan", so a key does not lead back to a single tag.
        case 0x408:
            return "pan";
        case 0x403:
            return "mute";
        default:
            return nullptr;
    }
}

bool PDeviceNode::matchesParameterKey(const char* key, int32 tag) {
    const char* own = getParameterKey(tag);
    return own && key && std::strcmp(own, key) == 0;
}

int32 PDeviceNode::handleMessage(FMessage& message) {
    // The results differ: 0 means another message, -1 a bad argument or a tag without name, 1 a
    // name written to the String.
    if (!message.isMessage("Get Value Name"))
        return 0;
    CmObject* object = message.getObject("Value");
    auto* out = static_cast<String*>(message.getPointer("String"));
    if (!object || !object->isOfClass(UValue::kClassName, true) || !out)
        return -1;
    // Only the value's tag is used; whether the value belongs to this node is not checked.
    return getParameterName(static_cast<UValue*>(object)->getTag(), out) ? 1 : -1;
}

int32 PDeviceNode::notify(FMessage& message) {
    return handleMessage(message);
}

UValue* PDeviceNode::findValue(const char* valueName) {
    if (!valueName)
        return nullptr;
    // A "[Tag:n]" that finds no value does not end the search: the text goes on to the fixed names
    // and then to perform.
    if (startsWith(valueName, "[Tag:")) {
        int32 tag = readTagNumber(valueName + 5);
        if (tag >= 0) {
            if (UValue* value = getParameterValue(tag))
                return value;
        }
    } else if (valueName[0] == '[') {
        String path(valueName);
        // resolvePath cuts the segments it has followed off the text, so the node found searches
        // for the rest only. As at least one segment goes each time, the recursion ends.
        if (PDeviceNode* node = resolvePath(path, nullptr))
            return node->findValue(path.chars8());
    }
    if (std::strcmp(valueName, "readEnable") == 0)
        return getReadEnableValue();
    if (std::strcmp(valueName, "writeEnable") == 0)
        return getWriteEnableValue();
    if (std::strcmp(valueName, "preset") == 0)
        return presetChoice;
    if (std::strcmp(valueName, "deviceName") == 0)
        return displayName;
    if (std::strcmp(valueName, "disableAutomation") == 0)
        return getDisableAutomationValue();
    return reinterpret_cast<UValue*>(perform(kValueOfName, 0, const_cast<char*>(valueName)));
}

UValue* PDeviceNode::getWriteEnableValue() {
    // The value exists since init, but only gets its target at the first request; changes from
    // then on report under kWriteEnableTag.
    if (!writeEnable->getTarget())
        writeEnable->setTarget(this, kWriteEnableTag, false);
    return writeEnable;
}

UValue* PDeviceNode::getReadEnableValue() {
    if (!readEnable->getTarget())
        readEnable->setTarget(this, kReadEnableTag, false);
    return readEnable;
}

UValue* PDeviceNode::getPresetChoice() {
    if (presetChoice)
        return presetChoice;
    // The choice is made on demand from the first bank, at that bank's current preset. Without a
    // bank the answer stays null, and the next call tries again.
    PPresetBank* bank = getPresetBank(0);
    if (bank)
        makePresetChoice(bank, bank->getCurrentPreset(this));
    return presetChoice;
}

void PDeviceNode::makePresetChoice(PPresetBank* bank, int32 index) {
    auto* choice = new PPresetChoiceValue(this, bank, index);
    choice->setTarget(this, 0, false);
    // The old choice may go away here, so a pointer to it that was kept without a reference must
    // be fetched again.
    if (presetChoice)
        presetChoice->dropReference();
    presetChoice = choice;
}

bool PDeviceNode::beginPresetRecall(CmObject*, PPresetBank*) {
    return true;
}

bool PDeviceNode::endPresetRecall(CmObject*, PPresetBank*) {
    return true;
}

UView* PDeviceNode::createSetupView(int32 kind) {
    // A node without a view of its own passes the request up to the nearest ancestor that answers.
    PDeviceNode* up = asDeviceNode(getParent());
    return up ? up->createSetupView(kind) : nullptr;
}

bool PDeviceNode::testCondition(const ConstString& condition) {
    // Testing the condition can make the preset choice as a side effect.
    return condition.length() > 0 && condition.compareFrom(0, ConstString("HasPresetValue")) == 0 &&
           getPresetChoice() != nullptr;
}

UView* PDeviceNode::createView(FTagNode* element) {
    // Only a control element named "Presets" with the class "PresetChoice" is served; null for any
    // other.
    if (!element || element->getTagId() != FTagNode::kControl ||
        element->name.compareFrom(0, ConstString("Presets")) != 0)
        return nullptr;
    auto* control = static_cast<FControlNode*>(element);
    String className;
    if (!control->getControlClassName(className) ||
        className.compareFrom(0, ConstString("PresetChoice")) != 0)
        return nullptr;
    URect rect;
    // getRect hands out an object that must be released, so its contents are copied first. Without
    // one the default rectangle is used.
    if (URect* given = control->getRect()) {
        rect = *given;
        given->dropReference();
    }
    uint32 style = 0;
    control->getStyleFlags(style);
    auto* choice = new PPresetChoice(rect, static_cast<int32>(style), this);
    uint32 justification = 0;
    if (control->getJustification(justification))
        choice->setJustification(static_cast<uint8>(justification));
    return choice;
}

void PDeviceNode::setFreezeLock(bool on) {
    // The change is announced only where the flag really turns, but the walk below goes on
    // regardless, as a child may still differ from its parent.
    if (hasFlag(kFreezeLock) != on) {
        flags = on ? flags | kFreezeLock : flags & ~kFreezeLock;
        deferChange(kFreezeLockChanged);
    }
    for (int32 i = 0; i < countChildren(); i++) {
        if (PDeviceNode* child = asDeviceNode(getChild(i)))
            child->setFreezeLock(on);
    }
}

const char* PDeviceNode::getNodeClassName() {
    return className.chars8();
}

const char16* PDeviceNode::getDisplayNameText() {
    return getDisplayName().chars16();
}

const char16* PDeviceNode::getParameterNameText(int32 tag) {
    String& text = sharedBuffer(0);
    if (!getParameterName(tag, &text))
        text.assignText16(u"");
    return text.chars16();
}

const char16* PDeviceNode::getParameterLabelText(int32 tag) {
    String& text = sharedBuffer(1);
    if (!getParameterLabel(tag, &text))
        text.assignText16(u"");
    return text.chars16();
}

IValue* PDeviceNode::getValueInterface(const char* valueName) {
    UValue* value = findValue(valueName);
    return value ? value->getIValue() : nullptr;
}

IValue* PDeviceNode::getParameterInterface(int32 tag) {
    UValue* value = getParameterValue(tag);
    return value ? value->getIValue() : nullptr;
}

int32 PDeviceNode::countChildDevices() {
    return countChildren();
}

IDevice* PDeviceNode::getChildDevice(int32 index) {
    // The index runs over all children, as countChildDevices does, so a child that is no device
    // node gives null and the caller must expect that.
    PDeviceNode* child = asDeviceNode(getChild(index));
    return child ? static_cast<IDevice2*>(child) : nullptr;
}

const char* PDeviceNode::getPathText() {
    String& text = sharedBuffer(2);
    getPath(text, nullptr);
    text.narrow(0);
    return text.chars8();
}

intptr_t PDeviceNode::perform(int32, int32, void*) {
    return 0;
}

// The meaning of arg changes with the selector: an index for kTagAt, unused for kValueOfName,
// which reads a name from ptr, and a tag for the rest. The table must stay valid for the duration
// of the call.
intptr_t PDeviceNode::performTable(PDeviceNode* node, int32 selector, int32 arg, void* ptr,
                                   const ParameterEntry* table, int32 count) {
    auto prepare = [node](const ParameterEntry& entry) -> intptr_t {
        if (!node || !entry.value)
            return 0;
        // The entry's function has to deliver a value, because the result is used without a test.
        // Flags are set at each request, the target only while there is none, so an existing
        // target is kept.
        UValue* value = entry.value(*node);
        if (entry.automatable)
            value->setEditBracketed(true);
        if (entry.flag4000)
            value->setFlag(IValue2::kOutsideFlag2, true);
        if (!value->getTarget())
            value->setTarget(node, entry.tag, false);
        return reinterpret_cast<intptr_t>(value);
    };
    // -1 marks an index outside the table, which isParameterAutomatableAt relies on.
    if (selector == kTagAt)
        return arg >= 0 && arg < count ? table[arg].tag : -1;
    if (selector == kValueOfName) {
        if (count <= 0 || !ptr)
            return 0;
        for (int32 i = 0; i < count; i++) {
            if (table[i].name && std::strcmp(table[i].name, static_cast<const char*>(ptr)) == 0)
                return prepare(table[i]);
        }
        return 0;
    }
    // kFlag4000OfTag is the upper bound: a tag selector numbered after it would be refused here
    // until the bound is raised.
    if (count <= 0 || selector < 0 || selector > kFlag4000OfTag)
        return 0;
    const ParameterEntry* entry = nullptr;
    // With a tag listed twice the first entry wins.
    for (int32 i = 0; i < count && !entry; i++) {
        if (table[i].tag == arg)
            entry = &table[i];
    }
    if (!entry)
        return 0;
    auto titleOf = [entry]() -> intptr_t {
        if (entry->title)
            return reinterpret_cast<intptr_t>(TranslatedString::get(*entry->title));
        // One buffer serves every node and tag, so the title must be copied before the next one is
        // asked for; copyText does so.
        static String* widened = new String;
        widened->assignText8(entry->name ? entry->name : "");
        widened->widen(0);
        return reinterpret_cast<intptr_t>(widened->chars16());
    };
    switch (selector) {
        case kNameOfTag:
            return reinterpret_cast<intptr_t>(entry->name);
        case kTitleOfTag:
            return titleOf();
        case kLabelOfTag:
            // A parameter without label shows its title instead.
            return entry->label ? reinterpret_cast<intptr_t>(TranslatedString::get(*entry->label))
                                : titleOf();
        case kValueOfTag:
            return prepare(*entry);
        case kIsAutomatable:
            return entry->automatable;
        case kFlag4000OfTag:
            return entry->flag4000;
        default:
            return 0;
    }
}

void PDeviceNode::createParameterValues() {
    int32 count = countParameters();
    // The results are dropped on purpose: asking is what makes a value of a performTable parameter
    // and gives it its target.
    for (int32 i = 0; i < count; i++) getParameterValue(getParameterTag(i));
}

int32 PDeviceNode::countAllParameters() {
    // Own parameters first, then each device child's subtree. findParameter numbers them in the
    // same order, so valid indices run from 0 to this total less one.
    int32 total = countParameters();
    for (int32 i = 0; i < countChildren(); i++) {
        if (PDeviceNode* child = asDeviceNode(getChild(i)))
            total += child->countAllParameters();
    }
    return total;
}

bool PDeviceNode::findParameter(int32 index, PDeviceNode** node, int32* tag) {
    if (index < 0)
        return false;
    int32 own = countParameters();
    if (index < own) {
        if (node)
            *node = this;
        if (tag)
            *tag = getParameterTag(index);
        return true;
    }
    // The index is made relative step by step. With 3 own parameters and children holding 2 and 4,
    // index 6 becomes 3, passes the first child as 1 and is parameter 1 of the second.
    index -= own;
    for (int32 i = 0; i < countChildren(); i++) {
        PDeviceNode* child = asDeviceNode(getChild(i));
        if (!child)
            continue;
        int32 inChild = child->countAllParameters();
        if (index < inChild)
            return child->findParameter(index, node, tag);
        index -= inChild;
    }
    return false;
}

void PDeviceNode::setPathMark(bool on) {
    // The mark covers the node and its device ancestors. Clearing takes it from the ancestors too,
    // so when moving the mark, clear the old node before setting the new one.
    for (FNode* node = this; node; node = node->getParent()) {
        PDeviceNode* marked = asDeviceNode(node);
        if (!marked)
            break;
        marked->flags = on ? marked->flags | kPathMark : marked->flags & ~kPathMark;
    }
}

void PDeviceNode::clearModified() {
    modified = 0;
    // The children must be cleared as well, since isModified looks through the whole subtree.
    for (int32 i = 0; i < countChildren(); i++) {
        if (PDeviceNode* child = asDeviceNode(getChild(i)))
            child->clearModified();
    }
}

bool PDeviceNode::isModified() {
    if (modified)
        return true;
    for (int32 i = 0; i < countChildren(); i++) {
        PDeviceNode* child = asDeviceNode(getChild(i));
        if (child && child->isModified())
            return true;
    }
    return false;
}

PDeviceNode* PDeviceNode::getAutomationScope() {
    PDeviceNode* node = this;
    // Without a flagged ancestor the topmost node serves as the scope. A parent that is no device
    // node breaks the search, and the result is null.
    while (!node->hasFlag(kAutomationScope)) {
        FNode* up = node->getParent();
        if (!up)
            return node;
        node = asDeviceNode(up);
        if (!node)
            return nullptr;
    }
    return node;
}

bool PDeviceNode::getFullTitle(String& out) {
    PDeviceNode* up = asDeviceNode(getParent());
    if (up) {
        // The ancestors write first, and the topmost one assigns instead of appending, so old text
        // in the output is gone: "Device Root - Mixer - Drums".
        up->getFullTitle(out);
        out.appendText8(" - ");
        out.appendString(displayName->getString());
    } else {
        out = displayName->getString();
    }
    return true;
}

bool PDeviceNode::getParameterPathName(int32 tag, String& out, PDeviceNode* top) {
    String parameterName;
    // Leaves the output untouched when the tag has no name.
    if (!getParameterName(tag, &parameterName))
        return false;
    std::vector<PDeviceNode*> chain;
    // Collected from the node upwards and read backwards below, so the path runs from the top
    // down. The top node itself is not part of it.
    for (FNode* node = this; node && node != top; node = node->getParent()) {
        PDeviceNode* deviceNode = asDeviceNode(node);
        if (!deviceNode)
            break;
        chain.push_back(deviceNode);
    }
    String path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        PDeviceNode* node = *it;
        const String& kind = node->className;
        // The test uses the class name, which renaming does not change. Below the root, a "Mixer"
        // with a channel "Drums" under its "Channels" node gives "Mixer:Drums - Volume" for the
        // parameter "Volume".
        if (node->hasFlag(kNoPathName) || kind.compareFrom(0, String("Channels")) == 0 ||
            kind.compareFrom(0, String("Device Root")) == 0)
            continue;
        if (!path.isEmpty())
            path.appendText8(":");
        path.appendString(node->displayName->getString());
    }
    out = path;
    if (!out.isEmpty())
        out.appendText8(" - ");
    out.appendString(parameterName);
    return true;
}

PDeviceNode* PDeviceNode::findChildWithClassID(const FUID& id, int32 n) {
    for (int32 i = 0; i < countChildren(); i++) {
        PDeviceNode* child = asDeviceNode(getChild(i));
        // The counter goes down only for children that have the ID, so n = 1 finds the second of
        // them, whatever stands between.
        if (child && child->hasClassID(id) && n-- == 0)
            return child;
    }
    return nullptr;
}

// Every position read is checked against the length of the path: a segment
// cut short (no "]") fails instead of reading on past the text.
PDeviceNode* PDeviceNode::resolvePath(String& path, CmUID* idOut) {
    // The positions follow from the segment's form: the bracket at 0, the digits at 1 to 32, and
    // "]" or "," at 33.
    constexpr int32 kIdDigits = 32, kMarkAt = 33, kMaxIndexDigits = 4;
    PDeviceNode* node = this;
    for (;;) {
        path.narrow(0);
        int32 length = path.length();
        if (length == 0)
            return node;
        // A tag part is no node segment: it stays in the path for findValue, which reads it at the
        // node reached.
        if (length > 4 && path.compareFrom(0, String("[Tag:"), 5) == 0)
            return node;
        if (path.charAt8(0) != '[' || length <= kMarkAt)
            return nullptr;
        // One character longer than the digits and zero-filled, so the text is terminated.
        char digits[kIdDigits + 1] = {};
        path.copyChars8(digits, 1, kIdDigits);
        FUID id;
        if (!id.fromHexText(digits))
            return nullptr;
        char mark = path.charAt8(kMarkAt);
        // The form without index takes no step: it only demands that the current node has the ID.
        // The form with index goes down to a child.
        if (mark == ']') {
            path.eraseRange(0, kMarkAt + 1);
            if (!node->hasClassID(id))
                return nullptr;
        } else if (mark == ',') {
            int32 pos = kMarkAt + 1;
            int32 index = 0;
            while (pos < length && ConstString::isDigitChar(path.charAt8(pos))) {
                // A fifth digit is refused, which keeps the index at 9999 or below and the
                // multiplication from overflowing.
                if (pos - (kMarkAt + 1) == kMaxIndexDigits)
                    return nullptr;
                index = index * 10 + (path.charAt8(pos) - '0');
                pos++;
            }
            // At least one digit and the closing bracket are required.
            if (pos == kMarkAt + 1 || pos >= length || path.charAt8(pos) != ']')
                return nullptr;
            path.eraseRange(0, pos + 1);
            node = node->findChildWithClassID(id, index);
            if (!node)
                return nullptr;
        } else {
            return nullptr;
        }
        if (path.length() > 0 && path.charAt8(0) == '[')
            continue;
        // The ID is written only on this exit. When the path was empty, or a "[Tag:" part follows
        // the last segment, it is left alone. Segments cut off the path stay cut, also on failure.
        if (idOut)
            static_cast<FUID&>(*idOut) = id;
        return node;
    }
}

bool PDeviceNode::buildPath(PDeviceNode* top, String& out, PDeviceNode* node) {
    // Cleared first because appendPath only adds. On failure the text stays empty, as nothing is
    // appended until the climb has reached the top node.
    out.assignText8("");
    return appendPath(top, out, node);
}

bool PDeviceNode::appendPath(PDeviceNode* top, String& out, PDeviceNode* node) {
    if (!node)
        return false;
    if (node == top)
        return true;
    PDeviceNode* up = asDeviceNode(node->getParent());
    // The ancestors are written before the node, so the segments stand in the order in which
    // resolvePath steps down.
    if (!up || !appendPath(top, out, up))
        return false;
    if (node->countClassIDs() == 0)
        return true;
    CmUID* id = node->getClassID(0);
    // The index is the number of earlier siblings with the same ID, so the third of three alike
    // gets 2. The siblings are compared by the ID object, while findChildWithClassID compares
    // values; the two agree only when nodes of a kind share one CmUID object.
    int32 before = 0;
    int32 position = up->indexOfChild(node);
    for (int32 i = 0; i < position; i++) {
        PDeviceNode* sibling = asDeviceNode(up->getChild(i));
        if (sibling && sibling->classIDs.containsIdentical(id))
            before++;
    }
    // 32 digits and the terminator.
    char digits[33];
    id->toHexText(digits);
    String segment;
    segment.format8("[%s,%d]", digits, before);
    out.appendString(segment);
    return true;
}

PDeviceNode* PDeviceNode::getNodeOfValue(UValue* value) {
    if (!value)
        return nullptr;
    CmObject* target = value->getTarget();
    if (!target || !target->isOfClass(kClassName, true))
        return nullptr;
    auto* node = static_cast<PDeviceNode*>(target);
    // The target may name an owner other than itself; null keeps the target as the answer.
    PDeviceNode* owner = node->getValueOwner(value);
    return owner ? owner : node;
}

Rect PDeviceNode::windowRectFor(int32 width, int32 height) {
    // Left, top, right, bottom: the window spans the view's own size.
    return Rect(100, 100, 100 + width, 100 + height);
}

UWindow* PDeviceNode::makeWindowAround(UView* view, const Rect& frame, bool redraw) {
    String title(view->getTitle());
    title.narrow(0);
    UWindow* window = new UDocWindow(URect(frame), kDeviceWindowStyle, title.chars8());
    // Moved to the origin with its size kept, as the position is now that of the window.
    view->setFrame(URect(0, 0, view->getWidth(), view->getHeight()), redraw);
    window->addView(view);
    return window;
}

UWindow* PDeviceNode::openWindow(PDeviceNode* node, bool show) {
    UView* view = node ? node->createSetupView(0) : nullptr;
    if (!view)
        return nullptr;
    UWindow* window = nullptr;
    // Three cases: the view is a window itself, it already lies in one, or it is loose and gets a
    // new window. A view lying in something other than a window is left there, and the result is
    // null.
    if (view->isOfClass(UWindow::kClassName, true)) {
        window = static_cast<UWindow*>(view);
    } else if (UView* up = view->getParent()) {
        if (!up->isOfClass(UWindow::kClassName, true))
            return nullptr;
        window = static_cast<UWindow*>(up);
    } else {
        window = makeWindowAround(view, windowRectFor(view->getWidth(), view->getHeight()), false);
    }
    if (show && window) {
        // Opened, the window is released by its own closing.
        window->open();
        // Only a window without a parent goes to the desktop.
        if (!window->getParentWindow())
            window->attachToDesktop();
    }
    return window;
}

int32 PDeviceNode::openWindowForObjects(CmContainer* container) {
    if (container && container->getCount() > 0) {
        // Just the first object is opened, however many the container holds; the result is 0 in
        // every case.
        auto* first = container->at(0);
        if (first && first->isOfClass(kClassName, true))
            openWindow(static_cast<PDeviceNode*>(first), true);
    }
    return 0;
}

// --- PDeviceTree ----------------------------------------------------------------

PDeviceTree::PDeviceTree()
    : root(new PDeviceNode("Device Root", u"Device Root", nullptr)), name("Devices") {}

PDeviceTree::~PDeviceTree() {
    if (root)
        root->dropReference();
}

PDeviceTree* PDeviceTree::clone() const {
    auto* copy = new PDeviceTree;
    // The constructor has made a root that is not wanted: the copy shares the original's root and
    // holds a reference to it, so both trees show the same devices.
    copy->root->dropReference();
    copy->root = root;
    if (root)
        root->addReference();
    copy->name = name;
    return copy;
}

FObject* PDeviceTree::create() {
    return new PDeviceTree;
}

void PDeviceTree::getNodeTitle(PDeviceNode* node, String& out) {
    out = node->getDisplayName();
    // Only a channel without a name gets a made-up title.
    if (!out.isEmpty() || !node->isOfClass("PChannel", true))
        return;
    out.assignText16(TranslatedString::get(mixerChannelText));
    if (node->isOfClass("PMidiChannel", true))
        return;
    PDevice* device = node->getDevice();
    // Numbers start at 1, so the channel at index 2 ends in " 3". Without a device, or when the
    // device does not know the node, the number is 0.
    int32 number = (device ? device->getChannelIndex(node) : -1) + 1;
    String suffix;
    suffix.format16(u" %d", number);
    out.appendString(suffix);
}

// One walk with two uses. With a menu it adds an item for each node that has preset banks,
// numbered by the counter; without one it returns the node whose number is the target. Both number
// in the same order, so a command leads back to its node as long as the tree and the counter's
// start are the same.
PDeviceNode* PDeviceTree::buildPresetMenu(CmObject* handler, UMenu* menu, PDeviceNode* node,
                                          int32* counter, int32 target) {
    if (!node || !counter)
        return nullptr;
    String title;
    getNodeTitle(node, title);
    title.widen(0);
    if (node->countPresetBanks() > 0) {
        // The node itself counts before its children: with the counter starting at 0, target 2 is
        // the third node with banks.
        if (menu)
            menu->addCommandItem(title.chars16(), *counter, handler);
        else if (*counter == target)
            return node;
        *counter += 1;
    }
    if (node->countChildren() == 0)
        return nullptr;
    UMenu* submenu = nullptr;
    // The root's children go straight into the given menu; deeper levels get a submenu of their
    // own.
    if (menu && node == root) {
        submenu = menu;
    } else if (menu) {
        title.appendString(String(TranslatedString::get(childrenText)));
        submenu = new UMenu(title.chars16());
    }
    for (int32 i = 0; i < node->countChildren(); i++) {
        PDeviceNode* child = PDeviceNode::asDeviceNode(node->getChild(i));
        if (!child)
            continue;
        if (PDeviceNode* found = buildPresetMenu(handler, submenu, child, counter, target)) {
            if (submenu && submenu != menu)
                submenu->dropReference();
            return found;
        }
    }
    if (submenu && submenu != menu) {
        // A submenu in which no node had banks is dropped instead of being shown empty.
        if (submenu->getItemCount() > 0)
            menu->addItem(submenu);
        else
            submenu->dropReference();
    }
    return nullptr;
}

// --- PDeviceTree's devices ---------------------------------------------------------

bool PDeviceTree::addDevice(PDevice* device) {
    return root && root->addChild(device);
}

bool PDeviceTree::removeDevice(PDevice* device) {
    return root && root->removeChild(device);
}

// --- PDevice --------------------------------------------------------------------

PDevice::PDevice(const char* name, FNode* parent)
    : PDeviceNode(name, nullptr, parent), channels(nullptr), inputs(0, 5), outputs(0, 5) {
    // The lists own their ports, so a port handed to addPort belongs to the device from then on.
    inputs.setOwnership(CmContainer::kOwns);
    outputs.setOwnership(CmContainer::kOwns);
}

PDevice::~PDevice() {
    // Both lists are disconnected and unregistered while all ports still exist, as a port may be
    // connected to one in the other list. Only then are the lists emptied.
    releasePorts(inputs);
    releasePorts(outputs);
    if (channels && countChildren() > 0) {
        PDeviceNode* node = channels;
        // Cleared first, so that the device no longer points at the node while it is being removed
        // and released.
        channels = nullptr;
        if (FNode::removeChild(node))
            node->dropReference();
    }
    outputs.removeAll();
    inputs.removeAll();
}

void PDevice::detachPort(PPort* port) {
    port->disconnectAll();
    // The registry is only looked up, not made, and may be missing; a port that was never
    // registered is not reported to it.
    PPortRegistry* registry = PPortRegistry::peekInstance();
    if (port->hasFlag(PPort::kRegistered) && registry)
        registry->unregisterPort(port);
}

void PDevice::releasePorts(CmArray& ports) {
    for (int32 i = 0; i < ports.getCount(); i++) detachPort(static_cast<PPort*>(ports.at(i)));
}

FObject* PDevice::create() {
    return new PDevice;
}

int32 PDevice::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IConnector>(this, iid, obj))
        return kResultOk;
    return PDeviceNode::getInterface(iid, obj);
}

PDevice* PDevice::clone() const {
    auto* copy = new PDevice;
    copy->copyDeviceFrom(*this);
    return copy;
}

void PDevice::copyDeviceFrom(const PDevice& other) {
    copyNodeFrom(other);
    deviceClass = other.deviceClass;
    const CmArray* lists[] = {&other.inputs, &other.outputs};
    CmArray* copies[] = {&inputs, &outputs};
    for (int32 list = 0; list < 2; list++) {
        for (int32 i = 0; i < lists[list]->getCount(); i++) {
            PPort* port = static_cast<PPort*>(lists[list]->at(i))->clone();
            // The copied port is unknown to the registry. With the flag left on, detachPort would
            // later unregister a port that was never entered.
            port->setFlag(PPort::kRegistered, false);
            port->setDevice(this);
            copies[list]->add(port);
        }
    }
}

bool PDevice::removeChild(FNode* child) {
    // Without this the pointer would outlive the node; now the next insertChannel makes a new one.
    if (child && child == channels)
        channels = nullptr;
    return PDeviceNode::removeChild(child);
}

UView* PDevice::createSetupView(int32 kind) {
    // The request ends here and is not passed to the parent. openWindow asks with kind 0, so a
    // device that is to open that way needs an override.
    if (kind != 100)
        return nullptr;
    FComponentRegistry* registry = FComponentRegistry::instance();
    FUnknown* made = registry ? registry->createInstanceForObject(this, "Setup") : nullptr;
    // The object carries a reference of its own, so the one from the registry can go. That second
    // reference passes to the caller with the view, or is dropped below when the object is no
    // view.
    FObject* object = FObject::unknownToObject(made);
    if (made)
        made->dropReference();
    if (object && object->isOfClass("UView", true))
        return static_cast<UView*>(static_cast<CmObject*>(object));
    if (object)
        object->dropReference();
    return nullptr;
}

void PDevice::setFreezeLock(bool on) {
    PDeviceNode::setFreezeLock(on);
    int32 count = countInputPorts("midi");
    if (count == 0)
        return;
    // One message serves all MIDI inputs. It only borrows the device, so it must not be kept
    // beyond this call.
    FMessage message("SetFreezeLock");
    message.setInt("State", on ? 1 : 0);
    message.setObject("Device", this, FMessage::kBorrow);
    for (int32 i = 0; i < count; i++) getInputPort(i, "midi")->sendMessageToConnections(message);
}

bool PDevice::connectPorts() {
    for (int32 i = 0; i < outputs.getCount(); i++) static_cast<PPort*>(outputs.at(i))->open();
    for (int32 i = 0; i < inputs.getCount(); i++) static_cast<PPort*>(inputs.at(i))->open();
    return true;
}

bool PDevice::disconnectPorts() {
    for (int32 i = 0; i < outputs.getCount(); i++) static_cast<PPort*>(outputs.at(i))->close();
    for (int32 i = 0; i < inputs.getCount(); i++) static_cast<PPort*>(inputs.at(i))->close();
    return true;
}

bool PDevice::reconnectPorts() {
    // Everything is closed before anything opens again. portsConnected is called here and not by
    // connectPorts, so a caller of connectPorts alone does not trigger it.
    disconnectPorts();
    connectPorts();
    portsConnected();
    return true;
}

void PDevice::activate() {}

void PDevice::deactivate() {}

int32 PDevice::countChannels() {
    return channels ? channels->countChildren() : 0;
}

PDeviceNode* PDevice::getChannel(int32 index) {
    return channels ? asDeviceNode(channels->getChild(index)) : nullptr;
}

int32 PDevice::getChannelIndex(PDeviceNode* channel) {
    return channels && channel ? channels->indexOfChild(channel) : -1;
}

bool PDevice::addChannel(PDeviceNode* channel) {
    return insertChannel(channel, -1);
}

bool PDevice::insertChannel(PDeviceNode* channel, int32 index) {
    if (!channel)
        return false;
    // The "Channels" node comes with the first channel. If it can't be added, it is released and
    // the pointer reset, so that a later call starts anew.
    if (!channels) {
        channels = new PDeviceNode("Channels", nullptr, this);
        if (!addChild(channels)) {
            channels->dropReference();
            channels = nullptr;
            return false;
        }
    }
    return channels->insertChild(channel, index);
}

bool PDevice::removeChannel(PDeviceNode* channel) {
    if (!channels || !channel || !channels->removeChild(channel))
        return false;
    // The channels node handed its reference back: the device owned the
    // channel.
    channel->dropReference();
    return true;
}

bool PDevice::removeChannelAt(int32 index) {
    PDeviceNode* channel = getChannel(index);
    return channel && removeChannel(channel);
}

PDeviceNode* PDevice::findChannel(const char* channelName) {
    if (!channels || !channelName)
        return nullptr;
    String wanted(channelName);
    for (int32 i = 0; i < channels->countChildren(); i++) {
        FNode* child = channels->getChild(i);
        const String& childName = child->getName();
        // The lengths must agree too, so that "Ch 1" does not find "Ch 10".
        if (childName.length() == wanted.length() && childName.compareFrom(0, wanted) == 0)
            return asDeviceNode(child);
    }
    return nullptr;
}

PPort* PDevice::findPort(const char* deviceName, const char* portName, bool input) {
    // A null device name skips the check; a name that is not this device's own gives null without
    // a look at the ports.
    if (deviceName) {
        String wanted(deviceName);
        const String& own = getName();
        if (own.length() != wanted.length() || own.compareFrom(0, wanted) != 0)
            return nullptr;
    }
    return portNamed(input ? inputs : outputs, portName);
}

void PDevice::disconnectAllPorts() {
    for (int32 i = 0; i < inputs.getCount(); i++)
        static_cast<PPort*>(inputs.at(i))->disconnectAll();
    for (int32 i = 0; i < outputs.getCount(); i++)
        static_cast<PPort*>(outputs.at(i))->disconnectAll();
}

void PDevice::prepareForStore() {}

const char16* PDevice::getKindText() {
    return nullptr;
}

bool PDevice::addPort(CmArray& ports, PPort* port, bool registerPort) {
    // False only for a null port or when the list refuses it. A missing registry is no failure:
    // the port is then added without being registered.
    if (!port || !ports.add(port))
        return false;
    PPortRegistry* registry = PPortRegistry::peekInstance();
    if (registerPort && registry)
        registry->registerPort(port);
    return true;
}

bool PDevice::addInputPort(PPort* port, bool registerPort) {
    return addPort(inputs, port, registerPort);
}

bool PDevice::addOutputPort(PPort* port, bool registerPort) {
    return addPort(outputs, port, registerPort);
}

bool PDevice::removePort(CmArray& ports, PPort* port) {
    if (!port)
        return true;
    // Before the removal, because the list owns the port and may delete it when it goes.
    detachPort(port);
    ports.remove(port);
    return true;
}

bool PDevice::removeInputPort(PPort* port) {
    return removePort(inputs, port);
}

bool PDevice::removeOutputPort(PPort* port) {
    return removePort(outputs, port);
}

// Finds the device's first port on the side opposite to the given one, whatever its type. The
// result is 0 for success, 2 for an object that is no port and 4 when the device has no port on
// that side.
int32 PDevice::pickPort(FUnknown* object, PPort*& picked, PPort*& other) const {
    FObject* found = FObject::unknownToObject(object);
    // The extra reference is dropped at once, so the port stays valid only through the one the
    // caller holds.
    if (found)
        found->dropReference();
    if (!found || !found->isOfClass(PPort::kClassName, true))
        return 2;
    other = static_cast<PPort*>(static_cast<CmObject*>(found));
    picked = other->isOutput() ? getInputPort(0, nullptr) : getOutputPort(0, nullptr);
    return picked ? 0 : 4;
}

int32 PDevice::connectPort(FUnknown* object) {
    // Null means disconnect everything, and counts as success.
    if (!object) {
        disconnectAllPorts();
        return 0;
    }
    PPort* picked = nullptr;
    PPort* other = nullptr;
    if (int32 result = pickPort(object, picked, other))
        return result;
    if (!picked->isType(other->getType()))
        return 2;
    // Comes after the checks, so a refused port leaves the existing connections alone.
    picked->disconnectAll();
    picked->connect(other);
    return 0;
}

bool PDevice::isPortConnected(FUnknown* object) {
    PPort* picked = nullptr;
    PPort* other = nullptr;
    // Looks only at the port connectPort would use; a connection made through another port of this
    // device answers false.
    return object && pickPort(object, picked, other) == 0 && picked->isConnectedTo(other);
}

int32 PDevice::countPorts(const CmArray& ports, const char* type) {
    int32 count = 0;
    for (int32 i = 0; i < ports.getCount(); i++) {
        if (!type || static_cast<PPort*>(ports.at(i))->isType(type))
            count++;
    }
    return count;
}

PPort* PDevice::portAt(const CmArray& ports, int32 index, const char* type) {
    if (index < 0)
        return nullptr;
    for (int32 i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        // Only ports of the wanted type count down the index: in a list of audio, MIDI, audio,
        // index 1 with type "audio" is the third port. A null type counts them all.
        if ((!type || port->isType(type)) && index-- == 0)
            return port;
    }
    return nullptr;
}

PPort* PDevice::portNamed(const CmArray& ports, const char* portName) {
    if (!portName)
        return nullptr;
    String wanted(portName);
    for (int32 i = 0; i < ports.getCount(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        const String& own = port->getName();
        if (own.length() == wanted.length() && own.compareFrom(0, wanted) == 0)
            return port;
    }
    return nullptr;
}

int32 PDevice::countInputPorts(const char* type) const {
    return countPorts(inputs, type);
}

PPort* PDevice::getInputPort(int32 index, const char* type) const {
    return portAt(inputs, index, type);
}

int32 PDevice::countOutputPorts(const char* type) const {
    return countPorts(outputs, type);
}

PPort* PDevice::getOutputPort(int32 index, const char* type) const {
    return portAt(outputs, index, type);
}

PPort* PDevice::findInputPort(const char* portName) const {
    return portNamed(inputs, portName);
}

PPort* PDevice::findOutputPort(const char* portName) const {
    return portNamed(outputs, portName);
}

bool PDevice::collectConnections(PPort* port, CmContainer* container) {
    // False means that there is no such port. A port without connections answers true, and so does
    // a null container.
    if (!port)
        return false;
    for (int32 i = 0, count = port->getConnectionCount(); i < count; i++) {
        if (container)
            container->add(port->getConnection(i));
    }
    return true;
}

bool PDevice::collectInputConnections(int32 index, CmContainer* container) const {
    return collectConnections(getInputPort(index, nullptr), container);
}

bool PDevice::collectOutputConnections(int32 index, CmContainer* container) const {
    return collectConnections(getOutputPort(index, nullptr), container);
}

const char* PDevice::getDeviceClass() const {
    // An empty text stands for the default class, which is how setDeviceClass stores it.
    return deviceClass.isEmpty() ? kDefaultDeviceClass : deviceClass.chars8();
}

void PDevice::setDeviceClass(const char* text) {
    // The default is kept as empty, and null has the same effect, so getDeviceClass answers alike
    // for a device that was never given a class and one set back to the default.
    if (text && std::strcmp(text, kDefaultDeviceClass) == 0)
        deviceClass.assignText8("");
    else
        deviceClass.assignText8(text ? text : "");
}
