/*
 * Stores the lent window's ID and frame without touching the native window.
 */
#include "appkit/nsforeignwindow.h"

NSForeignWindow::NSForeignWindow(unsigned long nativeID, NSRect frame)
    : windowID(nativeID), parentFrame(frame) {}
