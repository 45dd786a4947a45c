/*
 * Runs the preferences dialog: a tree of pages, the page of the focused entry beside it, and
 * buttons to apply, reset and handle presets. A focus change in the tree arrives in objectUpdated
 * and leads to showPage, which takes the page from a cache or has buildPage make it. Building a
 * page marks its preferences as shown, and applying touches only those. The cache holds a
 * reference to each built page for the life of the dialog, and the page on display has a second
 * one. The destructor ends the edits before it drops the pages.
 */
#include "edit/preferences/gpreferenceeditor.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "components/fmessage.h"
#include "components/fpresetpool.h"
#include "containers/translatedstring.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gpreference.h"
#include "edit/preferences/gpreferencemanager.h"
#include "edit/preferences/gpreferencesupport.h"
#include "edit/preferences/gtreeprefinformer.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "edit/treeviewer/gtreeview.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "gui/controls/ucontrol.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextdisplay.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

TranslatedString dialogTitle{u"Preferences", {}};
TranslatedString applyText{u"Apply", {}};
TranslatedString defaultsText{u"Defaults", {}};
TranslatedString storeText{u"Store", {}};
TranslatedString renameText{u"Rename", {}};
TranslatedString deleteText{u"Delete", {}};
TranslatedString markedOnlyText{u"Store marked preferences only", {}};
TranslatedString presetsText{u"Preference Presets", {}};
TranslatedString selectText{u"Select an entry...", {}};
TranslatedString columnText{u"Preferences", {}};

[[maybe_unused]] constexpr uint32 kWindowStyle = 0x430F1;
constexpr uint32 kInformerFlags = 7;
constexpr uint32 kViewerStyle = 11;
constexpr uint64 kScrollStyle = 19;
constexpr int32 kHeaderHeight = 16;
constexpr uint32 kViewerFlag = 0x20;
// Both bits are set and cleared together; setStoreMarkedOnly reads them back to tell whether the
// store column is showing.
constexpr uint32 kColumnFlags = 0xC0;
constexpr int32 kTitleHeight = 25;
constexpr int32 kTreeWidth = 180;

// The pages below the root in depth-first order.
std::vector<GTreeEntry*> pagesOf(GTree* tree) {
    std::vector<GTreeEntry*> pages;
    GTreeEntry* root = tree ? tree->getRoot() : nullptr;
    walkEntries(root, [&](GTreeEntry* entry) {
        // Entries that may have children count as pages; other entries get no index. A place in
        // this list is the page index kept in the defaults, so a page added in the middle shifts
        // the later indices.
        if (entry != root && entry->mayHaveChildren())
            pages.push_back(entry);
        return true;
    });
    return pages;
}

bool hasDataChild(GTreeEntry* entry) {
    for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling())
        if (child->getData())
            return true;
    return false;
}

UControl* textButton(UScheme* scheme, const URect& frame, const char16* title, CmObject* target,
                     int32 tag) {
    UView* made = scheme ? scheme->createControl(0, frame, 0, nullptr, title) : nullptr;
    if (!made)
        return nullptr;
    // The caller never sees a view of the wrong class, so its reference has to be dropped here.
    if (!made->isOfClass(UControl::kClassName, true)) {
        made->dropReference();
        return nullptr;
    }
    auto* control = static_cast<UControl*>(made);
    control->setValueTarget(target, tag);
    return control;
}

void setDisplayText(UTextDisplay* display, const char16* text) {
    UValue* value = display ? display->getValue() : nullptr;
    if (value && value->isOfClass(UStringValue::kClassName, true))
        static_cast<UStringValue*>(value)->setString(text);
}

}  // namespace

// --- Construction ------------------------------------------------------------------

