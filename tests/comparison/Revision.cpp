/*
 * Makes repeatable revisions of a token list, and of a document by revising the tokens of its
 * body. The revised tokens are compared with the body's own to get edit requests, which an editor
 * applies to a clone, so the document passed in stays as it was. The same tokens, seed and number
 * of edits give the same revision.
 */
#include "comparison/Revision.h"

#include "comparison/ReplacementEdits.h"
#include "comparison/TokenPackage.h"
#include "document/Editor.h"

#include <cstddef>
#include <random>

namespace quarvel::test {

std::vector<std::string> revised_tokens(std::vector<std::string> tokens, uint64_t seed, size_t edits)
{
    std::mt19937_64 random(seed);
    auto place = [&](size_t size) { return size == 0 ? size_t { 0 } : static_cast<size_t>(random() % size); };
    for (size_t n = 0; n < edits; ++n) {
        // A change that cannot be made still uses up its turn, so an empty or short list may get
        // fewer than `edits` changes.
        switch (n % 4) {
        case 0:
            if (!tokens.empty())
                tokens[place(tokens.size())] = "revised" + std::to_string(n);
            break;
        case 1:
            if (!tokens.empty())
                tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(place(tokens.size())));
            break;
        case 2:
            tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(place(tokens.size() + 1)), "inserted" + std::to_string(n));
            break;
        default: {
            // From 80 tokens on there are at least 40 starts to draw from, and the run of 40 fits
            // behind any of them: with 80 tokens `from` is 0 to 39.
            if (tokens.size() < 80)
                break;
            size_t from = place(tokens.size() - 40);
            std::vector<std::string> moved(tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.begin() + static_cast<std::ptrdiff_t>(from + 40));
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.begin() + static_cast<std::ptrdiff_t>(from + 40));
            // Drawn after the erasure, so that it fits the shortened list; the extra one allows
            // the very end.
            size_t to = place(tokens.size() + 1);
            tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(to), moved.begin(), moved.end());
        }
        }
    }
    return tokens;
}

docx::Docx revised_document(docx::Docx const& document, uint64_t seed, size_t edits)
{
    auto package = comparison::TokenPackage::from_story(cursor::Story::body(), document);
    auto revision = revised_tokens(package.tokens, seed, edits);
    auto requests = comparison::edits_for_replacement(package, revision);
    auto handle = document::DocumentHandle::make(document::OpenDocument::from_docx("/revised.docx", document.clone()));
    document::Editor editor;
    for (auto& request : requests)
        editor.queue_request(handle, std::move(request));
    // The document is taken out of the handle only after this, so that the queued edits are in it.
    editor.drain();
    return std::move(handle.write()->docx);
}

}
