#pragma once

#include "BenchmarkMain.h"

#include "document/OpenDocument.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"

#include <optional>
#include <string>

// A corpus document opened and paginated with the built-in fonts; nothing, with the reason
// given to the benchmark, when it cannot be read.
inline std::optional<quarvel::document::OpenDocument> laid_out_corpus_document(benchmark::State& state, std::string const& relative, quarvel::rendering::LayoutContext& context)
{
    using namespace quarvel;
    auto opened = docx::Docx::open(read_corpus_file(relative));
    if (opened.is_error()) {
        state.SkipWithError(("cannot open " + relative + " in the corpus").c_str());
        return std::nullopt;
    }
    auto record = document::OpenDocument::from_docx(std::filesystem::path(relative).filename().string(), opened.release_value());
    record.layout.emplace();
    rendering::LayoutPackage::update_until_paginated(context, *record.layout, record.docx, record.canvas, 2048);
    return record;
}
