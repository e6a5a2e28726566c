#include "dms/Download.h"
#include "dms/Search.h"
#include "platform/MemoryCredentialStore.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quarvel;
using namespace quarvel::dms;
using quarvel::test::LoopbackHttpServer;
using quarvel::test::StubRequest;
using quarvel::test::StubResponse;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char const* client_secret = "s3cr3t client";
constexpr char const* password = "p a&s=s+w\xC3\xB6rd";
constexpr char const* token_text = "tok-123";

std::string token_body(std::string_view token, uint64_t expires_in)
{
    return R"({"access_token":")" + std::string(token) + R"(","refresh_token":"r","token_type":"bearer","expires_in":)" + std::to_string(expires_in) + "}";
}

// The service: tokens from the token route, in turn; any other path answered by `answer`.
struct Service {
    std::vector<std::string> tokens { token_body(token_text, 3600) };
    std::atomic<int> token_status { 200 };
    std::function<StubResponse(StubRequest const&)> answer = [](StubRequest const&) { return StubResponse { 200, "content" }; };
    std::atomic<size_t> logins { 0 };
    LoopbackHttpServer server { [this](StubRequest const& request) {
        if (request.target == "/auth/oauth2/token") {
            size_t const index = logins++;
            return StubResponse { token_status, tokens[std::min(index, tokens.size() - 1)], "application/json" };
        }
        return answer(request);
    } };

    DmsSettings settings() const { return { server.origin(), "0f8fad5b-d9cb-469f-a165-70867728950e" }; }
};

struct Fixture {
    Service service;
    platform::MemoryCredentialStore store;
    CredentialsLoader loader;
    Clock::time_point now { std::chrono::hours(1000) };
    std::shared_ptr<platform::HttpClient> http;

    Fixture()
    {
        (void)store.store("imanage_client_secret", client_secret);
        (void)store.store("imanage_username", "jane doe");
        (void)store.store("imanage_password", password);
        auto limits = DmsClient::http_limits();
        http = std::make_shared<platform::HttpClient>(platform::HttpClient::create(limits).release_value());
    }

    Credentials credentials() { return *std::get<std::shared_ptr<Credentials const>>(loader.get(store)); }

    DmsClient signed_in(uint64_t expires_in = 3600)
    {
        TokenResponse token { token_text, "r", "bearer", expires_in };
        return DmsClient(http, service.settings(), token, { &loader, &store }, [this] { return now; });
    }
};

// No error text may hold a secret or the token.
void expect_no_secret(std::string const& text)
{
    for (char const* secret : { client_secret, password, "jane doe", token_text, "Bearer" })
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
}

}

TEST(DmsClient, LoginSendsTheFormInOrder)
{
    Fixture fixture;
    auto token = DmsClient::login(*fixture.http, fixture.credentials(), fixture.service.settings());
    ASSERT_FALSE(token.is_error()) << token.error().message();
    EXPECT_EQ(token->access_token, token_text);
    auto requests = fixture.service.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/auth/oauth2/token");
    ASSERT_TRUE(requests[0].header("content-type"));
    EXPECT_EQ(*requests[0].header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "grant_type=password&scope=admin&client_id=0f8fad5b-d9cb-469f-a165-70867728950e&client_secret=s3cr3t+client&username=jane+doe&password=p+a%26s%3Ds%2Bw%C3%B6rd");
}

TEST(DmsClient, LoginReadsTheBodyWhateverTheStatus)
{
    Fixture fixture;
    // A token in a failure answer still signs in; the service's error object does not.
    fixture.service.token_status = 400;
    auto accepted = DmsClient::login(*fixture.http, fixture.credentials(), fixture.service.settings());
    ASSERT_FALSE(accepted.is_error()) << accepted.error().message();
    fixture.service.tokens = { R"({"error":"invalid_grant","error_description":"Bad credentials"})" };
    auto token = DmsClient::login(*fixture.http, fixture.credentials(), fixture.service.settings());
    ASSERT_TRUE(token.is_error());
    EXPECT_TRUE(token.error().is_network());
    EXPECT_NE(token.error().message().find("missing field 'access_token'"), std::string::npos) << token.error().message();
    expect_no_secret(token.error().message());
}

