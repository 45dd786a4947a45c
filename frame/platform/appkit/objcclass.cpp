/*
 * Keeps one process-wide table from class name to class object, guarded by a mutex that
 * registration, disposal and lookup take, and holding one reference to each registered class.
 */
#include "appkit/objcclass.h"

#include <map>
#include <mutex>

namespace {

struct ClassTable {
    std::mutex lock;
    std::map<std::string, Class> byName;
};

ClassTable& classTable() {
    static ClassTable* table = new ClassTable;  // kept to the process's end
    return *table;
}

}  // namespace

bool objc_registerClassPair(Class cls) {
    if (!cls)
        return false;
    ClassTable& table = classTable();
    std::lock_guard<std::mutex> hold(table.lock);
    if (!table.byName.emplace(cls->getName(), cls).second)
        return false;
    cls->retain();
    return true;
}

void objc_disposeClassPair(Class cls) {
    if (!cls)
        return;
    ClassTable& table = classTable();
    {
        std::lock_guard<std::mutex> hold(table.lock);
        auto found = table.byName.find(cls->getName());
        if (found == table.byName.end() || found->second != cls)
            return;
        table.byName.erase(found);
    }
    // Released after the lock is dropped: if this frees the class, its destructor can use the
    // table without deadlocking on the non-recursive mutex.
    cls->release();
}

Class objc_lookUpClass(const char* name) {
    if (!name)
        return nullptr;
    ClassTable& table = classTable();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.byName.find(name);
    return found == table.byName.end() ? nullptr : found->second;
}
