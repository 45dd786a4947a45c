// GRecentDocumentPaths: the process-wide list of the documents opened and
// saved last, newest first, which the recent-documents menus show. Choosing
// an entry (its tag is the position) asks the editing application to open
// that path again. The list is kept in the defaults as the list "Paths"
// (one path per entry) under the class name; paths whose files are gone are
// dropped when it is read. An object archive keeps it in the container form
// (the ownership, the count, then each path as an object).
#pragma once

#include <vector>

#include "containers/cmobject.h"

namespace Kestrovan {

class FNPath;
class GApplication;

class GRecentDocumentPaths : public CmObject {
    CMCLASS(GRecentDocumentPaths, CmObject)

public:
    static FObject* create() { return new GRecentDocumentPaths; }

    static constexpr int32 kDefaultMaximum = 10;

    GRecentDocumentPaths() = default;
    ~GRecentDocumentPaths() override;
    GRecentDocumentPaths(const GRecentDocumentPaths&) = delete;
    GRecentDocumentPaths& operator=(const GRecentDocumentPaths&) = delete;

    // The process's list.
    static GRecentDocumentPaths& instance();

    // Puts a copy of the path first (or moves an equal one there), after
    // dropping the oldest paths until fewer than maximum - 1 are left; true
    // when the list changed.
    bool addPath(FNPath* path);
    // Drops paths from the end until fewer than the maximum are left.
    void setMaximum(int32 maximum);
    int32 getMaximum() const { return maximum; }
    int32 getCount() const { return int32(paths.size()); }
    // The path at the position (the list keeps it), or null.
    FNPath* getPath(int32 index) const;
    void removeAll();

    void setApplication(GApplication* owner) { application = owner; }
    GApplication* getApplication() const { return application; }

    CmObject* clone() const override;
    // "MenuSelect" opens the path of the entry's "Tag" through the
    // application; "MenuCanSelect" answers 1.
    int32 handleMessage(FMessage& message) override;
    bool saveAttributes(FAttributes& attributes) override;
    // Replaces the list by the paths of "Paths" whose files exist; true.
    bool loadAttributes(FAttributes& attributes) override;
    // The paths in the container form.
    bool save(FArchive& archive) override;
    // Replaces the list by the paths of the container form whose files exist
    // (other objects are passed over); false, the list as it was, when the
    // form cannot be read whole.
    bool load(FArchive& archive) override;

private:
    std::vector<FNPath*> paths;  // one reference each
    int32 maximum = kDefaultMaximum;
    GApplication* application = nullptr;
};

}  // namespace Kestrovan