TEST(DmsClient, OnlyHttpsOrALoopbackHost)
{
    Fixture fixture;
    Credentials const credentials = fixture.credentials();
    auto token = DmsClient::login(*fixture.http, credentials, { "http://example.com", "id" });
    ASSERT_TRUE(token.is_error());
    EXPECT_TRUE(token.error().is_network());
    expect_no_secret(token.error().message());
}

TEST(Credentials, LoadOnceAndReportTheFirstMissingEntry)
{
    platform::MemoryCredentialStore store;
    CredentialsLoader loader;
    (void)store.store("imanage_password", "pw");
    auto missing = loader.get(store);
    ASSERT_TRUE(std::holds_alternative<CredentialsError>(missing));
    auto const& error = std::get<CredentialsError>(missing);
    ASSERT_TRUE(std::holds_alternative<CredentialsError::MissingValue>(error.kind));
    EXPECT_EQ(std::get<CredentialsError::MissingValue>(error.kind).key, "imanage_client_secret");
    (void)store.store("imanage_client_secret", "cs");
    auto second = loader.get(store);
    ASSERT_TRUE(std::holds_alternative<CredentialsError>(second));
    EXPECT_EQ(std::get<CredentialsError::MissingValue>(std::get<CredentialsError>(second).kind).key, "imanage_username");
    expect_no_secret(std::get<CredentialsError>(second).message());

    // A failed load was not kept: once the entries are there, they load, and then stay.
    (void)store.store("imanage_username", "user");
    auto loaded = loader.get(store);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Credentials const>>(loaded));
    (void)store.remove("imanage_password");
    auto again = loader.get(store);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Credentials const>>(again));
    EXPECT_EQ(std::get<std::shared_ptr<Credentials const>>(again), std::get<std::shared_ptr<Credentials const>>(loaded));
    EXPECT_EQ(std::get<std::shared_ptr<Credentials const>>(again)->imanage_password, "pw");
}

TEST(Credentials, RacingFirstUsesShareOneLoad)
{
    struct CountingStore final : platform::CredentialStore {
        platform::MemoryCredentialStore memory;
        std::atomic<int> loads { 0 };
        stdx::ErrorOr<void> store(std::string_view name, std::string_view secret) override { return memory.store(name, secret); }
        stdx::ErrorOr<std::optional<std::string>> load(std::string_view name) override
        {
            ++loads;
            return memory.load(name);
        }
        stdx::ErrorOr<void> remove(std::string_view name) override { return memory.remove(name); }
    };
    CountingStore store;
    for (char const* name : Credentials::entry_names)
        (void)store.store(name, "x");
    CredentialsLoader loader;
    std::vector<std::thread> threads;
    std::atomic<int> loaded { 0 };
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            if (std::holds_alternative<std::shared_ptr<Credentials const>>(loader.get(store)))
                ++loaded;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(loaded, 8);
    EXPECT_EQ(store.loads, 3);
}

TEST(DmsClient, RenewsLazilyAtExpiry)
{
    Fixture fixture;
    fixture.service.tokens = { token_body("second", 60), R"({"error":"down"})" };
    // A lifetime of 0 counts as run out at once: the first request signs in again.
    auto expired = fixture.signed_in(0);
    auto request = expired.authorized_get("/x");
    ASSERT_FALSE(request.is_error()) << request.error().message();
    EXPECT_EQ(fixture.service.logins, 1u);
    EXPECT_EQ(expired.access_token(), "second");
    EXPECT_EQ(request->headers.at(0).value, "Bearer second");
    EXPECT_EQ(request->url, fixture.service.server.origin() + "/x");

    // Two requests before the expiry: no sign-in; the first at the expiry: one.
    fixture.now += std::chrono::seconds(59);
    ASSERT_FALSE(expired.authorized_get("/x").is_error());
    ASSERT_FALSE(expired.authorized_get("/x").is_error());
    EXPECT_EQ(fixture.service.logins, 1u);
    fixture.now += std::chrono::seconds(1);
    auto failed = expired.authorized_get("/x");
    EXPECT_EQ(fixture.service.logins, 2u);
    // The renewal failed: the old token and expiry stay, and the next request tries again.
    ASSERT_TRUE(failed.is_error());
    EXPECT_TRUE(failed.error().is_network());
    EXPECT_EQ(expired.access_token(), "second");
    ASSERT_TRUE(expired.authorized_get("/x").is_error());
    EXPECT_EQ(fixture.service.logins, 3u);
}

