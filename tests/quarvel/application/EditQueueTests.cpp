#include "PumpFixture.h"
#include "quarvel/uis/bars/FindBar.h"

#include <gtest/gtest.h>

namespace quarvel::app::test {

namespace {

// The find bar's state after a search of the document.
void searched(document::SearchState& find, DocumentHandle const& handle, std::string query, std::string replacement)
{
    find.query = std::move(query);
    find.replacement = std::move(replacement);
    find.current = 0;
    std::vector<document::DocumentSearchResults> found;
    found.push_back(find.search(handle, find.query));
    find.results = std::move(found);
}

}

// Replace, Replace All, the assistant's edit and typed text each go through the editor's queue:
// nothing changes until the queue is drained, and each is one step of the one history, undone
// in the order they came.
TEST(EditQueue, EveryEditSourceIsOneStepOfTheSameHistory)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha beta alpha");
    document::SearchState find;

    searched(find, a, "alpha", "A");
    FindBar::replace_next(find, app.editor);
    EXPECT_EQ(app.editor.queued(), 1u);
    EXPECT_EQ(body_text(a), "alpha beta alpha") << "Replace changed the document outside the queue";
    EXPECT_EQ(app.editor.drain(), 1u);
    EXPECT_EQ(body_text(a), "A beta alpha");

    searched(find, a, "ta", "TTA");
    FindBar::replace_all(find, app.editor);
    EXPECT_EQ(app.editor.queued(), 1u);
    EXPECT_EQ(body_text(a), "A beta alpha") << "Replace All changed the document outside the queue";
    EXPECT_EQ(app.editor.drain(), 1u);
    EXPECT_EQ(body_text(a), "A beTTA alpha");

    // The assistant's edit, read at the document's count now, goes in as the pump takes it,
    // after the typing queued before it.
    app.editor.queue_typing(a, cursor::EditOp(cursor::edit::InsertStyledText { std::nullopt, "!" }));
    auto agent = app.begin_run();
    agent.send(tool_result_with("call-1", edit_action(0, "agent ", a.read()->change_count() + 1)));
    app.pump();
    EXPECT_EQ(app.editor.queued(), 0u);
    std::string const edited = body_text(a);
    EXPECT_TRUE(edited.starts_with("agent ")) << edited;
    EXPECT_NE(edited.find('!'), std::string::npos) << edited;

    ASSERT_TRUE(a.read()->history);
    EXPECT_EQ(a.read()->history->position(), 4u);
    std::vector<std::string> const steps_back { edited.substr(6), "A beTTA alpha", "A beta alpha", "alpha beta alpha" };
    // Undo takes back the assistant's edit, the typing, Replace All and Replace.
    ASSERT_EQ(steps_back.size(), 4u);
    for (auto const& text : steps_back) {
        document::undo(*a.write());
        EXPECT_EQ(body_text(a), text);
    }
}

// A request made from the text as it stood is dropped when an edit queued before it changed
// its document; the find bar lets the edits before it go in first, so that a match they moved
// is not replaced.
TEST(EditQueue, ARequestBehindAnEditOfItsDocumentIsDropped)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha beta");
    document::SearchState find;
    searched(find, a, "beta", "B");
    auto const [start, end] = find.results->front().matches.front();
    app.editor.queue_typing(a, cursor::EditOp(cursor::edit::InsertStyledText { std::nullopt, "xx" }));
    app.editor.queue_request(a, cursor::EditRequest(cursor::EditTarget::range(start, end), cursor::EditOp(cursor::edit::InsertStyledText { std::nullopt, "B" })));
    EXPECT_EQ(app.editor.drain(), 1u);
    EXPECT_EQ(body_text(a), "xxalpha beta");
    // The dropped request says so, naming its document.
    ASSERT_EQ(app.editor.failures.size(), 1u);
    EXPECT_NE(app.editor.failures.front().find("a.docx"), std::string::npos) << app.editor.failures.front();
    EXPECT_NE(app.editor.failures.front().find("the document changed"), std::string::npos) << app.editor.failures.front();
    app.editor.failures.clear();

    app.editor.queue_typing(a, cursor::EditOp(cursor::edit::InsertStyledText { std::nullopt, "yy" }));
    FindBar::replace_next(find, app.editor);
    EXPECT_EQ(app.editor.queued(), 0u);
    EXPECT_EQ(body_text(a), "xxyyalpha beta");
}

// Requests made from one state of the document, the later text first (the assistant's edits
// of one answer), all go in, one after the other.
TEST(EditQueue, RequestsMadeFromOneStateAllGoIn)
{
    PumpFixture app;
    auto a = app.open("/docs/a.docx", "alpha beta");
    document::SearchState find;
    searched(find, a, "beta", "B");
    auto const [beta_start, beta_end] = find.results->front().matches.front();
    searched(find, a, "alpha", "A");
    auto const [alpha_start, alpha_end] = find.results->front().matches.front();
    app.editor.queue_request(a, cursor::EditRequest(cursor::EditTarget::range(beta_start, beta_end), cursor::EditOp(cursor::edit::InsertStyledText { std::nullopt, "B" })));
    app.editor.queue_request(a, cursor::EditRequest(cursor::EditTarget::range(alpha_start, alpha_end), cursor::EditOp(cursor::edit::InsertStyledText { std::nullopt, "A" })));
    EXPECT_EQ(app.editor.drain(), 2u);
    EXPECT_EQ(body_text(a), "A B");
    EXPECT_TRUE(app.editor.failures.empty());
}

}
