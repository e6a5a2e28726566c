#include "quarvel/application/FrameTestSupport.h"

#include "cursor/CursorFixture.h"
#include "cursor/CursorFormatting.h"
#include "docx/core/PartReader.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/uis/modals/FontDialog.h"
#include "quarvel/uis/modals/FontFields.h"
#include "quarvel/uis/modals/Modal.h"
#include "quarvel/uis/modals/ParagraphDialog.h"
#include "quarvel/uis/modals/ParagraphFields.h"
#include "quarvel/uis/modals/Picker.h"
#include "rendering/text/FontChoice.h"
#include "support/TestSupport.h"
#include "translations/CurrentLocale.h"
#include "translations/Translate.h"

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

using namespace quarvel;
using app::Modal;
using cursor::test::body_at;
using platform::Key;
using platform::Modifiers;

namespace {

constexpr size_t set_properties = 25;

// Two paragraphs of other sizes and spacing: what the caret shows must not be stamped on the
// other one.
std::string const two_paragraphs = "<w:p><w:pPr><w:spacing w:after=\"100\"/><w:ind w:left=\"720\" w:firstLine=\"360\"/></w:pPr>"
                                   "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:eastAsia=\"SimSun\"/><w:sz w:val=\"20\"/></w:rPr><w:t>abc</w:t></w:r></w:p>"
                                   "<w:p><w:pPr><w:spacing w:after=\"300\" w:line=\"360\" w:lineRule=\"auto\"/></w:pPr>"
                                   "<w:r><w:rPr><w:rFonts w:ascii=\"Courier New\" w:eastAsia=\"MS Mincho\"/><w:sz w:val=\"32\"/><w:u w:val=\"wave\" w:color=\"FF0000\"/></w:rPr>"
                                   "<w:t>xyz</w:t></w:r></w:p>";

}

class FormattingDialog : public quarvel::test::FrameFixture {
protected:
    document::DocumentHandle open_body(std::string const& body)
    {
        auto handle = application->open_focused(document::OpenDocument::from_docx("dialog.docx", cursor::test::make_document(body)));
        frame();
        return handle;
    }

    // Both paragraphs selected, the caret's formatting at the first.
    cursor::CursorFormatting select_both(document::DocumentHandle const& handle)
    {
        auto record = handle.write();
        record->selection.primary = body_at({ 0 }, 0);
        record->selection.secondary = body_at({ 1 }, 3, true);
        record->selection.active = true;
        record->cursor = record->selection.secondary;
        return cursor::cursor_formatting(body_at({ 0 }, 1), record->docx);
    }

    void press(Key key)
    {
        input.push_key_press(key, Modifiers::none());
        frame();
    }

    std::string paragraph_xml(document::DocumentHandle const& handle, uint32_t index)
    {
        auto record = handle.read();
        return cursor::test::paragraph_xml(record->docx, index);
    }

    std::vector<size_t> queued_kinds() const
    {
        std::vector<size_t> kinds;
        for (auto const& edit : application->editor.queue())
            kinds.push_back(edit.request.op.kind());
        return kinds;
    }
};

TEST_F(FormattingDialog, FontOkWithoutAChangeQueuesNothing)
{
    auto handle = open_body(two_paragraphs);
    auto formatting = select_both(handle);
    ASSERT_TRUE(formatting.run);
    application->furniture.modal = Modal(app::FontModal::open(*formatting.run, { "Arial", "Courier New" }, handle));
    frame();
    press(Key::Enter);
    EXPECT_FALSE(application->furniture.modal);
    EXPECT_EQ(application->editor.queued(), 0u);
    frame();
    EXPECT_FALSE(application->has_unsaved_changes());
}