TEST(DmsClient, ALifetimePastTheClocksRangeSaturates)
{
    Fixture fixture;
    auto client = fixture.signed_in(std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(client.expires_at(), Clock::time_point::max());
    ASSERT_FALSE(client.authorized_get("/x").is_error());
    EXPECT_EQ(fixture.service.logins, 0u);
}

TEST(DmsClient, ATokenWithALineBreakSendsNothing)
{
    Fixture fixture;
    TokenResponse token { "tok\nX-Evil: 1", "r", "bearer", 3600 };
    DmsClient client(fixture.http, fixture.service.settings(), token, { &fixture.loader, &fixture.store }, [&] { return fixture.now; });
    auto download = download_single(client, { 5, "L", "9", "auth", {}, {} });
    ASSERT_TRUE(download.is_error());
    EXPECT_TRUE(download.error().is_network());
    EXPECT_EQ(download.error().message().find("tok"), std::string::npos);
    auto signed_in = fixture.signed_in();
    auto bad_auth = download_single(signed_in, { 5, "L", "9", "auth\r\n", {}, {} });
    ASSERT_TRUE(bad_auth.is_error());
    EXPECT_TRUE(fixture.service.server.requests().empty());
}

TEST(DownloadSingle, PathAndQuery)
{
    struct Case {
        DownloadRequest request;
        char const* target;
    };
    Case const cases[] = {
        { { 5, "L", "9", "a", {}, {} }, "/work/api/v2/customers/5/libraries/L/documents/9/download" },
        { { 5, "L", "9", "a", DownloadActivity::View, true }, "/work/api/v2/customers/5/libraries/L/documents/9/download?activity=view&latest=true" },
        { { 5, "L", "9", "a", {}, false }, "/work/api/v2/customers/5/libraries/L/documents/9/download?latest=false" },
        { { 5, "L", "9", "a", DownloadActivity::Latest, {} }, "/work/api/v2/customers/5/libraries/L/documents/9/download?activity=latest" },
        { { -5, "L", "9", "a", {}, {} }, "/work/api/v2/customers/-5/libraries/L/documents/9/download" },
        // Ids from the service stay one segment each.
        { { 5, "DEV", "a/b?c#d", "a", {}, {} }, "/work/api/v2/customers/5/libraries/DEV/documents/a%2Fb%3Fc%23d/download" },
        { { 5, "..", "..", "a", {}, {} }, "/work/api/v2/customers/5/libraries/%2E%2E/documents/%2E%2E/download" },
        { { 5, "L", "v1.2 \xC3\xA9", "a", {}, {} }, "/work/api/v2/customers/5/libraries/L/documents/v1.2%20%C3%A9/download" },
    };
    Fixture fixture;
    auto client = fixture.signed_in();
    for (auto const& c : cases) {
        auto content = download_single(client, c.request);
        ASSERT_FALSE(content.is_error()) << c.target << ": " << content.error().message();
        EXPECT_EQ(*content, "content");
        auto requests = fixture.service.server.requests();
        EXPECT_EQ(requests.back().target, c.target);
        EXPECT_EQ(requests.back().method, "GET");
        ASSERT_TRUE(requests.back().header("authorization"));
        EXPECT_EQ(*requests.back().header("authorization"), std::string("Bearer ") + token_text);
        ASSERT_TRUE(requests.back().header("x-auth-token"));
        EXPECT_EQ(*requests.back().header("x-auth-token"), "a");
    }
}

TEST(DownloadSingle, Statuses)
{
    struct Case {
        int status;
        std::string body;
        // "" for success with `body` as content; else the start of the error's message.
        char const* failure;
        bool network;
    };
    Case const cases[] = {
        { 200, "", "", false },
        { 206, "part", "", false },
        { 201, std::string("\0\xFF", 2), "", false },
        { 401, R"({"code":"NRC_DB_INVALID","messages":[]})", "unauthorized: NRC_DB_INVALID", false },
        { 401, R"({"code":{"NRC_NO_RECORD":null},"messages":[]})", "unauthorized: NRC_NO_RECORD", false },
        { 401, R"({"code":"OTHER","messages":[]})", "the service's reply could not be read", true },
        { 401, R"({"code":"NRC_DB_INVALID"})", "the service's reply could not be read", true },
        { 404, R"({"code":"X"})", "not found: X", false },
        { 404, "", "the service's reply could not be read", true },
        { 500, "oops", "unhandled status: 500 Internal Server Error", false },
        { 302, "", "unhandled status: 302 Found", false },
    };
    Fixture fixture;
    StubResponse answer;
    fixture.service.answer = [&](StubRequest const&) { return answer; };
    auto client = fixture.signed_in();
    for (auto const& c : cases) {
        answer = StubResponse { c.status, c.body };
        if (c.status == 302)
            answer.headers = { { "Location", fixture.service.server.origin() + "/elsewhere" } };
        auto content = download_single(client, { 5, "L", "9", "a", {}, {} });
        if (std::string_view(c.failure).empty()) {
            ASSERT_FALSE(content.is_error()) << c.status << ": " << content.error().message();
            EXPECT_EQ(*content, c.body);
            continue;
        }
        ASSERT_TRUE(content.is_error()) << c.status;
        EXPECT_TRUE(content.error().message().starts_with(c.failure)) << content.error().message();
        EXPECT_EQ(content.error().is_network(), c.network) << c.status;
        expect_no_secret(content.error().message());
    }
    auto const redirect = download_single(client, { 5, "L", "9", "a", {}, {} });
    ASSERT_TRUE(redirect.is_error());
    ASSERT_TRUE(std::holds_alternative<DmsError::Status>(redirect.error().kind));
    EXPECT_EQ(std::get<DmsError::Status>(redirect.error().kind).code, 302L);
    // No redirect was followed.
    for (auto const& request : fixture.service.server.requests())
        EXPECT_NE(request.target, "/elsewhere");
}

TEST(DownloadSingle, BodiesPastTheCapAreTooLarge)
{
    Fixture fixture;
    auto limits = DmsClient::http_limits();
    limits.max_body = 1000;
    fixture.http = std::make_shared<platform::HttpClient>(platform::HttpClient::create(limits).release_value());
    fixture.service.answer = [](StubRequest const&) { return StubResponse { 200, std::string(5000, 'x') }; };
    auto client = fixture.signed_in();
    auto content = download_single(client, { 5, "L", "9", "a", {}, {} });
    ASSERT_TRUE(content.is_error());
    EXPECT_TRUE(content.error().is_network());
    EXPECT_EQ(content.error().message(), "reply too large");
}

TEST(DownloadSingle, AStalledServiceRunsIntoTheTimeLimit)
{
    Fixture fixture;
    auto limits = DmsClient::http_limits();
    limits.low_speed_time = std::chrono::seconds(1);
    limits.total_timeout = std::chrono::seconds(1);
    fixture.http = std::make_shared<platform::HttpClient>(platform::HttpClient::create(limits).release_value());
    for (bool after_head : { false, true }) {
        fixture.service.answer = [after_head](StubRequest const&) {
            StubResponse response { 200, "partial" };
            response.never_answer = !after_head;
            response.stall_after_body = after_head;
            response.pieces = after_head ? std::vector<std::string> { "partial" } : std::vector<std::string> {};
            return response;
        };
        auto client = fixture.signed_in();
        auto const started = Clock::now();
        auto content = download_single(client, { 5, "L", "9", "a", {}, {} });
        ASSERT_TRUE(content.is_error());
        EXPECT_TRUE(content.error().is_network());
        // Within the limits of a second, not the default's 30 s.
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(20));
    }
}

