/*
 * Reads single settings elements, one per row, and checks how much of their source survives and
 * what value the program sees. The elements fall into groups with different rules. Toggles,
 * measures, numbers, texts and the marker keep their attributes but drop content, ids and opaque
 * elements keep content as well, and protection elements also keep the spelling of the attribute
 * list. Rows that only need comparing go through `expect_written_as`; where a typed value matters,
 * the test reads the element again and asks for it. Common to the groups is that a value which
 * can't be used is kept in the output and not corrected.
 */
#include "SettingsTestSupport.h"

#include <limits>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(ToggleSetting, WordsAreKeptAsRead)
{
    // `state` and `on` are checked separately because they answer different questions: which word
    // was read, and what the setting means. With "True" there is no state, yet the setting is on.
    struct Case {
        char const* xml;
        char const* written;
        std::optional<OnOff::State> state; // nothing: no usable w:val
        bool on;
    };
    // A toggle is off only for "0", "false" and "off"; being present with anything else, or with
    // no value, counts as on. On writing, w:val moves ahead of the other attributes. In the
    // w:linkStyles row an element of the same name is nested two levels down, and its end must not
    // be taken for the end of the outer one.
    Case const cases[] = {
        { "<w:mirrorMargins/>", "<w:mirrorMargins />", std::nullopt, true },
        { "<w:printFormsData w:val=\"0\"/>", "<w:printFormsData w:val=\"0\" />", OnOff::State::Zero, false },
        { "<w:printFormsData w:val=\"false\"/>", "<w:printFormsData w:val=\"false\" />", OnOff::State::False, false },
        { "<w:printFormsData w:val=\"off\"/>", "<w:printFormsData w:val=\"off\" />", OnOff::State::Off, false },
        // On words are written as read, w:gutterAtTop included.
        { "<w:gutterAtTop w:val=\"on\"/>", "<w:gutterAtTop w:val=\"on\" />", OnOff::State::On, true },
        { "<w:gutterAtTop w:val=\"1\"/>", "<w:gutterAtTop w:val=\"1\" />", OnOff::State::One, true },
        { "<w:gutterAtTop w:val=\"true\"/>", "<w:gutterAtTop w:val=\"true\" />", OnOff::State::True, true },
        // A word in other case or with blanks is no word, but it is written back as it stood.
        { "<w:evenAndOddHeaders w:val=\"True\"/>", "<w:evenAndOddHeaders w:val=\"True\" />", std::nullopt, true },
        { "<w:evenAndOddHeaders w:val=\" 1\"/>", "<w:evenAndOddHeaders w:val=\" 1\" />", std::nullopt, true },
        { "<w:evenAndOddHeaders w:val=\"\"/>", "<w:evenAndOddHeaders w:val=\"\" />", std::nullopt, true },
        // Other attributes are kept; a val under another prefix is no value.
        { "<w:hideSpellingErrors w14:val=\"1\"/>", "<w:hideSpellingErrors w14:val=\"1\" />", std::nullopt, true },
        { "<w:doNotEmbedSmartTags x:a=\"1\" w:val=\"off\"/>", "<w:doNotEmbedSmartTags w:val=\"off\" x:a=\"1\" />", OnOff::State::Off, false },
        // w15:chartTrackingRefBased is an on/off value: its w:val is kept.
        { "<w15:chartTrackingRefBased w:val=\"0\"/>", "<w15:chartTrackingRefBased w:val=\"0\" />", OnOff::State::Zero, false },
        // Text and nested elements are passed over without a diagnostic.
        { "<w:removeDateAndTime>text<!-- c --></w:removeDateAndTime>", "<w:removeDateAndTime />", std::nullopt, true },
        { "<w:linkStyles w:val=\"1\"><w:a><w:linkStyles/></w:a></w:linkStyles>", "<w:linkStyles w:val=\"1\" />", OnOff::State::One, true },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
        // Words that aren't understood are accepted silently, so even the rows without a state
        // must produce no message.
        EXPECT_TRUE(result.messages().empty()) << c.xml;
        // `val_of` reaches the value whatever the element's own type is, which lets one loop serve
        // many kinds of toggle. The pointer must be set even when the attribute is missing; it is
        // `value()` that is then empty.
        auto const* toggle = val_of<OnOff>(*result.root);
        ASSERT_TRUE(toggle) << c.xml;
        // The inner value can be empty, so it is tested before `state()` is called on it.
        EXPECT_EQ(toggle->value() ? std::optional(toggle->value()->state()) : std::nullopt, c.state) << c.xml;
        EXPECT_EQ(toggle_is_on(*toggle), c.on) << c.xml;
    }
}

