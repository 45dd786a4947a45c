#include "coregraphics/cgshadow.h"

#include <cmath>
#include <limits>
#include <vector>

#include "coregraphics/cgobjects.h"

namespace CGStandIn {

namespace {

// Small blurs, the common ones, convolve with the sampled Gaussian itself,
// cut off at three deviations, row by row so that the loops run over
// neighbouring pixels. Beyond kDirectDeviation that costs more per pixel
// than the box passes below, whose cost does not grow with the deviation.
constexpr double kDirectDeviation = 4;

int kernelRadius(double deviation) {
    return static_cast<int>(std::ceil(3 * deviation));
}

std::vector<float> gaussianKernel(double deviation) {
    int radius = kernelRadius(deviation);
    std::vector<float> kernel(2 * static_cast<size_t>(radius) + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; i++) sum += std::exp(-i * i / (2 * deviation * deviation));
    for (int i = -radius; i <= radius; i++)
        kernel[i + radius] =
            static_cast<float>(std::exp(-i * i / (2 * deviation * deviation)) / sum);
    return kernel;
}

// Adds each kernel weight times the input moved by its place; in holds
// radius zeros before and after its n values.
void convolveLine(const float* in, float* out, int n, const std::vector<float>& kernel) {
    int radius = static_cast<int>(kernel.size() / 2);
    std::fill(out, out + n, 0.0f);
    for (int j = -radius; j <= radius; j++) {
        float weight = kernel[j + radius];
        const float* from = in + j;
        for (int i = 0; i < n; i++) out[i] += weight * from[i];
    }
}

unsigned char toByte(float value) {
    return static_cast<unsigned char>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

void convolveMask(unsigned char* pixels, int width, int height, int stride, double deviation) {
    std::vector<float> kernel = gaussianKernel(deviation);
    int radius = kernelRadius(deviation);
    size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    std::vector<float> values(w * h), line(w + 2 * static_cast<size_t>(radius), 0.0f);
    for (size_t v = 0; v < h; v++) {
        const unsigned char* row = pixels + v * static_cast<size_t>(stride);
        std::copy(row, row + w, line.begin() + radius);
        convolveLine(line.data() + radius, values.data() + v * w, width, kernel);
    }
    // The columns a whole row at a time: each output row sums the rows
    // around it.
    std::vector<float> sum(w);
    for (int v = 0; v < height; v++) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int j = std::max(-radius, -v); j <= radius && v + j < height; j++) {
            float weight = kernel[j + radius];
            const float* from = values.data() + (v + j) * w;
            for (size_t u = 0; u < w; u++) sum[u] += weight * from[u];
        }
        unsigned char* row = pixels + v * static_cast<size_t>(stride);
        for (size_t u = 0; u < w; u++) row[u] = toByte(sum[u]);
    }
}

// Larger blurs approximate the Gaussian by three passes of an extended box
// filter in each direction: a box of radius r whose two next neighbours also count,
// weighted by tail (0 to 1). A plain box of radius r has the variance
// r (r + 1) / 3, so plain boxes only reach a few deviations; the tail fills
// the steps between them, and three passes of a third of the variance each
// come within a few per cent of the Gaussian's shape.
constexpr int kPasses = 3;

struct BoxPass {
    int radius;
    double tail;
    double scale;  // 1 over the weights' sum
};

BoxPass boxPassFor(double variance) {
    int r = static_cast<int>(std::floor((std::sqrt(12 * variance + 1) - 1) / 2));
    if (r < 0)
        r = 0;
    while ((r + 1) * (r + 2) / 3.0 <= variance) r++;
    while (r > 0 && r * (r + 1) / 3.0 > variance) r--;
    double plain = r * (r + 1) / 3.0;
    double next = (r + 1.0) * (r + 1.0);
    double tail = (2 * r + 1) * (variance - plain) / (2 * (next - variance));
    return {r, tail, 1 / (2 * r + 1 + 2 * tail)};
}

int passReach(const BoxPass& pass) {
    return pass.radius + (pass.tail > 0 ? 1 : 0);
}

// One pass over n values with a running sum. Both lines hold zeros for
// radius + 1 values before and after their n.
void boxLine(const double* in, double* out, int n, const BoxPass& pass) {
    int r = pass.radius;
    double sum = 0;
    for (int j = -r; j <= r; j++) sum += in[j];
    for (int i = 0; i < n; i++) {
        out[i] = (sum + pass.tail * (in[i - r - 1] + in[i + r + 1])) * pass.scale;
        sum += in[i + r + 1] - in[i - r];
    }
}

// Blurs n values, using both lines; answers the one holding the result.
const double* blurLine(double* values, double* scratch, int n, const BoxPass& pass) {
    for (int p = 0; p < kPasses; p++) {
        boxLine(values, scratch, n, pass);
        std::swap(values, scratch);
    }
    return values;
}

// Rectangles in Cairo's device space.
struct Box {
    double x1, y1, x2, y2;
    bool empty() const { return !(x1 < x2 && y1 < y2); }
    Box grown(double by) const { return {x1 - by, y1 - by, x2 + by, y2 + by}; }
    Box moved(double dx, double dy) const { return {x1 + dx, y1 + dy, x2 + dx, y2 + dy}; }
    Box within(const Box& o) const {
        return {std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2)};
    }
};

