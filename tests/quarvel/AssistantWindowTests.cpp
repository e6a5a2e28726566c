#include "ProgramWindowFixture.h"

#include "assistant/tools/ToolParagraphs.h"
#include "cursor/ElementText.h"
#include "document/LoadDocx.h"
#include "docx/core/PartReader.h"
#include "quarvel/panels/AssistantSettings.h"
#include "support/ChatStubs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using quarvel::platform::RgbaImage;
using quarvel::test::Box;
using quarvel::test::count_in;
using quarvel::test::is_gold;
using quarvel::test::is_red;
using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubResponse;

// The assistant as a user meets it: a provider set up in Settings, questions typed into the
// panel, answers and failures read in the chat, edits checked in the saved files.
class AssistantWindow : public quarvel::test::ProgramWindow {
protected:

    // The Settings tab at the bottom of the tool strip: a click shows the panel, another hides
    // it.
    static constexpr char const* settings_tab = quarvel::test::settings_side_tab;

    static std::string custom_provider(std::string const& url, std::string const& token = "sk-typed") { return quarvel::test::custom_provider(url, token); }

    // The assistant shown, a question typed and sent.
    static std::string ask(std::string const& question)
    {
        return "key Ctrl+Shift+K\n"
               "wait text-field\n"
               "text "
            + question
            + "\n"
              "key Enter\n";
    }

    std::string shot_step(std::string const& name) const { return "screenshot " + shot(name) + "\n"; }

    static std::filesystem::path settings_file(std::filesystem::path const& home) { return home / "data" / "com.Quarvel-Zivoz.quarvel" / "data.json"; }

    // The body text of a saved package, paragraphs ended by "|".
    static std::string saved_text(std::filesystem::path const& path)
    {
        auto saved = load(path);
        return saved ? saved->plain_text() : std::string();
    }

    // A corpus document copied into the home folder, and the paragraphs its tools see.
    struct Opened {
        std::filesystem::path copy;
        std::optional<quarvel::document::OpenDocument> document;
    };
    Opened opened_copy(std::string const& relative) const
    {
        auto copy = own_copy(relative);
        return { copy, load(copy) };
    }

    static std::optional<quarvel::document::OpenDocument> load(std::filesystem::path const& path)
    {
        auto bytes = std::make_shared<std::string const>(quarvel::test::read_text(path));
        auto loaded = quarvel::document::load_docx(path.string(), bytes);
        EXPECT_FALSE(loaded.is_error()) << path << ": " << (loaded.is_error() ? loaded.error().chain() : "");
        if (loaded.is_error())
            return std::nullopt;
        return loaded.release_value();
    }

    // The messages of a request the provider received.
    static nlohmann::json messages_of(quarvel::test::StubRequest const& request) { return nlohmann::json::parse(request.body)["messages"]; }
};

namespace {

// The chat, right of the pages while the assistant is shown.
constexpr Box chat { 975, 100, 1265, 560 };

bool is_error_fill(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] == 0x3C && pixel[1] == 0x14 && pixel[2] == 0x14;
}

// Text on the chat's dark fill.
bool is_light(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 100 && pixel[1] > 100 && pixel[2] > 100;
}

StubResponse streamed(std::vector<std::string> pieces, std::string content_type = "text/event-stream")
{
    StubResponse response;
    response.content_type = std::move(content_type);
    response.pieces = std::move(pieces);
    return response;
}

std::string text_chunk(std::string const& text)
{
    nlohmann::json chunk { { "choices", { { { "delta", { { "content", text } } } } } } };
    return "data: " + chunk.dump() + "\n\n";
}

}