TEST(MeasureSetting, ValuesAreWrittenAsReadAndConvertedForUse)
{
    // There is no column for the output, since it can be derived from the input in the loop.
    struct Case {
        char const* xml;
        std::optional<uint32_t> twips;
    };
    // The largest accepted number is 4294967295; one more gives no value and doesn't wrap to 0.
    // Signs and leading zeros don't change the number, but minus signs, fractions and blanks on
    // either side make it unusable. With units, 0.5in is 0.5 * 1440 = 720 and 18pt is 18 * 20 =
    // 360.
    Case const cases[] = {
        { "<w:defaultTabStop w:val=\"720\"/>", 720 },
        { "<w:defaultTabStop w:val=\"+720\"/>", 720 },
        { "<w:defaultTabStop w:val=\"000720\"/>", 720 },
        { "<w:defaultTabStop w:val=\"4294967295\"/>", std::numeric_limits<uint32_t>::max() },
        { "<w:defaultTabStop w:val=\"4294967296\"/>", std::nullopt },
        { "<w:defaultTabStop w:val=\"-720\"/>", std::nullopt },
        { "<w:defaultTabStop w:val=\"720.5\"/>", std::nullopt },
        { "<w:defaultTabStop w:val=\"\"/>", std::nullopt },
        { "<w:defaultTabStop w:val=\" 720\"/>", std::nullopt },
        { "<w:defaultTabStop/>", std::nullopt },
        // Universal measures are lengths too.
        { "<w:hyphenationZone w:val=\"0.5in\"/>", 720 },
        { "<w:drawingGridHorizontalSpacing w:val=\"18pt\"/>", 360 },
        { "<w:drawingGridVerticalOrigin w:val=\"2.54cm\"/>", 1440 },
        { "<w:drawingGridVerticalSpacing w:val=\"1in \"/>", std::nullopt },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        // Written exactly as read (modulo the empty-tag spelling): no value added or respelt.
        std::string expected = c.xml;
        // The last two characters are replaced, which works only while each row ends in a
        // self-closing tag. A new row with content or a separate end tag would need its expected
        // text given some other way.
        expected.replace(expected.size() - 2, 2, " />");
        EXPECT_EQ(result.written(), expected) << c.xml;
        auto const* measure = val_of<TwipsMeasure>(*result.root);
        // As with toggles, the holder exists even for an element without w:val, and only the value
        // inside is empty.
        ASSERT_TRUE(measure) << c.xml;
        EXPECT_EQ(measure->value() ? std::optional<uint32_t>(measure->value()->value) : std::nullopt, c.twips) << c.xml;
    }
}

