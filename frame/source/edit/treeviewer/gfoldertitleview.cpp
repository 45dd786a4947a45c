// The path bar above a folder pane.
#include "edit/treeviewer/gfoldertitleview.h"

#include "containers/translatedstring.h"
#include "edit/trees/gtree.h"
#include "edit/treeviewer/gfolderviewer.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ufont.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

TranslatedString viewingText{u"Viewing: ", {}};
// The scheme's font of labels and its element of bars.
constexpr int32 kLabelFont = 1;
constexpr int32 kBarElement = 3;
// The path separator: a backslash.
constexpr char16 kPathSeparator = 92;

}  // namespace

GFolderTitleView::GFolderTitleView(const URect& frame, GFolderViewer* viewer)
    : UView(frame, nullptr), viewer(viewer) {
    updateBounds();
    // The reference keeps the viewer alive as long as this view, and being its dependent brings
    // its changes to objectUpdated. The destructor undoes both in reverse order, since dropping
    // the reference first could destroy the viewer before it is detached from.
    if (viewer) {
        viewer->addReference();
        viewer->attachDependent(this);
    }
    // The viewer may already show a folder, and no change message would announce it.
    updateTitle();
}

GFolderTitleView::~GFolderTitleView() {
    if (viewer) {
        viewer->detachDependent(this);
        viewer->dropReference();
    }
}

void GFolderTitleView::updateBounds() {
    // A frame 200 wide and 20 high gives the bounds (2, 2, 199, 18).
    bounds = URect(2, 2, frame.getWidth() - 1, frame.getHeight() - 2);
}

void GFolderTitleView::updateTitle() {
    GTreeEntry* folder = viewer ? viewer->getFolderEntry() : nullptr;
    GTree* tree = viewer ? viewer->getTree() : nullptr;
    // With no folder, no tree or no path, the previous title stays as it was.
    if (!folder || !tree)
        return;
    String path;
    if (!tree->getEntryPath(folder, path, kPathSeparator, nullptr))
        return;
    setTitle(path.chars16());
    // Only the part from x = 50 on is redrawn, because the label in front of the path does not
    // change.
    redrawRect(URect(50, 0, getWidth(), getHeight()));
}

void GFolderTitleView::objectUpdated(CmObject* changed, int32 message) {
    // The message value is not looked at: whatever the viewer signals, such as the signalChange(1)
    // at the end of GFolderViewer::setFolder, the path is built afresh.
    if (viewer && changed == viewer) {
        updateTitle();
        return;
    }
    UView::objectUpdated(changed, message);
}

bool GFolderTitleView::drawBackground(const URect&) {
    UScheme* scheme = getScheme();
    if (!scheme)
        return true;
    UDrawPort port(this);
    port.ignoreContentOffset();
    scheme->drawElement(port, URect(1, 1, frame.getWidth(), frame.getHeight() - 1), kBarElement,
                        nullptr);
    return true;
}

void GFolderTitleView::drawContent(const URect& region) {
    {
        // The enclosing block ends the port's life before the base class draws its own content.
        UDrawPort port(this);
        if (const UBrush* background = getBackgroundColor()) {
            port.setBrush(*background);
            port.paintRect(region);
        }
        UScheme* scheme = getScheme();
        URect textRect = getLocalRect();
        if (scheme) {
            // The margin moves only the left edge, and without a scheme the text starts at the
            // view's edge in the port's current font.
            textRect.left += scheme->getMetric(UScheme::findMetric("margin"));
            UFont font(scheme->getFont(kLabelFont));
            font.setColor(UColor(int32(0)));
            port.setFont(font);
        }
        String text(TranslatedString::get(viewingText));
        if (const char16* title = getTitle())
            text.appendText16(title);
        port.drawStringInRect(text.chars16(), textRect, 1, 0);
    }
    UView::drawContent(region);
}

}  // namespace Kestrovan