// The provider refuses the token: the chat says so in the provider's words and sends the user
// to the token in Settings; the address and token typed there are the ones used. The key the
// provider repeats is masked in the chat.
TEST_F(AssistantWindow, ARefusedTokenSaysWhatToCheck)
{
    StubResponse refused { 401, R"({"error":{"message":"Incorrect API key provided: sk-typed.","type":"invalid_request_error","code":"invalid_api_key"}})", "application/json" };
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ refused }));
    std::string const script = custom_provider(server.origin() + "/v1/chat/completions") + ask("Summarise the lease")
        + "wait chat The provider refused the token (401 Unauthorized): Incorrect API key provided: ********. Check the token in Settings.\n"
        + shot_step("refused.png") + "close\n";
    ASSERT_EQ(run(std::vector<std::string> {}, script), 0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u) << "a refused token is not retried";
    EXPECT_EQ(requests[0].target, "/v1/chat/completions");
    auto const* authorization = requests[0].header("authorization");
    ASSERT_TRUE(authorization) << "no token sent";
    EXPECT_EQ(*authorization, "Bearer sk-typed");
    EXPECT_EQ(nlohmann::json::parse(requests[0].body)["model"], "stub");
    auto refused_shot = picture("refused.png");
    ASSERT_FALSE(refused_shot.is_empty());
    EXPECT_GT(count_in(refused_shot, chat, is_error_fill), 500) << "no error entry in the chat";
}

// Nothing answers at the address: the chat says where it tried and what to check.
TEST_F(AssistantWindow, AnAddressNobodyAnswersAtSaysWhatToCheck)
{
    std::string const url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closed_port()) + "/v1/chat/completions";
    std::string const script = custom_provider(url) + ask("Summarise the lease") + "wait chat The provider could not be reached at " + url
        + "\n"
          "wait chat Check the address in Settings and the network connection.\n"
        + shot_step("unreachable.png") + "close\n";
    ASSERT_EQ(run(std::vector<std::string> {}, script), 0);
    auto unreachable = picture("unreachable.png");
    ASSERT_FALSE(unreachable.is_empty());
    EXPECT_GT(count_in(unreachable, chat, is_error_fill), 500);
}

// Cancel during a streamed answer keeps the words already shown, marked as cancelled; the next
// question goes out with them in the conversation.
TEST_F(AssistantWindow, CancelKeepsTheWordsAlreadyShown)
{
    StubResponse stalled = streamed({ text_chunk("The lease runs "), text_chunk("for two years") });
    stalled.stall_after_body = true;
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ stalled, quarvel::test::chat_answer("It ends in 2027.") }));
    std::string const script = custom_provider(server.origin() + "/v1/chat/completions") + ask("How long is the lease?")
        + "wait chat The lease runs for two years\n" + shot_step("streaming.png")
        + "click-item Cancel\n"
          "wait chat Cancelled\n"
        + shot_step("cancelled.png")
        + "click-item ##assistant_input\n"
          "text When does it end?\n"
          "key Enter\n"
          "wait assistant-answer\n"
          "wait chat It ends in 2027.\n"
          "close\n";
    ASSERT_EQ(run(std::vector<std::string> {}, script), 0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    auto messages = messages_of(requests[1]);
    ASSERT_EQ(messages.size(), 4u) << messages.dump();
    EXPECT_EQ(messages[1], (nlohmann::json { { "content", "How long is the lease?" }, { "role", "user" } }));
    EXPECT_EQ(messages[2], (nlohmann::json { { "content", "The lease runs for two years" }, { "role", "assistant" } }));
    EXPECT_EQ(messages[3]["content"], "When does it end?");

    auto streaming = picture("streaming.png");
    auto cancelled = picture("cancelled.png");
    ASSERT_FALSE(streaming.is_empty() || cancelled.is_empty());
    // The line of the words is drawn as it was, and the mark goes under it.
    Box const words { 975, 174, 1265, 191 };
    EXPECT_GT(count_in(streaming, words, is_light), 100) << "no words streamed in";
    EXPECT_EQ(quarvel::test::difference(streaming, cancelled, words).pixels, 0) << "the words went";
    EXPECT_EQ(count_in(streaming, chat, is_gold), 0);
    EXPECT_GT(count_in(cancelled, { 975, 192, 1265, 210 }, is_gold), 20) << "no cancelled mark";
}

