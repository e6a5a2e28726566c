#include "docx/parts/Docx.h"

#include "docx/parts/DocxReader.h"
#include "docx/parts/DocxWriter.h"

namespace quarvel::docx {

Docx::Docx()
{
    for (size_t i = 0; i < part_kind_count; ++i)
        m_paths[i] = std::string(part_kind_path(static_cast<PartKind>(i)));
    styles.name = "w:styles";
    settings.name = "w:settings";
    numbering.name = "w:numbering";
    theme.name = "a:theme";
    comments.name = "w:comments";
    m_present[static_cast<size_t>(PartKind::Document)] = true;
}

stdx::ErrorOr<Docx> Docx::open(std::string bytes)
{
    return open(std::make_shared<std::string const>(std::move(bytes)));
}

stdx::ErrorOr<Docx> Docx::open(std::shared_ptr<std::string const> bytes)
{
    if (Archive::is_ole_compound_file(*bytes))
        return stdx::Report("the document is encrypted or password-protected (it is an OLE compound file, not a Word 2007+ package)");
    if (bytes->size() < 4 || bytes->compare(0, 4, "PK\x03\x04", 4) != 0)
        return stdx::Report("not a Word document: doesn't start with ZIP magic bytes");
    auto archive = Archive::open(std::move(bytes));
    if (archive.is_error())
        return stdx::Report("failed to open zip archive", archive.release_error());
    DocxReader reader(archive.release_value());
    return reader.read();
}

stdx::ErrorOr<std::string> Docx::read_archive_file(std::string_view path) const
{
    if (!archive)
        return stdx::Report("the document has no archive to read " + std::string(path) + " from");
    if (!Archive::is_safe_name(path))
        return stdx::Report("refused to read an unsafe entry name: " + std::string(path));
    return archive->read(path);
}

Element const* Docx::header_footer(std::string_view relationship_id) const
{
    auto const& parts = document.relationships.parts;
    auto it = parts.find(relationship_id);
    return it == parts.end() ? nullptr : &it->second;
}

stdx::ErrorOr<void> Docx::save(std::filesystem::path const& target) const
{
    return DocxWriter(*this).save(target);
}

stdx::ErrorOr<std::string> Docx::save_to_bytes() const
{
    return DocxWriter(*this).to_bytes();
}

}
