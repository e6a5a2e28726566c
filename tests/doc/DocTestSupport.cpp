#include "DocTestSupport.h"

#include "docx/core/PartReader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace quarvel::doc::test {

std::filesystem::path shared_corpus()
{
    return QUARVEL_CORPUS_DEFAULT;
}

std::vector<uint8_t> read_bytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> doc_files(std::filesystem::path const& root)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec))
        return files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string extension = it->path().extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (it->is_regular_file(ec) && extension == ".doc")
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::filesystem::path data_dir()
{
    return std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/doc/data";
}

std::vector<docx::P> paragraphs_of(std::vector<std::string> const& texts)
{
    std::vector<docx::P> out;
    for (auto const& text : texts)
        out.push_back(docx::parse_fixed<docx::P>(text.empty() ? "<w:p/>" : "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"));
    return out;
}

DocStory story_of(std::vector<std::string> const& texts)
{
    DocStory blocks;
    for (docx::P& paragraph : paragraphs_of(texts))
        blocks.push_back(docx::Element::make<docx::P>(std::move(paragraph)));
    return blocks;
}

}
