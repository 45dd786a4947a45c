// The path selector's service without a view: UPathController keeps one
// path with its text ("pathString", tag 100) and a browse value ("browse",
// tag 101) that opens the file dialog; UPathListController keeps a list of
// folders shown as one string per path ("pathList", tag 2) with values that
// add a folder chosen in a folder dialog ("addPath", tag 0) and remove the
// selected one ("removePath", tag 1).
#pragma once

#include "base/funknown.h"
#include "gui/values/fcontroller.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class FNPath;
class FPath;
class UStringValue;

class UPathController : public UValueContainer {
    FCLASS(UPathController, UValueContainer)

public:
    enum Tag : int32 { kPathStringTag = 100, kBrowseTag = 101 };
    enum Option : int32 { kMustExist = 0x1 };

    // A new empty path of the kind (0 a file, 1 a folder).
    explicit UPathController(int32 kind);
    // Holds the path (null: an empty folder path) and takes its kind.
    explicit UPathController(FNPath* path);
    ~UPathController() override;
    // The same path (held by the copy too), kind and options; no values.
    UPathController* clone() const override;
    void objectUpdated(CmObject* changed, int32 message) override;

    // A different path is held and its kind taken; null holds none and
    // stops there. Then the text follows.
    void setPath(FNPath* path);
    FNPath* getPath() const { return path; }
    // The path's full text into "pathString" when it differs.
    void updateText();
    // "pathString" becomes the path (with kMustExist only when it exists;
    // else the text goes back) and the path signals change 1.
    void applyText();
    int32 getKind() const { return kind; }
    int32 getOptions() const { return options; }
    void setOptions(int32 value) { options = value; }

private:
    UPathController(const UPathController& source, int);
    void initValues(FNPath* given);

    FNPath* path = nullptr;
    int32 kind = 0;
    int32 options = 0;
    UStringValue* pathString = nullptr;
};

// The list a path list controller shows: reference counted, its elements
// objects that are "FPath"s.
class IPathList : public FUnknown {
public:
    virtual int32 countPaths() = 0;
    // No reference added; null outside the list.
    virtual FUnknown* getPathAt(int32 index) = 0;
    // The list takes a reference of its own.
    virtual bool addPath(FUnknown* path) = 0;
    virtual bool removePath(FUnknown* path) = 0;

protected:
    ~IPathList() = default;
};

class UPathListController : public FController {
    FCLASS(UPathListController, FController)

public:
    enum Tag : int32 { kAddPathTag = 0, kRemovePathTag = 1, kPathListTag = 2 };

    UPathListController();
    ~UPathListController() override;
    // The same list (held by the copy too) and no values.
    UPathListController* clone() const override;
    // The values of the embedded container.
    UValue* getValue(const char* name) override;
    void objectUpdated(CmObject* changed, int32 message) override;

    // Holds the list (null: none) and shows its paths' texts.
    void setPathList(IPathList* list);
    IPathList* getPathList() const { return pathList; }
    // Some element of the list is an equal "FPath".
    bool containsPath(const FPath* path) const;

private:
    explicit UPathListController(IPathList* list);

    UValueContainer values;
    IPathList* pathList = nullptr;
};

}  // namespace Kestrovan
