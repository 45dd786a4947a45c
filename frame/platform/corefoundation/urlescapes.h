// The digits of URL escapes ("%XX"), which the URLs, paths and the file
// lists of the clipboard and of drops read.
#pragma once

// The value of a hexadecimal digit of either case; -1 for any other
// character.
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
