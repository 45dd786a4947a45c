// Geometry of the CoreGraphics stand-in: points, sizes, rectangles and affine
// transforms in floating point.
#pragma once

#include <algorithm>

// Plain value types for geometry in double precision, with inline makers that store their
// arguments unchanged and accessors that read a rectangle. A rectangle may carry a negative width
// or height: the maker keeps the sign, and the edge and extent accessors resolve it each time they
// are asked.
typedef double CGFloat;

struct CGPoint {
    CGFloat x;
    CGFloat y;
};
struct CGSize {
    CGFloat width;
    CGFloat height;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};
// x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    CGFloat a, b, c, d, tx, ty;
};

inline constexpr CGAffineTransform CGAffineTransformIdentity{1, 0, 0, 1, 0, 0};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) {
    return CGPoint{x, y};
}
inline CGSize CGSizeMake(CGFloat width, CGFloat height) {
    return CGSize{width, height};
}
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return CGRect{{x, y}, {width, height}};
}
inline CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d,
                                               CGFloat tx, CGFloat ty) {
    return CGAffineTransform{a, b, c, d, tx, ty};
}
// With a negative width the origin is the right edge: origin.x 10 and width -4 span 6 to 10, so
// this gives 6 and CGRectGetMaxX gives 10.
inline CGFloat CGRectGetMinX(CGRect r) {
    return std::min(r.origin.x, r.origin.x + r.size.width);
}
inline CGFloat CGRectGetMaxX(CGRect r) {
    return std::max(r.origin.x, r.origin.x + r.size.width);
}
inline CGFloat CGRectGetMinY(CGRect r) {
    return std::min(r.origin.y, r.origin.y + r.size.height);
}
inline CGFloat CGRectGetMaxY(CGRect r) {
    return std::max(r.origin.y, r.origin.y + r.size.height);
}
// Half of a signed width needs no special case: 10 with width -4 gives 8, the middle of 6 to 10.
inline CGFloat CGRectGetMidX(CGRect r) {
    return r.origin.x + r.size.width / 2;
}
inline CGFloat CGRectGetMidY(CGRect r) {
    return r.origin.y + r.size.height / 2;
}
inline CGFloat CGRectGetWidth(CGRect r) {
    return r.size.width < 0 ? -r.size.width : r.size.width;
}
inline CGFloat CGRectGetHeight(CGRect r) {
    return r.size.height < 0 ? -r.size.height : r.size.height;
}