TEST(SearchOptions, QueryPairsInTableOrder)
{
    struct Case {
        std::function<void(SearchOptions&)> set;
        char const* query;
    };
    Case const cases[] = {
        { [](SearchOptions&) {}, "" },
        { [](SearchOptions& o) { o.custom1 = "0042"; o.custom2 = "0007"; }, "custom1=0042&custom2=0007" },
        // Set in another order, written in the table's.
        { [](SearchOptions& o) { o.offset = 20; o.limit = 10; }, "limit=10&offset=20" },
        { [](SearchOptions& o) { o.custom2 = "b"; o.anywhere = "a"; o.operator_ = "or"; }, "anywhere=a&operator=or&custom2=b" },
        { [](SearchOptions& o) { o.latest = false; o.total = true; }, "latest=false&total=true" },
        { [](SearchOptions& o) { o.subject = ""; }, "subject=" },
        { [](SearchOptions& o) { o.name = "a b&c"; }, "name=a+b%26c" },
        { [](SearchOptions& o) { o.author = "\xD0\x96*-._~"; }, "author=%D0%96*-._%7E" },
        { [](SearchOptions& o) { o.timezone_offset = -300; }, "timezone_offset=-300" },
        { [](SearchOptions& o) { o.edit_date_from = Instant { 1500000000, 250000000 }; }, "edit_date_from=2017-07-14T02%3A40%3A00.25Z" },
        { [](SearchOptions& o) { o.sent_date_to = Instant { 1709629622, 0 }; }, "sent_date_to=2024-03-05T09%3A07%3A02Z" },
        { [](SearchOptions& o) { o.create_date_to = Instant { -62198755200, 0 }; }, "create_date_to=-000001-01-01T00%3A00%3A00Z" },
        { [](SearchOptions& o) { o.document_number = "ab"; }, "document_number=%22ab%22" },
        { [](SearchOptions& o) { o.document_number = 7; }, "document_number=7" },
        { [](SearchOptions& o) { o.document_version = nlohmann::json::parse(R"({"a": [1, null, true]})"); }, "document_version=%7B%22a%22%3A%5B1%2Cnull%2Ctrue%5D%7D" },
        { [](SearchOptions& o) { o.paging_mode = PagingMode::StandardCursor; }, "paging_mode=standard_cursor" },
        { [](SearchOptions& o) { o.paging_mode = PagingMode::Standard; }, "paging_mode=standard" },
    };
    for (auto const& c : cases) {
        SearchOptions options;
        c.set(options);
        auto url = platform::HttpClient::with_query("", options.query_pairs());
        EXPECT_EQ(url.empty() ? url : url.substr(1), c.query);
    }
}

