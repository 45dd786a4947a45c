// The windows browser's view and its two hosts.
#include "edit/windowsbrowser/gwindowsbrowser.h"

#include "base/onetimeprocedure.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/cmlinkedlist.h"
#include "containers/translatedstring.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeiterator.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/windowsbrowser/gwindowsinformer.h"
#include "gui/app/uonlinehelp.h"
#include "gui/app/uwindowsmenu.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/uhelpbutton.h"
#include "gui/core/uapplication.h"
#include "gui/core/utranslator.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

TranslatedString windowsTitle{u"Windows", {}};
TranslatedString modeTitle{u"Mode", {}};
TranslatedString selectedText{u"Selected", {}};
TranslatedString cascadedText{u"Cascaded", {}};
TranslatedString allText{u"All", {}};
TranslatedString activateText{u"Activate", {}};
TranslatedString minimizeText{u"Minimize", {}};
TranslatedString restoreText{u"Restore", {}};
TranslatedString closeText{u"Close Windows", {}};

// The tree: leaves shown, root hidden, always expanded, multiple
// selection, line mode, Return, Enter and double clicks report tag 1.
constexpr uint32 kTreeStyle = 0x43A;
constexpr uint64 kTreeScrollStyle = 0x13;
constexpr int32 kHeaderHeight = 16;
constexpr uint32 kDialogFrameStyle = 0x2000;
[[maybe_unused]] constexpr uint32 kWindowStyle = 0x420F1;  // read in the constructor only
// Serves as the stored default for a missing width or height, as the window's frame while it is
// constructed, and as the fallback when a stored value cannot be read.
constexpr int32 kFirstSize = 350;
constexpr int32 kMaxSize = 1000;

// Without a scheme each metric is 0, so the layout arithmetic in the constructors still runs and
// needs no checks of its own.
int32 metric(UScheme* scheme, const char* name) {
    return scheme ? scheme->getMetric(UScheme::findMetric(name)) : 0;
}

// m, b and w of the browser's layout.
struct BrowserMetrics {
    // The column is one and a half times the scheme's button width, multiplied before the
    // division: 75 gives 225 / 2 = 112, truncated.
    int32 margin, buttonHeight, columnWidth;
    explicit BrowserMetrics(UScheme* scheme)
        : margin(metric(scheme, "margin")),
          buttonHeight(metric(scheme, "buttonheight")),
          columnWidth(metric(scheme, "buttonwidth") * 3 / 2) {}
};

// Notifications carry a plain CmObject; null and objects of another class both come back as null,
// so callers need just one test before they read a tag.
UValue* asValue(CmObject* object) {
    return object && object->isOfClass(UValue::kClassName, true) ? static_cast<UValue*>(object)
                                                                 : nullptr;
}

UWindow* asWindow(CmObject* object) {
    return object && object->isOfClass(UWindow::kClassName, true) ? static_cast<UWindow*>(object)
                                                                  : nullptr;
}

// Null when there is no defaults pool. Callers then go on with their built-in values, and nothing
// is stored.
FDefaults* browserDefaults() {
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getGroup(GWindowsBrowserWindow::kDefaultsGroup, 0, true) : nullptr;
}

// The object exists for its constructor, which runs during static initialisation and hands over
// the function that fills in the defaults.
OneTimeProcedure defaultsProcedure(true, &initWindowsBrowserDefaults,
                                   GWindowsBrowserWindow::kDefaultsGroup, 50);

}  // namespace

// Fills only the gaps, so a size and place stored by an earlier window survive. The -1 in "XPos"
// is a marker, not a coordinate: the window's constructor takes it to mean that no place is known
// and centres itself. The result is true even when there was no group to fill.
bool initWindowsBrowserDefaults(OneTimeProcedure*) {
    if (FDefaults* group = browserDefaults()) {
        group->setIntIfMissing("Width", kFirstSize);
        group->setIntIfMissing("Height", kFirstSize);
        group->setIntIfMissing("XPos", -1);
        group->setIntIfMissing("YPos", -1);
    }
    return true;
}

// --- GWindowsBrowserView ----------------------------------------------------------------------

