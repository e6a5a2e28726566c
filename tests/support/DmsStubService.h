/*
 * Answers HTTP requests on a loopback server with token, search and download replies made from a
 * list of documents in memory. A test fills the list and the statuses, stores the credentials, and
 * hands the account to the client under test. The handler matches on the request's target alone,
 * so it checks neither method nor credentials, and it holds one mutex while it builds a reply.
 */
#pragma once

#include "dms/MatterDownload.h"
#include "support/LoopbackHttpServer.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The document-management service as the matter download meets it: token, search and
// download routes on the loopback, every request recorded.
namespace quarvel::test::dms_stub {

inline constexpr char const* client_secret = "cl1ent-s3cret";
inline constexpr char const* user_name = "jane.doe";
inline constexpr char const* password = "pa55 w&rd";
inline constexpr char const* access_token = "acc3ss-tok3n";

struct StubDocument {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> type;
    // Sent as the body whatever the status is, so a failing download still carries it.
    std::string content;
    // The download answers with this status instead.
    int status { 200 };
};

std::string record_of(StubDocument const& document)
{
    nlohmann::json record { { "id", document.id }, { "author", "JD" }, { "create_date", "2024-03-05T09:07:02Z" } };
    // An absent name or type leaves its key out of the record instead of writing null.
    if (document.name)
        record["name"] = *document.name;
    if (document.type)
        record["type"] = *document.type;
    return record.dump();
}

// The service: token, search and download routes, every request recorded.
struct MatterService {
    std::vector<StubDocument> documents;
    int token_status { 200 };
    int search_status { 200 };
    // The handler reads the fields above under this lock, so a change made while requests may
    // arrive has to hold it too.
    std::mutex mutex;
    // Declared last because its handler uses the other members through this: they are built before
    // it and destroyed after it.
    LoopbackHttpServer server { [this](StubRequest const& request) {
        std::lock_guard lock(mutex);
        if (request.target == "/auth/oauth2/token") {
            if (token_status != 200)
                return StubResponse { token_status, R"({"error":"invalid_grant"})", "application/json" };
            return StubResponse { 200, std::string(R"({"access_token":")") + access_token + R"(","refresh_token":"r","token_type":"bearer","expires_in":3600})", "application/json" };
        }
        std::string const documents_path = "/work/api/v2/customers/12850/libraries/DEV/documents";
        if (request.target.starts_with(documents_path + "?")) {
            if (search_status != 200)
                return StubResponse { search_status, "", "application/json" };
            std::string body = R"({"data":{"results":[)";
            // The comma goes before each record but the first, so no documents give an empty
            // array.
            for (size_t i = 0; i < documents.size(); ++i)
                body += (i ? "," : "") + record_of(documents[i]);
            return StubResponse { 200, body + R"(]},"total_count":7})", "application/json" };
        }
        for (auto const& document : documents) {
            if (request.target == documents_path + "/" + document.id + "/download")
                return StubResponse { document.status, document.content, "application/octet-stream" };
        }
        // An unknown id ends here, and so does a search without a query string.
        return StubResponse { 404, R"({"code":"FileNotFound"})", "application/json" };
    } };

    dms::MatterAccount account() const
    {
        dms::MatterAccount account;
        account.service = { server.origin(), "0f8fad5b-d9cb-469f-a165-70867728950e" };
        return account;
    }
};

// The three entries of a signed-in user.
template<typename Store>
void store_credentials(Store& store)
{
    (void)store.store("imanage_client_secret", client_secret);
    (void)store.store("imanage_username", user_name);
    (void)store.store("imanage_password", password);
}

}
