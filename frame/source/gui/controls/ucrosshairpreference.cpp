/*
 * Moves the cross-hair settings between the live settings of UCrossHairCursor, the value objects
 * of the page, the defaults group and attribute lists. A value object is made when getValue is
 * first asked for it, so the transfer methods allow for absent ones. Edits on the page stay in the
 * values until apply copies them to the live settings; storeToDefaults reads only the live
 * settings, so apply must run first for edits to be stored. Both loaders write the live settings
 * and then refresh the values.
 */
#include "gui/controls/ucrosshairpreference.h"

#include <cstring>

#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/utemplateviewbuilder.h"
#include "gui/graphics/ucolorselector.h"
#include "gui/values/ufurthervalues.h"
#include "gui/views/ucrosshaircursor.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

// --- The mask width as the page shows it ------------------------------------

void CCursorWidthValue::toString(String& text) {
    text.format16(u"%d", 2 * value - 1);
}

void CCursorWidthValue::fromString(const char16* text) {
    int64 n = 0;
    if (text && String::readInt64Text16(text, &n, true))
        setValue(int32((n - 1) / 2 + 1));
    else
        setValue(1);
}

// --- The preference ----------------------------------------------------------

namespace {

const GCommandManager::TableEntry commandTable[] = {
    {UCrossHairPreference::kCommandCategory, UCrossHairPreference::kCommandName, 0, 0, 0}};

// Each setting is stored under two names, one in the defaults group and one in attribute lists.
// Changing either text makes settings already stored under it unreachable.
struct Keys {
    const char* defaults;
    const char* attribute;
};
const Keys kEnabled{"Show Cursor", "Enabled"};
const Keys kMaskWidth{"Mask Width", "MaskWidth"};
const Keys kMaskColor{"Mask Color", "UserMaskColor"};
const Keys kLineColor{"Line Color", "UserLineColor"};
const Keys kLineStyle{"Line Style", "LineStyle"};

// Shares a value with another preference by adding a reference; a value the source has not made
// yet stays null and is made on demand.
template <class Value>
void hold(Value*& field, Value* source) {
    field = source;
    if (field)
        field->addReference();
}

template <class Value>
void release(Value*& field, CmObject* owner) {
    if (!field)
        return;
    // A value may be shared with a clone, and its target is whichever preference last handed it
    // out. Only the current target clears itself, so the other one keeps hearing of edits.
    if (field->getTarget() == owner)
        field->setTarget(nullptr, 0, false);
    field->dropReference();
    field = nullptr;
}

// Answers null when there is no defaults pool; loading and storing then do nothing.
FDefaults* defaultsGroup() {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getGroup(UCrossHairPreference::kDefaultsGroup, 0, true) : nullptr;
}

bool isCommand(FMessage& message) {
    CmObject* object = message.getObject("Action");
    // The class test must precede the cast below, since the message may carry any object or none.
    if (!object || !object->isOfClass("GAction", true))
        return false;
    auto* action = static_cast<GAction*>(object);
    const char* category = action->getCategory().chars8();
    const char* name = action->getName().chars8();
    return category && name && std::strcmp(category, UCrossHairPreference::kCommandCategory) == 0 &&
           std::strcmp(name, UCrossHairPreference::kCommandName) == 0;
}

}  // namespace

void UCrossHairPreference::install(const char16* const* categoryPath) {
    // The command is registered before the constructor below adds the preference as a handler.
    if (GCommandManager* commands = GCommandManager::instance())
        commands->registerCommandTable(commandTable, 1);
    GPreference::addToManager(new UCrossHairPreference, categoryPath);  // takes it over
}

UCrossHairPreference::UCrossHairPreference() : GPreference(u"Cross Hair Cursor") {
    if (GCommandManager* commands = GCommandManager::instance())
        commands->addCommandHandler(this);
}

UCrossHairPreference::UCrossHairPreference(const UCrossHairPreference& source, CopyTag)
    : UCrossHairPreference() {
    hold(enabled, source.enabled);
    hold(maskWidth, source.maskWidth);
    hold(maskColor, source.maskColor);
    hold(lineColor, source.lineColor);
    hold(lineStyle, source.lineStyle);
}

UCrossHairPreference::~UCrossHairPreference() {
    // Leaves the handlers before the values go, so no command reaches a preference that is partly
    // taken down.
    if (GCommandManager* commands = GCommandManager::instance())
        commands->removeCommandHandler(this);
    release(enabled, this);
    release(maskWidth, this);
    release(maskColor, this);
    release(lineColor, this);
    release(lineStyle, this);
}

CmObject* UCrossHairPreference::clone() const {
    return new UCrossHairPreference(*this, CopyTag());
}

