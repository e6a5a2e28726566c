#include "quarvel/application/FrameTestSupport.h"

#include "cursor/CursorFixture.h"
#include "cursor/ModelValues.h"
#include "docx/core/PartReader.h"
#include "docx/parts/Sections.h"
#include "quarvel/uis/modals/PageSetupDialog.h"
#include "support/TestSupport.h"

using namespace quarvel;
using app::Modal;
using docx::ST_PageOrientation;

namespace {

docx::SectPr section_of(std::string_view children)
{
    return docx::parse_fixed<docx::SectPr>("<w:sectPr>" + std::string(children) + "</w:sectPr>");
}

std::string written(docx::SectPr const& section)
{
    return docx::write_element_to_string(docx::Element::make<docx::SectPr>(docx::SectPr(section)));
}

docx::PageSize size_of(docx::SectPr const& section)
{
    return section.page_size();
}

}

TEST(PageSetupDialog, PresetMatchesOnlyWithoutOrientationOrCode)
{
    struct Case {
        char const* page_size;
        std::optional<size_t> preset;
    };
    Case const cases[] = {
        { R"(<w:pgSz w:w="12240" w:h="15840"/>)", 0 },
        { R"(<w:pgSz w:w="12240" w:h="20160"/>)", 1 },
        { R"(<w:pgSz w:w="11906" w:h="16838"/>)", 2 },
        { R"(<w:pgSz w:w="8391" w:h="11906"/>)", 3 },
        { R"(<w:pgSz w:w="12240" w:h="15840" w:orient="portrait"/>)", std::nullopt },
        { R"(<w:pgSz w:w="12240" w:h="15840" w:code="1"/>)", std::nullopt },
        { R"(<w:pgSz w:w="15840" w:h="12240"/>)", std::nullopt },
        { R"(<w:pgSz w:w="12241" w:h="15840"/>)", std::nullopt },
        { R"(<w:pgSz w:w="junk" w:h="15840"/>)", std::nullopt },
        { "", std::nullopt },
    };
    for (auto const& entry : cases)
        EXPECT_EQ(app::matching_paper_preset(section_of(entry.page_size)), entry.preset) << entry.page_size;
    EXPECT_EQ(app::paper_presets[1].key, "modals.page_setup.page_type.legal");
}

TEST(PageSetupDialog, APresetReplacesThePageSizeAndKeepsTheMargins)
{
    auto section = section_of(R"(<w:pgSz w:w="16838" w:h="11906" w:orient="landscape" w:code="9"/><w:pgMar w:top="1000" w:right="900" w:bottom="800" w:left="700" w:header="600" w:footer="500" w:gutter="0"/>)");
    app::apply_paper_preset(section, app::paper_presets[2]);
    EXPECT_EQ(written(section), R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838" /><w:pgMar w:top="1000" w:right="900" w:bottom="800" w:left="700" w:header="600" w:footer="500" w:gutter="0" /></w:sectPr>)");
    EXPECT_EQ(app::page_orientation(section), ST_PageOrientation::Portrait);
    EXPECT_EQ(app::matching_paper_preset(section), 2u);
}

TEST(PageSetupDialog, TurningThePageTurnsTheMargins)
{
    struct Case {
        char const* name;
        docx::PageMargins before;
        docx::PageMargins landscape;
    };
    Case const cases[] = {
        { "quarter turn", { 1440, 1000, 1200, 800, 708, 708, 10 }, { 800, 1440, 1000, 1200, 708, 708, 10 } },
        { "negative bottom comes to the left as 0", { 1440, 1000, -100, 800, 708, 708, 0 }, { 800, 1440, 1000, 0, 708, 708, 0 } },
        { "a wide left is capped on top", { 0, 0, 0, 4294967295u, 1, 2, 3 }, { 2147483647, 0, 0, 0, 1, 2, 3 } },
    };
    for (auto const& entry : cases) {
        auto section = section_of(R"(<w:pgSz w:w="11906" w:h="16838"/>)");
        section.set_page_margins(entry.before);
        app::turn_page(section, ST_PageOrientation::Landscape);
        EXPECT_EQ(section.page_margins(), entry.landscape) << entry.name;
        EXPECT_EQ(size_of(section), (docx::PageSize { 16838, 11906, true })) << entry.name;
        // Choosing the orientation it has changes nothing.
        auto const turned = written(section);
        app::turn_page(section, ST_PageOrientation::Landscape);
        EXPECT_EQ(written(section), turned) << entry.name;
    }

    auto section = section_of(R"(<w:pgSz w:w="11906" w:h="16838"/>)");
    docx::PageMargins const first { 1440, 1000, 1200, 800, 708, 708, 0 };
    section.set_page_margins(first);
    app::turn_page(section, ST_PageOrientation::Landscape);
    app::turn_page(section, ST_PageOrientation::Portrait);
    EXPECT_EQ(section.page_margins(), first);
    EXPECT_EQ(size_of(section), (docx::PageSize { 11906, 16838, false }));
    EXPECT_NE(written(section).find(R"(w:orient="portrait")"), std::string::npos);
}

TEST(PageSetupDialog, OpeningFillsMissingPageRecordsInBothCopies)
{
    auto dialog = Modal::PageSetup::open(section_of(""), docx::Settings::new_document(), false);
    ASSERT_NE(dialog.section.pg_sz(), nullptr);
    ASSERT_NE(dialog.section.pg_mar(), nullptr);
    EXPECT_TRUE(app::same_section(dialog.section, dialog.initial_section));
}

