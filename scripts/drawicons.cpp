// drawicons: draws the built-in icon set of the platform layer (128 x 128
// PNG pictures) into the folder given, normally frame/platform/carbon/icons;
// with --application, the uploader's own icon into the file given, normally
// app/resources/pulsarbrick-uploader.png. Build and run by hand when an icon
// changes:
//   g++ -std=c++20 scripts/drawicons.cpp $(pkg-config --cflags --libs cairo) -o /tmp/drawicons
//   /tmp/drawicons frame/platform/carbon/icons
//   /tmp/drawicons --application app/resources/pulsarbrick-uploader.png
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The drawing functions use fixed coordinates for a 128 by 128 picture and don't refer to this
// constant, so changing it alone crops or pads the icons rather than scaling them.
constexpr int kSize = 128;

// Only lays the path; the caller fills or strokes it. Cairo joins the end of each quarter arc to
// the start of the next with a straight line, which gives the four sides. The radius r must not
// exceed half the shorter side, or those lines run backwards.
void roundedPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Drops the current point, so that no line is drawn from an earlier path to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// An exclamation mark, centred on x, between top and bottom.
void exclamation(cairo_t* cr, double x, double top, double bottom, double width) {
    // The bar stops 1.6 dots above the bottom, which leaves a gap of 0.6 dot. In caution() the
    // width 12 gives a dot of 13.2: the bar runs from 40 to 84.88 and the dot from 92.8 to 106.
    double dot = width * 1.1;
    roundedPath(cr, x - width / 2, top, width, bottom - top - dot * 1.6, width / 3);
    cairo_fill(cr);
    cairo_arc(cr, x, bottom - dot / 2, dot / 2, 0, 2 * M_PI);
    cairo_fill(cr);
}

void caution(cairo_t* cr) {
    cairo_move_to(cr, 64, 8);
    cairo_line_to(cr, 122, 116);
    cairo_line_to(cr, 6, 116);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1.0, 0.8, 0.0);
    // Keeps the path for the stroke below, which goes on second so that the inner half of its line
    // covers the edge of the fill.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_stroke(cr);
    exclamation(cr, 64, 40, 106, 12);
}

void stop(cairo_t* cr) {
    // With no current point, the first cairo_line_to in the loop acts as a move.
    cairo_new_path(cr);
    for (int i = 0; i < 8; i++) {
        // The offset of half a step gives the octagon a flat top and sides: corners 1 and 2 lie at
        // 67.5 and 112.5 degrees, at the same height.
        double a = M_PI / 8 + i * M_PI / 4;
        cairo_line_to(cr, 64 + 58 * std::cos(a), 64 + 58 * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    cairo_set_source_rgb(cr, 0.45, 0.0, 0.0);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    roundedPath(cr, 26, 54, 76, 20, 6);
    cairo_fill(cr);
}

void note(cairo_t* cr) {
    cairo_arc(cr, 64, 64, 58, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.15, 0.4, 0.85);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    cairo_set_source_rgb(cr, 0.05, 0.2, 0.5);
    cairo_stroke(cr);
    // An 'i': the dot above, the stem below.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 64, 36, 9, 0, 2 * M_PI);
    cairo_fill(cr);
    roundedPath(cr, 56, 54, 16, 46, 4);
    cairo_fill(cr);
}

void document(cairo_t* cr) {
    cairo_move_to(cr, 24, 6);
    cairo_line_to(cr, 80, 6);
    cairo_line_to(cr, 106, 32);
    cairo_line_to(cr, 106, 122);
    cairo_line_to(cr, 24, 122);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_stroke(cr);
    // These two lines meet the slanted edge from (80, 6) to (106, 32) to form the folded corner,
    // still in the outline's colour and width.
    cairo_move_to(cr, 80, 6);
    cairo_line_to(cr, 80, 32);
    cairo_line_to(cr, 106, 32);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
    // Gives five lines, at 50, 62, 74, 86 and 98, gathered in one path and stroked together after
    // the loop.
    for (int y = 50; y <= 104; y += 12) {
        cairo_move_to(cr, 36, y);
        cairo_line_to(cr, 94, y);
    }
    cairo_stroke(cr);
}

void folder(cairo_t* cr) {
    // The tab comes first, because the body, starting at 34, must cover its lower part down to 46.
    roundedPath(cr, 8, 22, 48, 24, 5);
    cairo_set_source_rgb(cr, 0.35, 0.6, 0.9);
    cairo_fill(cr);
    roundedPath(cr, 8, 34, 112, 80, 6);
    cairo_set_source_rgb(cr, 0.45, 0.7, 0.95);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.7);
    cairo_stroke(cr);
}

void hardDisk(cairo_t* cr) {
    roundedPath(cr, 8, 36, 112, 56, 8);
    cairo_set_source_rgb(cr, 0.72, 0.72, 0.75);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.32);
    cairo_stroke(cr);
    cairo_rectangle(cr, 20, 70, 56, 8);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.42);
    cairo_fill(cr);
    // Centred at 74, the middle of the slot, which spans 70 to 78.
    cairo_arc(cr, 100, 74, 6, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.1, 0.8, 0.2);
    cairo_fill(cr);
}