GWindowsBrowserView::GWindowsBrowserView(const URect& frame) : UView(frame, nullptr) {
    // Not in a window yet: the scheme of the views being built.
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    // The metrics must come from the current main scheme here, while the browser window later asks
    // for its own scheme to set its size limits.
    const BrowserMetrics metrics(scheme);
    const int32 m = metrics.margin, b = metrics.buttonHeight, w = metrics.columnWidth;
    const int32 width = getWidth(), height = getHeight();

    // This reference belongs to the view and is dropped in the destructor.
    informer = new GWindowsInformer;
    // The tree gets what the button column and three margins leave. With width 350, margin 10 and
    // column 112 its right edge is 350 - 20 - 112 = 218, and the column starts at 350 - 10 - 112 =
    // 228, one margin further right.
    treeView = new GTreeView(URect(m, m, width - 2 * m - w, height - m), informer, kTreeStyle,
                             kTreeScrollStyle, kHeaderHeight);
    addView(treeView);

    const uint32 attach = kAttachLeft | kAttachTop | kAttachRight;
    // Accepts null, because makeButton has nothing to pass on when there is no scheme. A tag other
    // than 0 makes this view the target of the control's value, which is how a click reaches
    // objectUpdated; tag 0 leaves the control's value as it is, as the mode toggle and the help
    // button need.
    auto addControl = [&](UView* control, int32 tag) {
        if (!control)
            return;
        if (tag != 0 && control->isOfClass(UControl::kClassName, true))
            static_cast<UControl*>(control)->setValueTarget(this, tag);
        control->setAttachFlags(attach);
        addView(control);
    };
    // Returns null when no control was made, so a caller that wants to set up the button further
    // has to test it.
    auto makeButton = [&](const URect& place, const char16* title, int32 tag) {
        UView* made = scheme ? scheme->createControl(0, place, 0, nullptr, title) : nullptr;
        addControl(made, tag);
        return made;
    };

    // This one rectangle travels down the column: each step moves it to the next control, so
    // inserting or removing a control shifts those below it.
    URect place(width - m - w, m, width - m, m + b);
    if (UView* ok = makeButton(place, TranslatedString::get(StandardTexts::ok), kOkTag))
        if (ok->isOfClass(UControl::kClassName, true))
            static_cast<UControl*>(ok)->setDefaultControl(true);

    // The toggle stands two margins below OK and is half a margin lower than a button. With margin
    // 10 and button height 20, OK spans 10 to 30, the toggle 50 to 65, and the next button starts
    // at 75.
    place.offset(0, b + 2 * m);
    place.bottom = place.top - m / 2 + b;
    // The order has to match the Mode enum, because performCommand compares the chosen value with
    // kCascaded and kAll. The null ends the list.
    const char16* modes[] = {TranslatedString::get(selectedText),
                             TranslatedString::get(cascadedText), TranslatedString::get(allText),
                             nullptr};
    mode = new UStringListValue(modes);
    addControl(new UOptionToggle(place, 1, mode, TranslatedString::get(modeTitle), w * 3 / 4), 0);
    // From here on mode is a pointer without a reference, which is why the destructor releases the
    // informer but not the mode. The toggle has to keep the value alive for as long as
    // performCommand may read it.
    mode->dropReference();

    place.offset(0, place.getHeight() + m);
    place.bottom = place.top + b;
    UApplication* application = getApplication();
    // Activate is offered only when there is no application or its mode word is 0. Otherwise the
    // rectangle is not advanced, and Minimize takes the free place. performCommand accepts the tag
    // in either case.
    if (!application || application->getModeWord() == 0) {
        makeButton(place, TranslatedString::get(activateText), kActivateTag);
        place.offset(0, b + m);
    }
    makeButton(place, TranslatedString::get(minimizeText), kMinimizeTag);
    place.offset(0, b + m);
    makeButton(place, TranslatedString::get(restoreText), kRestoreTag);
    place.offset(0, b + m);
    makeButton(place, TranslatedString::get(closeText), kCloseTag);

    // Placed from the bottom edge rather than by the travelling rectangle, and left out when there
    // is no online help.
    if (UOnlineHelp::instance)
        addControl(new UHelpButton(URect(width - m - w, height - m - b, width - m, height - m),
                                   nullptr, "window/windows"),
                   0);

    // The fit runs before the tree gets its final attachment, so the tree is tied to all four
    // sides only once the view has its fitted size.
    sizeToFit(m, m);
    treeView->setAttachFlags(kAttachAll);
}

GWindowsBrowserView::~GWindowsBrowserView() {
    if (informer)
        informer->dropReference();
}

// Only a value's message 1 counts as a command; anything else goes on to UView. The tag then
// decides the path: OK and Cancel belong to the host window, the rest to performCommand.
void GWindowsBrowserView::objectUpdated(CmObject* changed, int32 message) {
    UValue* value = asValue(changed);
    if (!value || message != 1) {
        UView::objectUpdated(changed, message);
        return;
    }
    const int32 tag = value->getTag();
    if (tag == kOkTag || tag == kCancelTag) {
        // The value itself is passed on, since the dialog and the browser window each read the tag
        // from it again to decide what to do before closing.
        if (UWindow* window = getWindow())
            window->objectUpdated(value, 1);
        return;
    }
    performCommand(tag);
}