TEST(PageSetupDialog, SeveralSectionsAreNoticed)
{
    auto one = cursor::test::make_document("<w:p/>");
    auto several = cursor::test::make_document(R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:pPr></w:p><w:p/>)");
    EXPECT_FALSE(app::page_setup_dialog(one, nullptr).get<Modal::PageSetup>()->several_sections);
    auto dialog = app::page_setup_dialog(several, nullptr);
    EXPECT_TRUE(dialog.get<Modal::PageSetup>()->several_sections);
}

class PageSetupSubmit : public quarvel::test::FrameFixture {
protected:
    // Focused in the frame after it opened.
    document::DocumentHandle open(std::string const& name)
    {
        auto handle = application->open_focused(load(quarvel::test::shared_corpus_file(name).string()));
        frame();
        EXPECT_EQ(application->document_manager.focused(), handle);
        return handle;
    }

    Modal::PageSetup dialog_of(document::DocumentHandle const& handle)
    {
        auto record = handle.read();
        auto sections = docx::document_sections(record->docx);
        return Modal::PageSetup::open(*sections.back(), record->docx.settings, sections.size() > 1);
    }

    // The kinds of the property changes queued, in order.
    std::vector<cursor::PropertyChange::Kind> queued() const
    {
        std::vector<cursor::PropertyChange::Kind> kinds;
        for (auto const& edit : application->editor.queue()) {
            auto const* set = edit.request.op.get<cursor::edit::SetProperties>();
            EXPECT_NE(set, nullptr);
            if (set)
                kinds.push_back(set->change.kind());
        }
        return kinds;
    }
};

namespace {

using Change = cursor::PropertyChange::Kind;

}

TEST_F(PageSetupSubmit, QueuesOnlyTheGroupsThatChangedSettingsFirst)
{
    struct Case {
        char const* name;
        std::function<void(Modal::PageSetup&)> edit;
        std::vector<Change> queued;
    };
    Case const cases[] = {
        { "nothing", [](auto&) {}, {} },
        { "gutter position only", [](auto& d) { d.settings.set_gutter_at_top(true); }, { Change::Settings } },
        { "margins and a setting", [](auto& d) {
             d.settings.set_even_and_odd_headers(true);
             d.section.template last<docx::PgMar>()->top.set(docx::SignedTwipsMeasure { 720 });
         },
            { Change::Settings, Change::Section } },
        { "title page on then off", [](auto& d) {
             d.section.set_child(cursor::values::toggle(docx::Kind::TitlePg, true));
             d.section.set_child(cursor::values::toggle(docx::Kind::TitlePg, false));
         },
            { Change::Section } },
    };
    auto handle = open("docx/pandoc/headers.docx");
    for (auto const& entry : cases) {
        auto dialog = dialog_of(handle);
        entry.edit(dialog);
        Modal::submit_page_setup(dialog, application->document_manager, application->editor);
        EXPECT_EQ(queued(), entry.queued) << entry.name;
        frame(); // applies and empties the queue
    }
}

TEST_F(PageSetupSubmit, WorksOnADocumentWithoutASettingsPart)
{
    auto handle = open("docx/python-docx/features_steps_test_files_set-no-settings-part.docx");
    auto dialog = dialog_of(handle);
    dialog.settings.set_even_and_odd_headers(true);
    app::turn_page(dialog.section, ST_PageOrientation::Landscape);
    Modal::submit_page_setup(dialog, application->document_manager, application->editor);
    EXPECT_EQ(queued(), (std::vector<Change> { Change::Settings, Change::Section }));
    for (int i = 0; i < 10; ++i)
        frame();
    auto record = handle.read();
    EXPECT_TRUE(record->docx.settings.even_and_odd_headers());
    EXPECT_TRUE(docx::document_sections(record->docx).back()->page_size().landscape);
    // The pages are laid out anew, wider than high.
    ASSERT_TRUE(record->canvas.has_pages());
    auto const& page = record->canvas.pages().front()->page_rect;
    EXPECT_GT(page.width(), page.height());
    auto const* framed = record->layout->package.framed();
    ASSERT_NE(framed, nullptr);
    EXPECT_TRUE(framed->even_and_odd_headers);
}

TEST_F(PageSetupSubmit, AZeroWidthPageAndMarginsWiderThanThePageLayOut)
{
    auto handle = open("docx/mammoth/single-paragraph.docx");
    for (int i = 0; i < 10 && !application->focused_document_laid_out(); ++i)
        frame();
    for (auto const& [width, margin] : { std::pair<uint32_t, uint32_t> { 0, 1440 }, { 12240, 20000 } }) {
        auto dialog = dialog_of(handle);
        dialog.section.last<docx::PgSz>()->w.set(docx::TwipsMeasure { width });
        dialog.section.last<docx::PgMar>()->left.set(docx::TwipsMeasure { margin });
        dialog.section.last<docx::PgMar>()->right.set(docx::TwipsMeasure { margin });
        Modal::submit_page_setup(dialog, application->document_manager, application->editor);
        for (int i = 0; i < 10; ++i)
            frame();
        EXPECT_TRUE(application->focused_document_laid_out()) << width << " " << margin;
        EXPECT_EQ(docx::document_sections(handle.read()->docx).back()->page_size().width, width);
    }
}