// Cancel takes the keyboard from the assistant's box only for the click: the next question is
// typed straight in. New Chat's label reads as a button that works, not a greyed one.
TEST_F(AssistantWindow, AfterCancelTheBoxTakesTheNextQuestionAndNewChatLooksLive)
{
    StubResponse stalled = streamed({ text_chunk("The lease runs ") });
    stalled.stall_after_body = true;
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ stalled, quarvel::test::chat_answer("It ends in 2027.") }));
    std::string const script = custom_provider(server.origin() + "/v1/chat/completions") + ask("How long is the lease?")
        + "wait chat The lease runs\n"
          "click-item Cancel\n"
          "wait chat Cancelled\n"
          "text When does it end?\n"
          "key Enter\n"
          "wait assistant-answer\n"
          "wait chat It ends in 2027.\n"
        + shot_step("answered.png")
        + "close\n";
    ASSERT_EQ(run(std::vector<std::string> {}, script), 0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    auto messages = messages_of(requests[1]);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back()["content"], "When does it end?");

    auto answered = picture("answered.png");
    ASSERT_FALSE(answered.is_empty());
    // The label "New Chat" right of its grey icon, in the text's own light colour.
    constexpr Box new_chat_label { 988, 80, 1040, 95 };
    EXPECT_GT(count_in(answered, new_chat_label, [](std::span<uint8_t const, 4> pixel) { return pixel[0] > 140 && pixel[1] > 140 && pixel[2] > 140; }), 10) << "New Chat looks greyed";
}

