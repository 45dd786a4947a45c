/*
 * Shows the system's open and save panels for UFileSelector and returns the chosen paths.
 * openFileSelector, registered during static initialization, copies the request into a
 * CocoaFileSelector, whose run builds an optional accessory view, runs the panel modally and
 * collects the results. The accessory holds a popup of file types and the caller's own view;
 * picking a type changes the panel's allowed types, which the delegate consults for each file name
 * it is asked about. The delegate also reports folder and selection changes to the callback.
 * Accessory and delegate point back to the selector or panel without owning them, so run detaches
 * them before it returns.
 */
#include "frame/mac/cocoafileselector.h"

#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsexception.h"
#include "appkit/nsnotificationcenter.h"
#include "appkit/nsstringobject.h"
#include "containers/cmarray.h"
#include "containers/translatedstring.h"
#include "coreservices/fsref.h"
#include "coreservices/lsinfo.h"
#include "coreservices/uttype.h"
#include "frame/mac/autoreleasepool.h"
#include "frame/mac/cocoachildwindow.h"
#include "gui/views/uchildwindow.h"

using namespace Kestrovan;

namespace {

TranslatedString allFileTypes{u"All File Types", {}};

// A text's bytes as the system takes them (UTF-8; lone surrogates that
// stand for bytes of a name give those bytes back).
std::string bytesOf(const ConstString& text) {
    std::string bytes;
    FNPath::encodeNativeText(text, bytes);
    return bytes;
}

// A CFString held for the scope.
struct HeldString {
    // Owned by this object and released at the end of the scope, so what is put in must come from
    // a Create or Copy call. Null is allowed, and panelShouldShowFilename fills it in later.
    CFStringRef string;
    explicit HeldString(CFStringRef string) : string(string) {}
    HeldString(const HeldString&) = delete;
    HeldString& operator=(const HeldString&) = delete;
    ~HeldString() {
        if (string)
            CFRelease(string);
    }
};

// The caller owns the result, which is null when the bytes are not valid UTF-8.
CFStringRef utf8String(const std::string& bytes) {
    return CFStringCreateWithBytes(kCFAllocatorDefault,
                                   reinterpret_cast<const UInt8*>(bytes.data()),
                                   CFIndex(bytes.size()), kCFStringEncodingUTF8, false);
}

std::string utf8Of(CFStringRef string) {
    if (!string)
        return std::string();
    CFIndex length = CFStringGetLength(string);
    // Room for the longest possible encoding plus the terminating zero; the text is cut to its
    // real length afterwards, so "abc" ends with 3 bytes. A null string or a failed conversion
    // gives an empty text.
    std::string bytes(size_t(CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8)) + 1,
                      '\0');
    if (!CFStringGetCString(string, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingUTF8))
        return std::string();
    bytes.resize(std::char_traits<char>::length(bytes.c_str()));
    return bytes;
}

// A native path from a file URL (paths that do not convert: null).
FNPath* pathFromURL(CFURLRef url, int16 kind) {
    // The caller receives the one reference and must drop it; a null URL also gives null.
    auto* path = new FNPath(kind);
    if (url && path->setFromCFURL(url))
        return path;
    path->dropReference();
    return nullptr;
}

// The caller must release the type. Null stands for any failure to read it.
CFStringRef copyContentType(const FSRef& ref) {
    CFTypeRef type = nullptr;
    if (LSCopyItemAttribute(&ref, kLSRolesAll, kLSItemContentType, &type) != kCSNoErr)
        return nullptr;
    return static_cast<CFStringRef>(type);
}

}  // namespace

// --- The accessory view ------------------------------------------------------------

