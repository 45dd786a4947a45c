// UServicesMatrixDef: the list of every service the service manager knows,
// one row per service: a check box that switches it on or off, then its
// name, vendor, file, folder, web address, contact address and version. Web
// and mail addresses are drawn as links (the hand cursor over them) and a
// click opens them through the desktop's opener. The service manager's
// createServicesView builds the whole list; this library registers the
// maker it calls.
#pragma once

#include <string>

#include "containers/cmarray.h"
#include "gui/lists/umatrixdef.h"

namespace Kestrovan {

class FComponentDescription;
class FServiceManager;
class UFont;
class UMatrixView;

class UServicesMatrixDef : public UMatrixDef {
public:
    // The columns.
    enum Column : int32 {
        kActive = 0,
        kName,
        kVendor,
        kFile,
        kPath,
        kWebsite,
        kContact,
        kVersion,
        kColumnCount
    };
    static constexpr uint64 kViewStyle = 0x180017;
    static constexpr int32 kColumnPadding = 8;

    // The manager's services, category by category in registry order.
    explicit UServicesMatrixDef(FServiceManager* manager);
    ~UServicesMatrixDef() override;

    // The row's service, or null outside the list.
    FComponentDescription* getService(int32 row) const;
    int32 countServices() const { return services.getCount(); }

    // The text of a column (1 to 7; the addresses unshortened); empty for
    // another column.
    static std::u16string getColumnText(FComponentDescription* description, int32 column);
    // The widest text of the column among the services plus 8; 0 when there
    // is no service.
    static int32 getColumnWidth(CmContainer& services, int32 column, const UFont& font);

    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // Column 0 switches the service; 5 and 6 open their address. False.
    bool editCell(const URect& cell, int32 column, int32 row, bool byKeyboard) override;
    // The hand cursor over a link. True.
    bool mouseOverCell(int32 column, int32 row) override;
    // Tells the view the number of rows.
    void setMatrixView(UMatrixView* view) override;

    // The list view of the manager's services over the rectangle; null when
    // there is none.
    static UMatrixView* createView(FServiceManager* manager, const URect& rect);

private:
    // The address in column 5 or 6 when it is a link of its kind; empty.
    static std::u16string linkOf(FComponentDescription* description, int32 column);
    void switchService(FComponentDescription* description, int32 row);

    FServiceManager* manager;
    CmArray services;  // FComponentDescription, not owned
};

}  // namespace Kestrovan
