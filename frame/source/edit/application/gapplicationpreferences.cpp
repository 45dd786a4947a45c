// The framework preferences of an editing application: knob and slider
// modes, tooltips, drag delay, undo steps and branches, and the usage
// profile. One callback carries every change between the values and the
// settings they stand for.
#include "base/fstring.h"
#include "containers/translatedstring.h"
#include "edit/application/gapplication.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/preferences/gpreferencevalue.h"
#include "edit/preferences/gpreflink.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/core/uknobmode.h"
#include "gui/core/uslidermode.h"
#include "gui/values/gmaxundovalue.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/utooltip.h"

namespace Kestrovan {

namespace {

TranslatedString generalPage{u"General", nullptr};
TranslatedString editingPage{u"Editing", nullptr};
TranslatedString controlsPage{u"Controls", nullptr};

// Mode titles follow the order of the KnobGlobals::knobMode numbers, because the chosen value is
// stored there with no mapping in between. Reordering these entries would change what a saved
// choice means; the slider modes below follow the same rule.
TranslatedString knobModeTitle{u"Knob Mode", nullptr};
TranslatedString knobModes[] = {{u"Circular", nullptr},
                                {u"Relative Circular", nullptr},
                                {u"Linear", nullptr}};
TranslatedString sliderModeTitle{u"Slider Mode", nullptr};
TranslatedString sliderModes[] = {{u"Jump (Control)", nullptr},
                                  {u"Touch (Control)", nullptr},
                                  {u"Ramp", nullptr},
                                  {u"Relative", nullptr}};
TranslatedString showTipsTitle{u"Show Tips", nullptr};
TranslatedString dragDelayTitle{u"Drag Delay", nullptr};
TranslatedString maximumUndoTitle{u"Maximum Undo", nullptr};
TranslatedString undoBranchesTitle{u"Enable Undo Branches", nullptr};
TranslatedString usageProfileTitle{u"Usage Profile", nullptr};
TranslatedString sendUsageProfileTitle{u"Send Usage Profile to Kestrovan", nullptr};
TranslatedString usageInfoTitle{u"Usage Profiling Info", nullptr};

// A local static is built on first use, so the link can be set from another unit's static
// initialisation without depending on the order of construction.
String& infoLink() {
    static String link;
    return link;
}

// A list value of the translated entries.
template <size_t N>
UValue* makeList(TranslatedString (&entries)[N]) {
    // One slot more than there are entries, for the closing null that ends the list: the three
    // knob modes need four pointers.
    const char16* texts[N + 1];
    for (size_t i = 0; i < N; i++) texts[i] = TranslatedString::get(entries[i]);
    texts[N] = nullptr;
    return new UStringListValue(texts);
}

// Binds and sorts the preference and hands it to the manager, page path
// ended by null.
void addPreference(GPreferenceManager& manager, GPreference* preference, const char* key,
                   const char* sortKey, const char16* const* path) {
    // A null key leaves the preference unbound. The send button and the info link use that, as
    // they have no value to keep between runs.
    if (key)
        preference->bindDefaults(GApplication::kDefaultsSection, key);
    preference->setSortKey(sortKey);
    manager.addPreference(preference, path, nullptr);
}

// The class check is what makes the static_cast valid. Callers treat null, for no application or
// one of another class, as nothing to do.
GApplication* editingApplication() {
    UApplication* application = getApplication();
    if (!application || !application->isOfClass(GApplication::kClassName, true))
        return nullptr;
    return static_cast<GApplication*>(application);
}

// Set while the send button's callback runs: resetting the button's value
// must not send again.
bool sendingProfile = false;

}  // namespace

void GApplication::setUsageProfileInfoLink(const char16* link) {
    // Null is stored as the empty text, which registerPreferences takes to mean that no info link
    // is shown. Set the link before registering, since it is read at that moment.
    infoLink().assignText16(link ? link : u"");
}

const char16* GApplication::getUsageProfileInfoLink() {
    return infoLink().chars16();
}

// Each flag adds its own preference or group, and without a manager nothing is added. The key
// strings name the stored settings and stay untranslated, while the titles go through the
// translation; a title may change freely, but a changed key loses the users' saved values.
void GApplication::registerPreferences(int32 flags) {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager)
        return;
    // Page names are translated here, once per registration, so the language has to be chosen
    // before this runs. Each path ends with null, and the controls path has two levels: Controls
    // lies beneath Editing.
    const char16* general[] = {TranslatedString::get(generalPage), nullptr};
    const char16* editing[] = {TranslatedString::get(editingPage), nullptr};
    const char16* controls[] = {TranslatedString::get(editingPage),
                                TranslatedString::get(controlsPage), nullptr};
    // All the values share one callback, which tells them apart by the tag given here, so a new
    // preference needs its own case in onPreferenceChanged. The on/off and button kinds are made
    // with a null value; lists and numbers bring their own, which carries the entries or the
    // range.
    auto make = [](int32 kind, TranslatedString& title, int32 tag, UValue* value) {
        return new GPreferenceValue(kind, TranslatedString::get(title), &onPreferenceChanged,
                                    tag, value);
    };
    if (flags & kPrefKnobMode)
        addPreference(*manager,
                      make(GPreferenceValue::kList, knobModeTitle, kTagKnobMode, makeList(knobModes)),
                      "Knob Mode", "z Controls", controls);
    if (flags & kPrefSliderMode)
        addPreference(
            *manager,
            make(GPreferenceValue::kList, sliderModeTitle, kTagSliderMode, makeList(sliderModes)),
            "Slider Mode", "z Controls", controls);
    if (flags & kPrefShowTips)
        addPreference(*manager, make(GPreferenceValue::kOnOff, showTipsTitle, kTagShowTips, nullptr),
                      "Show Tips", "edit", general);
    if (flags & kPrefDragDelay) {
        // Kept in a variable of the derived type because the unit text is set before the manager
        // receives the preference.
        GPreferenceValue* delay = make(GPreferenceValue::kNumber, dragDelayTitle, kTagDragDelay,
                                       new UIntValue(0, kDragDelayLimit));
        delay->setUnitText(u"ms");
        addPreference(*manager, delay, "Drag Delay", "edit", editing);
    }
    // The range starts at 1, so undo cannot be switched off from here. The top of the range is a
    // special choice, which onPreferenceChanged turns into a maximum of -1.
    if (flags & kPrefMaximumUndo)
        addPreference(*manager,
                      make(GPreferenceValue::kNumber, maximumUndoTitle, kTagMaximumUndo,
                           new GMaxUndoValue(1, kMaximumUndoLimit)),
                      "Maximum Undo", "edit undo", general);
    if (flags & kPrefUndoBranches)
        addPreference(
            *manager,
            make(GPreferenceValue::kOnOff, undoBranchesTitle, kTagUndoBranches, nullptr),
            "Undo Branches", "edit undo", general);
    // One flag brings the whole group. The key "Usage Profile" is the same one that
    // waitForSkinLoad reads and saveUsageSettings writes, so the three places must change
    // together.
    if (flags & kPrefUsageProfile) {
        addPreference(
            *manager,
            make(GPreferenceValue::kOnOff, usageProfileTitle, kTagUsageProfile, nullptr),
            "Usage Profile", "usage profile", general);
        addPreference(*manager,
                      make(GPreferenceValue::kButton, sendUsageProfileTitle,
                           kTagSendUsageProfile, nullptr),
                      nullptr, "usage profile", general);
        if (!infoLink().isEmpty())
            addPreference(*manager,
                          new GPrefLink(TranslatedString::get(usageInfoTitle), infoLink().chars16()),
                          nullptr, "usage profile", general);
    }
}

