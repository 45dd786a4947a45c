// The editing application's current action processor: an editor's own while
// it is active, else the default processor, else the global one; and its
// class test.
#include "edit/application/gapplication.h"

#include <gtest/gtest.h>

#include "containers/iptr.h"

using namespace Kestrovan;

TEST(GApplication, TheCurrentProcessorFallsBackToTheDefaultThenTheGlobalOne) {
    GApplication application;
    EXPECT_TRUE(application.isOfClass("GApplication", false));
    EXPECT_TRUE(application.isOfClass("UApplication", true));
    EXPECT_FALSE(application.isOfClass("UApplication", false));

    GActionProcessorBase* global = GActionProcessorBase::getGlobalProcessor();
    Held<GActionProcessor> globalOwn(new GActionProcessor);
    GActionProcessorBase::setGlobalProcessor(globalOwn.get());
    Held<GActionProcessor> editor(new GActionProcessor), fallback(new GActionProcessor);

    application.setCurrentActionProcessor(editor.get());
    EXPECT_EQ(application.getCurrentActionProcessor(), editor.get());
    application.setCurrentActionProcessor(nullptr);
    EXPECT_EQ(application.getCurrentActionProcessor(), globalOwn.get());

    application.setDefaultActionProcessor(fallback.get());
    EXPECT_EQ(application.getCurrentActionProcessor(), fallback.get())
        << "the default replaces the global one";
    application.setCurrentActionProcessor(editor.get());
    application.setCurrentActionProcessor(nullptr);
    EXPECT_EQ(application.getCurrentActionProcessor(), fallback.get());
    application.setDefaultActionProcessor(nullptr);
    EXPECT_EQ(application.getCurrentActionProcessor(), globalOwn.get());

    GActionProcessorBase::setGlobalProcessor(global);
}
