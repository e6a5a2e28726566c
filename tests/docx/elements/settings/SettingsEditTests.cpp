/*
 * Works on a whole w:settings element: reads one, asks it for the values that other code relies
 * on, edits it and compares what is written. Getters run on the record inside the read result,
 * while edits are made on a copy, which is then turned into text. Three rules run through the
 * tests: the last of several equal elements counts, new elements go to their place in schema
 * order, and a namespace declaration is added to the root only if the prefix lacks one. An
 * existing declaration is left alone, even one with a different address.
 */
#include "SettingsTestSupport.h"

#include <functional>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(Settings, TogglesUsedByTheLayout)
{
    // `children` is only the inside of the element; the loop wraps it in w:settings.
    struct Case {
        char const* children;
        bool gutter_at_top;
        bool even_and_odd_headers;
    };
    // A toggle that is absent is off, but one that is present with an unknown word such as "yes"
    // is on. A missing element and an unreadable one therefore give opposite answers.
    Case const cases[] = {
        { "", false, false },
        { "<w:gutterAtTop/><w:evenAndOddHeaders/>", true, true },
        { "<w:gutterAtTop w:val=\"true\"/><w:evenAndOddHeaders w:val=\"on\"/>", true, true },
        { "<w:gutterAtTop w:val=\"1\"/><w:evenAndOddHeaders w:val=\"yes\"/>", true, true },
        { "<w:gutterAtTop w:val=\"false\"/><w:evenAndOddHeaders w:val=\"off\"/>", false, false },
        { "<w:gutterAtTop w:val=\"0\"/><w:evenAndOddHeaders w:val=\"0\"/>", false, false },
        // The last of two counts.
        { "<w:gutterAtTop w:val=\"0\"/><w:gutterAtTop w:val=\"1\"/>", true, false },
        { "<w:gutterAtTop w:val=\"1\"/><w:gutterAtTop w:val=\"0\"/>", false, false },
        // One nested in another element is not a setting.
        { "<w:view><w:gutterAtTop/></w:view><x:a><w:evenAndOddHeaders/></x:a>", false, false },
    };
    for (auto const& c : cases) {
        std::string xml = std::string("<w:settings>") + c.children + "</w:settings>";
        auto result = read(xml);
        auto const& settings = settings_of(result);
        EXPECT_EQ(settings.gutter_at_top(), c.gutter_at_top) << xml;
        EXPECT_EQ(settings.even_and_odd_headers(), c.even_and_odd_headers) << xml;
    }
}

TEST(Settings, ToggleStates)
{
    // The fixture covers the cases apart: no value, an off word, a word that isn't understood, and
    // a toggle that isn't in the document at all.
    auto result = read("<w:settings><w:mirrorMargins/><w:printFormsData w:val=\"0\"/><w:saveFormsData w:val=\"maybe\"/></w:settings>");
    auto const& settings = settings_of(result);
    EXPECT_EQ(settings.toggle<MirrorMargins>(), true);
    EXPECT_EQ(settings.toggle<PrintFormsData>(), false);
    EXPECT_EQ(settings.toggle<SaveFormsData>(), true);
    // `toggle` has three answers, and no value means that the element is absent. `is_on` below
    // folds this into false, so use `toggle` where absent and off must be told apart.
    EXPECT_EQ(settings.toggle<EmbedSystemFonts>(), std::nullopt);
    // The element counts as on, but its own word is still there to be written back.
    EXPECT_EQ(settings.last<SaveFormsData>()->val.text(), "maybe");
    EXPECT_TRUE(settings.is_on<MirrorMargins>());
    EXPECT_FALSE(settings.is_on<PrintFormsData>());
    EXPECT_TRUE(settings.is_on<SaveFormsData>());
    EXPECT_FALSE(settings.is_on<EmbedSystemFonts>());
}