DWQLCocoa1250611512_CocoaFileSelectorView::DWQLCocoa1250611512_CocoaFileSelectorView(
    CocoaFileSelector* selector)
    : NSView(NSRect{{0, 0}, {200, 40}}),
      fileSelector(selector),
      fileTypeMenu(new NSPopUpButton(NSRect{{5, 5}, {190, 30}}, false)),
      isSaveFile(selector->getMode() == UFileSelector::kSave) {
    fileTypeMenu->setAutoresizingMask(NSViewWidthSizable);
    setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    setAutoresizesSubviews(true);
    if (CmContainer* types = selector->getFileTypes()) {
        // The extra first item shifts the types by one place in the menu, which is why
        // fileTypeChanged subtracts one from the item index when opening.
        if (!isSaveFile && types->getCount() > 1)
            fileTypeMenu->addItemWithTitle(NSUTF8FromUTF16(TranslatedString::get(allFileTypes)));
        for (int32 i = 0; i < types->getCount(); i++) {
            CmObject* entry = types->at(i);
            // An entry of another class still gets an item, with an empty title, so that menu
            // positions keep matching the positions in the container.
            std::string name;
            if (entry && entry->isOfClass("FFileType", true))
                name = bytesOf(static_cast<FFileType*>(entry)->getName());
            fileTypeMenu->addItemWithTitle(name);
        }
    }
    addSubview(fileTypeMenu);
    // The superview holds the menu from here on, so the reference from new is given up while the
    // pointer stays usable.
    fileTypeMenu->release();
    // The closure keeps a bare pointer to this view, so the destructor has to remove the observer
    // before the view is gone.
    NSNotificationCenter::defaultCenter()->addObserver(
        this, [this](const NSNotification& notification) { fileTypeChanged(notification); },
        "NSMenuDidChangeItemNotification", fileTypeMenu->menu());
}

DWQLCocoa1250611512_CocoaFileSelectorView::~DWQLCocoa1250611512_CocoaFileSelectorView() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Enlarges the accessory and puts an empty view in it for the framework view to live in. The
// caller gets a borrowed pointer; the accessory owns the view.
NSView* DWQLCocoa1250611512_CocoaFileSelectorView::addCustomView(UView* view) {
    const URect& frame = view->getFrame();
    CGFloat left = frame.left, top = frame.top, w = frame.getWidth(), h = frame.getHeight();
    NSRect own = this->frame();
    CGFloat ah = own.size.height;
    // Twice the popup's height below the framework view: once above it
    // and once more below it.
    setFrame(NSRect{own.origin, {std::max(own.size.width, w), ah + (ah + top + h)}});
    auto* wrapper = new NSView(NSRect{{left, ah + top}, {w, h}});
    wrapper->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    wrapper->setAutoresizesSubviews(true);
    addSubview(wrapper);
    wrapper->release();
    uviewWrapper = wrapper;
    return wrapper;
}

void DWQLCocoa1250611512_CocoaFileSelectorView::fileTypeChanged(
    const NSNotification& notification) {
    NSInteger item = 0;
    if (!notification.userInfoInteger("NSMenuItemIndex", item))
        return;
    // When opening, item 0 becomes -1, which stands for all types, and item 2 becomes type 1. A
    // save panel has no such item, so its index is used as it is.
    int32 typeIndex = int32(isSaveFile ? item : item - 1);
    CmContainer* types = fileSelector->getFileTypes();
    NSSavePanel* panel = fileSelector->getSavePanel();
    if (typeIndex < 0) {
        // Puts the identifiers of all the types back on the panel, undoing an earlier choice of
        // one.
        fileSelector->setFileTypes(types);
    } else {
        // Stays empty when the chosen entry is out of range, of another class or has no
        // identifier; panelShouldShowFilename reads an empty list as no restriction.
        std::vector<std::string> allowed;
        CmObject* entry = types && typeIndex < types->getCount() ? types->at(typeIndex) : nullptr;
        if (entry && entry->isOfClass("FFileType", true)) {
            std::string identifier =
                CocoaFileSelector::identifierOf(*static_cast<FFileType*>(entry));
            if (!identifier.empty())
                allowed.push_back(identifier);
        }
        panel->setAllowedFileTypes(allowed);
    }
    // Makes the panel check the files on view again, so the new choice shows at once.
    panel->validateVisibleColumns();
}

// --- The delegate ----------------------------------------------------------------------

DWQLCocoa1250611512_CocoaFileSelectorDelegate::DWQLCocoa1250611512_CocoaFileSelectorDelegate(
    IFileSelectorCallback* callback, NSSavePanel* panel)
    : callback(callback), savePanel(panel) {
    panel->setDelegate(this);
}