TEST(NumberAndTextSettings, ValuesAreKeptAsWritten)
{
    // A row is the input, the expected output and, if something should be reported, the messages.
    // Character references stay undecoded, so "&#59;" isn't turned into a semicolon. An attribute
    // in apostrophes is written in double quotes, which is why the quotes inside it have to be
    // escaped. Only w:val is the value: a plain val or m:val is carried along as an ordinary
    // attribute.
    expect_written_as({
        { "<w:consecutiveHyphenLimit w:val=\"-720\"/>", "<w:consecutiveHyphenLimit w:val=\"-720\" />" },
        { "<w:consecutiveHyphenLimit w:val=\"+3\"/>", "<w:consecutiveHyphenLimit w:val=\"+3\" />" },
        { "<w:bookFoldPrintingSheets w:val=\"9223372036854775808\"/>", "<w:bookFoldPrintingSheets w:val=\"9223372036854775808\" />" },
        { "<w:displayVerticalDrawingGridEvery/>", "<w:displayVerticalDrawingGridEvery />" },
        // An empty text is kept apart from a missing one.
        { "<w:decimalSymbol w:val=\"\"/>", "<w:decimalSymbol w:val=\"\" />" },
        { "<w:listSeparator/>", "<w:listSeparator />" },
        { "<w:listSeparator w:val=\"&#59;\"/>", "<w:listSeparator w:val=\"&#59;\" />" },
        { "<w:defaultTableStyle w:val=\"A&amp;B\" w:x=\"1\"/>", "<w:defaultTableStyle w:val=\"A&amp;B\" w:x=\"1\" />" },
        // A double quote inside an apostrophe-quoted value stays well-formed.
        { "<w:clickAndTypeStyle w:val='say \"hi\"'/>", "<w:clickAndTypeStyle w:val=\"say &quot;hi&quot;\" />" },
        { "<w:attachedSchema w:val=\"urn:s\">text</w:attachedSchema>", "<w:attachedSchema w:val=\"urn:s\" />" },
        { "<w:attachedSchema val=\"x\" m:val=\"y\"/>", "<w:attachedSchema val=\"x\" m:val=\"y\" />" },
        // The end of input inside: the value from the start tag is kept.
        { "<w:listSeparator w:val=\";\">", "<w:listSeparator w:val=\";\" />", { "expected to see a closing tag for: w:listSeparator" } },
    });
    // The rows above compare text alone, so the typed readings are checked from here on.
    auto number = read("<w:consecutiveHyphenLimit w:val=\"-720\"/>");
    ASSERT_TRUE(number.root->as<ConsecutiveHyphenLimit>());
    // Negative numbers are accepted here, whereas the twips measures above refuse them.
    EXPECT_EQ(number.root->as<ConsecutiveHyphenLimit>()->val.value(), -720);
    // This is 2 to the power of 63, one more than a signed 64-bit integer can hold. The number has
    // no value, though its digits are still written back.
    auto overflow = read("<w:bookFoldPrintingSheets w:val=\"9223372036854775808\"/>");
    EXPECT_FALSE(overflow.root->as<BookFoldPrintingSheets>()->val.value());
    auto empty = read("<w:decimalSymbol w:val=\"\"/>");
    // The text is there and empty. The next check covers the other case, where the attribute is
    // missing and `present()` is false, so code that needs to tell them apart must ask
    // `present()`.
    EXPECT_EQ(empty.root->as<DecimalSymbol>()->val.text(), "");
    EXPECT_FALSE(read("<w:decimalSymbol/>").root->as<DecimalSymbol>()->val.present());
}

TEST(DocIdSetting, IdsAreKeptWholeAsWritten)
{
    // Ids aren't checked for length or form: "1F" isn't padded to eight digits, and the braces of
    // the longer form stay. Nested elements are kept as well, even one with the same name as the
    // id itself.
    expect_written_as({
        { "<w14:docId w14:val=\"77a9b5c4\"/>", "<w14:docId w14:val=\"77a9b5c4\" />" },
        { "<w14:docId w14:val=\"1F\"/>", "<w14:docId w14:val=\"1F\" />" },
        { "<w15:docId w15:val=\"{6C4A4C2A-7E9B-4D5B-9A9F-1E0C0A6B8F01}\"/>", "<w15:docId w15:val=\"{6C4A4C2A-7E9B-4D5B-9A9F-1E0C0A6B8F01}\" />" },
        // No id attribute: none is added.
        { "<w15:docId/>", "<w15:docId />" },
        // The other prefix's val is not the id, and is kept.
        { "<w14:docId w15:val=\"1\" w:val=\"2\"/>", "<w14:docId w15:val=\"1\" w:val=\"2\" />" },
        // What an id holds is kept in place, text included.
        { "<w15:docId w15:val=\"x\"><w:a/>t</w15:docId>", "<w15:docId w15:val=\"x\"><w:a />t</w15:docId>" },
        { "<w14:docId w14:val=\"1A2B3C4D\">Hello World!</w14:docId>", "<w14:docId w14:val=\"1A2B3C4D\">Hello World!</w14:docId>" },
        { "<w15:docId w15:val=\"x\"><w:a><w15:docId/>1</w:a></w15:docId>", "<w15:docId w15:val=\"x\"><w:a><w15:docId />1</w:a></w15:docId>" },
    });
    // The lookup goes by the full name with its prefix, so a w15:val on a w14 id isn't returned
    // for w14:val.
    auto result = read("<w14:docId w15:val=\"1\"/>");
    EXPECT_FALSE(result.root->as<W14DocId>()->attribute("w14:val"));
    EXPECT_EQ(read("<w14:docId w14:val=\"77a9b5c4\"/>").root->as<W14DocId>()->attribute("w14:val"), "77a9b5c4");
}

