/*
 * Reads `w:settings` fragments from string literals and checks the text written back, the
 * diagnostics noted and the typed records held in between. Most tests hand pairs of input and
 * expected output to `expect_written_as`, which also reads the output again to prove that it is
 * stable. The others take the record out of the read result with `settings_of` and look at its
 * children, its copies or its behaviour on a sink that fails. That record belongs to the read
 * result, so the result has to stay alive as long as the reference is used.
 */
#include "SettingsTestSupport.h"
#include "support/FailingSinkTarget.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(Settings, RootRoundTrip)
{
    // A case whose root cannot be read ends the helper, so the cases listed after it are not run.
    expect_written_as({
        // The root's attributes in their order, values as written; an empty root closes with " />".
        { "<w:settings xmlns:w=\"urn:w\" xmlns:r=\"urn:r\"/>", "<w:settings xmlns:w=\"urn:w\" xmlns:r=\"urn:r\" />" },
        { "<w:settings xmlns:w=\"urn:w\" xmlns:r=\"urn:r\"></w:settings>", "<w:settings xmlns:w=\"urn:w\" xmlns:r=\"urn:r\" />" },
        { "<w:settings></w:settings>", "<w:settings />" },
        { "<w:settings a=\"x &amp; y\" b=\"\" mc:Ignorable=\"w14 w15\"/>", "<w:settings a=\"x &amp; y\" b=\"\" mc:Ignorable=\"w14 w15\" />" },
        // Text, comments and white space between children are not kept.
        { "<w:settings>\n  <!-- c --><w:zoom w:percent=\"100\"/>\n  text<?pi x?></w:settings>",
            "<w:settings><w:zoom w:percent=\"100\" />\n  text</w:settings>" },
    });
}

TEST(Settings, EveryChildIsKeptInSchemaOrder)
{
    // In the first case `w14:defaultImageDpi` moves from second to last place, so it has a
    // position of its own although it is read as a generic element. `w16du:dateUtc` has none and
    // travels with `w:defaultTabStop`, ending up in front of `w:uiCompat97To2003`.
    expect_written_as({
        // Children read out of order are put in schema order; an element without a place of
        // its own stays, whole, behind the child it followed.
        { "<w:settings><w:zoom w:percent=\"100\"/><w14:defaultImageDpi w14:val=\"220\"/><w:uiCompat97To2003/>"
          "<w:defaultTabStop w:val=\"720\"/><w16du:dateUtc w16du:x=\"1\"><w:b/>t</w16du:dateUtc></w:settings>",
            "<w:settings><w:zoom w:percent=\"100\" /><w:defaultTabStop w:val=\"720\" /><w16du:dateUtc w16du:x=\"1\"><w:b />t</w16du:dateUtc>"
            "<w:uiCompat97To2003 /><w14:defaultImageDpi w14:val=\"220\" /></w:settings>" },
        // Elements the schema allows several times are all kept.
        { "<w:settings><w:activeWritingStyle w:lang=\"en-US\" w:vendorID=\"64\"/><w:activeWritingStyle w:lang=\"de-DE\" w:vendorID=\"64\"/>"
          "<w:attachedSchema w:val=\"a\"/><w:attachedSchema w:val=\"b\"/>"
          "<w:smartTagType w:name=\"City\"/><w:smartTagType w:name=\"place\"/></w:settings>",
            "<w:settings><w:activeWritingStyle w:lang=\"en-US\" w:vendorID=\"64\" /><w:activeWritingStyle w:lang=\"de-DE\" w:vendorID=\"64\" />"
            "<w:attachedSchema w:val=\"a\" /><w:attachedSchema w:val=\"b\" />"
            "<w:smartTagType w:name=\"City\" /><w:smartTagType w:name=\"place\" /></w:settings>" },
        // A repeated single element is kept twice, the later still after the earlier.
        { "<w:settings><w:hideGrammaticalErrors/><w:gutterAtTop w:val=\"0\"/><w:removePersonalInformation/><w:gutterAtTop w:val=\"1\"/></w:settings>",
            "<w:settings><w:removePersonalInformation /><w:gutterAtTop w:val=\"0\" /><w:gutterAtTop w:val=\"1\" /><w:hideGrammaticalErrors /></w:settings>" },
        // An unknown element with content is kept whole; the settings after it are still read.
        { "<w:settings><x:wrap><w:zoom/>text</x:wrap><w:defaultTabStop w:val=\"708\"/></w:settings>",
            "<w:settings><x:wrap><w:zoom />text</x:wrap><w:defaultTabStop w:val=\"708\" /></w:settings>" },
        // Content nested in a leaf is passed over whole; it does not end the leaf or the root.
        { "<w:settings><w:trackRevisions><w:x><w:y/></w:x></w:trackRevisions><w:evenAndOddHeaders/></w:settings>",
            "<w:settings><w:trackRevisions /><w:evenAndOddHeaders /></w:settings>" },
        // A nested w:settings is read as settings.
        { "<w:settings><x:a><w:settings q=\"1\"><w:gutterAtTop/></w:settings></x:a></w:settings>",
            "<w:settings><x:a><w:settings q=\"1\"><w:gutterAtTop /></w:settings></x:a></w:settings>" },
    });
}