int32 UCrossHairPreference::getInterface(const FUID& iid, void** obj) {
    if (iid == IController::iid) {
        // The caller owns this reference and must drop it. The cast below is needed because
        // IController is a second base, whose address differs from that of the object itself.
        CmObject::addReference();
        *obj = static_cast<IController*>(this);
        return 0;
    }
    return FObject::getInterface(iid, obj);
}

// Makes a value on first request and returns the same object afterwards, with no reference added
// for the caller. A new value does not hold the current setting until synchronizeValues runs; an
// unknown name gives null.
UValue* UCrossHairPreference::getValue(const char* name) {
    if (!name)
        return nullptr;
    UValue* answer = nullptr;
    if (std::strcmp(name, "enabled") == 0) {
        if (!enabled)
            enabled = new UValue;
        answer = enabled;
    } else if (std::strcmp(name, "maskWidth") == 0) {
        if (!maskWidth)
            maskWidth = new CCursorWidthValue;
        answer = maskWidth;
    } else if (std::strcmp(name, "maskColor") == 0) {
        if (!maskColor)
            maskColor = new UColorValue;
        answer = maskColor;
    } else if (std::strcmp(name, "lineColor") == 0) {
        if (!lineColor)
            lineColor = new UColorValue;
        answer = lineColor;
    } else if (std::strcmp(name, "lineStyle") == 0) {
        if (!lineStyle)
            lineStyle = new UIntValue(0, 1);
        answer = lineStyle;
    }
    // Set on every request, so a value shared with a clone reports to the preference that was
    // asked last.
    if (answer)
        answer->setTarget(this, 0, false);
    return answer;
}

void UCrossHairPreference::synchronizeValues() {
    const UCrossHairCursor::Settings& s = UCrossHairCursor::settings();
    if (enabled)
        enabled->setValue(s.enabled ? 1 : 0);
    if (maskWidth)
        maskWidth->setValue(s.maskWidth);
    if (maskColor)
        maskColor->setColor(UColor(s.maskColor));
    if (lineColor)
        lineColor->setColor(UColor(s.lineColor));
    if (lineStyle)
        lineStyle->setValue(s.lineStyle);
}

// Changes only the page's values; the live settings keep their state until apply.
void UCrossHairPreference::resetToDefault() {
    const UCrossHairCursor::Settings& d = UCrossHairCursor::defaultSettings();
    if (enabled)
        enabled->setValue(1);
    // Width 2 reads as 3 on the page. Enabled state, width and line style are fixed here while the
    // colours come from defaultSettings, so a change of defaults may need both places.
    if (maskWidth)
        maskWidth->setValue(2);
    if (maskColor)
        maskColor->setColor(UColor(d.maskColor));
    if (lineColor)
        lineColor->setColor(UColor(d.lineColor));
    if (lineStyle)
        lineStyle->setValue(0);
}

// The reverse of synchronizeValues: a setting whose value was never made keeps its present state.
void UCrossHairPreference::apply() {
    UCrossHairCursor::Settings& s = UCrossHairCursor::settings();
    if (enabled)
        s.enabled = enabled->getValue() != 0;
    if (maskWidth)
        s.maskWidth = maskWidth->getValue();
    if (lineStyle)
        s.lineStyle = lineStyle->getValue();
    UColor colour;
    // The colour is taken over only when getColor succeeds, so a failed read leaves the setting as
    // it was, and the shared local is never used stale.
    if (maskColor && maskColor->getColor(colour))
        s.maskColor = colour.getRGB();
    if (lineColor && lineColor->getColor(colour))
        s.lineColor = colour.getRGB();
}

bool UCrossHairPreference::getDefaultsPath(String& out) const {
    out.assignText8(kPresetKey);
    return true;
}

void UCrossHairPreference::storeToDefaults() {
    FDefaults* group = defaultsGroup();
    if (!group)
        return;
    const UCrossHairCursor::Settings& s = UCrossHairCursor::settings();
    group->setInt(kEnabled.defaults, s.enabled ? 1 : 0);
    group->setInt(kMaskWidth.defaults, s.maskWidth);
    // Colours pass through a signed integer and are cast back on loading: 0xFF000000 is stored as
    // -16777216 and returns as 0xFF000000.
    group->setInt(kMaskColor.defaults, int32(s.maskColor));
    group->setInt(kLineColor.defaults, int32(s.lineColor));
    group->setInt(kLineStyle.defaults, s.lineStyle);
}

