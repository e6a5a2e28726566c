/*
 * Feeds JSON texts to StorageReader and checks the record, the error text or the list of left-out
 * members that comes back. The texts come mainly from record_with, which builds a valid record and
 * swaps the raw text of one member, with provider_with supplying provider values for it. They run
 * through from_json, which gives either a whole record or an error, and some through salvage,
 * which keeps what reads and lists the rest. Round trips through StorageWriter and the walk over
 * Storage::fields hold reader, writer and member list to the same names and order.
 */
#include "quarvel/storage/StorageReader.h"
#include "quarvel/storage/StorageWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quarvel::app;

namespace {

// The `provider` value for records whose test is about something else. It is spliced in as raw
// text, by record_with and into the records written as an array, so it has to remain a complete
// JSON object by itself.
constexpr char const* relay_provider = R"({"Quarvel":{"name":"Quarvel","token":null,"model":null,"url":"https://relay.test/assistant-streaming","query_parameters":[["id","anonymous"]],"location":"Memory","payload_type":"Json"}})";

// A complete record with one member's text replaced (or dropped when `value` is null).
std::string record_with(std::string_view member, char const* value)
{
    struct Member {
        char const* name;
        std::string value;
    };
    // The entries stand in the order of the record, which the array form relies on because
    // position replaces the name there. Each value is JSON text, so a string brings its own
    // quotes. A member that becomes required in the reader needs an entry here, or the texts meant
    // to be accepted fail.
    std::vector<Member> members {
        { "install_id", "\"abc\"" }, { "folders", "[]" }, { "files", "[]" }, { "language", "null" },
        { "identity", R"({"first_name":null,"last_name":null,"organization":null})" }, { "organization", "null" },
        { "dark_mode", "false" }, { "formatting_marks", "true" }, { "blackline_mode", "false" }, { "active_folder", "null" },
        { "panels", "[]" }, { "provider", relay_provider }, { "clean_exit", "false" }, { "openai_api_key", "null" },
    };
    std::string text = "{";
    for (auto const& entry : members) {
        std::string value_text = entry.value;
        // The replacement goes in verbatim, so it may close its own value and add further members.
        // For `install_id`, the text "a","install_id":"b" yields
        // {"install_id":"a","install_id":"b","folders":[] and so on, which is how duplicates and
        // unknown members get into a record. A name that matches no entry leaves the record
        // unchanged.
        if (member == entry.name) {
            if (!value)
                continue;
            value_text = value;
        }
        // The length tells whether a member has been written yet: 1 means just the opening brace.
        // A loop index would put a comma straight after the brace when the first member is the one
        // dropped.
        if (text.size() > 1)
            text += ",";
        text += "\"";
        text += entry.name;
        text += "\":";
        text += value_text;
    }
    text += "}";
    return text;
}

// Opens an OpenAI configuration with name, url and an empty parameter list, then appends the
// caller's members and closes both objects. The fixed part ends in a comma, so the argument must
// hold at least one member and no trailing comma. Token and model are absent unless the caller
// adds them.
std::string provider_with(char const* configuration_members)
{
    std::string text = R"({"OpenAI":{"name":"OpenAI","url":"https://api.test/v1","query_parameters":[],)";
    text += configuration_members;
    text += "}}";
    return text;
}

}

TEST(StorageReader, ReadsBackWhatTheWriterWrote)
{
    // Neither the provider's token nor the API key is set: the writer puts null in place of both,
    // so a record holding one would not compare equal after the round trip.
    Storage storage;
    storage.install_id = "id";
    storage.folders = { "/a" };
    // The quote and the line feed have to be escaped on the way out and restored on the way in.
    storage.files = { "/a/x.docx", "/a/\"quoted\"\n.docx" };
    storage.language = "pt";
    storage.identity = { "Ann", "Lee", std::nullopt };
    storage.dark_mode = true;
    storage.active_folder = "/a";
    // The second pane holds no files; it must come back as an empty pane and not vanish, since
    // panes are told apart by position.
    storage.panels = { { "/a/x.docx" }, {} };
    storage.provider = { ProviderKind::Gemini, { "Gemini", std::nullopt, "m", "https://g.test", { { "k", "v" } }, TokenLocation::file("/t"), PayloadType::Form } };
    storage.clean_exit = true;
    auto read = StorageReader::from_json(StorageWriter::to_json(storage));
    ASSERT_FALSE(read.is_error()) << read.error().chain();
    EXPECT_EQ(read.value(), storage);
}

