#include "assistant/Provider.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quarvel::assistant {

namespace {

Provider outside(ProviderKind kind = ProviderKind::OpenAI)
{
    Provider provider;
    provider.kind = kind;
    provider.configuration.name = "Outside";
    provider.configuration.url = "https://api.example/v1/chat/completions";
    provider.configuration.query_parameters.clear();
    return provider;
}

}

TEST(Provider, TheRelayTakesNoToken)
{
    Provider relay;
    relay.configuration.token = "left over";
    relay.set_token("new");
    relay.set_token_path("/tmp/token");
    EXPECT_EQ(relay.resolve_token(), std::nullopt);
    EXPECT_EQ(relay.configuration.token, "left over");
    EXPECT_EQ(relay.configuration.location, TokenLocation::memory());
    EXPECT_EQ(relay.configuration.url, relay_url());
    EXPECT_EQ(relay.configuration.query_parameters, (std::vector<QueryParameter> { { "id", "anonymous" } }));

    auto none = outside();
    EXPECT_EQ(none.resolve_token(), std::nullopt);
}

TEST(Provider, AnEmptyTokenSetIsPresentAndTheFileIsNotRead)
{
    quarvel::test::TemporaryDirectory directory("quarvel-token");
    quarvel::test::write_text(directory.path() / "token", "from file");
    auto provider = outside(ProviderKind::Custom);
    provider.set_token_path((directory.path() / "token").string());
    provider.set_token("");
    EXPECT_EQ(provider.resolve_token(), std::optional<std::string>(""));
}

TEST(Provider, TokenFilesAreReadOnceTrimmedAndOnlyWhenSmallAndRegular)
{
    quarvel::test::TemporaryDirectory directory("quarvel-token");
    auto const& root = directory.path();
    quarvel::test::write_text(root / "plain", "sk-123\n");
    quarvel::test::write_text(root / "padded", " \t sk-456 \r\n\n");
    quarvel::test::write_text(root / "latin1", "sk-\xe9");
    quarvel::test::write_text(root / "largest", std::string(Provider::max_token_file_size, 'k'));
    quarvel::test::write_text(root / "too-large", std::string(Provider::max_token_file_size + 1, 'k'));
    std::filesystem::create_directories(root / "folder");
    mkfifo((root / "fifo").c_str(), 0600);
    struct Case {
        std::string path;
        std::string token;
    };
    Case const cases[] = {
        { (root / "plain").string(), "sk-123" },
        { (root / "padded").string(), "sk-456" },
        { (root / "latin1").string(), "" },
        { (root / "largest").string(), std::string(Provider::max_token_file_size, 'k') },
        { (root / "too-large").string(), "" },
        { (root / "missing").string(), "" },
        { (root / "folder").string(), "" },
        { (root / "fifo").string(), "" },
        { "/dev/zero", "" },
    };
    for (auto const& c : cases) {
        auto provider = outside();
        provider.set_token_path(c.path);
        EXPECT_EQ(provider.resolve_token(), std::optional<std::string>(c.token)) << c.path;
        EXPECT_EQ(provider.configuration.token, std::optional<std::string>(c.token)) << c.path;
    }

    auto provider = outside();
    provider.set_token_path((root / "plain").string());
    EXPECT_EQ(provider.resolve_token(), std::optional<std::string>("sk-123"));
    quarvel::test::write_text(root / "plain", "sk-changed\n");
    EXPECT_EQ(provider.resolve_token(), std::optional<std::string>("sk-123"));
    auto copy = provider;
    EXPECT_EQ(copy.resolve_token(), std::optional<std::string>("sk-123"));
}

}