GPreferenceEditor::GPreferenceEditor(GTree* tree, int32 focusIndex)
    : UModalDialog(URect(0, 0, 550, 350), kWindowStyle, TranslatedString::get(dialogTitle)),
      tree(tree) {
    UScheme* scheme = getScheme();
    const int32 m = preferenceMetric("margin", 4);
    const int32 bh = preferenceMetric("buttonheight", 20);
    const int32 w = getWidth(), h = getHeight();

    auto* outer = new UFrame(URect(m, m, w - m, h - bh - 2 * m), 2);
    outer->setAttachFlags(kAttachAll);
    const URect inside(m, m, outer->getWidth() - m, outer->getHeight() - m);

    auto* informer = new GTreePrefInformer(tree, kInformerFlags);
    treeView =
        new GTreeView(URect(inside.left, inside.top, inside.left + kTreeWidth, inside.bottom),
                      informer, kViewerStyle, kScrollStyle, kHeaderHeight);
    // The tree view holds the informer from here on, so the reference from new goes back.
    informer->dropReference();
    treeView->setAttachFlags(kAttachTop | kAttachBottom | kAttachLeft);
    treeViewer = treeView->getViewer();
    if (treeViewer) {
        treeViewer->setViewerFlags(treeViewer->getViewerFlags() | kViewerFlag);
        // Focus changes reach objectUpdated through this link, which the destructor undoes.
        treeViewer->attachDependent(this);
        treeViewer->updateSize(true, true);
        // Titles wider than the tree's area widen the tree view.
        URect content;
        // Done before the title and page frame are placed, because both start at the tree view's
        // right edge. Content 210 wide with a margin of 4 and 170 visible gives an excess of 44,
        // so a tree 180 wide becomes 224.
        if (treeViewer->computeContentSize(content)) {
            const int32 excess = content.getWidth() + m - treeView->getVisibleWidth();
            if (excess > 0) {
                URect wider = treeView->getFrame();
                wider.right += excess;
                treeView->setFrame(wider, false);
            }
        }
    }
    outer->addView(treeView);

    const URect& tv = treeView->getFrame();
    titleDisplay = new UTextDisplay(
        URect(tv.right + m, tv.top, inside.right, tv.top + kTitleHeight), 2, nullptr, nullptr, 0);
    titleDisplay->setAttachFlags(kAttachLeft | kAttachRight);
    if (scheme) {
        const int32 fontIndex = UScheme::findFont("largedata");
        if (fontIndex >= 0) {
            // A copy of the scheme's font, so the grey colour affects this display alone.
            UFont font(scheme->getFont(fontIndex));
            UColor grey;
            if (UColor::fromText("gray10", grey))
                font.setColor(grey);
            titleDisplay->setFont(font);
        }
        const int32 brushIndex = UScheme::findColor("preferenceheader");
        if (brushIndex >= 0 && brushIndex < UScheme::kColorCount)
            titleDisplay->setBackground(scheme->getBrush(brushIndex));
    }
    outer->addView(titleDisplay);

    pageFrame =
        new UFrame(URect(tv.right + m, tv.top + kTitleHeight + m, inside.right, tv.bottom + 1), 3);
    pageFrame->setAttachFlags(kAttachAll);
    outer->addView(pageFrame);

    GPreferenceManager* manager = GPreferenceManager::instance();
    const int32 outerBottom = outer->getFrame().bottom;
    addView(outer);
    if (manager && manager->arePresetsEnabled())
        addPresetRow(outerBottom);

    addHelpButton("preferences");
    UPoint first;
    // first receives the position from which addButtonRow continues to the left.
    addStandardButtons(kOkTag, kCancelTag, &first);
    addButtonRow(first);

    // Clears all flags, so that applying reaches only preferences whose views are made in this
    // dialog.
    forEachPreference(tree, [](GPreference* preference) { preference->setShownFlag(0); });

    // An index of -1 asks for the page that had the focus when the dialog was last closed, or page
    // 0 when there is no defaults group.
    if (focusIndex == -1) {
        FDefaultPool* pool = FDefaultPool::instance();
        FDefaults* group = pool ? pool->getGroup(kDefaultsGroup, 0, true) : nullptr;
        focusIndex = group ? group->getIntValue(kFocusKey) : 0;
    }
    // A stored index can be out of range once pages have gone; the first page then takes its
    // place. Without any page focus stays null, and showPage looks for an entry itself.
    GTreeEntry* focus = pageAt(tree, focusIndex);
    if (!focus)
        focus = pageAt(tree, 0);
    if (focus && treeViewer)
        treeViewer->setFocusEntry(focus, false, true, true);
    // If the focus change has already shown the page, this call takes it out and puts it back from
    // the cache, without building it twice.
    showPage(focus);
    setSizeLimits(URect(500, 300, 50000, 50000));
}