TEST(StorageReader, AcceptsTheFormsTheFileMayTake)
{
    struct Case {
        char const* name;
        std::string text;
    };
    // The two cases with an extra member close the `files` array early and add a name the record
    // does not know, followed by nested values. The reader has to pass over the whole nested value
    // and go on with `language` after it.
    std::vector<Case> const cases {
        { "optional members missing", record_with("language", nullptr) },
        { "organization missing", record_with("organization", nullptr) },
        { "active folder missing", record_with("active_folder", nullptr) },
        { "api key missing", record_with("openai_api_key", nullptr) },
        { "identity empty", record_with("identity", "{}") },
        { "identity as an array", record_with("identity", R"(["Ann",null,"Firm"])") },
        { "extra member with an object", record_with("files", R"([],"future":{"a":[1,2,{"b":null}]})") },
        { "extra member with an array", record_with("files", R"([],"later":[true,1.5,"x"])") },
        { "blanks everywhere", " \t\r\n" + record_with("dark_mode", " true ") + " \n\t " },
        { "location as a null Memory member", record_with("provider", provider_with(R"("location":{"Memory":null},"payload_type":"Json")").c_str()) },
        { "location File with a path", record_with("provider", provider_with(R"("location":{"File":"/k"},"payload_type":{"Form":null})").c_str()) },
        { "configuration as an array", record_with("provider", R"({"Claude":["Claude",null,"m","https://c.test",[["a","b"]],"Memory","Json"]})") },
        { "whole record as an array", R"(["abc",[],["/f"],null,{},null,false,true,false,null,[["/f"]],)" + std::string(relay_provider) + R"(,false,null])" },
    };
    // EXPECT rather than ASSERT lets the remaining forms run after one fails, and the case's name
    // tells which form it was.
    for (auto const& c : cases) {
        auto read = StorageReader::from_json(c.text);
        EXPECT_FALSE(read.is_error()) << c.name << ": " << (read.is_error() ? read.error().chain() : "");
    }

    // The loop proves just that the forms are accepted; from here on, some are read again to check
    // the values they give. An identity without any names equals a default one.
    auto storage = StorageReader::from_json(record_with("identity", "{}")).release_value();
    EXPECT_EQ(storage.identity, Identity {});
    EXPECT_EQ(storage.install_id, "abc");
    // The variant {"Form":null} means the same as the bare string "Form", while File carries its
    // path as the member's value. Token and model are missing from this text and must read as
    // unset, not as empty strings.
    auto with_file = StorageReader::from_json(record_with("provider", provider_with(R"("location":{"File":"/k"},"payload_type":{"Form":null})").c_str())).release_value();
    EXPECT_EQ(with_file.provider.kind, ProviderKind::OpenAI);
    EXPECT_EQ(with_file.provider.configuration.location, TokenLocation::file("/k"));
    EXPECT_EQ(with_file.provider.configuration.payload_type, PayloadType::Form);
    EXPECT_EQ(with_file.provider.configuration.token, std::nullopt);
    EXPECT_EQ(with_file.provider.configuration.model, std::nullopt);
    // Without names, position decides: the third value is `files` and the eleventh is `panels`.
    // Both hold "/f" at different depths, so values shifted by one place would not pass.
    auto array_form = StorageReader::from_json(R"(["abc",[],["/f"],null,{},null,false,true,false,null,[["/f"]],)" + std::string(relay_provider) + R"(,false,null])").release_value();
    EXPECT_EQ(array_form.files, std::vector<std::string> { "/f" });
    EXPECT_EQ(array_form.panels, std::vector<std::vector<std::string>> { { "/f" } });
}

// Who stored each pane sits beside the record's members: written only when one is known, read
// back as written, and read as unknown for every pane when it is missing, of another count or of
// another form. A reader that does not ask passes it over.
TEST(StorageReader, PaneOwnersBesideTheRecordReadBackOrReadAsUnknown)
{
    using quarvel::platform::ProcessIdentity;
    Storage storage;
    storage.panels = { { "/a.docx" }, { "/b.docx" } };
    PaneOwners const owners { ProcessIdentity { 41, "boot-id", 123456 }, std::nullopt };
    auto const written = StorageWriter::to_json(storage, owners);
    // The expected text is the plain record without its closing brace, then the extra member and
    // the brace again. This fixes `pane_owners` as the last member and an unknown owner as null,
    // with one entry for each of the two panes.
    EXPECT_EQ(written, StorageWriter::to_json(storage).substr(0, StorageWriter::to_json(storage).size() - 1) + R"(,"pane_owners":[{"pid":41,"boot":"boot-id","started":123456},null]})");
    EXPECT_EQ(StorageWriter::to_json(storage, PaneOwners(2)), StorageWriter::to_json(storage)) << "no owner known, yet the member was written";
    PaneOwners read_owners;
    auto read = StorageReader::from_json(written, read_owners);
    ASSERT_FALSE(read.is_error()) << read.error().chain();
    EXPECT_EQ(read.value(), storage);
    EXPECT_EQ(read_owners, owners);
    // The overload without an owners argument must treat `pane_owners` as it does other unknown
    // members and return the same record.
    EXPECT_EQ(StorageReader::from_json(written).value(), storage);

    struct Case {
        char const* name;
        char const* owners;
    };
    // The second entry of the record's two panes is null in several of these, yet the first must
    // not survive either: one entry of the wrong form makes the whole list unknown.
    Case const cases[] = {
        { "missing (an earlier version's file)", nullptr },
        { "one owner for two panes", R"([{"pid":41,"boot":"b","started":1}])" },
        { "not an array", R"({"pid":41,"boot":"b","started":1})" },
        { "an owner without its start", R"([{"pid":41,"boot":"b"},null])" },
        { "a start that is no count", R"([{"pid":41,"boot":"b","started":-1},null])" },
        { "a text in place of an owner", R"(["41",null])" },
    };
    for (auto const& c : cases) {
        std::string text = StorageWriter::to_json(storage);
        // The member is put in before the closing brace, as the writer would place it. A null
        // pointer adds nothing, which gives a record without owners.
        if (c.owners)
            text = text.substr(0, text.size() - 1) + R"(,"pane_owners":)" + c.owners + "}";
        // Starts with one known owner so that a reader which leaves the argument untouched fails
        // the comparison below. The result must be two unknown owners, one for each pane, whatever
        // the list held before.
        PaneOwners found { ProcessIdentity { 1, "x", 1 } };
        auto parsed = StorageReader::from_json(text, found);
        // Bad owners are no reason to refuse the file: the record itself must still read in full.
        ASSERT_FALSE(parsed.is_error()) << c.name << ": " << parsed.error().chain();
        EXPECT_EQ(parsed.value(), storage) << c.name;
        EXPECT_EQ(found, PaneOwners(2)) << c.name;
    }
}

TEST(StorageReader, RejectsFilesItCannotTrust)
{
    struct Case {
        char const* name;
        std::string text;
        char const* message_part;
    };
    // Each text breaks one rule, and the fragment beside it must appear somewhere in the error
    // chain. The array case omits the provider, leaving 13 values, and must be reported by count.
    // The nesting case hides 300 open arrays under an unknown member, so the limit of 256 levels
    // has to hold for skipped values too.
    std::vector<Case> const cases {
        { "empty object", "{}", "missing member `install_id`" },
        { "empty text", "", "parse error" },
        { "member twice", record_with("install_id", R"("a","install_id":"b")"), "duplicate member `install_id`" },
        { "nested member twice", record_with("identity", R"({"first_name":"a","first_name":"b"})"), "duplicate member `first_name`" },
        { "text after the value", record_with("clean_exit", "false") + " x", "parse error at byte " },
        { "second value after the object", record_with("clean_exit", "false") + "{}", "end of input" },
        { "required member missing", record_with("clean_exit", nullptr), "missing member `clean_exit`" },
        { "wrong type", record_with("dark_mode", "\"yes\""), "`dark_mode`: expected a boolean, found a string" },
        { "number for a path", record_with("folders", "[1]"), "`folders`" },
        { "provider as a bare name", record_with("provider", "\"OpenAI\""), "`provider`" },
        { "provider of another name", record_with("provider", R"({"Mistral":{}})"), "unknown variant `Mistral`" },
        { "provider with two members", record_with("provider", R"({"OpenAI":{},"Claude":{}})"), "expected one member" },
        { "location File without a path", record_with("provider", provider_with(R"("location":"File","payload_type":"Json")").c_str()), "`File` needs a path" },
        { "location of another name", record_with("provider", provider_with(R"("location":"Disk","payload_type":"Json")").c_str()), "`provider.OpenAI.location`: unknown variant" },
        { "payload of another name", record_with("provider", provider_with(R"("location":"Memory","payload_type":"Xml")").c_str()), "`provider.OpenAI.payload_type`: unknown variant" },
        { "query parameter not a pair", record_with("provider", R"({"Custom":{"name":"c","url":"u","query_parameters":[["a"]],"location":"Memory","payload_type":"Json"}})"), "pairs" },
        { "array with a value short", R"(["abc",[],[],null,{},null,false,true,false,null,[],false,null])", "expected 14 values, found 13" },
        { "not an object", "[", "parse error" },
        { "invalid UTF-8 in a string", record_with("install_id", "\"\xff\""), "parse error" },
        { "nesting too deep", record_with("files", ("[]," "\"x\":" + std::string(300, '[') + std::string(300, ']')).c_str()), "nesting deeper than 256 levels" },
        { "comment", "// settings\n" + record_with("clean_exit", "false"), "parse error" },
    };
    for (auto const& c : cases) {
        auto read = StorageReader::from_json(c.text);
        // ASSERT is needed here because the next line asks for the error, which exists only when
        // reading failed.
        ASSERT_TRUE(read.is_error()) << c.name;
        EXPECT_NE(read.error().chain().find(c.message_part), std::string::npos) << c.name << ": " << read.error().chain();
    }
}

TEST(StorageReader, ErrorsNameTheMemberAndTheOffsetNeverTheValue)
{
    std::string const secret = "sk-proj-0123456789abcdefSECRET";
    struct Case {
        char const* name;
        std::string text;
        std::string message;
    };
    std::string const quoted = "\"" + secret + "\"";
    // Cuts the text right after the last character of the key, so the closing quote and the rest
    // of the record are gone. The parser then runs out of input, and the expected offset equals
    // the length of the cut text.
    std::string const unterminated = record_with("openai_api_key", quoted.c_str()).substr(0, record_with("openai_api_key", quoted.c_str()).find(secret) + secret.size());
    // Without quotes the key is not a JSON value at all, so the error is expected at its first
    // character, which is the offset that find returns.
    std::string const bare = record_with("openai_api_key", secret.c_str());
    std::string const in_provider = record_with("provider", provider_with(("\"location\":\"Memory\",\"payload_type\":\"Json\",\"token\":" + secret).c_str()).c_str());
    // The messages are compared as beginnings, so whatever follows is left open. The last case
    // puts the key's text into a member name with the bad escape \x; there only the start of the
    // message is fixed, and the checks for "sk-" do the rest.
    std::vector<Case> const cases {
        { "string cut short", unterminated, "parse error at byte " + std::to_string(unterminated.size()) + " in `openai_api_key`: syntax error while parsing value - invalid string: missing closing quote" },
        { "bare word", bare, "parse error at byte " + std::to_string(bare.find(secret)) + " in `openai_api_key`: syntax error while parsing value - invalid literal" },
        { "bare word deeper", in_provider, "parse error at byte " + std::to_string(in_provider.find(secret)) + " in `provider.OpenAI.token`: syntax error while parsing value - invalid literal" },
        { "variant named by a secret", record_with("provider", provider_with(("\"location\":" + quoted + ",\"payload_type\":\"Json\"").c_str()).c_str()), "`provider.OpenAI.location`: unknown variant" },
        { "a key broken after a member", record_with("install_id", ("\"a\",\"" + secret + "\\x\":1").c_str()), "parse error at byte " },
    };
    for (auto const& c : cases) {
        auto read = StorageReader::from_json(c.text);
        ASSERT_TRUE(read.is_error()) << c.name;
        EXPECT_TRUE(read.error().chain().starts_with(c.message)) << c.name << ": " << read.error().chain();
        EXPECT_EQ(read.error().chain().find("sk-"), std::string::npos) << c.name << ": " << read.error().chain();
        // Salvage reports in its own list, so the same text is run through it to check that those
        // lines leave the key out as well.
        for (auto const& left_out : StorageReader::salvage(c.text).left_out)
            EXPECT_EQ(left_out.find("sk-"), std::string::npos) << c.name << ": " << left_out;
    }
}

TEST(StorageReader, SalvageLeavesOutOnlyWhatDoesNotRead)
{
    struct Case {
        char const* name;
        std::string text;
        std::vector<std::string> left_out;
    };
    // The lists are compared in order: what the parse finds comes first, then the members that
    // fail to convert, in record order. In the third case `files` appears as 7 and later as [].
    // The first one counts, so the 7 is reported as a wrong type although the later [] would have
    // read.
    std::vector<Case> const cases {
        { "whole", record_with("dark_mode", "true"), {} },
        { "wrong type", record_with("dark_mode", "\"yes\""), { "`dark_mode`: expected a boolean, found a string" } },
        { "two wrong members", record_with("folders", R"("x","files":7)"), { "duplicate member `files`", "`folders`: expected an array of strings, found a string", "`files`: expected an array of strings, found a number" } },
        { "member twice", record_with("install_id", R"("a","install_id":"b")"), { "duplicate member `install_id`" } },
        { "empty text", "", { "parse error at byte 0: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal", "`settings`: expected an object, found null" } },
    };
    for (auto const& c : cases) {
        auto salvaged = StorageReader::salvage(c.text);
        EXPECT_EQ(salvaged.left_out, c.left_out) << c.name;
    }
    auto kept = StorageReader::salvage(record_with("folders", R"("x","files":7)")).storage;
    EXPECT_EQ(kept.install_id, "abc");
    EXPECT_TRUE(kept.folders.empty());
    EXPECT_TRUE(kept.formatting_marks);
    // Of two members with one name the first is kept and the second listed as left out, so the id
    // is "a" and not "b".
    auto first = StorageReader::salvage(record_with("install_id", R"("a","install_id":"b")")).storage;
    EXPECT_EQ(first.install_id, "a");
}

TEST(StorageFields, OneListServesTheReaderTheWriterAndTheDefaults)
{
    // The members the list names, in order, are those the writer writes.
    std::vector<std::string> listed;
    Storage const defaults;
    Storage::fields(defaults, [&](std::string_view name, auto const&, Written) { listed.emplace_back(name); });
    ASSERT_EQ(listed.size(), 14u);
    std::vector<std::string> written;
    // ordered_json keeps members as they stand in the text; plain nlohmann::json would sort them
    // by name and the comparison of order would fail.
    auto json = nlohmann::ordered_json::parse(StorageWriter::to_json(defaults));
    for (auto const& [name, value] : json.items())
        written.push_back(name);
    EXPECT_EQ(listed, written);

    // A member may be missing from the file exactly when it is optional; secrets are written as null.
    Storage secret;
    // Both secrets are given values first, so a null in the output shows that the writer withheld
    // them rather than that they were unset.
    secret.openai_api_key = "k";
    secret.provider.configuration.token = "t";
    auto secret_json = nlohmann::json::parse(StorageWriter::to_json(secret));
    // The generic lambda is instantiated for each field type, which lets the type alone decide
    // whether a member may be missing.
    Storage::fields(secret, [&](std::string_view name, auto const& field, Written how) {
        using Field = std::decay_t<decltype(field)>;
        bool const optional = std::is_same_v<Field, std::optional<std::string>>;
        // Takes a fresh default record on each visit and removes a single member, so an error can
        // be put down to that member. Dropping `language` must still read, while dropping
        // `clean_exit` must fail.
        auto without = nlohmann::ordered_json::parse(StorageWriter::to_json(Storage {}));
        without.erase(std::string(name));
        EXPECT_EQ(StorageReader::from_json(without.dump()).is_error(), !optional) << name;
        if (how == Written::Null) {
            EXPECT_TRUE(secret_json[std::string(name)].is_null()) << name;
        }
    });
    // The token lies inside `provider`, which is listed as one member, so the loop does not reach
    // it. The default provider kind gives the key "Quarvel".
    EXPECT_TRUE(secret_json["provider"]["Quarvel"]["token"].is_null());
}