// A provider that sends garbage: the chat says what came, keeps what could be read, and the
// window goes on working (a typed letter is saved).
TEST_F(AssistantWindow, GarbageFromTheProviderIsToldAndNothingIsLost)
{
    std::string keep_alives;
    while (keep_alives.size() < 2 * 1024 * 1024)
        keep_alives += ": keep-alive\n";
    std::string huge_piece = text_chunk(std::string(1024 * 1024, 'w'));
    struct Case {
        char const* what;
        StubResponse answer;
        std::vector<std::string> shown;
    };
    std::vector<Case> const cases = {
        { "pieces that are not JSON among good ones",
            streamed({ text_chunk("The term "), "data: {\"choices\":[{\"delta\":{\"content\"\n\n", text_chunk("is two years."), "data: [DONE]\n\n" }),
            { "The term is two years.", "1 piece of the provider's answer could not be read (not JSON); the answer may be incomplete." } },
        { "no piece that is JSON", streamed({ "data: {\"choices\":[\n\n", "data: <b>\n\n", "data: ]]\n\n" }),
            { "The provider's answer could not be read: none of the 3 pieces of the answer was JSON. Check the address in Settings." } },
        { "a web page", streamed({ "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n" }, "text/html; charset=utf-8"),
            { "not a chat-completions stream (content type text/html; charset=utf-8); it begins \"<!DOCTYPE html> <html><body>Sign in" } },
        { "a stream that never brings anything", streamed({ keep_alives }), { "the provider sent more than 1024 KiB without any of the answer" } },
        { "an answer that never ends", streamed(std::vector<std::string>(9, huge_piece)), { "the answer is longer than 8388608 bytes" } },
        { "an answer broken off by the provider",
            streamed({ text_chunk("The term is "), "data: {\"error\":{\"message\":\"The server is overloaded\",\"type\":\"server_error\"}}\n\n" }),
            { "The term is ", "The provider broke off its answer: The server is overloaded. Try again later." } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server(LoopbackHttpServer::scripted({ c.answer }));
        auto copy = own_copy("docx/mammoth/single-paragraph.docx", "garbage-" + std::to_string(&c - cases.data()) + ".docx");
        std::string script = custom_provider(server.origin() + "/v1/chat/completions") + ask("What is the term?");
        for (auto const& shown : c.shown)
            script += "wait chat " + shown + "\n";
        // The page takes the keyboard back and the document is saved.
        script += "key Ctrl+Shift+K\n"
                  "wait laid-out\n"
                  "click 640 200\n"
                  "key Home\n"
                  "text x\n"
                  "key Ctrl+S\n"
                  "wait laid-out\n"
                  "close\n";
        ASSERT_EQ(run(copy.string(), script), 0);
        EXPECT_EQ(server.requests().size(), 1u) << "garbage is no reason to ask again";
        EXPECT_EQ(saved_text(copy), "xWalking on imported air|");
    }
}

namespace {

// Backspace pressed `count` times: a field's proposed text erased.
std::string erased(size_t count)
{
    std::string script;
    for (size_t i = 0; i < count; ++i)
        script += "key Backspace\n";
    return script;
}

// The texts of a document's paragraphs as the assistant's tools number them.
std::vector<std::string> tool_texts(quarvel::document::OpenDocument const& document)
{
    std::vector<std::string> texts;
    for (auto& paragraph : quarvel::assistant::tool_paragraphs(document))
        texts.push_back(std::move(paragraph.text));
    return texts;
}

size_t id_of(std::vector<std::string> const& texts, std::string_view text)
{
    auto found = std::find(texts.begin(), texts.end(), text);
    EXPECT_NE(found, texts.end()) << text;
    return static_cast<size_t>(found - texts.begin());
}

// The body's shape: each top-level element's kind, a table with the cell count of each row.
std::vector<std::string> body_shape(quarvel::document::OpenDocument const& document)
{
    std::vector<std::string> shape;
    for (auto const& element : document.docx.document.body.children) {
        if (!element.is(quarvel::docx::Kind::Tbl)) {
            shape.push_back(element.is(quarvel::docx::Kind::P) ? "p" : "other");
            continue;
        }
        std::string rows = "table";
        for (auto const& row : element.children().value_or(std::span<quarvel::docx::Element const> {})) {
            if (!row.is(quarvel::docx::Kind::Tr))
                continue;
            size_t cells = 0;
            for (auto const& cell : row.children().value_or(std::span<quarvel::docx::Element const> {}))
                cells += cell.is(quarvel::docx::Kind::Tc) ? 1 : 0;
            rows += " " + std::to_string(cells);
        }
        shape.push_back(rows);
    }
    return shape;
}

// After the answer, the assistant hidden and the document's tab (the first of its pane, the
// tool panel hidden) clicked, so that the page has the keyboard; then Ctrl+S.
constexpr char const* save_after_the_answer = "wait assistant-answer\n"
                                              "key Ctrl+Shift+K\n"
                                              "click 150 59\n"
                                              "wait laid-out\n"
                                              "key Ctrl+S\n"
                                              "wait laid-out\n";

}

// The key terms of a cover-page agreement filled in by the assistant: it reads each cell's
// paragraph with an ID of its own, edits them in their cells in one step, and the table keeps
// its rows and cells; the edit marks the tab and shows on the page as typing does, and one
// undo takes the whole edit back.
TEST_F(AssistantWindow, TheKeyTermsOfACoverPageAreFilledInTheirCells)
{
    auto [copy, original] = opened_copy("docx/legal/common-paper-design-partner-agreement.docx");
    ASSERT_TRUE(original);
    auto const before = tool_texts(*original);
    size_t const product = id_of(before, "The Product is {product_description}.");
    size_t const law = id_of(before, "The laws of the State of {governing_law}");
    size_t const courts = id_of(before, "The state and federal courts located in {jurisdiction}");
    ASSERT_EQ(before[law - 1], "Governing Law");

    nlohmann::json edits = nlohmann::json::array({
        { { "paragraph_id", product }, { "new_text", "The Product is the Acme contract review service." } },
        { { "paragraph_id", law }, { "new_text", "The laws of the State of Delaware" } },
        { { "paragraph_id", courts }, { "new_text", "The state and federal courts located in Wilmington, Delaware" } },
    });
    LoopbackHttpServer server(LoopbackHttpServer::scripted({
        quarvel::test::chat_tool_call("c1", "read_document", R"({"document_index":0})"),
        quarvel::test::chat_tool_call("c2", "batch_edit", nlohmann::json { { "document_index", 0 }, { "edits", edits } }.dump()),
        quarvel::test::chat_answer("The key terms are filled in."),
    }));
    auto const undone = home.path() / "undone.docx";
    std::string const script = "wait laid-out\n" + custom_provider(server.origin() + "/v1/chat/completions") + ask("Fill in the key terms")
        + "wait assistant-answer\n"
          "key Ctrl+Shift+K\n"
          "click 150 59\n"
          "wait laid-out\n"
          "screenshot " + shot("answered.png") + "\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
          "key Ctrl+Z\n"
          "wait laid-out\n"
          "screenshot " + shot("undone.png") + "\n"
          "key Ctrl+Shift+S\n"
          "wait dialog\n"
          "wait text-field\n"
        + erased(copy.filename().string().size()) + "text " + undone.string() + "\n"
        + "key Enter\n"
          "wait no-dialog\n"
          "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // What the model read: the label and the value of a row, each a paragraph of its own.
    std::string read;
    for (auto const& message : messages_of(requests[1])) {
        if (message["role"] == "tool")
            read = message["content"];
    }
    EXPECT_NE(read.find("\n[" + std::to_string(law - 1) + "] Governing Law\n[" + std::to_string(law) + "] The laws of the State of {governing_law}\n"), std::string::npos) << read.substr(0, 3000);

    auto filled = load(copy);
    ASSERT_TRUE(filled);
    auto expected = before;
    expected[product] = "The Product is the Acme contract review service.";
    expected[law] = "The laws of the State of Delaware";
    expected[courts] = "The state and federal courts located in Wilmington, Delaware";
    EXPECT_EQ(tool_texts(*filled), expected);
    EXPECT_EQ(body_shape(*filled), body_shape(*original)) << "the tables changed shape";

    auto taken_back = load(undone);
    ASSERT_TRUE(taken_back);
    EXPECT_EQ(tool_texts(*taken_back), before) << "one undo does not take the edit back";

    auto answered = picture("answered.png");
    auto undone_shot = picture("undone.png");
    ASSERT_FALSE(answered.is_empty() || undone_shot.is_empty());
    constexpr Box tabs { 40, 44, 1280, 78 };
    constexpr Box pages { 40, 90, 1270, 690 };
    EXPECT_GT(count_in(answered, tabs, is_gold), 40) << "the assistant's edit did not mark the document unsaved";
    EXPECT_GT(quarvel::test::difference(answered, undone_shot, pages).pixels, 200) << "the page did not show the assistant's edit";
}

// Undoing the assistant's edit of a paragraph near the end leaves the caret there, where the
// next letter goes, and the view where the user was reading: not at the document's start.
TEST_F(AssistantWindow, UndoingAToolsEditKeepsTheCaretAtItsParagraphAndTheView)
{
    auto [copy, original] = opened_copy("docx/legal/common-paper-design-partner-agreement.docx");
    ASSERT_TRUE(original);
    auto const before = tool_texts(*original);
    // The last paragraph of some length whose text is its own.
    size_t edited = before.size();
    for (size_t id = before.size(); id-- > 0;) {
        if (before[id].size() > 30 && std::count(before.begin(), before.end(), before[id]) == 1) {
            edited = id;
            break;
        }
    }
    ASSERT_LT(edited, before.size());
    LoopbackHttpServer server(LoopbackHttpServer::scripted({
        quarvel::test::chat_tool_call("e1", "replace_paragraph", nlohmann::json { { "document_index", 0 }, { "paragraph_id", edited }, { "new_text", before[edited] + " Amended" } }.dump()),
        quarvel::test::chat_answer("Amended."),
    }));
    std::string const script = "wait laid-out\n" + custom_provider(server.origin() + "/v1/chat/completions")
        + "click 640 300\n"
          "key Ctrl+End\n"
          "wait laid-out\n"
        + shot_step("reading.png") + ask("Amend the last clause")
        + "wait assistant-answer\n"
          "key Ctrl+Shift+K\n"
          "click 150 59\n"
          "wait laid-out\n"
          "key Ctrl+Z\n"
          "wait laid-out\n"
        + shot_step("undone.png")
        + "text Q\n"
          "wait laid-out\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
          "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    ASSERT_EQ(server.requests().size(), 2u);

    auto saved = load(copy);
    ASSERT_TRUE(saved);
    auto expected = before;
    expected[edited] += "Q";
    EXPECT_EQ(tool_texts(*saved), expected) << "the caret left the edited paragraph's end";

    auto reading = picture("reading.png");
    auto undone = picture("undone.png");
    ASSERT_FALSE(reading.is_empty() || undone.is_empty());
    constexpr Box pages { 40, 90, 1270, 690 };
    // The same text in the same place; only the caret moved up to the edited paragraph.
    EXPECT_LT(quarvel::test::difference(reading, undone, pages).pixels, 1500) << "the view moved";
}

// Clauses drafted before a heading, with only headings beside, are body text: neither the
// heading's style nor its numbering; the heading keeps both.
TEST_F(AssistantWindow, ClausesDraftedBeforeAHeadingAreBodyText)
{
    auto [copy, original] = opened_copy("docx/legal/common-paper-ai-addendum-in-app.docx");
    ASSERT_TRUE(original);
    auto const before = tool_texts(*original);
    size_t const heading = id_of(before, "Disclaimers");
    LoopbackHttpServer server(LoopbackHttpServer::scripted({
        quarvel::test::chat_tool_call("d1", "draft_section",
            nlohmann::json { { "document_index", 0 }, { "before_id", heading }, { "paragraphs", { "New clause one.", "New clause two." } } }.dump()),
        quarvel::test::chat_answer("Drafted."),
    }));
    std::string const script = "wait laid-out\n" + custom_provider(server.origin() + "/v1/chat/completions") + ask("Draft two clauses before Disclaimers") + save_after_the_answer
        + "close\n"
          // The redline of the run exists only in memory: closing asks about it.
          "wait dialog\n"
          "click-item Don't Save\n";
    ASSERT_EQ(run(copy.string(), script), 0);

    auto drafted = load(copy);
    ASSERT_TRUE(drafted);
    auto const& body = drafted->docx.document.body.children;
    auto is_text = [](quarvel::docx::Element const& element, std::string_view text) { return element.is(quarvel::docx::Kind::P) && quarvel::cursor::element_text(element) == text; };
    auto first = std::find_if(body.begin(), body.end(), [&](auto const& element) { return is_text(element, "New clause one."); });
    ASSERT_NE(first, body.end());
    ASSERT_LT(first + 2, body.end());
    ASSERT_TRUE(is_text(first[1], "New clause two."));
    ASSERT_TRUE(is_text(first[2], "Disclaimers"));
    for (auto const* element : { &first[0], &first[1] }) {
        auto xml = quarvel::docx::write_element_to_string(*element);
        EXPECT_EQ(xml.find("Heading"), std::string::npos) << xml;
        EXPECT_EQ(xml.find("w:numPr"), std::string::npos) << xml;
    }
    EXPECT_NE(quarvel::docx::write_element_to_string(first[2]).find("Heading1"), std::string::npos);
    auto expected = before;
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(heading), { "New clause one.", "New clause two." });
    EXPECT_EQ(tool_texts(*drafted), expected);
}

