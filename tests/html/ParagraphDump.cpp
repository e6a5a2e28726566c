/*
 * Writes docx elements as plain text so that tests can compare two results as strings and read the
 * difference. dump_paragraphs walks paragraphs, runs and run content in document order; format_of
 * gives the prefix for a run, and unknown marks whatever has no notation of its own, so unexpected
 * content changes the dump and is not dropped.
 */
#include "ParagraphDump.h"

#include "docx/core/PartReader.h"
#include "docx/core/Element.h"
#include "docx/core/GenericBuilder.h"
#include "docx/core/Kind.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RunMarks.h"
#include "docx/elements/run/T.h"
#include "docx/elements/run/RPr.h"

namespace quarvel::test {

namespace {

// "?" and an XML name.
std::string unknown(docx::Kind kind)
{
    std::string text(1, '?');
    text += docx::kind_xml_name(kind);
    return text;
}

// Flags come in the order of the property elements, without sorting, so a different order gives a
// different dump. A run without a properties element is marked, unlike one whose properties are
// empty, which gives no prefix.
std::string format_of(docx::R const& run)
{
    std::string flags;
    if (!run.rpr())
        return "?norpr:";
    for (auto const& property : run.rpr()->children) {
        auto name = docx::kind_xml_name(property.kind());
        if (name == "w:b")
            flags += "b";
        else if (name == "w:i")
            flags += "i";
        else if (name == "w:u")
            flags += docx::write_element_to_string(property).find("w:val=\"single\"") != std::string::npos ? "u" : "?u";
        else
            flags += unknown(property.kind());
    }
    return flags.empty() ? std::string() : flags + ":";
}

}

std::string dump_paragraphs(std::span<docx::Element const> paragraphs)
{
    std::string out;
    for (auto const& element : paragraphs) {
        auto const* paragraph = element.as<docx::P>();
        if (!paragraph) {
            out += unknown(element.kind());
            out += '\n';
            continue;
        }
        out += "p";
        // Only the presence of paragraph properties is shown, not what they hold.
        if (paragraph->ppr())
            out += " ?pPr";
        for (auto const& child : paragraph->children) {
            auto const* run = child.as<docx::R>();
            if (!run) {
                out += ' ';
                out += unknown(child.kind());
                continue;
            }
            // The prefix is repeated before each piece: a bold run of "a" and a break gives b:"a"
            // b:<br>.
            std::string format = format_of(*run);
            for (auto const& content : run->children) {
                out += ' ';
                out += format;
                if (auto const* text = content.as<docx::T>())
                    out.append(1, '"').append(text->text).append(1, '"');
                else if (content.is(docx::Kind::Br))
                    out += "<br>";
                else if (content.is(docx::Kind::Tab))
                    out += "<tab>";
                else
                    out += unknown(content.kind());
            }
        }
        out += "\n";
    }
    return out;
}

}
