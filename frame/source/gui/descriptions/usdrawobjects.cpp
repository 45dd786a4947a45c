/*
 * Lets scripts draw and measure through wrapper objects for a draw port, a view, a bitmap and a
 * rect. Each class has a static table of numbered properties and methods, and the numbers come
 * back as the ids that its getProperty, setProperty and invokeMethod switch on, so table and
 * switch must change together. Arguments arrive as an untyped list whose length is checked before
 * an entry is read. The wrappers meet in two calls: drawBitmap takes a Bitmap object, and
 * getSection takes a Rect and returns a new Bitmap. Port and bitmap are reference counted, while
 * the rect is held by value.
 */
#include "gui/descriptions/usdrawobjects.h"

#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/upen.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uview.h"

namespace Kestrovan {

namespace {

// C++ has no zero-length arrays, so an empty table holds one entry marked by kScriptPlaceholderId.
// countOf therefore gives 1 for it, not 0.
constexpr ScriptPropertyInfo kNoProperties[] = {{kScriptPlaceholderId, {}, "", 0}};
constexpr ScriptMethodInfo kNoMethods[] = {{kScriptPlaceholderId, {}, "", 0, 0}};

// The number after each name matches the least argument count that invokeMethod asks for under
// that id.
constexpr ScriptMethodInfo kPortMethods[] = {{0, {}, "lineTo", 2, 0},
                                             {1, {}, "moveTo", 2, 0},
                                             {2, {}, "setPen", 1, 0},
                                             {3, {}, "drawString", 3, 0},
                                             {4, {}, "drawBitmap", 3, 0}};
constexpr ScriptPropertyInfo kViewProperties[] = {
    {0, {}, "title", 0}, {1, {}, "width", 0}, {2, {}, "height", 0}};
constexpr ScriptPropertyInfo kBitmapProperties[] = {{0, {}, "width", 0}, {1, {}, "height", 0}};
constexpr ScriptMethodInfo kBitmapMethods[] = {{0, {}, "getSection", 1, 0}};
constexpr ScriptPropertyInfo kRectProperties[] = {{0, {}, "left", 0},  {1, {}, "top", 0},
                                                  {2, {}, "right", 0}, {3, {}, "bottom", 0},
                                                  {4, {}, "width", 0}, {5, {}, "height", 0}};
constexpr ScriptMethodInfo kRectMethods[] = {{0, {}, "set", 4, 0}};

// Takes the array by reference so that its length is deduced; a plain pointer would not compile.
template <class T, int32 N>
constexpr int32 countOf(const T (&)[N]) {
    return N;
}

ScriptArgs* argumentsOf(void* arguments) {
    return static_cast<ScriptArgs*>(arguments);
}

// A null list or one without values counts as empty, so a caller that tests the count first need
// not test the pointer.
int32 argumentCount(const ScriptArgs* arguments) {
    return arguments && arguments->values ? arguments->count : 0;
}

// Reads two entries, first and first + 1, without a check: the caller must have made sure that
// both exist.
Point pointOf(const ScriptArgs* arguments, int32 first) {
    return Point(scriptInt32(arguments->at(first)), scriptInt32(arguments->at(first + 1)));
}

}  // namespace

const char* USObject::getName() {
    const ScriptClassInfo* info = getClassInfo();
    return info ? info->name : "";
}

// With owned set, the caller's reference is given up on both paths: it is dropped when there is no
// result to fill, else passed on with the value.
void setScriptObjectResult(VariantValue* result, USObject* object, bool owned) {
    if (!result) {
        if (owned)
            object->dropReference();
        return;
    }
    result->empty();
    result->setObject(static_cast<CmObject*>(object));
    // Has to follow setObject, since it replaces the type with one that also carries the owner
    // flag.
    if (owned)
        result->type = static_cast<uint16>(VariantValue::kObject | VariantValue::kOwner);
}

// --- Port ---------------------------------------------------------------------------

const ScriptClassInfo USDrawDevice::classInfo = {"Port", &USDrawDevice::create,
                                                 countOf(kNoProperties), kNoProperties,
                                                 countOf(kPortMethods), kPortMethods};

IScriptObject* USDrawDevice::create(ScriptArgs*) {
    return (new USDrawDevice)->scriptInterface();
}

// Takes over the caller's reference without adding one; the reference to the earlier port is
// dropped here.
void USDrawDevice::bind(UDrawPort* newPort) {
    if (port)
        port->dropReference();
    port = newPort;
}

// Only a missing port gives kResultFalse. Too few arguments, a wrong object or an unknown id draw
// nothing and still return kResultOk.
int32 USDrawDevice::invokeMethod(int32 method, void* arguments, VariantValue*) {
    if (!port)
        return kResultFalse;
    const ScriptArgs* args = argumentsOf(arguments);
    int32 count = argumentCount(args);
    switch (method) {
        case 0:
            if (count >= 2)
                port->lineTo(UPoint(pointOf(args, 0).h, pointOf(args, 0).v));
            break;
        case 1:
            if (count >= 2)
                port->moveTo(UPoint(pointOf(args, 0).h, pointOf(args, 0).v));
            break;
        case 2:
            if (count >= 1) {
                const VariantValue* value = args->at(0);
                UColor color;
                // A value of another kind leaves the colour as constructed, and the pen is set all
                // the same.
                if (value->kind() == VariantValue::kInteger) {
                    auto v = static_cast<uint32>(value->intValue);
                    // The lowest byte is the first channel, and each byte moves to the high half
                    // of 16 bits: 0xFF8040 gives 0x4000, 0x8000 and 0xFF00. The middle byte
                    // already sits there, so it is only masked.
                    color.setChannels(static_cast<uint16>((v & 0xFF) << 8),
                                      static_cast<uint16>(v & 0xFF00),
                                      static_cast<uint16>(((v >> 16) & 0xFF) << 8));
                }
                port->setPen(UPen(color));
            }
            break;
        case 3:
            if (count >= 3) {
                String text = scriptText(args->at(0));
                Point at = pointOf(args, 1);
                port->drawString(text.chars16(), UPoint(at.h, at.v));
            }
            break;
        case 4:
            // The class name is tested before the cast to USBitmap, which does no check of its
            // own.
            if (count >= 3)
                if (IScriptObject* object = scriptObjectOfClass(args->at(0), "Bitmap"))
                    if (UBitmap* bitmap = static_cast<USBitmap*>(object)->getBitmap()) {
                        Point at = pointOf(args, 1);
                        port->drawBitmap(bitmap, UPoint(at.h, at.v), 3);
                    }
            break;
        default:
            break;
    }
    return kResultOk;
}

// --- View ---------------------------------------------------------------------------

const ScriptClassInfo USView::classInfo = {"View", &USView::create, countOf(kViewProperties),
                                           kViewProperties, countOf(kNoMethods), kNoMethods};

IScriptObject* USView::create(ScriptArgs*) {
    return (new USView)->scriptInterface();
}

// Only the title can be set; a write to width or height is accepted with kResultOk and changes
// nothing.
int32 USView::setProperty(uint32 id, const VariantValue* value) {
    if (!view)
        return kResultFalse;
    if (id == 0) {
        String title = scriptText(value);
        view->setTitle(title.chars16());
    }
    return kResultOk;
}

int32 USView::getProperty(uint32 id, VariantValue* value) {
    if (!view)
        return kResultFalse;
    if (!value)
        return kResultOk;
    switch (id) {
        case 0:
            value->empty();
            value->setString16(view->getTitle());
            break;
        case 1:
            value->empty();
            value->setInt(view->getWidth());
            break;
        case 2:
            value->empty();
            value->setInt(view->getHeight());
            break;
        default:
            break;
    }
    return kResultOk;
}

// --- Bitmap -------------------------------------------------------------------------

const ScriptClassInfo USBitmap::classInfo = {"Bitmap", &USBitmap::create,
                                             countOf(kBitmapProperties), kBitmapProperties,
                                             countOf(kBitmapMethods), kBitmapMethods};

// Missing arguments fall back to a width and height of 1 and a depth of 0, so a call with none
// makes a 1 by 1 bitmap.
IScriptObject* USBitmap::create(ScriptArgs* arguments) {
    int32 count = argumentCount(arguments);
    int32 width = count >= 1 ? scriptInt32(arguments->at(0)) : 1;
    int32 height = count >= 2 ? scriptInt32(arguments->at(1)) : 1;
    int32 depth = count >= 3 ? scriptInt32(arguments->at(2)) : 0;
    auto* bitmap = new UDIBitmap(Point(width, height), depth);
    auto* object = new USBitmap(bitmap);
    // The wrapper added its own reference, so the one from new is dropped and the bitmap lives as
    // long as the wrapper needs it.
    bitmap->dropReference();
    return object->scriptInterface();
}

// Adds a reference of its own, which the destructor drops; the caller keeps and must release its
// own. Null is allowed.
USBitmap::USBitmap(UBitmap* bitmap) : bitmap(bitmap) {
    if (bitmap)
        bitmap->addReference();
}

USBitmap::~USBitmap() {
    if (bitmap)
        bitmap->dropReference();
}

int32 USBitmap::getProperty(uint32 id, VariantValue* value) {
    if (!bitmap || id > 1)
        return FScriptObject::getProperty(id, value);
    if (value) {
        value->empty();
        value->setInt(id == 0 ? bitmap->getWidth() : bitmap->getHeight());
    }
    return kResultOk;
}

int32 USBitmap::invokeMethod(int32 method, void* arguments, VariantValue* result) {
    const ScriptArgs* args = argumentsOf(arguments);
    if (method != 0 || !bitmap || argumentCount(args) < 1)
        return kResultFalse;
    IScriptObject* object = scriptObjectOfClass(args->at(0), "Rect");
    if (!object)
        return kResultFalse;
    const URect& rect = static_cast<USRect*>(object)->getRect();
    // An empty or reversed rect is refused before a section is made: left 10 with right 10 fails.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return kResultFalse;
    UBitmap* part = bitmap->createSection(rect);
    if (!part)
        return kResultFalse;
    auto* section = new USBitmap(part);
    part->dropReference();
    // The new wrapper's only reference goes to the result, or is dropped if the script wants none.
    setScriptObjectResult(result, section, true);
    return kResultOk;
}

// --- Rect ---------------------------------------------------------------------------

const ScriptClassInfo USRect::classInfo = {"Rect", &USRect::create, countOf(kRectProperties),
                                           kRectProperties, countOf(kRectMethods), kRectMethods};

IScriptObject* USRect::create(ScriptArgs* arguments) {
    URect rect;
    // Only called once the count is known to be 2 or 4, so the list is not null there.
    auto side = [arguments](int32 index) { return scriptInt32(arguments->at(index)); };
    switch (argumentCount(arguments)) {
        case 2:
            // Two arguments are a size from the origin: 30 and 20 give 0, 0, 30, 20. Counts other
            // than 2 and 4 keep the default rect.
            rect = URect(0, 0, side(0), side(1));
            break;
        case 4:
            rect = URect(side(0), side(1), side(2), side(3));
            break;
        default:
            break;
    }
    return (new USRect(rect))->scriptInterface();
}

int32 USRect::setProperty(uint32 id, const VariantValue* value) {
    // Keeps a fraction that scriptInt32 would have to convert too early; a null or a value that is
    // no number counts as 0.
    auto number = [value]() {
        if (value && value->kind() == VariantValue::kInteger)
            return static_cast<double>(value->intValue);
        if (value && value->kind() == VariantValue::kFloat)
            return value->floatValue;
        return 0.0;
    };
    switch (id) {
        case 0:
            rect.left = scriptInt32(value);
            break;
        case 1:
            rect.top = scriptInt32(value);
            break;
        case 2:
            rect.right = scriptInt32(value);
            break;
        case 3:
            rect.bottom = scriptInt32(value);
            break;
        case 4:
        case 5: {
            // Width and height are not stored but move the right or bottom side: with left 10, a
            // width of 25 sets right to 35. The sum is made as a double, so it cannot overflow
            // int32 before the conversion. Setting left or top alone leaves the opposite side in
            // place and so changes the size.
            VariantValue sum;
            sum.setFloat((id == 4 ? rect.left : rect.top) + number());
            (id == 4 ? rect.right : rect.bottom) = scriptInt32(&sum);
            break;
        }
        default:
            break;
    }
    return kResultOk;
}

int32 USRect::getProperty(uint32 id, VariantValue* value) {
    int32 sides[] = {rect.left,  rect.top, rect.right, rect.bottom, rect.right - rect.left,
                     rect.bottom - rect.top};
    // The id is unsigned, so this one test keeps the index below within the six entries.
    if (id >= 6)
        return FScriptObject::getProperty(id, value);
    if (value) {
        value->empty();
        value->setInt(sides[id]);
    }
    return kResultOk;
}

// Sets all four sides together; with fewer than four arguments the rect stays as it was, and the
// call still returns kResultOk.
int32 USRect::invokeMethod(int32 method, void* arguments, VariantValue*) {
    const ScriptArgs* args = argumentsOf(arguments);
    if (method == 0 && argumentCount(args) >= 4)
        rect = URect(scriptInt32(args->at(0)), scriptInt32(args->at(1)), scriptInt32(args->at(2)),
                     scriptInt32(args->at(3)));
    return kResultOk;
}

}  // namespace Kestrovan
