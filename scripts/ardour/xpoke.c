/* A small X11 helper for the manual host checks: real pointer and key events through XTest, and
 * measurements of what a window shows.
 *   xpoke click X Y | dclick X Y | drag X Y DX DY   pointer, in root coordinates
 *   xpoke key KEYSYM [MODIFIER-KEYSYM]              one key, e.g. "m Alt_L"
 *   xpoke find WIDTH HEIGHT                         id and root position of a mapped window of that size
 *   xpoke mean WINDOW X Y W H                       mean brightness (0..255) of a rectangle of a window
 *   xpoke ppm WINDOW > FILE.ppm                     the window's picture */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void pointerTo(Display* d, int x, int y) {
    XTestFakeMotionEvent(d, -1, x, y, 0);
    XFlush(d);
    usleep(80000);
}

static void button(Display* d, Bool down) {
    XTestFakeButtonEvent(d, 1, down, 0);
    XFlush(d);
    usleep(50000);
}

/* Depth-first search for a mapped window of the given size; prints "ID X Y" for the first. */
static int find(Display* d, Window w, int width, int height) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width == width &&
        a.height == height) {
        int x, y;
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
        printf("0x%lx %d %d\n", w, x, y);
        return 1;
    }
    Window root, parent, *children = NULL;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    int found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = find(d, children[i], width, height);
    if (children) XFree(children);
    return found;
}

static XImage* picture(Display* d, Window w, int x, int y, int width, int height) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return NULL;
    if (width <= 0) width = a.width;
    if (height <= 0) height = a.height;
    return XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
}

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (!d || argc < 2) {
        fprintf(stderr, "xpoke: %s\n", d ? "no command" : "no X display");
        return 2;
    }
    const char* what = argv[1];
    int rc = 0;
    if ((!strcmp(what, "click") || !strcmp(what, "dclick")) && argc >= 4) {
        pointerTo(d, atoi(argv[2]), atoi(argv[3]));
        for (int i = !strcmp(what, "dclick") ? 2 : 1; i > 0; --i) {
            button(d, True);
            button(d, False);
        }
    } else if (!strcmp(what, "drag") && argc >= 6) {
        const int x = atoi(argv[2]), y = atoi(argv[3]), dx = atoi(argv[4]), dy = atoi(argv[5]);
        pointerTo(d, x, y);
        button(d, True);
        for (int i = 1; i <= 10; ++i) pointerTo(d, x + dx * i / 10, y + dy * i / 10);
        button(d, False);
    } else if (!strcmp(what, "key") && argc >= 3) {
        const KeyCode key = XKeysymToKeycode(d, XStringToKeysym(argv[2]));
        const KeyCode mod = argc >= 4 ? XKeysymToKeycode(d, XStringToKeysym(argv[3])) : 0;
        if (mod) XTestFakeKeyEvent(d, mod, True, 0);
        XTestFakeKeyEvent(d, key, True, 0);
        XTestFakeKeyEvent(d, key, False, 0);
        if (mod) XTestFakeKeyEvent(d, mod, False, 0);
    } else if (!strcmp(what, "find") && argc >= 4) {
        rc = find(d, DefaultRootWindow(d), atoi(argv[2]), atoi(argv[3])) ? 0 : 1;
    } else if ((!strcmp(what, "mean") && argc >= 7) || (!strcmp(what, "ppm") && argc >= 3)) {
        const Window w = strtoul(argv[2], NULL, 0);
        const int mean = !strcmp(what, "mean");
        XImage* image = mean ? picture(d, w, atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]))
                             : picture(d, w, 0, 0, 0, 0);
        if (!image) {
            fprintf(stderr, "xpoke: cannot read window %s\n", argv[2]);
            return 1;
        }
        double sum = 0;
        if (!mean) printf("P6\n%d %d\n255\n", image->width, image->height);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                if (mean)
                    sum += (r + g + b) / 3.0;
                else
                    printf("%c%c%c", r, g, b);
            }
        if (mean) printf("%.1f\n", sum / ((double)image->width * image->height));
        XDestroyImage(image);
    } else {
        fprintf(stderr, "xpoke: unknown command or missing arguments: %s\n", what);
        rc = 2;
    }
    XFlush(d);
    XCloseDisplay(d);
    return rc;
}