// Works in two steps: it first gathers the windows the scope names into a list, then acts on that
// list. Unknown tags leave before the shared cascade flag is touched.
void GWindowsBrowserView::performCommand(int32 tag) {
    if (tag != kMinimizeTag && tag != kRestoreTag && tag != kCloseTag && tag != kActivateTag)
        return;
    const int32 scope = mode ? mode->getValue() : kSelected;
    // "Cascaded" makes child windows follow their parents while it runs.
    const bool savedCascaded = UWindow::childWindowsFollowMinimize;
    // The flag is static and so applies to all windows, not just those listed. It is also switched
    // off for the other two scopes, whatever it was before. The saved value is put back on the
    // last line, so a return added in between would leave the wrong setting behind.
    UWindow::childWindowsFollowMinimize = scope == kCascaded;
    CmLinkedList windows;
    // The list only points at the windows, so emptying it at the end does not release them.
    windows.setOwnership(CmContainer::kPointsOnly);
    if (tag == kCloseTag) {
        // For "All", just the top-level windows are asked to close; child windows are not asked
        // one by one. Minimize and Restore differ here: they walk the whole tree, children
        // included.
        if (scope == kAll) {
            for (UWindow* each : GWindowsInformer::topLevelWindows()) windows.add(each);
        } else {
            informer->collectSelection(windows, true, nullptr);
        }
        // Closing changes the desktop (and so the tree) and may close this
        // view's own window: the list was taken first, and nothing of the
        // view is touched after the loop.
        for (int32 i = 0; i < windows.getCount(); i++)
            if (UWindow* window = asWindow(windows.at(i)))
                window->requestClose();
    } else {
        // Activate brings the first selected window to the front whatever the scope is, then falls
        // through to the loop below, which also restores the listed windows from their minimized
        // state.
        if (tag == kActivateTag) {
            informer->collectSelection(windows, true, nullptr);
            if (UWindow* first = windows.getCount() > 0 ? asWindow(windows.at(0)) : nullptr)
                first->toFront();
        }
        if (scope == kAll) {
            GTree* tree = informer->getTree();
            // After Activate the list already holds the selection, hence the test for duplicates:
            // with B selected in a tree of A, B and C, the list becomes B, A, C. The desktop is
            // the data of the tree's root and must be left out, or it would be minimized along
            // with its windows.
            GTreeIterator walk(tree, GTreeIterator::kAll);
            while (!walk.isDone()) {
                GTreeEntry* entry = walk.next();
                CmObject* data = entry->getData();
                if (data && data != UDesktop::peekInstance() && !windows.containsIdentical(data))
                    windows.add(data);
            }
        } else if (tag != kActivateTag) {
            // Skipped for Activate, which collected the same selection above.
            informer->collectSelection(windows, true, nullptr);
        }
        const bool several = windows.getCount() > 1;
        for (int32 i = 0; i < windows.getCount(); i++) {
            UWindow* window = asWindow(windows.at(i));
            if (!window)
                continue;
            // When more than one window is being minimized, each gives up its maximized state
            // first; a single window is minimized as it is.
            if (tag == kMinimizeTag && several)
                window->setMaximized(false);
            // One call serves three commands: Minimize passes true, Restore and Activate pass
            // false.
            window->setMinimized(tag == kMinimizeTag);
        }
    }
    windows.removeAll();
    UWindow::childWindowsFollowMinimize = savedCascaded;
}

// --- GWindowsBrowserDialog -------------------------------------------------------------------

GWindowsBrowserDialog::GWindowsBrowserDialog()
    : UModalDialog(URect(0, 0, 450, 350), kDialogFrameStyle, TranslatedString::get(windowsTitle)) {
    addView(new GWindowsBrowserView(getLocalRect()));
    // The view has already fitted itself to its controls in its constructor, so the dialog's
    // initial 450 by 350 is only the space the layout starts from.
    sizeToFit(0, 0);
}