// A damaged settings file that holds the provider's token in clear: the program starts with
// what reads, the token among it, and the copy it keeps aside holds no token in clear.
TEST_F(AssistantWindow, ADamagedSettingsFileKeptAsideHoldsNoTokenInClear)
{
    StubResponse refused { 401, R"({"error":{"message":"no"}})", "application/json" };
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ refused }));
    auto const directory = settings_file(home.path()).parent_path();
    std::string text = quarvel::test::read_text(settings_file(home.path()));
    auto replace = [&](std::string const& from, std::string const& to) {
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace(text.substr(text.find("\"provider\":"), text.find(",\"clean_exit\"") - text.find("\"provider\":")),
        "\"provider\":{\"Custom\":{\"name\":\"Custom\",\"token\":\"sk-left-in-clear\",\"model\":\"stub\",\"url\":\"" + server.origin()
            + "/v1/chat/completions\",\"query_parameters\":[],\"location\":\"Memory\",\"payload_type\":\"Json\"}}");
    replace("\"blackline_mode\":false", "\"blackline_mode\":\"no\"");
    quarvel::test::write_text(settings_file(home.path()), text);

    std::string const script = ask("Summarise the lease") + "wait chat The provider refused the token (401 Unauthorized)\nclose\n";
    ASSERT_EQ(run(std::vector<std::string> {}, script), 0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto const* authorization = requests[0].header("authorization");
    ASSERT_TRUE(authorization) << "the token in the damaged file was lost";
    EXPECT_EQ(*authorization, "Bearer sk-left-in-clear");
    std::vector<std::filesystem::path> kept;
    for (auto const& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().filename().string().starts_with("data.json.damaged-"))
            kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u) << "the damaged file is kept aside";
    auto const kept_text = quarvel::test::read_text(kept[0]);
    EXPECT_EQ(kept_text.find("sk-left-in-clear"), std::string::npos) << kept_text;
    EXPECT_NE(kept_text.find("\"blackline_mode\":\"no\""), std::string::npos) << "the rest is kept as it was: " << kept_text;
    EXPECT_EQ(quarvel::test::read_text(settings_file(home.path())).find("sk-left-in-clear"), std::string::npos);
}