// The device-space bounds of a user-space box (x1, y1, x2, y2).
Box deviceBounds(cairo_t* cr, const double* user) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    Box box{inf, inf, -inf, -inf};
    for (int corner = 0; corner < 4; corner++) {
        double x = user[corner & 1 ? 2 : 0], y = user[corner & 2 ? 3 : 1];
        cairo_user_to_device(cr, &x, &y);
        box = {std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
    }
    return box;
}

Box clipExtents(cairo_t* cr) {
    Box box;
    cairo_clip_extents(cr, &box.x1, &box.y1, &box.x2, &box.y2);
    return box;
}

// The group's coverage copied into an 8-bit alpha image of the region,
// placed by its device offset where the region lies in device space.
cairo_surface_t* alphaImage(cairo_pattern_t* group, int x, int y, int width, int height) {
    cairo_surface_t* surface = nullptr;
    if (cairo_pattern_get_surface(group, &surface) != CAIRO_STATUS_SUCCESS || !surface)
        return nullptr;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_surface_set_device_offset(image, -x, -y);
    cairo_t* copy = cairo_create(image);
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(copy, surface, 0, 0);
    cairo_paint(copy);
    cairo_destroy(copy);
    return image;
}

// A hard shadow: the drawing once more, moved by the offset, in the shadow
// colour at the drawing's alpha.
void hardShadow(CGContextObject* context, const CGFloat* colour, double dx, double dy,
                const cairo_path_t* path, ShadowDraw draw) {
    cairo_t* cr = context->cairo;
    cairo_matrix_t user, shifted;
    cairo_get_matrix(cr, &user);
    cairo_save(cr);
    cairo_matrix_init_translate(&shifted, dx, dy);
    cairo_matrix_multiply(&shifted, &user, &shifted);
    cairo_set_matrix(cr, &shifted);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    const CGFloat* shadow = context->state.shadowColor;
    CGFloat shade[4] = {shadow[0], shadow[1], shadow[2], shadow[3] * colour[3]};
    draw(shade);
    cairo_restore(cr);
}