TEST(Settings, StructuralProblemsAreNotedAndWhatWasReadIsKept)
{
    // Messages come innermost element first, since the inner element is closed before its parent.
    // In the last case one misspelt tag gives three: the wrong name is reported, `</w:settings>`
    // is then used up in closing `w:proofState`, and the root finds no end tag left.
    expect_written_as({
        { "<w:settings><w:zoom w:percent=\"90\"/><w:defaultTabStop w:val=\"720\"/>",
            "<w:settings><w:zoom w:percent=\"90\" /><w:defaultTabStop w:val=\"720\" /></w:settings>",
            { "expected to see a closing tag for: w:settings" } },
        { "<w:settings><w:compat><w:compatSetting w:name=\"a\"/>",
            "<w:settings><w:compat><w:compatSetting w:name=\"a\" /></w:compat></w:settings>",
            { "expected to see a closing tag for: w:compat", "expected to see a closing tag for: w:settings" } },
        { "<w:settings><w:proofState w:spelling=\"clean\"></w:proofstate></w:settings>",
            "<w:settings><w:proofState w:spelling=\"clean\" /></w:settings>",
            { "unexpected end tag: w:proofstate, expected: w:proofState", "invalid end tag for: w:proofState, got: w:settings",
                "expected to see a closing tag for: w:settings" } },
    });
}

TEST(Settings, ChildrenOfSettingsKindsAreTyped)
{
    auto result = read("<w:settings><w:writeProtection w:recommended=\"1\"/><w:zoom/><w:gutterAtTop/><w:defaultTabStop w:val=\"1\"/>"
                       "<w:consecutiveHyphenLimit w:val=\"2\"/><w:footnotePr/><w:decimalSymbol w:val=\",\"/><w14:docId w14:val=\"1\"/>"
                       "<w14:defaultImageDpi w14:val=\"220\"/></w:settings>");
    // A reference into `result`, which is why the read is kept in a named variable.
    auto const& settings = settings_of(result);
    // Must hold before the children are indexed below, so it ends the test on a mismatch.
    ASSERT_EQ(settings.children.size(), 9u);
    EXPECT_TRUE(settings.children[0].as<WriteProtection>());
    EXPECT_TRUE(settings.children[1].as<Zoom>());
    EXPECT_TRUE(settings.children[2].as<GutterAtTop>());
    EXPECT_TRUE(settings.children[3].as<DefaultTabStop>());
    EXPECT_TRUE(settings.children[4].as<ConsecutiveHyphenLimit>());
    EXPECT_TRUE(settings.children[5].is(Kind::FootnotePr));
    EXPECT_TRUE(settings.children[6].as<DecimalSymbol>());
    EXPECT_TRUE(settings.children[7].as<W14DocId>());
    EXPECT_TRUE(settings.children[8].is(Kind::GenericElement));
    // A generic element has no kind of its own to search by, so it is found by its qualified name.
    // Comparing addresses shows that the lookup returns the child in the list and not a copy.
    EXPECT_EQ(last_named(settings.children, "w14:defaultImageDpi"), &settings.children[8]);
    EXPECT_EQ(last_child(settings.children, Kind::Zoom), &settings.children[1]);
    EXPECT_EQ(last_child(settings.children, Kind::View), nullptr);
}

// True when a record type has an accessible member named `children`, whatever its type. It is
// decided at compile time, so it can be used on each row of the kind table.
template<typename Record>
constexpr bool has_child_list = requires(Record const& record) { record.children; };