void GPreferenceEditor::addButtonRow(const UPoint& firstButton) {
    UScheme* scheme = getScheme();
    const int32 m = preferenceMetric("margin", 4);
    const int32 bh = preferenceMetric("buttonheight", 20);
    const int32 bw = preferenceMetric("buttonwidth", 80);
    // Buttons are placed from right to left. With firstButton.h = 300, m = 4 and bw = 80 the first
    // place is 216 to 296. A button that fits into 60 moves to 236 to 296, and the next place is
    // 152 to 232.
    URect place(firstButton.h - m - bw, firstButton.v, firstButton.h - m, firstButton.v + bh);
    for (auto [text, tag] :
         {std::pair{&applyText, int32(kApplyTag)}, {&defaultsText, kDefaultsTag}}) {
        UControl* button = textButton(scheme, place, TranslatedString::get(*text), this, tag);
        // place is not moved when a button cannot be made, so the next one takes its position and
        // no gap is left.
        if (!button)
            continue;
        button->setAttachFlags(kAttachRight | kAttachBottom);
        addView(button);
        button->sizeToFit(0, 0);
        // Ends where it was placed, after fitting its title.
        URect fitted = button->getFrame();
        fitted.offset(place.right - fitted.right, 0);
        button->setFrame(fitted, false);
        place = URect(fitted.left - m - bw, place.top, fitted.left - m, place.bottom);
    }
}

void GPreferenceEditor::addPresetRow(int32 outerBottom) {
    UScheme* scheme = getScheme();
    const int32 m = preferenceMetric("margin", 4);
    const int32 bh = preferenceMetric("buttonheight", 20);
    const int32 bw = preferenceMetric("buttonwidth", 80);
    const int32 dh = preferenceMetric("datafieldheight", 16);
    const int32 rowHeight = 3 * m + bh;
    // With m = 4 and bh = 20 the row is 32 high and the dialog grows by 36, one margin more.
    grow(0, rowHeight + m);
    auto* row =
        new UFrame(URect(m, outerBottom + m, getWidth() - m, outerBottom + m + rowHeight), 2);
    row->setAttachFlags(kAttachLeft | kAttachRight | kAttachBottom);
    const URect inside(m, m, row->getWidth() - m, row->getHeight() - m);
    row->addView(new ULabel(URect(inside.left, 2, inside.left + 50, 22),
                            TranslatedString::get(presetsText), 0x11, 0));
    // Without a pool or list presetsValue stays null: the row then has no menu, and its store,
    // rename and delete buttons do nothing.
    FPresetPool* pool = FPresetPool::instance();
    FPresetList* list = pool ? pool->getPresetList(u"Configurations", 2, nullptr) : nullptr;
    const URect menuRect(inside.left, inside.top + 22, inside.left + 110, inside.top + 22 + dh);
    if (list) {
        presetsValue = new UPresetListValue(GPreferenceManager::instance(), list, 2);
        // The value holds the folder list now; the pool's hand-out goes back.
        list->release();
        row->addView(new UOptionMenu(menuRect, 0x10003, presetsValue, nullptr, -1));
    }
    int32 x = menuRect.right + 2 * m;
    const int32 top = inside.top + m / 2;
    for (auto [text, tag] : {std::pair{&storeText, int32(kStorePresetTag)},
                             {&renameText, kRenamePresetTag},
                             {&deleteText, kDeletePresetTag}}) {
        UControl* button = textButton(scheme, URect(x, top, x + bw, top + bh),
                                      TranslatedString::get(*text), this, tag);
        if (!button)
            continue;
        button->setAttachFlags(kAttachLeft | kAttachBottom);
        row->addView(button);
        button->sizeToFit(0, 0);
        // The next control starts after the fitted width, so longer translated titles push the
        // rest to the right.
        x = button->getFrame().right + m;
    }
    if (UView* box = scheme ? scheme->createControl(2, URect(x, top, x + 200, top + bh), 0, nullptr,
                                                    TranslatedString::get(markedOnlyText))
                            : nullptr) {
        if (box->isOfClass(UControl::kClassName, true))
            static_cast<UControl*>(box)->setValueTarget(this, kMarkedOnlyTag);
        row->addView(box);
    }
    addView(row);
}