DWQLCocoa1250611512_CocoaFileSelectorDelegate::~DWQLCocoa1250611512_CocoaFileSelectorDelegate() {
    // A set window means the observers are still registered; unwrapCocoaWindow clears it, and then
    // there is nothing to remove.
    if (window)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Follows the panel's moves and resizes so that the child window can report its new place, and
// reports once right away for the starting position. The child is not owned, so unwrapCocoaWindow
// must be called before it closes.
void DWQLCocoa1250611512_CocoaFileSelectorDelegate::wrapCocoaWindow(CocoaChildWindow* child) {
    window = child;
    for (const char* name : {"NSWindowDidMoveNotification", "NSWindowDidResizeNotification"})
        NSNotificationCenter::defaultCenter()->addObserver(
            this, [this](const NSNotification&) { sizeChanged(); }, name, savePanel);
    if (window)
        window->reportFrame();
}

void DWQLCocoa1250611512_CocoaFileSelectorDelegate::unwrapCocoaWindow() {
    if (window)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
    window = nullptr;
}

void DWQLCocoa1250611512_CocoaFileSelectorDelegate::sizeChanged() {
    if (window)
        window->reportFrame();
}

void DWQLCocoa1250611512_CocoaFileSelectorDelegate::panelDirectoryDidChange(
    NSSavePanel*, const std::string& path) {
    if (path.empty() || !callback)
        return;
    // Lives for the length of the callback: the reference made here is dropped straight after,
    // whether or not the path could be set.
    auto* folder = new FNPath(FPath::kFolder);
    if (folder->setFromPosixPath(path.c_str()))
        callback->onNewSelectedFolder(folder);
    folder->dropReference();
}

// Tells the callback about one path at most: the first selected entry of an open panel, or the URL
// of a save panel. It is called with null when nothing is selected or the path does not convert.
void DWQLCocoa1250611512_CocoaFileSelectorDelegate::panelSelectionDidChange(NSSavePanel* panel) {
    if (!callback)
        return;
    FNPath* path = nullptr;
    if (panel->isOpenPanel()) {
        // The selection as it stands, before any OK.
        for (const NSSavePanel::Entry& entry : panel->entries())
            if (entry.selected) {
                // The root already ends in a slash: "/" and "tmp" give "/tmp", while "/tmp" and
                // "a" give "/tmp/a".
                std::string full = panel->directory() == "/"
                                       ? "/" + entry.name
                                       : panel->directory() + "/" + entry.name;
                path = new FNPath(entry.folder ? FPath::kFolder : FPath::kFile);
                if (!path->setFromPosixPath(full.c_str())) {
                    path->dropReference();
                    path = nullptr;
                }
                break;
            }
    } else if (CFURLRef url = panel->URL()) {
        path = pathFromURL(url, FPath::kFile);
    }
    callback->onNewSelectedPath(path);
    if (path)
        path->dropReference();
}

// Decides whether a file is shown, from its content type rather than its name alone. A file whose
// type cannot be read is hidden and logged.
bool DWQLCocoa1250611512_CocoaFileSelectorDelegate::panelShouldShowFilename(
    NSSavePanel* panel, const std::string& filename) {
    const std::vector<std::string>& allowed = panel->allowedFileTypes();
    if (allowed.empty())
        return true;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(filename.c_str()), &ref, nullptr) !=
        kCSNoErr) {
        NSLog("[NSSavePanelDelegate] %@ - convert to FSRef failed", {filename});
        return false;
    }
    HeldString type(copyContentType(ref));
    if (!type.string) {
        NSLog("[NSSavePanelDelegate] %@ - NO contentType via LSCopyItemAttribute", {filename});
        return false;
    }
    // Folders and volumes are shown whatever the allowed types are, so the user can still browse
    // through them.
    if (UTTypeConformsTo(type.string, kUTTypeFolder) ||
        UTTypeConformsTo(type.string, kUTTypeVolume))
        return true;
    CFStringRef fileType = type.string;
    // Declared outside the block below because fileType may borrow its string until the end of the
    // function.
    HeldString targetType(nullptr);
    if (UTTypeConformsTo(type.string, kUTTypeAliasFile)) {
        FSRef target = ref;
        Boolean targetIsFolder = false, wasAliased = false;
        // One level: an alias to an alias is not followed further.
        if (FSResolveAliasFile(&target, false, &targetIsFolder, &wasAliased) == kCSNoErr) {
            if (targetIsFolder)
                return true;
            targetType.string = copyContentType(target);
            if (!targetType.string) {
                NSLog("[NSSavePanelDelegate] %@ - NO contentType via LSCopyItemAttribute for Alias",
                      {filename});
                return false;
            }
            fileType = targetType.string;
        }
    }
    // An allowed type takes the file when it is the file's type or a kind
    // of it (a file of plain data, without an extension, is taken by every
    // type of data), and when its extension is the file's but for case.
    HeldString fileExtension(
        UTTypeCopyPreferredTagWithClass(fileType, kUTTagClassFilenameExtension));
    for (const std::string& identifier : allowed) {
        HeldString allowedType(utf8String(identifier));
        if (!allowedType.string)
            continue;
        // The allowed type must conform to the file's type, not the reverse: with public.jpeg
        // allowed, a file known just as public.data passes here.
        if (UTTypeConformsTo(allowedType.string, fileType))
            return true;
        HeldString allowedExtension(
            UTTypeCopyPreferredTagWithClass(allowedType.string, kUTTagClassFilenameExtension));
        // Both extensions must exist; two missing ones do not count as equal.
        if (allowedExtension.string && fileExtension.string &&
            CFStringCompare(allowedExtension.string, fileExtension.string,
                            kCFCompareCaseInsensitive) == kCFCompareEqualTo)
            return true;
    }
    return false;
}

