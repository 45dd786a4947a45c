/*
 * Runs the modal save and open panels: a folder's entries are listed, the user picks or types a
 * name, and the choice ends up as URLs in chosen. Folder changes go through setDirectory(), which
 * calls reload() to rebuild listed; the file list view, the selection and the scroller work on
 * that one vector by index, so an index or pointer holds until the next reload. ok() asks
 * collectChosen() for the choice and ends the modal loop through endRun() if there is one.
 * NSOpenPanel replaces what may be selected and how the choice is collected.
 */
#include "appkit/nssavepanel.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "appkit/nsapplication.h"
#include "appkit/nsbutton.h"
#include "appkit/nsfont.h"
#include "appkit/nspanelcontentview.h"
#include "appkit/nsscroller.h"
#include "appkit/nsstringobject.h"

namespace {

// An accessory view wider than 492 makes layout() widen the panel: 492 + 8 for its container + 2 *
// 10 margin = 520.
constexpr CGFloat kWidth = 520;
constexpr CGFloat kMargin = 10;
constexpr CGFloat kListTop = 66;
constexpr int kListRows = 12;
constexpr CGFloat kButtonHeight = 24;
constexpr CGFloat kScrollerWidth = 15;

NSRect rectOf(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return NSRect{{x, y}, {width, height}};
}

bool isFolder(const std::string& path) {
    // stat follows links, so a link to a folder counts as a folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    // lstat looks at the link itself, so a link whose target is gone still exists.
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Without the trailing '/' (the root keeps its one).
std::string trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string parentOf(const std::string& path) {
    // "/a/b" gives "/a", "/a" gives "/", and a bare name gives "."; the path must be trimmed
    // first, as "/a/" would give "/a".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string homeFolder() {
    // HOME is used if it is an absolute path to an existing folder; otherwise the panel starts at
    // the root.
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' && isFolder(home) ? trimmed(home) : "/";
}

// The panel's content: the folder shown and the name field's label.
class NSSavePanelContentView : public NSPanelContentView {
public:
    NSSavePanelContentView(NSRect frame, NSSavePanel* panel)
        : NSPanelContentView(frame), panel(panel) {}
    const char* className() const override { return "NSSavePanelContentView"; }
    std::vector<Text> texts() const override {
        return {{NSUTF16FromUTF8(panel->directory()),
                 rectOf(kMargin, 8, bounds().size.width - 2 * kMargin, 20)},
                {panel->isOpenPanel() ? u"Path:" : u"Name:", rectOf(kMargin, 36, 50, 22)}};
    }

private:
    NSSavePanel* panel;  // not retained: the panel owns the view
};

}  // namespace

// The folder's entries: one row each, folders marked with '/', the
// selection in blue.
class NSSavePanelFileList : public NSView {
public:
    NSSavePanelFileList(NSRect frame, NSSavePanel* panel) : NSView(frame), panel(panel) {}
    const char* className() const override { return "NSSavePanelFileList"; }
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    bool acceptsFirstResponder() override { return true; }