TEST(Settings, ValuesOtherPartsRead)
{
    // The tab stop comes before the protection element here, the reverse of schema order, so that
    // the comparison below shows the sorting.
    auto result = read("<w:settings><w:defaultTabStop w:val=\"708\"/><w:documentProtection w:edit=\"readOnly\" w:hash=\"x\"/>"
                       "<w:footnotePr><w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/></w:footnotePr>"
                       "<w:endnotePr><w:pos w:val=\"sectEnd\"/><w:endnote w:id=\"-1\"/></w:endnotePr></w:settings>");
    auto const& settings = settings_of(result);
    EXPECT_EQ(settings.default_tab_stop(), 708u);
    ASSERT_TRUE(settings.document_protection());
    EXPECT_EQ(settings.document_protection()->edit(), "readOnly");
    ASSERT_TRUE(settings.footnote_pr());
    ASSERT_TRUE(settings.endnote_pr());
    // This compares pointers: the getter has to hand out the very element stored among the
    // children, not a copy of it.
    EXPECT_EQ(last_child(settings.children, Kind::EndnotePr)->as<EndnotePr>(), settings.endnote_pr());
    // Read out of order, written in schema order.
    EXPECT_EQ(result.written(), "<w:settings><w:documentProtection w:edit=\"readOnly\" w:hash=\"x\" /><w:defaultTabStop w:val=\"708\" />"
                                "<w:footnotePr><w:footnote w:id=\"-1\" /><w:footnote w:id=\"0\" /></w:footnotePr>"
                                "<w:endnotePr><w:pos w:val=\"sectEnd\" /><w:endnote w:id=\"-1\" /></w:endnotePr></w:settings>");

    // An unreadable tab stop gives no value and no default number, so the caller has to choose
    // what to use instead. Missing note and protection elements likewise give an empty
    // pointer-like result that must be tested before use.
    auto none = read("<w:settings><w:defaultTabStop w:val=\"wide\"/></w:settings>");
    EXPECT_EQ(settings_of(none).default_tab_stop(), std::nullopt);
    EXPECT_FALSE(settings_of(none).footnote_pr());
    EXPECT_FALSE(settings_of(none).document_protection());
}

