// The named cursors reach the window system's cursors once the event
// handler exists: a built-in name gives a cursor of its system kind, and a
// cursor file gives a cursor of its planes.
#include "frame/mac/cursorservices.h"

#include <gtest/gtest.h>

#include "appkit/nsapplication.h"
#include "appkit/nscursor.h"
#include "appkit/nsoffscreenbackend.h"
#include "containers/fmemorystream.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoaplatformcursor.h"
#include "gui/views/ucursor.h"
#include "support/recordingplatformcursor.h"

using namespace Kestrovan;

TEST(CursorServices, NamedCursorsAreWindowSystemCursors) {
    NSOffscreenBackend backend;
    NSSetWindowBackend(&backend);
    CocoaEventHandler::instance();
    UCursor::platform() = UCursorPlatform();
    installCursorServices();

    UCursor* beam = UCursor::findCursor("beam");
    ASSERT_NE(beam, nullptr);
    auto* platformCursor = static_cast<CocoaPlatformCursor*>(beam->getPlatformCursor());
    EXPECT_EQ(platformCursor->getCursor(), NSCursor::IBeamCursor());

    KestrovanTest::CursorFileEntry entry;
    entry.hotX = 4;
    entry.transparency[0] = 0x80;
    std::vector<uint8> bytes = KestrovanTest::writeCursorFile({entry});
    auto* stream = new FMemoryStream;
    stream->writeRaw(bytes.data(), int64(bytes.size()));
    stream->rewind();
    stream->setFileType(UCursor::getFileType());
    UCursor* read = UCursor::loadFromResource(stream);
    stream->dropReference();
    ASSERT_NE(read, nullptr);
    EXPECT_NE(static_cast<CocoaPlatformCursor*>(read->getPlatformCursor())->getCursor(), nullptr);
    read->dropReference();

    UCursor::releaseRegistry();
    UCursor::platform() = UCursorPlatform();
    NSRunLoop::currentRunLoop()->cancelAllPerforms();
    NSSetWindowBackend(nullptr);
}