    void drawRect(NSRect) override {
        NSGraphicsContext* current = NSGraphicsContext::currentContext();
        CGContextRef context = current ? current->graphicsPort() : nullptr;
        if (!context)
            return;
        NSRect box = bounds();
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        CGContextFillRect(context, box);
        NSFont* font = NSFont::controlContentFontOfSize(0);
        const auto& entries = panel->entries();
        for (size_t i = top; i < entries.size(); i++) {
            CGFloat y = CGFloat(i - top) * NSSavePanel::kRowHeight;
            if (y >= box.size.height)
                break;
            NSRect row = rectOf(0, y, box.size.width, NSSavePanel::kRowHeight);
            CGFloat ink = 0.0;
            if (entries[i].selected) {
                CGContextSetRGBFillColor(context, 0.22, 0.46, 0.85, 1);
                CGContextFillRect(context, row);
                ink = 1.0;
            } else if (!panel->selectable(entries[i])) {
                ink = 0.55;
            }
            std::u16string text = NSUTF16FromUTF8(entries[i].name);
            if (entries[i].folder)
                text += u'/';
            NSDrawControlText(text, font, NSInsetRect(row, 6, 0), false, ink, ink, ink);
        }
        CGContextSetRGBStrokeColor(context, 0.6, 0.6, 0.6, 1);
        CGContextSetLineWidth(context, 1);
        CGContextStrokeRect(context, NSInsetRect(box, 0.5, 0.5));
    }
    NSInteger rowAt(NSEvent* event) const {
        // Gives -1 above the list and below the last entry. The negative case is caught before the
        // cast to an unsigned row; with top 3, a point two and a half rows down gives row 5.
        NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
        if (p.y < 0)
            return -1;
        size_t row = top + size_t(p.y / NSSavePanel::kRowHeight);
        return row < panel->entries().size() ? NSInteger(row) : -1;
    }
    void mouseDown(NSEvent* event) override {
        window()->makeFirstResponder(this);
        NSInteger row = rowAt(event);
        // Opening may rebuild the list, so the row is not used afterwards. A single click beside
        // the entries passes -1, which clears the selection unless it is being extended.
        if (event->clickCount() >= 2 && row >= 0) {
            panel->openEntryAtIndex(row);
            return;
        }
        panel->selectEntryAtIndex(row,
                                  event->modifierFlags() & (NSShiftKeyMask | NSCommandKeyMask));
    }
    void scrollWheel(NSEvent* event) override {
        if (event->deltaY() > 0)
            scrollTo(long(top) - 1);
        else if (event->deltaY() < 0)
            scrollTo(long(top) + 1);
    }
    // The rows shown at once.
    size_t rowsShown() const {
        return std::max(size_t(1), size_t(bounds().size.height / NSSavePanel::kRowHeight));
    }
    // The first row that can be shown at the top: the last page ends with
    // the last entry.
    size_t lastTop() const {
        size_t count = panel->entries().size();
        // With 30 entries and 12 rows shown the last top is 18; a list that fits gives 0.
        return count > rowsShown() ? count - rowsShown() : 0;
    }
    size_t topRow() const { return top; }
    void scrollTo(long row) {
        // Clamped to 0 and lastTop(). An unchanged top returns early; otherwise the panel is told
        // so that the scroller follows.
        size_t wanted = row < 0 ? 0 : std::min(size_t(row), lastTop());
        if (wanted == top)
            return;
        top = wanted;
        setNeedsDisplay(true);
        panel->listScrolled();
    }
    // Brings the row into view.
    void reveal(size_t row) {
        // Scrolls as little as needed: with top 0 and 12 rows shown, row 15 moves top to 4,
        // showing rows 4 to 15.
        if (row < top)
            scrollTo(long(row));
        else if (row >= top + rowsShown())
            scrollTo(long(row + 1 - rowsShown()));
    }
    void keyDown(NSEvent* event) override {
        // With nothing selected current stays -1, so the down arrow picks row 0 and the up arrow
        // goes on to NSView. In a multiple selection the first selected row counts.
        NSInteger current = -1;
        const auto& entries = panel->entries();
        for (size_t i = 0; i < entries.size(); i++)
            if (entries[i].selected) {
                current = NSInteger(i);
                break;
            }
        if (event->keyCode() == kVK_DownArrow && current + 1 < NSInteger(entries.size()))
            panel->selectEntryAtIndex(current + 1, false);
        else if (event->keyCode() == kVK_UpArrow && current > 0)
            panel->selectEntryAtIndex(current - 1, false);
        else
            NSView::keyDown(event);
    }
    void listChanged() {
        // The old offset may lie past the end of the new list. scrollTo(0) would not do, as it
        // skips the scroller update when top is already 0.
        top = 0;
        setNeedsDisplay(true);
        panel->listScrolled();
    }

private:
    NSSavePanel* panel;  // not retained: the panel owns the view
    size_t top = 0;
};

// --- NSSavePanel -------------------------------------------------------------------

NSSavePanel* NSSavePanel::savePanel() {
    auto* panel = new NSSavePanel;
    panel->autorelease();
    return panel;
}

NSSavePanel::NSSavePanel()
    : NSModalPanel(rectOf(0, 0, kWidth, 340), NSTitledWindowMask | NSClosableWindowMask),
      folder(homeFolder()) {
    setReleasedWhenClosed(false);
    setLevel(NSModalPanelWindowLevel);
    auto* content = new NSSavePanelContentView(rectOf(0, 0, kWidth, 340), this);
    setContentView(content);
    // Here and below the creating reference is given up once the parent view holds the object. The
    // panel's own pointers to field, list, scroller and the two buttons are therefore unretained
    // and rely on the content view.
    content->release();
    field = new NSTextField(rectOf(64, 36, kWidth - 64 - kMargin, 22));
    field->setDelegate(this);
    content->addSubview(field);
    field->release();
    list = new NSSavePanelFileList(
        rectOf(kMargin, kListTop, kWidth - 2 * kMargin, kListRows * kRowHeight), this);
    content->addSubview(list);
    list->release();
    scroller = new NSScroller(rectOf(kWidth - kMargin - kScrollerWidth, kListTop, kScrollerWidth,
                                     kListRows * kRowHeight));
    scroller->setTarget(this);
    scroller->setAction("scrollList:");
    content->addSubview(scroller);
    scroller->release();
    listScrolled();
    cancelControl = new NSButton(rectOf(0, 0, 90, kButtonHeight));
    cancelControl->setTitle(u"Cancel");
    cancelControl->setTarget(this);
    cancelControl->setAction("cancel:");
    content->addSubview(cancelControl);
    cancelControl->release();
    defaultButton = new NSButton(rectOf(0, 0, 90, kButtonHeight));
    defaultButton->setKeyEquivalent(u"\r");
    defaultButton->setTarget(this);
    defaultButton->setAction("ok:");
    content->addSubview(defaultButton);
    defaultButton->release();
}

NSSavePanel::~NSSavePanel() {
    // An empty list releases the URLs still held. The three views below have references of their
    // own, unlike the controls made in the constructor.
    setChosen({});
    if (accessory)
        accessory->release();
    if (container)
        container->release();
    if (folderButton)
        folderButton->release();
}

std::function<NSInteger(NSSavePanel*)>& NSSavePanel::scriptedRun() {
    static std::function<NSInteger(NSSavePanel*)> run;
    return run;
}

void NSSavePanel::setCanCreateDirectories(bool on) {
    createsFolders = on;
    // Made once and kept: the panel holds the creating reference, so taking the button out of the
    // view does not destroy it and it can be put back.
    if (on && !folderButton) {
        folderButton = new NSButton(rectOf(kMargin, 0, 110, kButtonHeight));
        folderButton->setTitle(u"New Folder");
        folderButton->setTarget(this);
        folderButton->setAction("newFolder:");
    }
    if (folderButton) {
        if (on && !folderButton->superview())
            contentView()->addSubview(folderButton);
        else if (!on)
            folderButton->removeFromSuperview();
    }
    layout();
}

void NSSavePanel::setAllowedFileTypes(const std::vector<std::string>& types) {
    allowedTypes = types;
    reload();
}

void NSSavePanel::setAccessoryView(NSView* view) {
    if (view == accessory)
        return;
    // The new view is retained before the old one goes, since dropping the old one may take the
    // new one with it.
    if (view)
        view->retain();
    if (accessory) {
        accessory->removeFromSuperview();
        accessory->release();
    }
    accessory = view;
    if (container) {
        container->removeFromSuperview();
        container->release();
        container = nullptr;
    }
    if (accessory) {
        // The container leaves 4 around the view: a view of 200 by 30 gets one of 208 by 38. It is
        // rebuilt for a new accessory.
        NSSize size = accessory->frame().size;
        container = new NSView(rectOf(kMargin, 0, size.width + 8, size.height + 8));
        accessory->removeFromSuperview();
        accessory->setFrameOrigin(NSPoint{4, 4});
        container->addSubview(accessory);
        contentView()->addSubview(container);
    }
    layout();
}

void NSSavePanel::setDelegate(NSOpenSavePanelDelegate* value) {
    // Kept without a retain, so the delegate must outlive its use here.
    panelDelegateObject = value;
    NSWindow::setDelegate(value);
}

void NSSavePanel::layout() {
    CGFloat width = kWidth;
    // y runs down the content: list, then the accessory container, then the button row, whose
    // place fixes the height.
    CGFloat y = kListTop + kListRows * kRowHeight + 8;
    if (container) {
        NSRect frame = container->frame();
        width = std::max(width, frame.size.width + 2 * kMargin);
        container->setFrameOrigin(NSPoint{kMargin, y});
        y += frame.size.height + 8;
    }
    CGFloat height = y + kButtonHeight + 12;
    NSRect frame = this->frame();
    // Screen y grows upward, so a taller panel needs a lower origin: y 100 with height 340 becomes
    // y 60 at height 380, and the top stays at 440.
    if (frame.size.width != width || frame.size.height != height) {
        // Keeps the top-left corner.
        setFrame(rectOf(frame.origin.x, frame.origin.y + frame.size.height - height, width, height),
                 false);
        contentView()->setFrame(rectOf(0, 0, width, height));
    }
    field->setFrame(rectOf(64, 36, width - 64 - kMargin, 22));
    list->setFrame(
        rectOf(kMargin, kListTop, width - 2 * kMargin - kScrollerWidth, kListRows * kRowHeight));
    scroller->setFrame(
        rectOf(width - kMargin - kScrollerWidth, kListTop, kScrollerWidth, kListRows * kRowHeight));
    listScrolled();
    cancelControl->setFrame(rectOf(width - 2 * (90 + kMargin), y, 90, kButtonHeight));
    defaultButton->setFrame(rectOf(width - 90 - kMargin, y, 90, kButtonHeight));
    if (folderButton)
        folderButton->setFrameOrigin(NSPoint{kMargin, y});
    contentView()->setNeedsDisplay(true);
}

void NSSavePanel::setDirectory(const std::string& path) {
    // An empty, relative or missing folder is ignored and the shown one stays. The delegate is
    // told after reload(), so it sees the new list.
    std::string folderPath = trimmed(path);
    if (folderPath.empty() || folderPath[0] != '/' || !isFolder(folderPath))
        return;
    folder = folderPath;
    reload();
    if (panelDelegateObject)
        panelDelegateObject->panelDirectoryDidChange(this, folder);
    contentView()->setNeedsDisplay(true);
}

void NSSavePanel::setNameFieldStringValue(const std::string& name) {
    field->setStringValue(NSUTF16FromUTF8(name));
}

std::string NSSavePanel::nameFieldStringValue() const {
    return NSUTF8FromUTF16(field->stringValue());
}

std::string NSSavePanel::pathOf(const std::string& name) const {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool NSSavePanel::passesAllowedTypes(const std::string& name) const {
    if (allowedTypes.empty())
        return true;
    // The text after the last dot counts: "a.b.png" has "png". Names without a dot, or with their
    // single dot in front, have no extension and fail.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string extension = name.substr(dot + 1);
    // An identifier's last part names its extension.
    for (const std::string& type : allowedTypes) {
        size_t typeDot = type.rfind('.');
        // Names keep their case here: "X.CHF" is not a "chf" file.
        if ((typeDot == std::string::npos ? type : type.substr(typeDot + 1)) == extension)
            return true;
    }
    return false;
}

void NSSavePanel::reload() {
    // Rebuilding drops the selection, so whether there was one is noted first for the delegate
    // call at the end.
    bool hadSelection = std::any_of(listed.begin(), listed.end(),
                                    [](const Entry& entry) { return entry.selected; });
    listed.clear();
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* item = readdir(dir)) {
            std::string name = item->d_name;
            // Also drops "." and ".."; the way up is added back after sorting.
            if (name.empty() || name[0] == '.')
                continue;
            std::string path = pathOf(name);
            if (!exists(path))
                continue;
            bool folderEntry = isFolder(path);
            if (!folderEntry && !listsFiles())
                continue;
            // A delegate's answer replaces the type check altogether, for folders as well; without
            // one, folders pass whatever the allowed types.
            bool shown = panelDelegateObject
                             ? panelDelegateObject->panelShouldShowFilename(this, path)
                             : folderEntry || passesAllowedTypes(name);
            if (shown)
                listed.push_back(Entry{name, folderEntry, false});
        }
        closedir(dir);
    }
    std::sort(listed.begin(), listed.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // The way up, first, below the root only.
    if (folder != "/")
        listed.insert(listed.begin(), Entry{"..", true, false});
    if (list)
        list->listChanged();
    if (hadSelection)
        selectionChanged();
}

void NSSavePanel::validateVisibleColumns() {
    reload();
}

NSInteger NSSavePanel::indexOfEntry(const std::string& name) const {
    for (size_t i = 0; i < listed.size(); i++)
        if (listed[i].name == name)
            return NSInteger(i);
    return -1;
}

bool NSSavePanel::selectable(const Entry& entry) const {
    // In the save panel folders are places to enter, not results.
    return !entry.folder;
}

void NSSavePanel::selectEntryAtIndex(NSInteger index, bool extend) {
    // A folder may be highlighted even when it cannot be chosen, which is how the open panel lets
    // OK enter it. A negative index passes and means no entry.
    if (index >= 0 && (size_t(index) >= listed.size() ||
                       (!selectable(listed[size_t(index)]) && !listed[size_t(index)].folder)))
        return;
    if (!extend || !allowsMultiple())
        for (Entry& entry : listed) entry.selected = false;
    if (index >= 0) {
        Entry& entry = listed[size_t(index)];
        // Extending toggles the entry, so a second modified click takes it out again.
        entry.selected = extend && allowsMultiple() ? !entry.selected : true;
        // The save panel takes a chosen file's name.
        if (!isOpenPanel() && !entry.folder)
            setNameFieldStringValue(entry.name);
        list->reveal(size_t(index));
    }
    list->setNeedsDisplay(true);
    selectionChanged();
}

void NSSavePanel::openEntryAtIndex(NSInteger index) {
    if (index < 0 || size_t(index) >= listed.size())
        return;
    // Copied because setDirectory() rebuilds listed and would leave a reference dangling.
    Entry entry = listed[size_t(index)];
    if (entry.folder) {
        setDirectory(entryPath(entry));
        return;
    }
    selectEntryAtIndex(index, false);
    ok();
}

std::string NSSavePanel::entryPath(const Entry& entry) const {
    return entry.folder && entry.name == ".." ? parentOf(folder) : pathOf(entry.name);
}

void NSSavePanel::listScrolled() {
    if (!scroller || !list)
        return;
    // With 30 entries, 12 shown and top 9, last is 18: the knob stands at 0.5 and covers 0.4. A
    // last of 0 means the list fits, and the division is skipped.
    const size_t count = listed.size(), shown = list->rowsShown(), last = list->lastTop();
    scroller->setEnabled(count > shown);
    scroller->setFloatValue(last ? float(double(list->topRow()) / double(last)) : 0.0f,
                            count > shown ? CGFloat(shown) / CGFloat(count) : 1);
    scroller->setNeedsDisplay(true);
}

void NSSavePanel::scrollList() {
    const long top = long(list->topRow()), page = long(list->rowsShown());
    switch (scroller->hitPart()) {
        case NSScrollerDecrementLine:
            list->scrollTo(top - 1);
            break;
        case NSScrollerIncrementLine:
            list->scrollTo(top + 1);
            break;
        case NSScrollerDecrementPage:
            list->scrollTo(top - page);
            break;
        case NSScrollerIncrementPage:
            list->scrollTo(top + page);
            break;
        case NSScrollerKnob:
            // The reverse of listScrolled(): a knob at 0.5 with a last top of 18 gives row 9.
            list->scrollTo(std::lround(double(scroller->floatValue()) * double(list->lastTop())));
            break;
        default:
            break;
    }
    // Repeated even if the list did not move, so the knob snaps back to a whole row.
    listScrolled();
}

void NSSavePanel::selectionChanged() {
    if (panelDelegateObject)
        panelDelegateObject->panelSelectionDidChange(this);
}

void NSSavePanel::enterPath(const std::string& typed) {
    if (typed.empty())
        return;
    std::string path = typed;
    // "~" and "~/x" start at the home folder; "~x" is taken as a plain name in the folder shown.
    if (path[0] == '~' && (path.size() == 1 || path[1] == '/'))
        path = homeFolder() + path.substr(1);
    else if (path[0] != '/')
        path = pathOf(path);
    path = trimmed(path);
    if (isFolder(path)) {
        setDirectory(path);
        setNameFieldStringValue("");
        return;
    }
    std::string parent = parentOf(path), name = nameOf(path);
    if (!isFolder(parent) || name.empty())
        return;
    // The parent is shown first because indexOfEntry() and the later collectChosen() work on the
    // folder shown.
    setDirectory(parent);
    if (isOpenPanel()) {
        // The open panel accepts what its list shows, so a typed file that the filters hide is not
        // chosen.
        NSInteger index = indexOfEntry(name);
        if (index < 0 || !selectable(listed[size_t(index)]))
            return;
        setNameFieldStringValue("");
        selectEntryAtIndex(index, false);
    } else {
        // Just the bare name is left: a '/' would send collectChosen() back into enterPath().
        setNameFieldStringValue(name);
    }
    ok();
}

void NSSavePanel::setChosen(const std::vector<std::string>& paths) {
    // The URLs come from a CF create call, so chosen owns one reference to each and gives it back
    // here.
    for (CFURLRef url : chosen) CFRelease(url);
    chosen.clear();
    for (const std::string& path : paths)
        if (CFURLRef url = CFURLCreateFromFileSystemRepresentation(
                kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()),
                CFIndex(path.size()), isFolder(path)))
            chosen.push_back(url);
}