// Called by the view, which forwards its OK and Cancel values here. Other notifications are
// dropped, so the dialog stays open for them.
void GWindowsBrowserDialog::objectUpdated(CmObject* changed, int32 message) {
    UValue* value = asValue(changed);
    const int32 tag = value ? value->getTag() : 0;
    if (!value || message != 1 ||
        (tag != GWindowsBrowserView::kOkTag && tag != GWindowsBrowserView::kCancelTag))
        return;
    // The constructor adds the browser view before anything else, and this lookup relies on it
    // staying the first child.
    UView* first = getFirstChild();
    if (tag == GWindowsBrowserView::kOkTag && first &&
        first->isOfClass(GWindowsBrowserView::kClassName, true)) {
        CmLinkedList windows;
        windows.setOwnership(CmContainer::kPointsOnly);
        static_cast<GWindowsBrowserView*>(first)->getInformer()->collectSelection(windows, true,
                                                                                  nullptr);
        UWindow* target = windows.getCount() > 0 ? asWindow(windows.at(0)) : nullptr;
        FMessenger* messenger = FMessenger::instance();
        // The message is posted rather than the window being brought forward here, while the
        // dialog is still open. If several windows are selected, only the first gets it; with an
        // empty selection, OK just closes the dialog.
        if (target && messenger)
            messenger->post(target, new FMessage("Activate"));
        windows.removeAll();
    }
    requestClose();
}

// --- GWindowsBrowserWindow -------------------------------------------------------------------

GWindowsBrowserWindow::GWindowsBrowserWindow()
    : UDocWindow(URect(0, 0, kFirstSize, kFirstSize), kWindowStyle, nullptr) {
    setTitle(TranslatedString::get(windowsTitle));
    auto* view = new GWindowsBrowserView(getLocalRect());
    view->setAttachFlags(kAttachAll);
    addView(view);
    // The locals start with the defaults, so a value missing from the group needs no special case.
    // A stored x of -1 also sets the stored size aside: with "XPos" -1 and "Width" 600 the window
    // still opens centred at 350.
    if (FDefaults* group = browserDefaults()) {
        int32 x = -1, y = -1, width = kFirstSize, height = kFirstSize;
        group->getInt("XPos", &x);
        group->getInt("YPos", &y);
        group->getInt("Width", &width);
        group->getInt("Height", &height);
        if (x == -1) {
            centerOnScreen();
        } else {
            setPosition(UPoint(x, y));
            setSize(UPoint(width, height));
        }
    }
    const BrowserMetrics metrics(UScheme::getCurrent(getScheme()));
    // The rectangle holds the least width and height, then the greatest. With margin 10, button
    // height 20 and column 112, the least is 224 by 120 + 70 = 190.
    setSizeLimits(URect(2 * metrics.columnWidth, 6 * metrics.buttonHeight + 7 * metrics.margin,
                        kMaxSize, kMaxSize));
    // The constructor opens the window itself, so creating the object is all the menu handler has
    // to do.
    open();
}

// The counterpart of the reads in the constructor: the same four keys are written when the window
// goes away, so the next one opens with them.
GWindowsBrowserWindow::~GWindowsBrowserWindow() {
    if (FDefaults* group = browserDefaults()) {
        UPoint size, position;
        getSize(size);
        getPosition(position);
        group->setInt("Width", size.h);
        group->setInt("Height", size.v);
        group->setInt("XPos", position.h);
        group->setInt("YPos", position.v);
    }
}

// OK and Cancel do the same here: both just close the window, and unlike the dialog it activates
// nothing.
void GWindowsBrowserWindow::objectUpdated(CmObject* changed, int32 message) {
    UValue* value = asValue(changed);
    if (value && message == 1 &&
        (value->getTag() == GWindowsBrowserView::kOkTag ||
         value->getTag() == GWindowsBrowserView::kCancelTag))
        requestClose();
}

namespace {

// "Windows..." of the Windows menus: a modal dialog for applications of
// kind 0, else the browser window (brought to the front when it is open).
const bool browserOpenerRegistered = [] {
    // Installed during static initialisation, so the menu can call it without knowing the
    // browser's classes.
    UWindowsMenu::browserOpener = [](int32 applicationKind) {
        if (applicationKind == 0) {
            auto* dialog = new GWindowsBrowserDialog;
            dialog->runModal();
            // runModal returns when the dialog is finished; this then gives up the reference that
            // came with its creation.
            dialog->dropReference();
            return;
        }
        // Looking the window up by class name keeps it to one instance without a pointer that
        // could outlive it.
        if (UWindow* open =
                UDesktop::instance()->findWindowByModel(GWindowsBrowserWindow::kClassName, nullptr))
            open->toFront();
        else
            new GWindowsBrowserWindow;
    };
    return true;
}();

}  // namespace

}  // namespace Kestrovan