TEST(SearchOptions, EveryOptionHasItsKey)
{
    SearchOptions options;
#define QUARVEL_SEARCH_OPTION(field, key, kind) options.field.emplace();
#include "dms/SearchOptions.def"
    auto pairs = options.query_pairs();
    ASSERT_EQ(pairs.size(), 50u);
    EXPECT_EQ(pairs.front().name, "anywhere");
    EXPECT_EQ(pairs[30].name, "operator");
    EXPECT_EQ(pairs[32].name, "paging_mode");
    EXPECT_EQ(pairs[47].name, "type");
    EXPECT_EQ(pairs.back().name, "custom2");
}

TEST(GetAll, SearchesTheLibrary)
{
    Fixture fixture;
    StubResponse answer { 200, R"({"data":{"results":[{"id":"1","name":"Brief","author":"JD","create_date":"2024-03-05T09:07:02Z","type":"ACROBAT"}]},"total_count":1})" };
    fixture.service.answer = [&](StubRequest const&) { return answer; };
    auto client = fixture.signed_in();
    SearchOptions options;
    options.customer_id = 12850;
    options.library_id = "DEV";
    options.auth_token = "a";
    options.custom1 = "1001";
    options.custom2 = "0042";
    auto response = get_all(client, options);
    ASSERT_FALSE(response.is_error()) << response.error().message();
    ASSERT_EQ(response->data.size(), 1u);
    EXPECT_EQ(response->data[0].name, "Brief");
    EXPECT_EQ(response->total_count, 1);
    auto requests = fixture.service.server.requests();
    EXPECT_EQ(requests.back().target, "/work/api/v2/customers/12850/libraries/DEV/documents?custom1=1001&custom2=0042");

    struct Case {
        int status;
        char const* body;
        char const* failure;
    };
    Case const failures[] = {
        { 200, R"({"data":{}})", "the service's reply could not be read: missing field 'results'" },
        { 200, "", "the service's reply could not be read" },
        { 401, R"({"code":"NRC_NO_RECORD","messages":[]})", "unauthorized: NRC_NO_RECORD" },
        { 404, R"({"code":"X","code_message":"gone"})", "not found: X (gone)" },
        { 500, "", "unhandled status: 500 Internal Server Error" },
    };
    for (auto const& c : failures) {
        answer = StubResponse { c.status, c.body };
        auto failed = get_all(client, options);
        ASSERT_TRUE(failed.is_error()) << c.body;
        EXPECT_TRUE(failed.error().message().starts_with(c.failure)) << failed.error().message();
        expect_no_secret(failed.error().message());
    }
}