TEST_F(FormattingDialog, FontOkAppliesOnlyWhatChanged)
{
    auto handle = open_body(two_paragraphs);
    auto formatting = select_both(handle);
    application->furniture.modal = Modal(app::FontModal::open(*formatting.run, { "Arial", "Courier New", "Liberation Serif" }, handle));
    frame();
    auto& font = *application->furniture.modal->get<Modal::Font>();
    app::set_font_style(font.run_properties, rendering::FontStyle::Bold);
    app::set_font_family(font.run_properties, "Liberation Serif");
    app::set_underline(font.run_properties, app::UnderlineChoice::Double);
    press(Key::Enter);
    ASSERT_EQ(queued_kinds(), std::vector<size_t> { set_properties });
    frame();

    // The second run keeps its size and East Asian font, and its underline its colour.
    std::string const second = paragraph_xml(handle, 1);
    EXPECT_NE(second.find("<w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\" w:eastAsia=\"MS Mincho\" />"), std::string::npos) << second;
    EXPECT_NE(second.find("<w:sz w:val=\"32\" />"), std::string::npos) << second;
    EXPECT_NE(second.find("<w:u w:val=\"double\" w:color=\"FF0000\" />"), std::string::npos) << second;
    EXPECT_NE(second.find("<w:b />"), std::string::npos) << second;
    std::string const first = paragraph_xml(handle, 0);
    EXPECT_NE(first.find("<w:sz w:val=\"20\" />"), std::string::npos) << first;
    EXPECT_NE(first.find("w:eastAsia=\"SimSun\""), std::string::npos) << first;
}

TEST_F(FormattingDialog, ParagraphOkAppliesSingleAttributes)
{
    auto handle = open_body(two_paragraphs);
    auto formatting = select_both(handle);
    ASSERT_TRUE(formatting.paragraph);
    application->furniture.modal = Modal(app::ParagraphModal::open(*formatting.paragraph, {}));
    frame();
    auto& paragraph = *application->furniture.modal->get<Modal::Paragraph>();
    app::set_spacing_before(paragraph.paragraph_properties, 240);
    app::set_toggle(paragraph.paragraph_properties, docx::Kind::ContextualSpacing, true);
    press(Key::Enter);
    ASSERT_EQ(queued_kinds(), std::vector<size_t> { set_properties });
    frame();

    std::string const first = paragraph_xml(handle, 0);
    std::string const second = paragraph_xml(handle, 1);
    // The caret paragraph's indents are not stamped on the second; its after and line stay.
    EXPECT_NE(second.find("<w:spacing w:before=\"240\" w:after=\"300\" w:line=\"360\" w:lineRule=\"auto\" />"), std::string::npos) << second;
    EXPECT_EQ(second.find("w:ind"), std::string::npos) << second;
    EXPECT_NE(second.find("<w:contextualSpacing w:val=\"on\" />"), std::string::npos) << second;
    EXPECT_NE(first.find("<w:ind w:left=\"720\" w:firstLine=\"360\" />"), std::string::npos) << first;
}

TEST_F(FormattingDialog, ParagraphOkWithoutAChangeQueuesNothing)
{
    auto handle = open_body(two_paragraphs);
    auto formatting = select_both(handle);
    application->furniture.modal = Modal(app::ParagraphModal::open(*formatting.paragraph, {}));
    frame();
    // A kind picked and put back: the properties are as they were.
    auto& paragraph = *application->furniture.modal->get<Modal::Paragraph>();
    app::set_special_indent(paragraph.paragraph_properties, app::SpecialIndentKind::Hanging, 360);
    app::set_special_indent(paragraph.paragraph_properties, app::SpecialIndentKind::FirstLine, 360);
    press(Key::Enter);
    EXPECT_EQ(application->editor.queued(), 0u);
}