// The uploader: a dark grey brick with its green pulse line, and a white
// arrow rising out of it, the firmware going up.
void uploader(cairo_t* cr) {
    roundedPath(cr, 8, 30, 112, 84, 14);
    cairo_set_source_rgb(cr, 0.2, 0.24, 0.3);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    cairo_set_source_rgb(cr, 0.08, 0.1, 0.14);
    cairo_stroke(cr);
    // The pulse: flat, one beat, flat.
    cairo_move_to(cr, 18, 90);
    cairo_line_to(cr, 44, 90);
    cairo_line_to(cr, 52, 70);
    cairo_line_to(cr, 62, 106);
    cairo_line_to(cr, 70, 80);
    cairo_line_to(cr, 76, 90);
    cairo_line_to(cr, 110, 90);
    // Cairo reads width, join and cap when it strokes, so they may follow the path. The round caps
    // add 3 at each end, so the line spans 15 to 113, within the brick's 8 to 120.
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 0.2, 0.85, 0.35);
    cairo_stroke(cr);
    // The arrow: its head above the brick, its shaft into it.
    cairo_move_to(cr, 92, 4);
    cairo_line_to(cr, 118, 32);
    cairo_line_to(cr, 101, 32);
    cairo_line_to(cr, 101, 60);
    cairo_line_to(cr, 83, 60);
    cairo_line_to(cr, 83, 32);
    cairo_line_to(cr, 66, 32);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    // The round join set for the pulse still holds here and rounds the arrow's corners too.
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgb(cr, 0.08, 0.1, 0.14);
    cairo_stroke(cr);
}

// The surface starts out transparent, so whatever draw leaves unpainted stays see-through in the
// PNG. Returns false, after a message, if the file can't be written; both cairo objects are
// released either way.
bool write(void (*draw)(cairo_t*), const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    if (!written)
        std::fprintf(stderr, "drawicons: cannot write %s\n", path.c_str());
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the general count check, which would reject three arguments as wrong usage.
    if (argc == 3 && std::string(argv[1]) == "--application")
        return write(uploader, argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawicons <folder> | drawicons --application <file>\n");
        return 2;
    }
    // Each name becomes the file's base name, so "caut" is written as caut.png in the folder.
    struct {
        const char* name;
        void (*draw)(cairo_t*);
    } icons[] = {{"caut", caution},  {"stop", stop},   {"note", note},
                 {"docu", document}, {"fldr", folder}, {"hdsk", hardDisk}};
    // A failed icon doesn't stop the rest. Any number of failures gives exit code 1, which stays
    // distinct from 2 for wrong usage.
    int failures = 0;
    for (auto& icon : icons)
        if (!write(icon.draw, std::string(argv[1]) + "/" + icon.name + ".png"))
            failures++;
    return failures ? 1 : 0;
}