// A soft shadow: the drawing's coverage drawn into an alpha group, blurred
// and painted in the shadow colour at the offset. Only the region whose
// blur can reach the visible part of the shadow is drawn and blurred: the
// shape's bounds and the clip moved back by the offset, each grown by the
// blur's reach. The group holds the part of it within the target surface
// (the shape beyond the surface's edges casts nothing); the blur runs over
// the whole region, so that the shadow near those edges fades as it
// should. The current clip then cuts the shadow as it cuts the drawing.
void softShadow(CGContextObject* context, const CGFloat* colour, const double* bounds, double dx,
                double dy, double deviation, const cairo_path_t* path, ShadowDraw draw) {
    cairo_t* cr = context->cairo;
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    int reach = blurReach(deviation);
    // One more pixel for antialiasing past the shape's exact bounds.
    Box shape = deviceBounds(cr, bounds).grown(1);
    cairo_identity_matrix(cr);
    Box visible = clipExtents(cr);
    cairo_set_matrix(cr, &user);
    Box region = shape.grown(reach).within(visible.moved(-dx, -dy).grown(reach));
    if (shape.empty() || visible.empty() || region.empty())
        return;

    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    // Nothing to cast unless the region meets the surface; then it lies
    // within the surface grown by the clip's size and the reach.
    if (region.within(clipExtents(cr)).empty()) {
        cairo_restore(cr);
        return;
    }
    int x = static_cast<int>(std::floor(region.x1)), y = static_cast<int>(std::floor(region.y1));
    int width = static_cast<int>(std::ceil(region.x2)) - x;
    int height = static_cast<int>(std::ceil(region.y2)) - y;
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_set_matrix(cr, &user);
    cairo_append_path(cr, path);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    CGFloat coverage[4] = {0, 0, 0, colour[3]};
    draw(coverage);
    cairo_pattern_t* group = cairo_pop_group(cr);
    cairo_restore(cr);

    cairo_surface_t* mask = alphaImage(group, x, y, width, height);
    cairo_pattern_destroy(group);
    if (!mask)
        return;
    cairo_surface_flush(mask);
    blurMask(cairo_image_surface_get_data(mask), width, height,
             cairo_image_surface_get_stride(mask), deviation);
    cairo_surface_mark_dirty(mask);
    const CGFloat* shadow = context->state.shadowColor;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, shadow[0], shadow[1], shadow[2], shadow[3]);
    cairo_mask_surface(cr, mask, dx, dy);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

}  // namespace

double shadowDeviation(CGFloat blur) {
    // The blur is the width of the shadow's soft edge on either side of the
    // shape's edge; a Gaussian fades out within about two deviations, so the
    // deviation is half the blur. Larger deviations are capped: they would
    // only cost time and memory for a shadow too faint to see.
    if (!(blur > 0))
        return 0;
    return std::min(blur / 2, kMaxShadowDeviation);
}

int blurReach(double deviation) {
    if (!(deviation > 0))
        return 0;
    if (deviation <= kDirectDeviation)
        return kernelRadius(deviation);
    return kPasses * passReach(boxPassFor(deviation * deviation / kPasses));
}

void blurMask(unsigned char* pixels, int width, int height, int stride, double deviation) {
    if (!pixels || width <= 0 || height <= 0 || !(deviation > 0))
        return;
    if (deviation <= kDirectDeviation)
        return convolveMask(pixels, width, height, stride, deviation);
    BoxPass pass = boxPassFor(deviation * deviation / kPasses);
    size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    std::vector<double> values(w * h);
    // Two lines with their zeros either side.
    size_t pad = static_cast<size_t>(pass.radius) + 1, length = std::max(w, h) + 2 * pad;
    std::vector<double> buffers(2 * length, 0.0);
    double* line = buffers.data() + pad;
    double* scratch = buffers.data() + length + pad;
    for (size_t v = 0; v < h; v++) {
        const unsigned char* row = pixels + v * static_cast<size_t>(stride);
        std::copy(row, row + w, line);
        const double* blurred = blurLine(line, scratch, width, pass);
        std::copy(blurred, blurred + w, values.begin() + v * w);
    }
    // The rows left values past a shorter column's end: the lines start clear.
    std::fill(buffers.begin(), buffers.end(), 0.0);
    for (size_t u = 0; u < w; u++) {
        for (size_t v = 0; v < h; v++) line[v] = values[v * w + u];
        const double* blurred = blurLine(line, scratch, height, pass);
        for (size_t v = 0; v < h; v++) {
            double value = std::round(blurred[v]);
            pixels[v * static_cast<size_t>(stride) + u] =
                static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
        }
    }
}

void drawShadow(CGContextObject* context, const CGFloat* colour, const double* bounds,
                ShadowDraw draw) {
    const CGDrawState& state = context->state;
    // The offset is in base space, y up: Cairo's device space runs v down.
    double dx = state.shadowOffset.width, dy = -state.shadowOffset.height;
    if (!(state.shadowColor[3] > 0) || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    cairo_t* cr = context->cairo;
    cairo_path_t* path = cairo_copy_path(cr);
    double deviation = shadowDeviation(state.shadowBlur);
    if (deviation > 0)
        softShadow(context, colour, bounds, dx, dy, deviation, path, draw);
    else
        hardShadow(context, colour, dx, dy, path, draw);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

}  // namespace CGStandIn