GPreferenceEditor::~GPreferenceEditor() {
    // Goes first, so that preferences holding a reference to their view let it go and drop
    // unapplied edits before the pages are released. The tree is walked here, so it has to outlive
    // the dialog.
    forEachPreference(tree, [](GPreference* preference) {
        preference->endEdit();
        preference->setShownFlag(0);
    });
    // Undoes what showPage did for the page on display. The cache's own reference to the same page
    // is dropped in the loop below.
    if (currentPage && pageFrame)
        pageFrame->removeView(currentPage);
    if (currentPage)
        currentPage->dropReference();
    currentPage = nullptr;
    for (auto& [entry, page] : pageCache) page->dropReference();
    pageCache.clear();
    GTreeEntry* focus = treeViewer ? treeViewer->getFocusEntry() : nullptr;
    if (treeViewer)
        treeViewer->detachDependent(this);
    FDefaultPool* pool = FDefaultPool::instance();
    // Keeps the focused page for the next dialog opened with index -1.
    if (FDefaults* group = pool ? pool->getGroup(kDefaultsGroup, 0, true) : nullptr)
        group->setInt(kFocusKey, focus ? pageIndexOf(tree, focus) : 0);
    // The marked-only mode lasts as long as the dialog, so that it does not limit stores made
    // later.
    if (GPreferenceManager* manager = GPreferenceManager::instance())
        manager->setStoreMarkedOnly(false);
    if (presetsValue)
        presetsValue->dropReference();
}

// --- Pages ------------------------------------------------------------------

int32 GPreferenceEditor::pageIndexOf(GTree* tree, GTreeEntry* entry) {
    std::vector<GTreeEntry*> pages = pagesOf(tree);
    // An entry that is not a page gives the number of pages, for example 5 when there are five.
    // pageAt answers null for that, and the constructor then falls back to the first page.
    return int32(std::find(pages.begin(), pages.end(), entry) - pages.begin());
}

GTreeEntry* GPreferenceEditor::pageAt(GTree* tree, int32 index) {
    std::vector<GTreeEntry*> pages = pagesOf(tree);
    return index >= 0 && index < int32(pages.size()) ? pages[size_t(index)] : nullptr;
}

// An entry with data of its own gets the view of that preference over the whole page; a folder
// gets a column of its children's views. Null means there is nothing to show, and showPage puts up
// a label instead.
UView* GPreferenceEditor::buildPage(GTreeEntry* entry, const URect& pageRect) {
    if (!entry)
        return nullptr;
    if (CmObject* data = entry->getData()) {
        GPreference* preference = asPreference(data);
        UView* view = preference ? preference->createView(pageRect) : nullptr;
        // Set only when a view was made, as applyShown goes by this flag.
        if (view)
            preference->setShownFlag(1);
        return view;
    }
    if (!hasDataChild(entry))
        return nullptr;
    const int32 m = preferenceMetric("margin", 4);
    const int32 dh = preferenceMetric("datafieldheight", 16);
    // The row moves down past each view. With m = 4 and dh = 16 it starts at 4 to 20, and a view
    // 40 high puts the next one at 48. A child whose createView gives nothing takes up no space.
    URect row(m, m, pageRect.getWidth() - 2 * m, m + dh);
    std::vector<GPreference*> preferences;
    for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling()) {
        GPreference* preference = asPreference(child->getData());
        if (preference && preference->hasValue())
            preferences.push_back(preference);
    }
    // Equal keys keep the tree order.
    std::stable_sort(preferences.begin(), preferences.end(), [](GPreference* a, GPreference* b) {
        // A missing sort key compares as empty text, so such preferences come first.
        const char* left = a->getSortKey().chars8();
        const char* right = b->getSortKey().chars8();
        return std::string(left ? left : "") < std::string(right ? right : "");
    });
    std::vector<UView*> views;
    for (GPreference* preference : preferences) {
        UView* view = preference->createView(row);
        if (!view)
            continue;
        preference->setShownFlag(1);
        views.push_back(view);
        row.offset(0, view->getHeight() + m);
    }
    if (views.empty())
        return nullptr;
    // The size is provisional; sizeToFit sets the real one once the views are in.
    auto* page = new UView(URect(0, 0, 10, 10), nullptr);
    for (UView* view : views) page->addView(view);
    page->sizeToFit(m, m);
    return page;
}

void GPreferenceEditor::grow(int32 dx, int32 dy) {
    // Negative amounts count as 0, so the dialog never shrinks here: dx = 30 with dy = -12 widens
    // it by 30 and keeps the height.
    if (dx <= 0 && dy <= 0)
        return;
    setSize(UPoint(getWidth() + std::max(dx, 0), getHeight() + std::max(dy, 0)));
    invalidateFrame();
}