TEST(Settings, EveryKindOfTheTableReadsAsItsTypedRecord)
{
    // Pairs a kind with what is known of its record type, because the loop below only has the kind
    // as a run-time value and can no longer name the type.
    struct Entry {
        Kind kind;
        bool has_children;
    };
    // The table is included with a macro that turns each row into one `if` statement. Rows outside
    // the range add no entry, and `Kind::Document` is left out by name.
    std::vector<Entry> entries;
    // The children of w:settings: the kinds from w:writeProtection to w15:docId.
#define QUARVEL_ELEMENT_KIND(number, xml_name, Record, list, shape, Value)                            \
    if (Kind::Record >= Kind::WriteProtection && Kind::Record <= Kind::W15DocId && Kind::Record != Kind::Document) \
        entries.push_back(Entry { Kind::Record, has_child_list<Record> });
#include "docx/core/ElementKinds.def"
#undef QUARVEL_ELEMENT_KIND
    // A fixed count, so adding or removing a kind within the range fails here until the number is
    // changed on purpose. It also keeps the loop from passing on an empty list.
    ASSERT_EQ(entries.size(), 99u);
    // The smallest element of the kind is built from its name: `w:zoom` gives `<w:zoom a="1"/>`
    // and must come back as `<w:zoom a="1" />`. The condition on `has_children` reads as an
    // implication: a container kind needs a child list, while a leaf kind may have one or not.
    for (auto const& entry : entries) {
        std::string name(kind_xml_name(entry.kind));
        auto result = read("<" + name + " a=\"1\"/>");
        ASSERT_TRUE(result.root) << name;
        EXPECT_TRUE(result.root->is(entry.kind)) << name;
        EXPECT_FALSE(result.root->generic()) << name;
        // A container kind's record has a child list; a leaf kind kept whole may keep one too.
        EXPECT_TRUE(!kind_has_children(entry.kind) || entry.has_children) << name;
        // The unknown attribute survives, whatever the shape.
        EXPECT_EQ(result.written(), "<" + name + " a=\"1\" />") << name;
    }
}

TEST(Settings, NewDocumentSettingsDeclareTheNamespaceOnly)
{
    Settings settings = Settings::new_document();
    // A namespace declaration is an attribute and does not count as content. The
    // default-constructed record below has not even that, so only `new_document` gives a root
    // whose prefix is declared.
    EXPECT_FALSE(settings.holds_anything());
    EXPECT_EQ(written(settings), "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" />");
    EXPECT_EQ(written(Settings {}), "<w:settings />");
}

TEST(Settings, CopiesAreDeepAndComparedByWhatTheyWrite)
{
    auto result = read("<w:settings xmlns:w=\"urn:w\" xmlns:r=\"urn:r\"><w:compat><w:compatSetting w:name=\"a\"/></w:compat></w:settings>");
    Settings const& original = settings_of(result);
    Settings copy = original;
    EXPECT_TRUE(copy.same_as(original));
    // Clears a list two levels down, which a shallow copy would share with the original. The
    // original must still hold its one `w:compatSetting`.
    copy.last<Compat>()->children.clear();
    EXPECT_FALSE(copy.same_as(original));
    EXPECT_EQ(original.last<Compat>()->children.size(), 1u);

    // The same declarations in the other order. Attribute order is kept when writing, so the two
    // texts differ and the records do not count as the same.
    auto swapped = read("<w:settings xmlns:r=\"urn:r\" xmlns:w=\"urn:w\"><w:compat><w:compatSetting w:name=\"a\"/></w:compat></w:settings>");
    EXPECT_FALSE(settings_of(swapped).same_as(original));
}


TEST(Settings, AFailingSinkEndsTheWriting)
{
    auto result = read("<w:settings xmlns:w=\"urn:w\"><w:zoom w:percent=\"100\"/><w:compat><w:compatSetting w:name=\"a\"/></w:compat>"
                       "<w:gutterAtTop w:val=\"0\"/><w:documentProtection w:hash=\"x\"/></w:settings>");
    auto const& settings = settings_of(result);
    std::string const whole = written(settings);
    // The limits fail at different depths: 0 refuses the first byte, and `whole.size() - 1` lets
    // through all but the last one. Even that last failure must come back from `write` itself, as
    // `finish` is not called here.
    for (size_t allowed : { size_t(0), size_t(10), size_t(40), whole.size() - 1 }) {
        auto target = quarvel::test::FailingSinkTarget::after_bytes(allowed);
        TextSink sink(target, 1);
        auto status = settings.write(sink);
        ASSERT_TRUE(status.is_error()) << allowed;
        EXPECT_EQ(status.error().message(), "disk full");
        // What reached the target is a beginning of the whole text, and nothing after the failure.
        EXPECT_EQ(whole.compare(0, target.written.size(), target.written), 0) << allowed;
        EXPECT_LE(target.written.size(), allowed);
    }
    // The boundary on the other side: a target with room for exactly the whole text must not fail.
    // `finish` runs before the comparison, so that nothing held back by the sink is missing from
    // the target.
    auto enough = quarvel::test::FailingSinkTarget::after_bytes(whole.size());
    TextSink sink(enough, 1);
    EXPECT_FALSE(settings.write(sink).is_error());
    EXPECT_FALSE(sink.finish().is_error());
    EXPECT_EQ(enough.written, whole);
}