// --- CocoaFileSelector -------------------------------------------------------------

namespace Kestrovan {

// An open panel is a kind of save panel, so both pointers then hold the same object and the shared
// settings go through savePanel. A null openPanel marks save mode in the rest of the class.
CocoaFileSelector::CocoaFileSelector(int32 mode) : mode(mode) {
    if (mode == UFileSelector::kSave) {
        savePanel = NSSavePanel::savePanel();
        savePanel->setCanCreateDirectories(true);
    } else {
        openPanel = NSOpenPanel::openPanel();
        savePanel = openPanel;
        // False when choosing folders, so files cannot be picked then.
        openPanel->setCanChooseFiles(mode == UFileSelector::kOpenFile ||
                                     mode == UFileSelector::kOpenFiles);
        if (mode == UFileSelector::kOpenFiles)
            openPanel->setAllowsMultipleSelection(true);
        if (mode == UFileSelector::kChooseFolder) {
            openPanel->setCanChooseDirectories(true);
            openPanel->setCanCreateDirectories(true);
        }
    }
    // Remembered before an accessory is attached, because run sets it again afterwards.
    minSize = savePanel->minSize();
}

CocoaFileSelector::~CocoaFileSelector() {
    if (defaultPath)
        defaultPath->dropReference();
}

void CocoaFileSelector::setTitle(const char16* title) {
    savePanel->setTitle(title ? NSUTF8FromUTF16(title) : std::string());
}

// Keeps its own copy, which run may change while the caller's path stays as it was. The copy is
// made before the old path is dropped, so passing the path already held is fine.
void CocoaFileSelector::setDefaultPath(const FNPath* path) {
    FNPath* copy = path ? new FNPath(*path) : nullptr;
    if (defaultPath)
        defaultPath->dropReference();
    defaultPath = copy;
}

void CocoaFileSelector::setExtensionHidden(bool on) {
    savePanel->setExtensionHidden(on);
}

void CocoaFileSelector::setPackagesAsFolders(bool on) {
    savePanel->setTreatsFilePackagesAsDirectories(on);
}

void CocoaFileSelector::setResolvesAliases(bool on) {
    if (openPanel)
        openPanel->setResolvesAliases(on);
}

URect CocoaFileSelector::getFrame() const {
    // The edges are cut to whole numbers but not flipped: origin (100, 200) with size 400 by 300
    // gives 100, 200, 500, 500 in the window system's upward coordinates.
    NSRect frame = savePanel->frame();
    return URect(int32(frame.origin.x), int32(frame.origin.y),
                 int32(frame.origin.x + frame.size.width),
                 int32(frame.origin.y + frame.size.height));
}

// The Unix type goes before the extension, and either one is looked up as a file name extension. A
// type with neither gives an empty text, which callers treat as no identifier.
std::string CocoaFileSelector::identifierOf(const FFileType& type) {
    const String& text = !type.getUnixType().isEmpty() ? type.getUnixType() : type.getExtension();
    if (text.isEmpty())
        return std::string();
    HeldString tag(utf8String(bytesOf(text)));
    if (!tag.string)
        return std::string();
    HeldString identifier(
        UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, tag.string, nullptr));
    return utf8Of(identifier.string);
}