bool NSSavePanel::collectChosen() {
    std::string name = nameFieldStringValue();
    if (name.empty())
        return false;
    // A path or a folder's name is followed instead of chosen. The answer is false even when
    // enterPath() reaches a file, because that goes through its own ok() call, which stores the
    // choice and calls endRun().
    if (name.find('/') != std::string::npos || isFolder(pathOf(name))) {
        enterPath(name);
        return false;
    }
    setChosen({pathOf(name)});
    return true;
}

void NSSavePanel::ok() {
    if (collectChosen())
        endRun(NSOKButton);
}

void NSSavePanel::cancel() {
    setChosen({});
    endRun(NSCancelButton);
}

void NSSavePanel::endRun(NSInteger response) {
    // Outside a modal loop, as in a scripted run, or under another modal window there is no loop
    // of this panel's to stop.
    if (running && NSApp->modalWindow() == this)
        NSApp->stopModalWithCode(response);
}

void NSSavePanel::newFolder() {
    for (int i = 1; i < 1000; i++) {
        std::string name = i == 1 ? "untitled folder" : "untitled folder " + std::to_string(i);
        // mkdir never replaces anything: a name in use fails and the next is tried.
        if (mkdir(pathOf(name).c_str(), 0777) == 0) {
            setDirectory(pathOf(name));
            return;
        }
        // An error other than a used name, such as a folder without write permission, would fail
        // for the next names too.
        if (errno != EEXIST)
            return;
    }
}