// Switching to Custom keeps the model and the token the user typed for the provider before.
TEST_F(AssistantWindow, SwitchingToCustomKeepsTheModelAndTheToken)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ quarvel::test::chat_answer("Hello.") }));
    std::string const script = std::string(settings_tab)
        + "click-item ##provider\n"
          "click-item OpenAI\n"
          "click-item ##token\n"
          "text sk-typed\n"
          "click-item ##model\n"
          "key Ctrl+A\n"
          "text my-model\n"
          "click-item ##provider\n"
          "click-item Custom\n"
          "click-item ##url\n"
          "text "
        + server.origin() + "/v1/chat/completions\n" + settings_tab + ask("Hello") + "wait assistant-answer\nclose\n";
    ASSERT_EQ(run(std::vector<std::string> {}, script), 0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto const* authorization = requests[0].header("authorization");
    ASSERT_TRUE(authorization) << "the token was lost";
    EXPECT_EQ(*authorization, "Bearer sk-typed");
    EXPECT_EQ(nlohmann::json::parse(requests[0].body)["model"], "my-model");
    auto settings = nlohmann::json::parse(quarvel::test::read_text(settings_file(home.path())));
    ASSERT_TRUE(settings["provider"].contains("Custom")) << settings["provider"].dump();
    EXPECT_EQ(settings["provider"]["Custom"]["model"], "my-model");
    EXPECT_EQ(settings.dump().find("sk-typed"), std::string::npos) << "the token is never written to the settings file";
}