void GPreferenceEditor::showPage(GTreeEntry* entry) {
    if (!pageFrame)
        return;
    // Only the display's reference is dropped. The cache still holds the page, so input not yet
    // applied survives a switch to another page and back.
    if (currentPage) {
        pageFrame->removeView(currentPage);
        currentPage->dropReference();
        currentPage = nullptr;
        invalidateFrame();
    }
    if (!entry) {
        setDisplayText(titleDisplay, u"");
        // The first entry that has a page of its own or of its children.
        GTreeEntry* found = nullptr;
        walkEntries(tree ? tree->getRoot() : nullptr, [&](GTreeEntry* each) {
            // The walk stops as soon as an entry is found, which makes it the first one in tree
            // order.
            if (each->getData() || hasDataChild(each))
                found = each;
            return !found;
        });
        // No page is built in this branch. It relies on the focus change to call showPage again
        // with the entry found.
        if (found && treeViewer)
            treeViewer->setFocusEntry(found, false, true, true);
        return;
    }
    String header = GPreferenceManager::makeEntryPath(entry);
    setDisplayText(titleDisplay, header.chars16());
    // A header wider than its display (with a margin each side) grows the
    // dialog by the excess.
    int32 titleExcess = 0;
    // Example: a header 300 wide, a margin of 4 and a display 280 wide give an excess of 28. A
    // negative result is harmless, since grow ignores it.
    if (titleDisplay && !header.isEmpty())
        titleExcess = measureStringWidth(titleDisplay->getTextFont(), header.chars16()) +
                      2 * preferenceMetric("margin", 4) - titleDisplay->getWidth();
    const URect local(0, 0, pageFrame->getWidth(), pageFrame->getHeight());
    UView* page = nullptr;
    bool built = false;
    auto cached = pageCache.find(entry);
    if (cached != pageCache.end()) {
        page = cached->second;
    } else {
        page = buildPage(entry, local);
        // The label goes into the cache like a real page, so the entry is not built again at the
        // next visit.
        if (!page) {
            const int32 m = preferenceMetric("margin", 4);
            URect place(local);
            place.offset(m, m);
            page = new ULabel(place, TranslatedString::get(selectText), 0x11,
                              ULabel::kFitWidth | ULabel::kFitHeight);
        }
        pageCache[entry] = page;
        built = true;
    }
    // The dialog may have been resized while a cached page was out, so a page attached on all
    // sides takes the present area. In the other cases the dialog grows instead: a page of 400 by
    // 250 in an area of 340 by 260 widens it by 60 and leaves the height.
    if (!built && page->getAttachFlags() == kAttachAll)
        page->setFrame(local, false);
    else
        grow(std::max(page->getWidth() - local.getWidth(), titleExcess),
             page->getHeight() - local.getHeight());
    // A second reference for the time on display, dropped when the page is taken out; the first
    // belongs to the cache.
    page->addReference();
    pageFrame->addView(page);
    currentPage = page;
}

// --- Notifications ------------------------------------------------------------------

void GPreferenceEditor::applyShown() {
    // The flags stay set, so pressing Apply and then OK applies the same preferences again, with
    // whatever was changed in between.
    forEachPreference(tree, [](GPreference* preference) {
        if (preference->getShownFlag())
            preference->apply();
    });
}

void GPreferenceEditor::resetFocusedPage() {
    GTreeEntry* entry = treeViewer ? treeViewer->getFocusEntry() : nullptr;
    if (!entry)
        return;
    if (CmObject* data = entry->getData()) {
        GPreference* preference = asPreference(data);
        // Matches how pages are built: a preference without a value of its own fills a page, while
        // those with a value are rows on their parent's page and are reset by the loop below.
        if (preference && !preference->hasValue())
            preference->resetToDefault();
        return;
    }
    for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling()) {
        GPreference* preference = asPreference(child->getData());
        if (preference && preference->hasValue())
            preference->resetToDefault();
    }
}

