/*
 * Checks that a message carries its own copy of an object, clones it deeply, and saves in a form
 * that a plain FMessage can load.
 */
#include "components/nmessage.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "containers/cmstring.h"
#include "containers/fmemorystream.h"
#include "storage/fsimplearchive.h"

using namespace Kestrovan;

TEST(NMessage, CarriesAnObjectOfItsOwnAndSavesAsAMessage) {
    CmString text("carried");
    auto* message = new NMessage("Note", &text);
    ASSERT_NE(message->getCarried(), nullptr);
    // The original is a local, so the message must not refer to it.
    EXPECT_NE(message->getCarried(), &text);
    EXPECT_TRUE(message->getCarried()->isEqual(&text));
    message->setInt("n", 5);

    NMessage* copy = message->clone();
    EXPECT_NE(copy->getCarried(), message->getCarried());
    EXPECT_TRUE(copy->getCarried()->isEqual(&text));
    EXPECT_EQ(copy->getInt("n"), 5);
    copy->dropReference();

    FMemoryStream stream;
    {
        // The writer ends with this scope, before the stream is rewound and read.
        FSimpleArchive writer(&stream, FArchive::kWriting);
        ASSERT_TRUE(message->save(writer));
    }
    stream.seek(0, 0);
    FMessage read;
    FSimpleArchive reader(&stream, FArchive::kReading);
    ASSERT_TRUE(read.load(reader));
    EXPECT_TRUE(read.isMessage("Note"));
    EXPECT_EQ(read.getInt("n"), 5);
    message->dropReference();

    // The class registry must know the name, and the result must count as an FMessage.
    FObject* made = ClassFactory::instance()->createByName("NMessage");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isOfClass("FMessage", true));
    made->dropReference();
}