// Works in both directions: kFetch copies the current setting into the value, and any other
// direction applies the value to the setting. Each case must handle both, or the shown and the
// real setting drift apart.
void GApplication::onPreferenceChanged(UValue* value, int32 direction) {
    if (!value)
        return;
    const bool fetch = direction == GPreferenceValue::kFetch;
    // May be null while no platform controller exists. The drag delay is the one case that needs
    // it and checks for it.
    UController* controller = UController::peekInstance();
    switch (value->getTag()) {
        case kTagShowTips:
            if (fetch)
                value->setValue(UToolTipCollection::isEnabled() ? 1 : 0);
            else
                UToolTipCollection::setEnabled(value->getValue() != 0);
            break;
        case kTagMaximumUndo:
            if (fetch) {
                // A negative maximum is shown as the top of the range and the top is stored as -1.
                // If the top were 100, then -1 would show as 100, choosing 100 would store -1, and
                // 99 would stay 99 both ways.
                int32 maximum = GActionProcessor::getMaximumUndo();
                value->setValue(maximum < 0 ? value->getMax() : maximum);
            } else {
                int32 chosen = value->getValue();
                GActionProcessor::setMaximumUndo(chosen == value->getMax() ? -1 : chosen);
            }
            break;
        case kTagUndoBranches:
            if (fetch)
                value->setValue(GActionProcessor::isUndoBranchesEnabled() ? 1 : 0);
            else
                GActionProcessor::setUndoBranchesEnabled(value->getValue() > 0);
            break;
        case kTagKnobMode:
            if (fetch) {
                value->setValue(KnobGlobals::knobMode);
            } else {
                // The global is set before the application is told, so that knobModeChanged
                // already finds the new mode in place. The slider mode below has no such call.
                KnobGlobals::knobMode = int16(value->getValue());
                if (GApplication* application = editingApplication())
                    application->knobModeChanged(value->getValue());
            }
            break;
        case kTagDragDelay:
            // Without a controller the value keeps what it had, and a chosen delay is not applied.
            if (!controller)
                break;
            if (fetch)
                value->setValue(controller->getDragDelay());
            else
                controller->setDragDelay(value->getValue());
            break;
        case kTagSliderMode:
            if (fetch)
                value->setValue(SliderGlobals::sliderMode);
            else
                SliderGlobals::sliderMode = int16(value->getValue());
            break;
        // The braces are needed because this case declares a variable, and a jump to a later label
        // may not pass over its initialisation. The switch itself belongs to the application, so
        // without one the value is left alone.
        case kTagUsageProfile: {
            GApplication* application = editingApplication();
            if (!application)
                break;
            if (fetch)
                value->setValue(application->isUsageProfiling() ? 1 : 0);
            else
                application->setUsageProfiling(value->getValue() != 0);
            break;
        }
        case kTagSendUsageProfile:
            // Only a press sends; putting the button back to 0 does not.
            if (!fetch && value->getValue() != 0 && !sendingProfile) {
                sendingProfile = true;
                // The result is not used here, because sendUsageProfile itself tells the user
                // about too few actions or a failed save.
                if (GApplication* application = editingApplication())
                    application->sendUsageProfile();
                sendingProfile = false;
            }
            // Also reached on a fetch, so the button reads as not pressed and the next press is
            // again a change from 0.
            value->setValue(0);
            break;
        default:  // kTagReserved and foreign tags
            break;
    }
}

}  // namespace Kestrovan
