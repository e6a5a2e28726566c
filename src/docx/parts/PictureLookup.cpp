/*
 * Turns a picture's relationship id into an archive entry name and then into bytes. source_of
 * picks the path and relationships of the hosting part, entry_of finds and resolves the target,
 * and read fetches the entry. Each step passes an error on to its caller, so a failed lookup ends
 * with a message about the step that failed.
 */
#include "docx/parts/PictureLookup.h"

#include "docx/elements/a/Pictures.h"
#include "docx/parts/Docx.h"
#include "docx/parts/PartPath.h"
#include "stdx/Concat.h"
#include "stdx/Hex.h"
#include "stdx/Quoted.h"

namespace quarvel::docx {

namespace {

}

// The returned Source points into the package's own relationships, so it must not outlive the
// package.
stdx::ErrorOr<PictureLookup::Source> PictureLookup::source_of(Host host) const
{
    switch (host.part) {
    case HostPart::Document:
        return Source { m_docx.part_path(PartKind::Document), &m_docx.document.relationships };
    case HostPart::Footnotes:
        return Source { m_docx.part_path(PartKind::Footnotes), &m_docx.footnotes.relationships };
    case HostPart::Endnotes:
        return Source { m_docx.part_path(PartKind::Endnotes), &m_docx.endnotes.relationships };
    case HostPart::Comments:
        return Source { m_docx.part_path(PartKind::Comments), &m_docx.comments.relationships };
    // Headers and footers need a lookup that can fail, handled after the switch.
    case HostPart::HeaderFooter:
        break;
    }
    auto const* part = m_docx.header_footer(host.header_footer_id);
    auto const* relationship = m_docx.document.relationships.find(host.header_footer_id);
    // The kind check must stay ahead of the cast to PartRoot below, which relies on the element
    // being a Hdr or Ftr.
    if (!part || !relationship || !(part->is(Kind::Hdr) || part->is(Kind::Ftr)))
        return stdx::Report(stdx::concat({ "no header or footer under the relationship \"", host.header_footer_id, "\"" }));
    auto path = m_docx.header_footer_path(host.header_footer_id);
    if (!path)
        return stdx::Report(stdx::concat({ "the header or footer target ", stdx::quoted(relationship->target), " leaves the package" }));
    return Source { std::move(*path), &static_cast<PartRoot const*>(part->record())->relationships };
}

stdx::ErrorOr<std::string> PictureLookup::entry_of(Host host, std::string_view relationship_id) const
{
    auto source = TRY(source_of(host));
    auto const* relationship = source.relationships->find(relationship_id);
    if (!relationship)
        return stdx::Report(stdx::concat({ "no relationship \"", relationship_id, "\" in the relationships of ", source.part_path }));
    // Tested before resolving, since an external target is not a path within the package.
    if (relationship->is_external())
        return stdx::Report(stdx::concat({ "the picture \"", relationship_id, "\" is linked outside the package (", relationship->target, ")" }));
    std::string const& target = relationship->target;
    auto entry = resolve_part_target(source.part_path, target);
    if (!entry)
        return stdx::Report(stdx::concat({ "the picture target ", stdx::quoted(relationship->target), " of ", source.part_path, " leaves the package" }));
    // The name as written wins when the archive has it. It is also the answer when there is no
    // archive to ask or no escape to decode.
    if (!m_docx.archive || m_docx.archive->contains(*entry) || target.find('%') == std::string::npos)
        return std::move(*entry);
    // Targets are URIs: an archive may hold the name with its escapes decoded.
    if (auto decoded = resolve_part_target(source.part_path, stdx::percent_decode(target)); decoded && m_docx.archive->contains(*decoded))
        return std::move(*decoded);
    // With neither form present, the written name is returned, and read then reports that name as
    // missing.
    return std::move(*entry);
}

stdx::ErrorOr<std::string> PictureLookup::read(Host host, std::string_view relationship_id) const
{
    auto entry = TRY(entry_of(host, relationship_id));
    // entry_of can succeed for an entry that does not exist, so presence is checked here.
    if (!m_docx.archive || !m_docx.archive->contains(entry))
        return stdx::Report(stdx::concat({ "the package has no picture entry ", stdx::quoted(entry) }));
    auto bytes = m_docx.archive->read(entry);
    if (bytes.is_error())
        return stdx::Report(stdx::concat({ "could not read the picture ", entry }), bytes.release_error());
    return bytes.release_value();
}

stdx::ErrorOr<std::string> PictureLookup::read(Host host, ABlip const& blip) const
{
    // An embedded picture takes precedence when the reference also has a link.
    if (auto embed = blip.embed())
        return read(host, *embed);
    if (auto link = blip.link())
        return stdx::Report(stdx::concat({ "the picture ", stdx::quoted(*link), " is linked, not embedded; it is not read" }));
    return stdx::Report("the picture reference names no picture");
}

}