// In every language the grids' labels and picked values are shown whole: each column is as
// wide as the longest text it shows, inside the dialog.
TEST_F(FormattingDialog, ParagraphGridsHoldTheirLongestTextsInEveryLanguage)
{
    struct LocaleReset {
        ~LocaleReset() { translations::set_current_locale("en"); }
    } reset;
    auto width_of = [](std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; };
    auto shown = [](app::KindLabel label) { return label.translated ? app::tr(label.text) : label.text; };
    for (auto locale : translations::offered_locales()) {
        SCOPED_TRACE(locale);
        translations::set_current_locale(locale);
        application->furniture.modal = Modal(app::ParagraphModal::open(docx::PPr {}, {}));
        frame();
        frame();
        // What each column of the two grids must hold; a picker's text beside its arrow.
        std::array<float, 4> needed {};
        for (std::string_view key : { "menus.formatting.paragraph.indentation.left", "menus.formatting.paragraph.indentation.right",
                 "menus.formatting.paragraph.before", "menus.formatting.paragraph.after" })
            needed[0] = std::max(needed[0], width_of(std::string(app::tr(key)) + " (pts)"));
        for (std::string_view key : { "menus.formatting.paragraph.indentation", "menus.formatting.paragraph.spacing" })
            needed[0] = std::max(needed[0], width_of(app::tr(key)));
        float choices = 0;
        for (auto kind : app::special_indent_kinds)
            choices = std::max(choices, width_of(shown(app::special_indent_kind_label(kind))));
        for (auto kind : app::line_spacing_kinds)
            choices = std::max(choices, width_of(shown(app::line_spacing_kind_label(kind))));
        needed[2] = choices + ImGui::GetStyle().FramePadding.x * 2 + ImGui::GetFrameHeight();
        for (std::string_view key : { "menus.formatting.paragraph.indentation.special", "menus.formatting.paragraph.line_spacing" })
            needed[2] = std::max(needed[2], width_of(app::tr(key)));
        for (std::string_view key : { "menus.formatting.paragraph.indentation.by", "menus.formatting.paragraph.at" })
            needed[3] = std::max(needed[3], width_of(app::tr(key)));
        needed[1] = width_of("-1638.55");

        auto& context = *ImGui::GetCurrentContext();
        size_t grids = 0;
        for (int i = 0; i < context.Tables.GetMapSize(); ++i) {
            ImGuiTable const* table = context.Tables.TryGetMapData(i);
            if (!table || table->ColumnsCount != 4 || table->LastFrameActive < context.FrameCount - 1)
                continue;
            ++grids;
            for (int column = 0; column < 4; ++column) {
                auto const& drawn = table->Columns[column];
                float const visible = std::min(drawn.WorkMaxX, drawn.ClipRect.Max.x) - drawn.WorkMinX;
                EXPECT_GE(visible + 0.5f, needed[static_cast<size_t>(column)]) << "column " << column;
            }
            EXPECT_LE(table->OuterRect.Max.x, table->OuterWindow->InnerClipRect.Max.x + 0.5f) << "the grid runs out of the dialog";
        }
        EXPECT_EQ(grids, 2u);
    }
    press(Key::Escape);
}

TEST_F(FormattingDialog, EveryTabDrawsOnACorpusDocument)
{
    auto handle = application->open_focused(load(quarvel::test::shared_corpus_file("docx/poi/Bug54771a.docx").string()));
    frame();
    auto formatting = [&] {
        auto record = handle.read();
        return cursor::cursor_formatting(record->cursor, record->docx);
    }();
    // The document's theme: body text in Cambria, headings in Calibri.
    auto themed = docx::parse_fixed<docx::RPr>("<w:rPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                               "<w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\"/></w:rPr>");
    {
        auto record = handle.read();
        EXPECT_EQ(app::current_font_name(themed, rendering::ThemeFonts(record->docx.theme)), "Cambria");
    }
    for (uint8_t tab : { 0, 1 }) {
        auto font = app::FontModal::open(formatting.run ? *formatting.run : themed, { "Calibri", "Times New Roman" }, handle);
        font.tab = tab;
        application->furniture.modal = Modal(std::move(font));
        frame();
        frame();
        ASSERT_TRUE(application->furniture.modal);
        auto paragraph = app::ParagraphModal::open(formatting.paragraph ? *formatting.paragraph : docx::PPr {}, formatting.styles);
        paragraph.tab = tab;
        application->furniture.modal = Modal(std::move(paragraph));
        frame();
        frame();
        ASSERT_TRUE(application->furniture.modal);
    }
    press(Key::Escape);
    EXPECT_FALSE(application->furniture.modal);
    EXPECT_EQ(application->editor.queued(), 0u);
}

TEST_F(FormattingDialog, AnOpenStyleListTakesEscapeBeforeTheDialog)
{
    auto handle = application->open_focused(load(quarvel::test::shared_corpus_file("docx/poi/bug65649.docx").string()));
    frame();
    auto formatting = [&] {
        auto record = handle.read();
        return cursor::cursor_formatting(record->cursor, record->docx);
    }();
    ASSERT_GT(formatting.styles.size(), 400u);
    auto paragraph = app::ParagraphModal::open(formatting.paragraph ? *formatting.paragraph : docx::PPr {}, formatting.styles);
    paragraph.open_style_picker = true;
    application->furniture.modal = Modal(std::move(paragraph));
    frame();
    frame();
    auto list_open = [] { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); };
    ASSERT_TRUE(list_open());

    // The list draws only the rows in view.
    ImGuiWindow* list = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if ((window->Flags & ImGuiWindowFlags_Popup) && window->Active)
            list = window;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_LT(list->DrawList->VtxBuffer.Size, 40 * 1000) << "one frame of the list";

    // Escape closes the list, not the dialog; the next Escape closes the dialog.
    auto& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
    io.KeysDown[GLFW_KEY_ESCAPE] = true;
    press(Key::Escape);
    io.KeysDown[GLFW_KEY_ESCAPE] = false;
    frame();
    EXPECT_FALSE(list_open());
    ASSERT_TRUE(application->furniture.modal);
    press(Key::Escape);
    EXPECT_FALSE(application->furniture.modal);
}

