#include "PumpFixture.h"
#include "SelfUpdateFixture.h"

namespace quarvel::app::test {

TEST(PumpUpdate, WithoutACellTheUpdateIsNeverLookedAt)
{
    PumpFixture app;
    app.pump();
    EXPECT_FALSE(app.update.handled);
    EXPECT_FALSE(app.update.installation);
}

TEST(PumpUpdate, AnUndecidedStatusIsLookedAtEachFrameAndUpToDateEndsIt)
{
    PumpFixture app;
    app.update.status = std::make_shared<UpdateStatusCell>();
    app.pump();
    app.pump();
    EXPECT_FALSE(app.update.handled);
    app.update.status->store(UpdateStatus::UpToDate);
    app.pump();
    EXPECT_TRUE(app.update.handled);
    // The cell is not taken again.
    app.update.status->store(UpdateStatus::Available);
    app.pump();
    EXPECT_EQ(app.update.status->take(), UpdateStatus::Available);
    EXPECT_FALSE(app.update.installation);
}

TEST(PumpUpdate, ABuildWithoutAKeyTakesAnAvailableUpdateAsHandled)
{
    PumpFixture app;
    app.update.status = std::make_shared<UpdateStatusCell>();
    app.update.status->store(UpdateStatus::Available);
    app.pump();
    EXPECT_TRUE(app.update.handled);
    EXPECT_FALSE(app.update.installation);
}

TEST(PumpUpdate, UnsavedDocumentsAreAskedAboutBeforeTheHandOver)
{
    SelfUpdateFixture fixture;
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha");
    app.editor.queue_request(a, typing("unsaved "));
    ASSERT_EQ(app.editor.drain(), 1u);
    app.update.status = std::make_shared<UpdateStatusCell>();
    app.update.status->store(UpdateStatus::Available);
    app.update.setup = fixture.setup();
    app.pump_until([&] { return fixture.restart_answer.has_value(); });
    EXPECT_TRUE(app.update.handled);
    for (int frame = 0; frame < 3; ++frame)
        app.pump();
    EXPECT_TRUE(fixture.started.empty());
    (*fixture.restart_answer)(RestartChoice::Later);
    app.pump();
    ASSERT_TRUE(app.update.installation);
    EXPECT_TRUE(fixture.started.empty());
    // The orderly exit installs without a restart; the document was never touched.
    install_update_at_exit(app.update);
    ASSERT_EQ(fixture.started.size(), 1u);
    EXPECT_EQ(fixture.started[0].back(), updater_no_restart);
    EXPECT_EQ(fixture.exits, 0);
    EXPECT_EQ(body_text(a), "unsaved alpha");
}

TEST(PumpUpdate, WithoutUnsavedWorkTheUpdateHandsOverAtOnce)
{
    SelfUpdateFixture fixture;
    PumpFixture app;
    app.open("/docs/a.docx", "alpha");
    app.update.status = std::make_shared<UpdateStatusCell>();
    app.update.status->store(UpdateStatus::Available);
    app.update.setup = fixture.setup();
    app.pump_until([&] { return app.update.handled && !app.update.installation; });
    EXPECT_EQ(fixture.started.size(), 1u);
    EXPECT_EQ(fixture.exits, 1);
    EXPECT_EQ(fixture.clean_exit_writes, (std::vector<bool> { true }));
    EXPECT_FALSE(fixture.restart_answer);
}

}