void CocoaFileSelector::setFileTypes(CmContainer* types) {
    // Just the pointer is kept; the popup and fileTypeChanged read it while the panel is up, so
    // the container must outlive run.
    fileTypes = types;
    std::vector<std::string> identifiers;
    int32 count = types ? types->getCount() : 0;
    for (int32 i = 0; i < count; i++) {
        CmObject* entry = types->at(i);
        if (!entry || !entry->isOfClass("FFileType", true))
            continue;
        std::string identifier = identifierOf(*static_cast<FFileType*>(entry));
        if (!identifier.empty())
            identifiers.push_back(identifier);
    }
    // A null or empty container leaves the panel's own setting alone. Types that yield no
    // identifier still set an empty list.
    if (count > 0)
        savePanel->setAllowedFileTypes(identifiers);
}

// Builds the accessory and delegate, runs the panel, gathers paths and takes everything apart
// again, in that order. The result is the number of paths in the container, so 0 covers both a
// cancel and an OK whose URLs did not convert.
int32 CocoaFileSelector::run(CmContainer& results) {
    // The accessory: the type popup when there is a choice of types, and
    // the framework view.
    DWQLCocoa1250611512_CocoaFileSelectorView* accessory = nullptr;
    UChildWindow* child = nullptr;
    DWQLCocoa1250611512_CocoaFileSelectorDelegate* delegate = nullptr;
    // Counts the identifiers on the panel, not the caller's types: two types of which one has no
    // identifier bring no popup, unless a custom view asks for the accessory.
    if (savePanel->allowedFileTypes().size() > 1 || customView) {
        accessory = new DWQLCocoa1250611512_CocoaFileSelectorView(this);
        if (customView) {
            // Done before the accessory goes to the panel, so that the panel receives it at its
            // full height.
            NSView* wrapper = accessory->addCustomView(customView);
            customView->setAttachFlags(UView::kAttachAll);
            customView->addReference();
            savePanel->setAccessoryView(accessory);
            if (wrapper) {
                child = new UChildWindow(wrapper, customView->getFrame());
                child->addView(customView);
                child->open();
                // Looks for the view that opening the child put into the wrapper, and makes it
                // grow and shrink with it.
                if (!wrapper->subviews().empty())
                    wrapper->subviews().front()->setAutoresizingMask(NSViewWidthSizable |
                                                                     NSViewHeightSizable);
                if (NSView* superview = accessory->superview())
                    accessory->setFrame(NSInsetRect(superview->bounds(), 4, 4));
            }
        } else {
            savePanel->setAccessoryView(accessory);
        }
        accessory->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
        if (NSView* superview = accessory->superview())
            superview->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
        delegate = new DWQLCocoa1250611512_CocoaFileSelectorDelegate(callback, savePanel);
        // Lives on until the pool in openFileSelector drains, which is after its last use below.
        // Both branches make a delegate, so the clean-up need not test for null.
        delegate->autorelease();
        if (child) {
            FObject* platform = FObject::unknownToObject(child->getPlatformWindow());
            if (platform && platform->isOfClass("CocoaChildWindow", true))
                delegate->wrapCocoaWindow(static_cast<CocoaChildWindow*>(platform));
            // Gives back the reference that came with the conversion to an object.
            if (platform)
                platform->dropReference();
        }
        savePanel->setMinSize(minSize);
        // The panel holds the accessory from here on, until it is set to null at the end.
        accessory->release();
    } else {
        delegate = new DWQLCocoa1250611512_CocoaFileSelectorDelegate(callback, savePanel);
        delegate->autorelease();
        savePanel->setMinSize(minSize);
    }

    // The initial folder and file, as the path's bytes.
    NSInteger response;
    if (!defaultPath) {
        response = savePanel->runModal();
    } else {
        std::string file;
        // Splits a file path in two: "/tmp/a.txt" gives the name "a.txt", and ascend leaves "/tmp"
        // in the copy. A folder path leaves the name empty.
        if (defaultPath->isFile()) {
            file = bytesOf(defaultPath->getName());
            defaultPath->ascend();
        }
        char folder[FNPath::kPosixBufferSize];
        // A path that cannot be written as a POSIX path gives an empty folder text instead of an
        // unset buffer.
        if (!defaultPath->getPosixPath(folder))
            folder[0] = 0;
        if (openPanel)
            response = openPanel->runModalForDirectoryFileTypes(folder, file, nullptr);
        else
            response = savePanel->runModalForDirectoryFile(folder, file);
    }

    // A response that is neither cancel nor OK adds no results and does not call onClosed.
    if (response == NSCancelButton) {
        if (callback)
            callback->onClosed(false);
    } else if (response == NSOKButton) {
        int16 kind = mode == UFileSelector::kChooseFolder ? FPath::kFolder : FPath::kFile;
        std::vector<CFURLRef> urls;
        if (openPanel)
            urls = openPanel->URLs();
        else if (savePanel->URL())
            urls.push_back(savePanel->URL());
        // URLs that do not convert are skipped. The reference of each path passes to the
        // container, which openFileSelector has set to own its entries.
        for (CFURLRef url : urls)
            if (FNPath* path = pathFromURL(url, kind))
                results.add(path);
        if (callback)
            callback->onClosed(true);
    }

    // The delegate stops following the panel before the child window it
    // points at goes; then the panel lets go of delegate and accessory.
    delegate->unwrapCocoaWindow();
    if (child)
        child->closeWindow();
    savePanel->setDelegate(nullptr);
    savePanel->setAccessoryView(nullptr);
    savePanel->setViewsNeedDisplay(false);
    return results.getCount();
}