// Keys typed into the greyed address field of a preset go nowhere: not into the field, not
// into the open document.
TEST_F(AssistantWindow, KeysTypedIntoTheGreyedAddressFieldStayOutOfTheDocument)
{
    auto copy = own_copy("docx/mammoth/single-paragraph.docx");
    std::string const script = "wait laid-out\n" + std::string(settings_tab)
        + "click-item ##provider\n"
          "click-item Claude\n"
          "click-item ##url\n"
          "text hello\n"
          "key Backspace\n"
          "key Enter\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
        + settings_tab + "close\n";
    // Closing asks nothing: the document has no unsaved edits.
    ASSERT_EQ(run(copy.string(), script), 0);
    EXPECT_EQ(saved_text(copy), "Walking on imported air|");
    auto settings = nlohmann::json::parse(quarvel::test::read_text(settings_file(home.path())));
    ASSERT_TRUE(settings["provider"].contains("Claude")) << settings["provider"].dump();
    EXPECT_EQ(settings["provider"]["Claude"]["url"], quarvel::app::provider_presets()[1].configuration.url);
}

// A turn that reads a long agreement again and again: the request after it still holds the
// user's question within the budget, and the panel says what was left out.
TEST_F(AssistantWindow, ATurnThatReadsALotKeepsTheQuestion)
{
    auto copy = own_copy("docx/poi/bug59058.docx");
    std::vector<StubResponse> answers;
    // Each read gives about 120 KB: the turn holds four times the budget.
    for (int round = 0; round < 16; ++round)
        answers.push_back(quarvel::test::chat_tool_call("r" + std::to_string(round), "read_document", R"({"document_index":0})"));
    answers.push_back(quarvel::test::chat_answer("Read it all."));
    LoopbackHttpServer server(LoopbackHttpServer::scripted(std::move(answers)));
    std::string const question = "Which clauses mention the Lender?";
    std::string const script = "wait laid-out\n" + custom_provider(server.origin() + "/v1/chat/completions") + ask(question)
        + "wait assistant-answer\n" + shot_step("read.png") + "close\n";
    ASSERT_EQ(run(copy.string(), script), 0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 17u);
    auto const& last = requests.back();
    // Within the budget of 100,000 tokens of about four bytes, with the tools' definitions.
    EXPECT_LT(last.body.size(), 420'000u);
    auto messages = messages_of(last);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[1], (nlohmann::json { { "content", question }, { "role", "user" } })) << "the question was dropped";
    auto read = picture("read.png");
    ASSERT_FALSE(read.is_empty());
    // The notice closes the chat, above the input box.
    EXPECT_GT(count_in(read, { 975, 100, 1265, 604 }, is_red), 30) << "nobody was told";
}

