/*
 * Lets framework views work with a plug-in's controller by turning framework requests into queries
 * for optional plug-in interfaces. Views and messages the plug-in does not handle go on to the
 * delegate, while values ask the delegate first. Wrapped parameters, sub-controllers and the
 * preset controller are made on first request, kept, and lent to callers without an added
 * reference. The destructor releases what was kept.
 */
#include "frame/mac/plugin/uplugincontroller.h"

#include <cstring>

#include "components/fmessage.h"
#include "components/fpresetpool.h"
#include "containers/fattributes.h"
#include "edit/commands/gaction.h"
#include "frame/mac/plugin/fviewnodewrapper.h"
#include "frame/mac/plugin/upluginvalue.h"
#include "frame/mac/plugin/uplugview.h"
#include "frame/mac/plugin/uplugviewobsolete.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/uguidescription.h"
#include "gui/graphics/ugeometry.h"
#include "gui/popups/upresetcontroller.h"
#include "gui/views/uview.h"
#include "storage/imessage.h"
#include "storage/imessenger.h"

namespace Kestrovan {

namespace {

// Plug-in result codes.
constexpr int32 kPlugYes = 0;
constexpr int32 kPlugRefused = 4;

// Scope guard for a queried interface: takes over the reference queryInterface returned and drops
// it at the end of the scope, early returns included. face is null when the plug-in lacks the
// interface. Copying is deleted because two guards would drop the same reference twice.
template <class I>
struct Asked {
    explicit Asked(I* face) : face(face) {}
    ~Asked() {
        if (face)
            face->dropReference();
    }
    Asked(const Asked&) = delete;
    Asked& operator=(const Asked&) = delete;
    I* face;
};

// The description service wraps plug-in controllers through this layer.
[[maybe_unused]] const bool wrapperInstalled =
    (UGuiDescription::controllerWrapper = &UPluginController::wrap, true);

}  // namespace

UPluginController::UPluginController(IPlugController* plugController, CmObject* owner)
    : plugController(plugController), owner(owner) {
    if (plugController)
        plugController->addReference();
}

UPluginController::~UPluginController() {
    for (auto& entry : subControllers) entry.second->dropReference();
    subControllers.clear();
    if (plugController)
        plugController->dropReference();
    if (presetController)
        presetController->dropReference();
    setDelegate(nullptr);
    // Values hold references of their own on their parameters, so they can still detach from them
    // after the plug-in's controller was dropped above.
    for (UPluginValue* value : values) value->dropReference();
    values.clear();
}

IController* UPluginController::wrap(FUnknown* pluginController) {
    IPlugController* plug = queryInterface<IPlugController>(pluginController);
    if (!plug)
        return nullptr;
    auto* controller = new UPluginController(plug);
    // The new controller took its own reference, so the one from the query is given back.
    plug->dropReference();
    return controller;
}

void UPluginController::setDelegate(IController* newDelegate) {
    // Adding before dropping keeps the object alive when the current delegate is set again.
    if (newDelegate)
        newDelegate->addReference();
    if (delegate)
        delegate->dropReference();
    delegate = newDelegate;
}

UValue* UPluginController::getValue(const char* name) {
    // A delegate value hides a plug-in parameter of the same name.
    if (delegate)
        if (UValue* value = delegate->getValue(name))
            return value;
    if (!plugController || !name)
        return nullptr;
    const String wanted(name);
    for (UPluginValue* value : values)
        if (value->getName().compareFrom(0, wanted) == 0)
            return value;
    FUnknown* parameter = nullptr;
    if (plugController->getPlugParameter(name, &parameter) != kPlugYes || !parameter)
        return nullptr;
    if (FObject* object = FObject::unknownToObject(parameter)) {
        // The class is tested before unknownToObject's reference is dropped. The value goes out as
        // a borrowed pointer and is not added to values, so the plug-in is asked again next time.
        const bool isValue = object->isOfClass(UValue::kClassName, true);
        object->dropReference();
        if (isValue)
            return static_cast<UValue*>(object);
    }
    IParameter* face = queryInterface<IParameter>(parameter);
    if (!face)
        return nullptr;
    auto* value = new UPluginValue(face, wanted);
    face->dropReference();
    values.push_back(value);
    return value;
}

bool UPluginController::testCondition(const ConstString& condition) {
    const String text(condition);
    // The creator's own testCondition is consulted only when the plug-in has no separate tester; a
    // tester that says no is final.
    if (Asked<IPlugConditionTester> tester(plugInterface<IPlugConditionTester>()); tester.face)
        return tester.face->testCondition(text.chars8()) == kPlugYes;
    if (Asked<IPlugViewCreator> creator(plugInterface<IPlugViewCreator>()); creator.face)
        return creator.face->testCondition(text.chars8()) == kPlugYes;
    return false;
}

IController* UPluginController::getController(const char* name) {
    if (!name)
        return nullptr;
    // The name is reserved: a plug-in's own sub-controller called "Preset" is not asked for, even
    // when no preset controller can be made.
    if (std::strcmp(name, "Preset") == 0)
        return getPresetController();
    auto found = subControllers.find(name);
    if (found != subControllers.end())
        return found->second;
    Asked<IPlugSubControllers> subs(plugInterface<IPlugSubControllers>());
    if (!subs.face)
        return nullptr;
    IPlugController* sub = nullptr;
    // A failure is not stored, so a later request asks the plug-in again.
    if (subs.face->getSubController(name, &sub) != kPlugYes || !sub)
        return nullptr;
    // Sub-controllers get the owner but not the delegate.
    auto* controller = new UPluginController(sub, owner);
    subControllers[name] = controller;
    return controller;
}

IController* UPluginController::getPresetController() {
    if (presetController)
        return presetController;
    Asked<IObjectPersistence> persistence(plugInterface<IObjectPersistence>());
    FPresetPool* pool = FPresetPool::instance();
    if (!persistence.face || !pool)
        return nullptr;
    FUID classID;
    persistence.face->getClassID(&classID);
    // A class ID of four 32-bit parts gives 32 hexadecimal digits, plus the terminator.
    char hex[33];
    classID.toHexText(hex);
    String listName(hex);
    listName.widen(65001);
    FPresetList* list = pool->getPresetList(listName.chars16(), 0, nullptr);
    if (!list)
        return nullptr;
    auto* value = new UPresetListValue(this, list, this);
    presetController = new UPresetController(value);
    value->dropReference();  // the preset controller holds it
    return presetController;
}

UView* UPluginController::createView(FTagNode* element) {
    Asked<IPlugViewCreator2> creator2(plugInterface<IPlugViewCreator2>());
    Asked<IPlugViewCreator> creator(plugInterface<IPlugViewCreator>());
    if ((creator2.face || creator.face) && element && element->isTag(FTagNode::kView)) {
        auto* node = static_cast<FViewNode*>(element);
        PlugRect rect;
        if (URect* r = node->getRect()) {
            rect = PlugRect{r->left, r->top, r->right, r->bottom};
            r->dropReference();
        }
        String name(node->name);
        name.narrow(65001);
        const char* name8 = name.isEmpty() ? "" : name.chars8();
        PlugViewPair pair;
        // creator2 wins: creator is called only when creator2 is absent, not when creator2 makes
        // no view.
        if (creator2.face) {
            FViewNodeWrapper wrapper(node);
            // The call's result code is ignored; made alone tells whether there is a view.
            FUnknown* made = nullptr;
            creator2.face->createView(name8, rect, &wrapper, &made);
            if (made) {
                FObject* object = FObject::unknownToObject(made);
                if (object && object->isOfClass("UView", true)) {
                    // made's reference is dropped, and the one from unknownToObject passes to the
                    // caller with the view.
                    made->dropReference();
                    return static_cast<UView*>(static_cast<CmObject*>(object));
                }
                if (object)
                    object->dropReference();
                // Both faces are queried for references of their own, so made can be dropped;
                // makePlugView then chooses between them.
                pair.obsolete = queryInterface<IPlugViewObsolete>(made);
                pair.view = queryInterface<IPlugView>(made);
                made->dropReference();
            }
        } else {
            creator.face->createView(name8, rect, &pair);
        }
        if (UView* view = makePlugView(node, rect, pair))
            return view;
    }
    return delegate ? delegate->createView(element) : nullptr;
}

UView* UPluginController::makePlugView(FViewNode* node, const PlugRect& rect, PlugViewPair& pair) {
    const URect frame(rect.left, rect.top, rect.right, rect.bottom);
    UView* view = nullptr;
    // The obsolete face wins when the pair has both. A face given to a view is nulled in the pair,
    // so the drops below touch only the one left over.
    if (pair.obsolete) {
        view = new UPlugViewObsolete(frame, "", pair.obsolete);
        pair.obsolete = nullptr;
    } else if (pair.view) {
        view = new UPlugView(frame, "", pair.view);
        pair.view = nullptr;
    }
    if (pair.obsolete)
        pair.obsolete->dropReference();
    if (pair.view)
        pair.view->dropReference();
    if (view && !node->title.isEmpty()) {
        String title(node->title);
        title.widen(65001);
        view->setTitle(title.chars16());
    }
    return view;
}

int32 UPluginController::handleMessage(FMessage& message) {
    const bool canInterpret = message.isMessage("CanInterpret");
    if (canInterpret || message.isMessage("Interpret")) {
        CmObject* object = message.getObject("Action");
        if (object && object->isOfClass(GAction::kClassName, true)) {
            auto* action = static_cast<GAction*>(object);
            if (Asked<IPlugCommandInterpreter> interpreter(
                    plugInterface<IPlugCommandInterpreter>());
                interpreter.face) {
                // canInterpret tells the interpreter whether the framework only asks or wants the
                // command carried out. An answer such as 1, neither yes nor refused, falls through
                // to the delegate.
                const int32 answer = interpreter.face->interpretCommand(
                    action->getCategory().chars8(), action->getName().chars8(), canInterpret);
                if (answer == kPlugYes)
                    return 1;
                if (answer == kPlugRefused)
                    return -1;
            }
        }
    } else if (message.isMessage("Apply") || message.isMessage("modal apply")) {
        // Only an explicit refusal gives -1; any other result code counts as applied and keeps the
        // message from the delegate.
        if (Asked<IPlugApplyTarget> target(plugInterface<IPlugApplyTarget>()); target.face)
            return target.face->apply() == kPlugRefused ? -1 : 1;
    } else if (message.isMessage("Selection Changed")) {
        if (Asked<IMessageReceiver> receiver(plugInterface<IMessageReceiver>()); receiver.face) {
            Asked<IMessage> face(queryInterface<IMessage>(static_cast<IMessage*>(&message)));
            receiver.face->receiveMessage(face.face);
            return 1;
        }
    }
    return delegate ? delegate->notify(message) : 0;
}

FAttributes* UPluginController::createPresetState(CmObject* /*owner*/) {
    Asked<IObjectPersistence> persistence(plugInterface<IObjectPersistence>());
    if (!persistence.face)
        return nullptr;
    auto* state = new FAttributes;
    // On success the caller owns the new attributes' reference; on failure it is dropped here and
    // the caller gets null.
    if (persistence.face->saveState(state->asInterface()) == kPlugYes)
        return state;
    state->dropReference();
    return nullptr;
}

bool UPluginController::restorePresetState(CmObject* /*owner*/, FAttributes* state) {
    if (!state || !state->isOfClass("FAttributes", true))
        return false;
    Asked<IObjectPersistence> persistence(plugInterface<IObjectPersistence>());
    return persistence.face && persistence.face->loadState(state->asInterface()) == kPlugYes;
}

}  // namespace Kestrovan