void UCrossHairPreference::loadFromDefaults() {
    FDefaults* group = defaultsGroup();
    if (!group)
        return;
    UCrossHairCursor::Settings& s = UCrossHairCursor::settings();
    int32 number = 0;
    // A key missing from the group leaves its setting alone. Here only positive numbers mean on,
    // whereas loadAttributes takes any number but 0.
    if (group->getInt(kEnabled.defaults, &number))
        s.enabled = number > 0;
    // Stored widths are clamped because the group may hold a number outside the cursor's range.
    if (group->getInt(kMaskWidth.defaults, &number))
        s.maskWidth = UCrossHairCursor::clampMaskWidth(number);
    if (group->getInt(kMaskColor.defaults, &number))
        s.maskColor = uint32(number);
    if (group->getInt(kLineColor.defaults, &number))
        s.lineColor = uint32(number);
    if (group->getInt(kLineStyle.defaults, &number))
        s.lineStyle = number;
    // Refreshes values that are already made, so an open page shows what was loaded.
    synchronizeValues();
}

bool UCrossHairPreference::saveAttributes(FAttributes& attributes) {
    const UCrossHairCursor::Settings& s = UCrossHairCursor::settings();
    // A value that exists wins over the live setting, so page edits are saved here even before
    // apply, unlike in storeToDefaults.
    attributes.setInt64(kEnabled.attribute, enabled ? int64(enabled->getValue()) : s.enabled);
    attributes.setInt64(kMaskWidth.attribute,
                        maskWidth ? int64(maskWidth->getValue()) : int64(s.maskWidth));
    attributes.setInt64(kLineStyle.attribute,
                        lineStyle ? int64(lineStyle->getValue()) : int64(s.lineStyle));
    // The cast to uint32 prevents sign extension: 0xFF000000 is written as 4278190080 and not as a
    // negative number, which fits the unsigned read in loadAttributes.
    attributes.setInt64(kMaskColor.attribute,
                        maskColor ? int64(uint32(maskColor->getValue())) : int64(s.maskColor));
    attributes.setInt64(kLineColor.attribute,
                        lineColor ? int64(uint32(lineColor->getValue())) : int64(s.lineColor));
    return true;
}

// Takes effect on the live settings at once, without apply. Missing attributes leave their
// settings unchanged, and the answer is true even when none was found.
bool UCrossHairPreference::loadAttributes(FAttributes& attributes) {
    UCrossHairCursor::Settings& s = UCrossHairCursor::settings();
    int32 number = 0;
    uint32 colour = 0;
    if (attributes.getBool(kEnabled.attribute, number))
        s.enabled = number != 0;
    if (attributes.getInt32(kMaskWidth.attribute, number))
        s.maskWidth = UCrossHairCursor::clampMaskWidth(number);
    if (attributes.getInt32(kLineStyle.attribute, number))
        s.lineStyle = number;
    if (attributes.getUInt32(kMaskColor.attribute, colour))
        s.maskColor = colour;
    if (attributes.getUInt32(kLineColor.attribute, colour))
        s.lineColor = colour;
    synchronizeValues();
    return true;
}

int32 UCrossHairPreference::handleMessage(FMessage& message) {
    if (message.isMessage("Interpret") || message.isMessage("CanInterpret")) {
        if (!isCommand(message))
            return 0;
        // The query is answered before the toggle below, so asking whether the command can run
        // changes nothing.
        if (message.isMessage("CanInterpret"))
            return 1;
        // The new state is derived from the live cursor and not from the page's value, which may
        // hold an edit not yet applied. The value then follows, if it exists.
        const bool on = !UCrossHairCursor::isEnabled();
        UCrossHairCursor::setEnabled(on);
        if (enabled)
            enabled->setValueAndPerform(on ? 1 : 0);
        return 1;
    }
    if (message.isMessage("ColorCell Selected")) {
        CmObject* cell = message.getObject("ColorCell");
        // From here on the message counts as handled: a missing cell, another class or a value
        // that holds no colour still answers 1.
        if (!cell || !cell->isOfClass("UControl", true))
            return 1;
        UValue* value = static_cast<UControl*>(cell)->getValue();
        if (!value || !value->isOfClass("UColorValue", true))
            return 1;
        auto* colourValue = static_cast<UColorValue*>(value);
        UColor current;
        colourValue->getColor(current);
        auto* selector = new UColorSelector(current, 1);
        // When run answers false the colour value stays unchanged; the selector is released either
        // way.
        if (selector->run())
            colourValue->setColor(selector->getColor());
        selector->dropReference();
        return 1;
    }
    return 0;
}

UView* UCrossHairPreference::createView(const URect& rect) {
    const Point where(rect.left, rect.top);
    UView* view = UTemplateViewBuilder::build(kPageTemplate, static_cast<IController*>(this));
    if (!view)
        return nullptr;
    // Must follow the build: only values already handed out by getValue are filled, and the page's
    // controls need them to show the live settings.
    synchronizeValues();
    URect frame(view->getFrame());
    // Only the position comes from the rectangle; the page keeps the size its template gave it.
    frame.moveTo(where);
    view->setFrame(frame, true);
    return view;
}

}  // namespace Kestrovan
