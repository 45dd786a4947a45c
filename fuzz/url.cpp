// URL texts from outside (settings, peers, component paths): parsed, written
// back and parsed again, walked up and down, decoded as file URLs and asked
// as archive paths.
#include <cstddef>
#include <cstdint>

#include "fuzzinput.h"
#include "storage/farchivemanager.h"
#include "storage/furl.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    uint8 choice = input.byte();
    std::u16string text = input.text16();
    FUrl url(text.c_str());
    String form;
    url.getUrlText(form);
    FUrl again(form.chars16() ? form.chars16() : u"");
    char16 buffer[IUrl::kUrlBufferSize];
    again.getUrl(buffer);
    String native;
    url.getNativePathText(native);
    if (choice & 1) {
        url.descend(ConstString(text.c_str()), choice & 2 ? FPath::kFolder : FPath::kFile);
        while (url.ascend()) {
        }
    }
    String escaped(text.c_str());
    FUrl::escapeText(escaped);
    FUrl::unescapeText(escaped);
    FArchiveManager* manager = FArchiveManager::instance();
    manager->isArchiveRootText(ConstString(text.c_str()));
    if (FPath* member = manager->memberPath(&url))
        member->dropReference();
    return 0;
}