NSView* NSSavePanel::fileListView() const {
    return list;
}

NSInteger NSSavePanel::runModal() {
    return runModalForDirectoryFile(std::string(), std::string());
}

NSInteger NSSavePanel::runModalForDirectoryFile(const std::string& directory,
                                                const std::string& file) {
    setChosen({});
    // The folder is listed afresh, through the delegate set by now, also
    // when none is given or the one given is no folder.
    const std::string shown = folder;
    if (!directory.empty())
        setDirectory(directory);
    if (folder == shown)
        reload();
    // The file is preset: the save panel's name, the open panel's selection.
    if (!isOpenPanel())
        setNameFieldStringValue(file);
    else if (NSInteger index = indexOfEntry(file); !file.empty() && index >= 0)
        selectEntryAtIndex(index, false);
    defaultButton->setTitle(NSUTF16FromUTF8(defaultTitle()));
    // The window manager shows the panel by its title: without one of its
    // own it is named by what it does.
    if (getTitle().empty())
        setTitle(defaultTitle());
    layout();
    NSInteger response;
    // Held for the run, since code called during it may drop the caller's reference; response is a
    // local because the release at the end may destroy the panel.
    retain();
    if (scriptedRun()) {
        response = scriptedRun()(this);
        // A script may have called ok() already, which fills chosen; otherwise the choice is
        // collected now, and OK with nothing collected becomes Cancel.
        if (response == NSOKButton && chosen.empty() && !collectChosen())
            response = NSCancelButton;
    } else {
        center();
        makeKeyAndOrderFront();
        makeFirstResponder(field);
        // Set just around the loop, as endRun() relies on it to know that there is something to
        // stop.
        running = true;
        response = NSApp->runModalForWindow(this);
        running = false;
        orderOut();
    }
    if (response != NSOKButton)
        setChosen({});
    release();
    return response;
}