bool openFileSelector(UFileSelector& selector) {
    // Declared first and so destroyed last, after the selector and the results.
    AutoreleasePool pool;
    // Prepares Cocoa for a process whose main loop may not be a Cocoa one; it has to come before
    // any panel is made.
    NSApplicationLoad();
    CocoaFileSelector fileSelector(selector.getMode());
    FObject* custom = selector.customView;
    // A custom object that is not a UView is ignored and the panel comes up without it.
    fileSelector.setCustomView(
        custom && custom->isOfClass("UView", true) ? static_cast<UView*>(custom) : nullptr);
    fileSelector.setFileTypes(selector.getTypes());
    fileSelector.setDefaultPath(selector.getInitialPath());
    fileSelector.setTitle(selector.getTitle());
    fileSelector.setExtensionHidden(selector.flags & UFileSelector::kHideExtension);
    fileSelector.setPackagesAsFolders(selector.flags & UFileSelector::kPackagesAsFolders);
    fileSelector.setResolvesAliases(selector.flags & UFileSelector::kResolveAliases);
    fileSelector.setCallback(selector.getCallback());
    CmArray results(0, 10);
    results.setOwnership(CmContainer::kOwns);
    fileSelector.run(results);
    // Each path is handed over while the array still owns it; the array lets go of them all when
    // this function returns.
    for (int32 i = 0; i < results.getCount(); i++)
        selector.addPath(*static_cast<FNPath*>(results.at(i)));
    return results.getCount() > 0;
}

namespace {

// Hooks the function into UFileSelector during static initialization, so no explicit set-up call
// is needed.
const bool installed = [] {
    UFileSelector::setOpenFileSelector(openFileSelector);
    return true;
}();

}  // namespace

}  // namespace Kestrovan
