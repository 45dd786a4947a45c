/* The baseline of bench_uploaderlaunch: a bare Xlib program that opens one
   window, maps it and waits to be ended. */
#include <X11/Xlib.h>

int main(void) {
    Display* display = XOpenDisplay(0);
    if (!display)
        return 1;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 400, 300, 0, 0,
                                        WhitePixel(display, DefaultScreen(display)));
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