TEST(OpaqueSetting, AttributesAndChildrenAreKeptWhole)
{
    // Attributes keep their source order here, so w:val stays behind w:percent and isn't moved to
    // the front as it is for toggles. Content made only of blanks counts as empty and gives the
    // short form of the tag. Names from other namespaces, repeated children and a child named like
    // its parent are all carried through.
    expect_written_as({
        { "<w:captions></w:captions>", "<w:captions />" },
        { "<w:captions> \n </w:captions>", "<w:captions />" },
        { "<w:zoom w:percent=\"100\" w:val=\"bestFit\"/>", "<w:zoom w:percent=\"100\" w:val=\"bestFit\" />" },
        { "<w:view w:val=\"web\" a=\"&lt;\"/>", "<w:view w:val=\"web\" a=\"&lt;\" />" },
        { "<w:compat><w:useFELayout/><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>",
            "<w:compat><w:useFELayout /><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\" /></w:compat>" },
        { "<w:rsids><w:rsidRoot w:val=\"00A1\"/><w:rsid w:val=\"00A1\"/><w:rsid w:val=\"00B2\"/></w:rsids>",
            "<w:rsids><w:rsidRoot w:val=\"00A1\" /><w:rsid w:val=\"00A1\" /><w:rsid w:val=\"00B2\" /></w:rsids>" },
        { "<w:readModeInkLockDown><w:readModeInkLockDown a=\"1\"/><x:y>t</x:y></w:readModeInkLockDown>",
            "<w:readModeInkLockDown><w:readModeInkLockDown a=\"1\" /><x:y>t</x:y></w:readModeInkLockDown>" },
        { "<w:shapeDefaults><o:shapedefaults v:ext=\"edit\" spidmax=\"2049\"/><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout></w:shapeDefaults>",
            "<w:shapeDefaults><o:shapedefaults v:ext=\"edit\" spidmax=\"2049\" /><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\" /></o:shapelayout></w:shapeDefaults>" },
        { "<m:mathPr><m:mathFont m:val=\"Cambria Math\"/><m:brkBin m:val=\"before\"/></m:mathPr>",
            "<m:mathPr><m:mathFont m:val=\"Cambria Math\" /><m:brkBin m:val=\"before\" /></m:mathPr>" },
        { "<w:smartTagType w:namespaceuri=\"urn:schemas-microsoft-com:office:smarttags\" w:name=\"City\"/>",
            "<w:smartTagType w:namespaceuri=\"urn:schemas-microsoft-com:office:smarttags\" w:name=\"City\" />" },
        { "<w:noLineBreaksAfter w:lang=\"ja-JP\" w:val=\"$([\\{\"/>", "<w:noLineBreaksAfter w:lang=\"ja-JP\" w:val=\"$([\\{\" />" },
        // The end of input inside: the children read so far are kept.
        { "<w:docVars><w:docVar w:name=\"a\" w:val=\"1\"/>", "<w:docVars><w:docVar w:name=\"a\" w:val=\"1\" /></w:docVars>",
            { "expected to see a closing tag for: w:docVars" } },
    });
}

