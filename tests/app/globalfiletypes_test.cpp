// The file types the program knows by extension, with every library linked
// as the uploader links them: the XML files, the resource archives and the
// bitmaps; the types of presets, key files, archives, help, text and cursors
// are known to their own readers and dialogs only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/onetimeprocedure.h"
#include "containers/ffiletype.h"
#include "gui/graphics/ugraphicfilehandler.h"
#include "storage/fnpath.h"

using namespace Kestrovan;

namespace {

std::string nameFound(const char16* extension) {
    const FFileType* type = FFileType::findByExtension(extension);
    if (!type)
        return "-";
    String name(type->getName());
    name.narrow(65001);
    return name.chars8() ? name.chars8() : "";
}

// Whether each extension finds the type it should, after the start-up.
bool knownTypesAreTheRightOnes() {
    OneTimeProcedure::initializeAll(0);
    UGraphicFileHandler::registerBitmapFileHandler();
    struct Case {
        const char16* extension;
        // Null: some type (the bitmap type's name is its translation).
        const char* name;
    };
    const Case cases[] = {
        {u"xml", "XML File"}, {u"krf", "Kestrovan Resource File"},
        {u"bmp", nullptr},    {u"bin", "-"},
        {u"pxml", "-"},       {u"key", "-"},
        {u"chm", "-"},        {u"pdf", "-"},
        {u"txt", "-"},        {u"cur", "-"},
    };
    bool ok = true;
    for (const Case& c : cases) {
        std::string found = nameFound(c.extension);
        bool right = c.name ? found == c.name : found != "-";
        if (!right)
            std::fprintf(stderr, "%s\n", found.c_str());
        ok = ok && right;
    }
    FNPath path(ConstString(u"/tmp/settings.xml"), FPath::kFile);
    return ok && path.getFileType().getMacType() == 0;
}

TEST(GlobalFileTypes, OnlyTheXmlResourceAndBitmapTypesAreKnownByExtension) {
    // In a child process: the start-up registrations stay for the run.
    EXPECT_EXIT(std::exit(knownTypesAreTheRightOnes() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
