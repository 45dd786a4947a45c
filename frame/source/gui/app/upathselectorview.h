// UPathSelectorView: the compound view through which a window lets the user
// name one file or one folder: a one-line text field bound to a string
// value that shows and takes the path as text, an optional label before
// (or above) it, and an optional button that opens the platform's file
// dialog. Typed paths are checked (with "must exist" a missing file or
// folder brings the previous text back), and every accepted path reaches
// the value's target as an edit of the value.
#pragma once

#include "containers/cmlinkedlist.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FFileType;
class FNPath;
class UControl;
class UValue;

class UPathSelectorView : public UView {
    FCLASS(UPathSelectorView, UView)

public:
    // The style bits.
    enum Style : int32 {
        kLabelAbove = 0x01,         // the label stands above the field
        kHideInactiveField = 0x02,  // the field's display style 0x89 rather than 0x81
        kMustExist = 0x04,          // typed paths must exist; open rather than save
        kPackagesAsFolders = 0x08,  // the dialog browses packages as folders
        kKindMask = 0xF0,           // 0x10 a file, anything else a folder
        kFile = 0x10,
    };
    // The browse button's value tag.
    static constexpr int32 kBrowseTag = 101;

    // The path (a reference added) is used only without a value; without a
    // value a new empty string value is bound. Label and button title may
    // be null (no label, no button).
    UPathSelectorView(const URect& frame, int32 style, FNPath* path, const char16* label,
                      const char16* buttonTitle, UValue* value);
    ~UPathSelectorView() override;
    UPathSelectorView(const UPathSelectorView&) = delete;
    UPathSelectorView& operator=(const UPathSelectorView&) = delete;

    // A member-wise copy: the same style, path, value and button (each held
    // by the copy too) and a copy of the type list; no children.
    CmObject* clone() const override;
    void objectUpdated(CmObject* changed, int32 message) override;
    void sizeToFit(int32 hMargin, int32 vMargin) override;

    // The value's enabled state.
    virtual bool isPathEnabled();

    // Holds the path (null is ignored) and shows it.
    void setPath(FNPath* newPath);
    FNPath* getPath() const { return path; }
    // The path's full text is not empty.
    bool hasPath() const;
    // The value and the button.
    void setPathEnabled(bool enabled);
    // Offered by the dialog, in the order added (not owned: file types are
    // static registrations); false for null.
    bool addFileType(FFileType* type);
    const CmLinkedList& getFileTypes() const { return fileTypes; }
    // The path's full text into the value (which tells its target), then
    // change 1 to the view's dependents.
    void updateText();
    // The value's text becomes the path, unless it must exist and does not:
    // then the text goes back to the path's.
    void applyText();

    int32 getStyle() const { return style; }
    UValue* getValue() const { return value; }
    UControl* getButton() const { return button; }
    // The file dialog's mode for the style: 3 a folder; for a file 0 (open
    // one) with "must exist", else 2 (save).
    int32 getBrowseMode() const;

private:
    UPathSelectorView(const UPathSelectorView& source, CopyTag);
    int16 kindOfPath() const;
    void browse();

    int32 style = 0;
    FNPath* path = nullptr;
    UValue* value = nullptr;
    UControl* button = nullptr;
    bool holdsButton = false;
    CmLinkedList fileTypes;
};

// The static translated text of the browse button ("Browse...").
const char16* browseButtonTitle();

}  // namespace Kestrovan