TEST(ProtectionSetting, AttributesAreCarriedByteForByte)
{
    // The attribute list is kept as raw text: apostrophes, double blanks and the line break inside
    // it come back unchanged. Only the blanks after the last attribute are trimmed, as the second
    // row shows. Child elements are still written in the usual form.
    expect_written_as({
        { "<w:documentProtection w:edit='readOnly'  w:enforcement=\"1\"\n w:cryptProviderType=\"rsaAES\" w:cryptSpinCount=\"100000\" w:hash=\"9oN7nWkCAyEZib1RomSJTjmPpCY=\" w:salt=\"rUuJbk6LuN2/qT8yuJpg==\"/>",
            "<w:documentProtection w:edit='readOnly'  w:enforcement=\"1\"\n w:cryptProviderType=\"rsaAES\" w:cryptSpinCount=\"100000\" w:hash=\"9oN7nWkCAyEZib1RomSJTjmPpCY=\" w:salt=\"rUuJbk6LuN2/qT8yuJpg==\" />" },
        { "<w:writeProtection w:recommended=\"1\" w:hashValue=\"a&amp;b\"  />", "<w:writeProtection w:recommended=\"1\" w:hashValue=\"a&amp;b\" />" },
        { "<w:documentProtection/>", "<w:documentProtection />" },
        { "<w:documentProtection w:edit=\"forms\"><x:y/></w:documentProtection>", "<w:documentProtection w:edit=\"forms\"><x:y /></w:documentProtection>" },
    });
    // Keeping the list raw must not stop single attributes from being found, so one is put in
    // apostrophes here and its value is expected without them.
    auto result = read("<w:documentProtection w:edit='readOnly' w:enforcement=\"1\" w:hash=\"QUJD\" w:salt=\"REVG\"/>");
    auto const* protection = result.root->as<DocumentProtection>();
    ASSERT_TRUE(protection);
    EXPECT_EQ(protection->edit(), "readOnly");
    EXPECT_EQ(protection->enforcement(), "1");
    // With no attributes there is no edit mode, which is reported as an empty result and not as
    // some default word.
    EXPECT_FALSE(read("<w:writeProtection/>").root->as<WriteProtection>()->edit());
}

TEST(ProtectionSetting, AListThatCannotBeReadIsRebuiltAndItsValuesAreNeverReported)
{
    struct Case {
        char const* xml;
        char const* written;
    };
    // The three faults are an attribute without a value, a repeated attribute and a missing blank
    // between two attributes. In each row the output holds what was read before the fault: the
    // first w:hash wins, and the w:edit that follows w:salt without a blank is lost.
    Case const cases[] = {
        { "<w:writeProtection w:hashValue=\"SECRET1\" w:recommended/>", "<w:writeProtection w:hashValue=\"SECRET1\" />" },
        { "<w:documentProtection w:hash=\"SECRET2\" w:hash=\"SECRET3\"/>", "<w:documentProtection w:hash=\"SECRET2\" />" },
        { "<w:documentProtection w:salt=\"SECRET4\"w:edit=\"forms\"/>", "<w:documentProtection w:salt=\"SECRET4\" />" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
        auto messages = result.messages();
        // Exactly one message is expected. Stopping on any other count also keeps the two index
        // accesses below within range.
        ASSERT_EQ(messages.size(), 1u) << c.xml;
        EXPECT_EQ(messages[0].find("SECRET"), std::string::npos) << messages[0];
        // The error chain is a second text that could carry attribute values, so it has to be
        // checked apart from the message.
        EXPECT_EQ(result.context.diagnostics[0].error.chain().find("SECRET"), std::string::npos);
    }
}

TEST(MarkerSetting, AttributesAreKeptAndContentPassedOver)
{
    // A w:val of 0 has no special standing on this element: it isn't moved to the front as it
    // would be on a toggle. Content is dropped, including a nested element of the same name.
    expect_written_as({
        { "<w:forceUpgrade/>", "<w:forceUpgrade />" },
        { "<w:forceUpgrade a=\"1\" w:val=\"0\"/>", "<w:forceUpgrade a=\"1\" w:val=\"0\" />" },
        { "<w:forceUpgrade a=\"1\"><x:y><w:forceUpgrade/></x:y>t</w:forceUpgrade>", "<w:forceUpgrade a=\"1\" />" },
    });
    auto result = read("<w:forceUpgrade b=\"2\"/>");
    ASSERT_TRUE(result.root->as<ForceUpgrade>());
    // The attributes are also available as a list of name and value pairs, with the name as
    // written.
    EXPECT_EQ(result.root->as<ForceUpgrade>()->attributes.list(), (Attributes { { "b", "2" } }));
}