void GPreferenceEditor::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == treeViewer) {
        // Other messages from the viewer are dropped here and do not reach the base class.
        if (message == 1)
            showPage(treeViewer->getFocusEntry());
        return;
    }
    if (!changed || !changed->isOfClass(UValue::kClassName, true)) {
        UModalDialog::objectUpdated(changed, message);
        return;
    }
    auto* value = static_cast<UValue*>(changed);
    switch (value->getTag()) {
        case kOkTag:
        case kApplyTag: {
            applyShown();
            // Apply ends here, with the values in use but not yet stored; OK goes on to store them
            // and close.
            if (value->getTag() != kOkTag)
                break;
            UController* controller = UController::peekInstance();
            if (controller)
                controller->setWaitCursor(true);
            // Has to come after applyShown and before the pool is saved: the preferences first put
            // their applied values into the defaults, and then the defaults are written out.
            if (GPreferenceManager* manager = GPreferenceManager::instance())
                manager->storeAll();
            if (FDefaultPool* pool = FDefaultPool::instance())
                pool->save(true);
            if (controller)
                controller->setWaitCursor(false);
            closeWindow();
            break;
        }
        case kCancelTag:
            // Nothing is applied on this way out. What an earlier Apply took over stays in force,
            // and the destructor ends the open edits.
            closeWindow();
            break;
        case kDefaultsTag:
            resetFocusedPage();
            break;
        case kStorePresetTag:
        case kRenamePresetTag:
        case kDeletePresetTag:
            // A button value of 0 starts nothing, and neither does a press when there was no
            // preset list.
            if (presetsValue && value->getValue() != 0) {
                if (value->getTag() == kStorePresetTag)
                    presetsValue->storePreset(nullptr);
                else if (value->getTag() == kRenamePresetTag)
                    presetsValue->renameCurrentPreset();
                else
                    presetsValue->removeCurrentPreset();
            }
            break;
        case kMarkedOnlyTag:
            setStoreMarkedOnly(value->getValue() > 0);
            break;
        default:
            UModalDialog::objectUpdated(changed, message);
            break;
    }
}

// The File command Preferences, arriving while the dialog is open, closes it as Cancel does,
// without applying, and is answered with 1. Everything else goes on to the base class.
int32 GPreferenceEditor::handleMessage(FMessage& message) {
    if (message.isMessage("Interpret")) {
        CmObject* object = message.getObject("Action");
        if (object && object->isOfClass(GAction::kClassName, true)) {
            auto* action = static_cast<GAction*>(object);
            const char* category = action->getCategory().chars8();
            const char* name = action->getName().chars8();
            // The null tests must come before the comparisons, because a std::string cannot be
            // built from a null pointer.
            if (category && name && std::string(category) == "File" &&
                std::string(name) == "Preferences") {
                closeWindow();
                return 1;
            }
        }
    }
    return UModalDialog::handleMessage(message);
}

void GPreferenceEditor::setStoreMarkedOnly(bool on) {
    if (!treeView || !treeViewer)
        return;
    // Both bits must be set: flags of 0xE0 mean that the column shows, flags of 0x20 that it does
    // not.
    const bool shown = (treeViewer->getViewerFlags() & kColumnFlags) == kColumnFlags;
    // Without this test a repeated call would widen or narrow the dialog a second time.
    if (shown == on)
        return;
    const int32 m = preferenceMetric("margin", 4);
    UView* parent = treeView->getParent();
    const int32 delta = on ? kStoreColumnWidth : -kStoreColumnWidth;
    // The views to the right follow the tree view's new width.
    treeView->addReference();
    // The added reference keeps the tree view alive while it has no parent; it is dropped after
    // the view is back in place.
    if (parent)
        parent->removeViewShifting(treeView, UView::kShiftTowardsEnd);
    URect frame = treeView->getFrame();
    frame.right += delta;
    treeView->setFrame(frame, false);
    if (on) {
        auto* columns = new UColumnList(0);
        // The titles keep the width they had. If the store column were 40 wide, a tree of 180
        // would become 220, with 180 for the first column and 40 for the second.
        columns->addColumn(frame.getWidth() - kStoreColumnWidth, TranslatedString::get(columnText),
                           50, 0, nullptr);
        columns->addColumn(kStoreColumnWidth, TranslatedString::get(storeText), kStoreColumnWidth,
                           0, nullptr);
        treeView->setColumnList(columns);
        // The tree view holds the columns now, so the reference from new goes back.
        columns->dropReference();
        treeView->showColumnHeader(true);
        treeViewer->setViewerFlags(treeViewer->getViewerFlags() | kColumnFlags);
    } else {
        treeView->showColumnHeader(false);
        treeViewer->setViewerFlags(treeViewer->getViewerFlags() & ~kColumnFlags);
    }
    if (parent)
        parent->insertViewShifting(treeView, m, UView::kShiftTowardsEnd);
    treeView->dropReference();
    // The dialog changes by the same amount as the tree view, wider when the column appears and
    // narrower when it goes.
    setSize(UPoint(getWidth() + delta, getHeight()));
    // Told last, once the column shows the new state. When the mode was already as asked, the
    // early return skips this call too.
    if (GPreferenceManager* manager = GPreferenceManager::instance())
        manager->setStoreMarkedOnly(on);
}

}  // namespace Kestrovan
