#include "carbon/keyboardlayout.h"

#include <cctype>

struct OpaqueKeyboardLayoutRef {
    // Plain and shifted characters of the key codes 0 to 50.
    const char* plain;
    const char* shifted;
};

namespace {

// clang-format off
OpaqueKeyboardLayoutRef usLayout{
    "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\rlj'k;\\,/nm.\t `",
    "ASDFHGZXCV\0BQWERYT!@#$^%+(&_*)}OU{IP\rLJ\"K:|<?NM>\t ~"};
// clang-format on
constexpr int kKeys = 51;

}  // namespace

OSStatus KLGetCurrentKeyboardLayout(KeyboardLayoutRef* layout) {
    if (!layout)
        return paramErr;
    *layout = &usLayout;
    return noErr;
}

OSStatus KLGetKeyboardLayoutProperty(KeyboardLayoutRef layout, uint32_t property,
                                     const void** value) {
    if (!layout || !value || property != kKLKCHRData)
        return paramErr;
    *value = layout;
    return noErr;
}

uint32_t KeyTranslate(const void* transData, uint16_t keycode, uint32_t* state) {
    if (state)
        *state = 0;
    const auto* layout = static_cast<const OpaqueKeyboardLayoutRef*>(transData);
    int key = keycode & 0x7F;
    if (!layout || key >= kKeys)
        return 0;
    bool shift = keycode & 0x200;
    unsigned char ch = static_cast<unsigned char>((shift ? layout->shifted : layout->plain)[key]);
    if ((keycode & 0x400) && std::islower(ch))
        ch = static_cast<unsigned char>(std::toupper(ch));
    return ch;
}
