#pragma once

#include "document/DocumentServer.h"
#include "stdx/Channel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::document::test {

// A loader worked turn by turn on the test's thread; files are read within its turns.
class LoaderFixture {
public:
    explicit LoaderFixture(ServerOptions options = {})
    {
        auto requests = stdx::Channel<ServerRequest>::make();
        auto answers = stdx::Channel<ServerResponse>::make();
        m_requests = std::move(requests.first);
        m_answers = std::move(answers.second);
        options.reader_threads = 0;
        m_server.emplace(std::move(requests.second), std::move(answers.first), std::move(options));
    }

    void send(ServerRequest request) { EXPECT_FALSE(m_requests.send(std::move(request))); }
    bool turn() { return m_server->turn(); }

    // Turns until there is nothing left to work (bounded), then the answers sent.
    std::vector<ServerResponse> run()
    {
        for (int turns = 0; turns < 64 && turn(); ++turns) { }
        turn();
        return answers();
    }

    std::vector<ServerResponse> answers()
    {
        std::vector<ServerResponse> taken;
        while (auto answer = m_answers.try_receive())
            taken.push_back(std::move(*answer));
        return taken;
    }

private:
    stdx::ChannelSender<ServerRequest> m_requests;
    stdx::ChannelReceiver<ServerResponse> m_answers;
    std::optional<DocumentServer> m_server;
};

// A fresh folder for one test, removed after it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-document-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(m_path.empty());
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::filesystem::path const& path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string path_of(ServerResponse const& answer)
{
    if (auto const* loaded = std::get_if<response::Loaded>(&answer))
        return loaded->document->path.value_or("");
    if (auto const* failed = std::get_if<response::LoadFailed>(&answer))
        return failed->path;
    if (auto const* described = std::get_if<response::Described>(&answer))
        return described->path;
    if (auto const* rendered = std::get_if<response::PageRendered>(&answer))
        return rendered->path;
    if (auto const* text = std::get_if<response::OcrText>(&answer))
        return text->path;
    return {};
}

}