bool NSSavePanel::controlTextViewDoCommandBySelector(NSTextField*, NSTextView*, SEL command) {
    if (NSEqualSelectors(command, "insertNewline:")) {
        field->endEditing();
        std::string typed = nameFieldStringValue();
        // The open panel reads the text as a path; the save panel does so if it holds a '/', and
        // otherwise takes it as the file name.
        if (isOpenPanel() || typed.find('/') != std::string::npos)
            enterPath(typed);
        else
            ok();
        return true;
    }
    if (NSEqualSelectors(command, "cancelOperation:")) {
        cancel();
        return true;
    }
    return false;
}

bool NSSavePanel::respondsToSelector(SEL action) const {
    // The names set as button and scroller actions. tryToPerform() handles the same four, so a new
    // action belongs in both.
    return NSEqualSelectors(action, "ok:") || NSEqualSelectors(action, "cancel:") ||
           NSEqualSelectors(action, "newFolder:") || NSEqualSelectors(action, "scrollList:");
}

bool NSSavePanel::tryToPerform(SEL action, NSObject*) {
    if (NSEqualSelectors(action, "ok:"))
        ok();
    else if (NSEqualSelectors(action, "cancel:"))
        cancel();
    else if (NSEqualSelectors(action, "newFolder:"))
        newFolder();
    else if (NSEqualSelectors(action, "scrollList:"))
        scrollList();
    else
        return false;
    return true;
}