TEST(Picker, LongListsLayOutOnlyTheRowsInView)
{
    quarvel::test::HeadlessToolkit toolkit;
    size_t asked = 0;
    std::optional<size_t> clicked;
    auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("list", nullptr, ImGuiWindowFlags_NoTitleBar);
        asked = 0;
        auto now = app::clipped_choices(100000, 5, [&](size_t i) {
            ++asked;
            static std::string label;
            label = "style " + std::to_string(i);
            return std::string_view(label);
        });
        if (now)
            clicked = now;
        ImGui::End();
    };
    toolkit.frame({ -1, -1 }, false, draw);
    toolkit.frame({ -1, -1 }, false, draw);
    EXPECT_GT(asked, 0u);
    EXPECT_LT(asked, 40u);
    // A click on the first row in view picks it.
    toolkit.click(ImVec2(20, 12), draw);
    EXPECT_EQ(clicked, 0u);
}

TEST(FontDialog, TheFamilyPickerShowsAFontThatIsNotListed)
{
    std::vector<std::string> const names { "Arial", "Calibri" };
    auto listed = app::font_family_choices(names, "calibri");
    EXPECT_FALSE(listed.unlisted);
    EXPECT_EQ(listed.marked, 1u);
    EXPECT_EQ(listed.count, 2u);
    // The picker shows the document's spelling, not the list's.
    EXPECT_EQ(listed.shown, "calibri");
    auto spelt = app::font_family_choices({ "arial", "calibri" }, "Arial");
    EXPECT_EQ(spelt.marked, 0u);
    EXPECT_EQ(spelt.shown, "Arial");

    auto missing = app::font_family_choices(names, "Uninstalled Serif");
    ASSERT_TRUE(missing.unlisted);
    EXPECT_EQ(*missing.unlisted, "Uninstalled Serif");
    EXPECT_EQ(missing.marked, 0u);
    EXPECT_EQ(missing.count, 3u);

    auto nameless = app::font_family_choices(names, "");
    EXPECT_FALSE(nameless.unlisted);
    EXPECT_FALSE(nameless.marked);
}

TEST(ParagraphDialog, TheStylePickerListsNamedStylesByTheirIds)
{
    std::vector<docx::Style> styles;
    for (auto const* xml : { "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>",
             "<w:style w:type=\"paragraph\" w:styleId=\"NoName\"/>",
             "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/></w:style>" }) {
        std::string const wrapped = std::string(xml).insert(8, " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");
        styles.push_back(docx::parse_fixed<docx::Style>(wrapped));
    }
    auto choices = app::paragraph_style_choices(styles, "Heading1");
    EXPECT_EQ(choices.named, (std::vector<size_t> { 0, 2 }));
    EXPECT_EQ(choices.marked, 1u);
    EXPECT_FALSE(app::paragraph_style_choices(styles, "NoName").marked);

    // A paragraph shows its own style, else the default one, else none.
    auto properties = [](std::string_view children) {
        return docx::parse_fixed<docx::PPr>("<w:pPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + std::string(children) + "</w:pPr>");
    };
    EXPECT_EQ(app::shown_style_id(properties("<w:pStyle w:val=\"Heading1\"/>"), styles), "Heading1");
    EXPECT_FALSE(app::shown_style_id(properties(""), styles));
    styles.push_back(docx::parse_fixed<docx::Style>(
        "<w:style xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" w:type=\"paragraph\" w:default=\"1\" w:styleId=\"BodyText\"><w:name w:val=\"Body Text\"/></w:style>"));
    EXPECT_EQ(app::shown_style_id(properties(""), styles), "BodyText");
    EXPECT_EQ(app::shown_style_id(properties("<w:pStyle w:val=\"Heading1\"/>"), styles), "Heading1");
}