TEST(Settings, EditsPutNewElementsInSchemaOrder)
{
    // The edit is stored as a function, so one loop can run setters, `ensure`, `insert` and
    // `remove_children` alike.
    struct Case {
        char const* xml;
        std::function<void(Settings&)> edit;
        char const* written;
    };
    // A toggle is switched on by having no w:val, so turning "false" on removes that attribute and
    // leaves x:a in place. Switching off writes the word "off", but only if the element exists:
    // with none there, nothing is added, because absent already means off. `ensure` places the w15
    // id after the unknown w16du element and adds only the w15 declaration. `remove_children`
    // takes out all elements of the kind, wherever they stand, and returns how many there were.
    Case const cases[] = {
        // Between the settings before and after it in the schema.
        { "<w:settings xmlns:w=\"urn:w\"><w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/></w:settings>",
            [](Settings& s) { s.set_gutter_at_top(true); },
            "<w:settings xmlns:w=\"urn:w\"><w:zoom w:percent=\"100\" /><w:gutterAtTop /><w:defaultTabStop w:val=\"720\" /></w:settings>" },
        { "<w:settings xmlns:w=\"urn:w\"><w:zoom/><w:defaultTabStop w:val=\"720\"/><w:characterSpacingControl w:val=\"doNotCompress\"/></w:settings>",
            [](Settings& s) { s.set_even_and_odd_headers(true); },
            "<w:settings xmlns:w=\"urn:w\"><w:zoom /><w:defaultTabStop w:val=\"720\" /><w:evenAndOddHeaders /><w:characterSpacingControl w:val=\"doNotCompress\" /></w:settings>" },
        // Elements the schema does not name are passed over; extensions at the end stay last.
        { "<w:settings xmlns:w=\"urn:w\"><w:zoom/><w15:docId w15:val=\"{1}\"/><w16du:x/></w:settings>",
            [](Settings& s) { s.set_even_and_odd_headers(true); },
            "<w:settings xmlns:w=\"urn:w\"><w:zoom /><w:evenAndOddHeaders /><w15:docId w15:val=\"{1}\" /><w16du:x /></w:settings>" },
        { "<w:settings xmlns:w=\"urn:w\"><w:zoom/><w16du:x/></w:settings>",
            [](Settings& s) { s.ensure<W15DocId>(); },
            "<w:settings xmlns:w=\"urn:w\" xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"><w:zoom /><w16du:x /><w15:docId /></w:settings>" },
        // A repeatable element goes after the ones there are.
        { "<w:settings xmlns:w=\"urn:w\"><w:activeWritingStyle w:lang=\"a\"/><w:activeWritingStyle w:lang=\"b\"/><w:proofState/></w:settings>",
            [](Settings& s) { s.insert(Element::make<ActiveWritingStyle>()); },
            "<w:settings xmlns:w=\"urn:w\"><w:activeWritingStyle w:lang=\"a\" /><w:activeWritingStyle w:lang=\"b\" /><w:activeWritingStyle /><w:proofState /></w:settings>" },
        // A toggle that already means what is asked keeps its word.
        { "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop w:val=\"1\"/></w:settings>",
            [](Settings& s) { s.set_gutter_at_top(true); },
            "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop w:val=\"1\" /></w:settings>" },
        { "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop w:val=\"1\"/></w:settings>",
            [](Settings& s) { s.set_gutter_at_top(false); },
            "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop w:val=\"off\" /></w:settings>" },
        { "<w:settings xmlns:w=\"urn:w\"><w:evenAndOddHeaders w:val=\"false\" x:a=\"1\"/></w:settings>",
            [](Settings& s) { s.set_even_and_odd_headers(true); },
            "<w:settings xmlns:w=\"urn:w\"><w:evenAndOddHeaders x:a=\"1\" /></w:settings>" },
        { "<w:settings xmlns:w=\"urn:w\"/>", [](Settings& s) { s.set_gutter_at_top(false); },
            "<w:settings xmlns:w=\"urn:w\" />" },
        // Of two, the last one counts and is the one changed.
        { "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop w:val=\"1\"/><w:gutterAtTop w:val=\"0\"/></w:settings>",
            [](Settings& s) { s.set_gutter_at_top(true); },
            "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop w:val=\"1\" /><w:gutterAtTop /></w:settings>" },
        // A root without declarations gets the one the new element needs.
        { "<w:settings/>", [](Settings& s) { s.set_gutter_at_top(true); },
            "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:gutterAtTop /></w:settings>" },
        { "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop/><w:mirrorMargins/><w:gutterAtTop/></w:settings>",
            [](Settings& s) { EXPECT_EQ(s.remove_children(Kind::GutterAtTop), 2u); },
            "<w:settings xmlns:w=\"urn:w\"><w:mirrorMargins /></w:settings>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        // Each edit gets its own copy, which leaves the parsed record as it was read.
        Settings settings = settings_of(result);
        // The last row makes its own check inside the function, on the number of removed elements,
        // so it runs during this call.
        c.edit(settings);
        EXPECT_EQ(written(settings), c.written) << c.xml;
    }
}

TEST(Settings, SetReplacesTheLastElementOfTheSameName)
{
    auto result = read("<w:settings xmlns:w=\"urn:w\"><w14:defaultImageDpi w14:val=\"220\"/><w:zoom w:percent=\"90\"/></w:settings>");
    Settings settings = settings_of(result);
    // The parsed zoom is a temporary that is gone after this statement, so `set` has to take over
    // what it needs and may not keep a reference to it.
    settings.set(*read("<w:zoom w:percent=\"120\"/>").root);
    settings.set(*read("<w14:defaultImageDpi w14:val=\"330\"/>").root);
    // There is no such element yet, so `set` inserts one. It goes before w14:defaultImageDpi,
    // again by schema order and not by the order of the calls.
    settings.set(*read("<w14:discardImageEditingData/>").root);
    // The source uses the w14 prefix without declaring it. After the edits the declaration is on
    // the root, and just once although two w14 elements were set.
    EXPECT_EQ(written(settings), "<w:settings xmlns:w=\"urn:w\" xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">"
                                 "<w:zoom w:percent=\"120\" /><w14:discardImageEditingData /><w14:defaultImageDpi w14:val=\"330\" /></w:settings>");
}

TEST(Settings, PageSetupChangeTakesOnlyTheTwoToggles)
{
    // `document` is what gets changed and `payload` is a second w:settings from which values are
    // taken.
    struct Case {
        char const* document;
        char const* payload;
        char const* written;
    };
    // In the first row the document has no w:gutterAtTop, yet the payload's "off" is inserted with
    // its word. This differs from `set_gutter_at_top(false)`, which would add nothing. The
    // payload's tab stop of 1440 and its w:mirrorMargins are ignored, so 720 stays. In the second
    // row the bare w:gutterAtTop replaces "0" and thereby turns the setting on.
    Case const cases[] = {
        // Gutter off in the payload, even and odd headers absent: only the gutter changes.
        { "<w:settings xmlns:w=\"urn:w\"><w:evenAndOddHeaders/><w:defaultTabStop w:val=\"720\"/></w:settings>",
            "<w:settings><w:gutterAtTop w:val=\"off\"/><w:defaultTabStop w:val=\"1440\"/><w:mirrorMargins/></w:settings>",
            "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop w:val=\"off\" /><w:defaultTabStop w:val=\"720\" /><w:evenAndOddHeaders /></w:settings>" },
        // A present value of any state replaces the document's, unset included.
        { "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop w:val=\"0\"/><w:evenAndOddHeaders w:val=\"1\"/></w:settings>",
            "<w:settings><w:gutterAtTop/><w:evenAndOddHeaders w:val=\"false\"/></w:settings>",
            "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop /><w:evenAndOddHeaders w:val=\"false\" /></w:settings>" },
        // An empty payload changes nothing.
        { "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop/></w:settings>", "<w:settings/>",
            "<w:settings xmlns:w=\"urn:w\"><w:gutterAtTop /></w:settings>" },
    };
    for (auto const& c : cases) {
        // Both results stay in named variables, since the payload's record is still read while the
        // copy of the document's is being changed.
        auto document = read(c.document);
        auto payload = read(c.payload);
        Settings settings = settings_of(document);
        settings.apply_page_setup(settings_of(payload));
        EXPECT_EQ(written(settings), c.written) << c.document;
    }
}