// --- NSOpenPanel -------------------------------------------------------------------

NSOpenPanel* NSOpenPanel::openPanel() {
    auto* panel = new NSOpenPanel;
    panel->autorelease();
    return panel;
}

void NSOpenPanel::setCanChooseFiles(bool on) {
    files = on;
    reload();
}

void NSOpenPanel::setCanChooseDirectories(bool on) {
    folders = on;
    reload();
}

NSInteger NSOpenPanel::runModalForDirectoryFileTypes(const std::string& directory,
                                                     const std::string& file,
                                                     const std::vector<std::string>* types) {
    // Null keeps the types set earlier, while an empty vector removes the filter.
    if (types)
        setAllowedFileTypes(*types);
    return runModalForDirectoryFile(directory, file);
}

bool NSOpenPanel::selectable(const Entry& entry) const {
    return entry.folder ? folders : files;
}

bool NSOpenPanel::collectChosen() {
    std::vector<std::string> paths;
    // Pointers into listed, so nothing may reload the list while they are in use.
    std::vector<const Entry*> selected;
    for (const Entry& entry : listed)
        if (entry.selected)
            selected.push_back(&entry);
    // A folder that cannot be chosen is entered.
    if (selected.size() == 1 && !selectable(*selected[0])) {
        setDirectory(entryPath(*selected[0]));
        return false;
    }
    for (const Entry* entry : selected) {
        // The way up is never chosen.
        if (!selectable(*entry) || entry->name == "..")
            continue;
        std::string path = pathOf(entry->name);
        char target[4096];
        ssize_t length;
        // A link is resolved one level when aliases are resolved.
        if (resolves && (length = readlink(path.c_str(), target, sizeof target - 1)) > 0) {
            // readlink adds no terminating zero, so the length is passed. A relative target is
            // joined to the folder shown: in "/a" a link to "v2" gives "/a/v2".
            std::string resolved(target, size_t(length));
            path = resolved[0] == '/' ? resolved : pathOf(resolved);
        }
        paths.push_back(path);
    }
    // A folder panel with nothing selected chooses the folder shown.
    if (paths.empty() && folders && !files)
        paths.push_back(folder);
    if (paths.empty()) {
        // A typed path is the last resort. For a file in the list enterPath() selects the entry
        // and calls ok() again, which comes back here with a selection, so this call answers
        // false.
        std::string typed = nameFieldStringValue();
        if (!typed.empty())
            enterPath(typed);
        return false;
    }
    setChosen(paths);
    return true;
}
