// Fonts of the CoreText stand-in, on Pango and fontconfig: fonts by family
// name and size, their symbolic traits and copies with other traits, and
// their metrics. Sizes are in pixels (Pango runs at 72 dots per inch here, so
// a point is a pixel).
//
// The Mac family names that the framework uses map to installed DejaVu
// families through one table (CTFontMapFamilyName), so metrics and pictures
// are the same on every machine; other names go to fontconfig as they are.
#pragma once

#include <string>

#include "corefoundation/cfstring.h"
#include "coregraphics/cggeometry.h"

struct CTFontObject;
typedef const CTFontObject* CTFontRef;

typedef uint32_t CTFontSymbolicTraits;
enum : CTFontSymbolicTraits {
    kCTFontItalicTrait = 1 << 0,
    kCTFontBoldTrait = 1 << 1,
    kCTFontExpandedTrait = 1 << 5,
    kCTFontCondensedTrait = 1 << 6,
    kCTFontMonoSpaceTrait = 1 << 10,
};

// The installed family that stands for a family name: the table's DejaVu
// family for the Mac names (case ignored; an empty name is the system font),
// the name itself otherwise.
std::string CTFontMapFamilyName(const std::string& name);

// A font of the family at the size (12 when size is 0), with the matrix
// applied to its glyphs when one is given (x' = a x + c y, y up). Null for a
// null name.
CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform* matrix);
// A font of the same family with the traits of mask set as in value; null
// when no face of the family has those traits. A size of 0 keeps the size;
// a null matrix keeps the font's.
CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size,
                                             const CGAffineTransform* matrix,
                                             CTFontSymbolicTraits value, CTFontSymbolicTraits mask);
// The traits of the face that was found.
CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font);
// The installed family of the face that was found.
CFStringRef CTFontCopyFamilyName(CTFontRef font);
CGFloat CTFontGetSize(CTFontRef font);
CGAffineTransform CTFontGetMatrix(CTFontRef font);

// Metrics in pixels at the font's size; the slant angle in degrees
// (negative leans right), the underline position below the baseline negative.
CGFloat CTFontGetAscent(CTFontRef font);
CGFloat CTFontGetDescent(CTFontRef font);
CGFloat CTFontGetLeading(CTFontRef font);
CGFloat CTFontGetCapHeight(CTFontRef font);
CGFloat CTFontGetXHeight(CTFontRef font);
CGFloat CTFontGetSlantAngle(CTFontRef font);
CGFloat CTFontGetUnderlinePosition(CTFontRef font);
CGFloat CTFontGetUnderlineThickness(CTFontRef font);