// The box empties when a question goes out and starts afresh: Ctrl+Z there finds nothing of the
// question, and what is typed next is the next question, round after round. (The toolkit used
// to hand the emptied box the old question's undo records, whose replay corrupted memory.)
TEST_F(AssistantWindow, TheEmptiedBoxStartsAfreshRoundAfterRound)
{
    LoopbackHttpServer server(LoopbackHttpServer::scripted({ quarvel::test::chat_answer("Noted.") }));
    std::string const sentence = "The tenant pays the rent on the first day of each month.";
    constexpr int rounds = 20;
    std::string script = custom_provider(server.origin() + "/v1/chat/completions") + "key Ctrl+Shift+K\nwait text-field\n";
    for (int round = 0; round < rounds; ++round)
        script += "text " + sentence + "\nkey Enter\nwait assistant-answer\nkey Ctrl+Z\ntext Q1\n";
    script += "key Enter\nwait assistant-answer\nclose\n";
    ASSERT_EQ(run(std::vector<std::string> {}, script), 0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), static_cast<size_t>(rounds + 1));
    for (size_t i = 0; i < requests.size(); ++i) {
        auto messages = messages_of(requests[i]);
        ASSERT_FALSE(messages.empty());
        std::string const expected = i == 0 ? sentence : i == rounds ? "Q1" : "Q1" + sentence;
        EXPECT_EQ(messages.back()["content"], expected) << "question " << i;
    }
}
