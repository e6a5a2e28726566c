/*
 * Packs four constant XML parts into an in-memory ZIP with ArchiveWriter and reopens the bytes as
 * an Archive. The build runs on the first request, and its outcome, archive or error, stays in a
 * function static from which each caller gets a copy.
 */
#include "docx/parts/BlankTemplate.h"

#include "docx/parts/ArchiveWriter.h"

#include <mutex>

namespace quarvel::docx {

namespace {

// word/document.xml is a target here but not one of the entries build() adds, so whoever assembles
// the package has to supply it for rId1 to resolve.
constexpr std::string_view package_relationships
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
      "</Relationships>";

// Neutral metadata: no author, no dates, revision 1.
constexpr std::string_view core_properties
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<dc:title></dc:title><dc:subject></dc:subject><dc:creator></dc:creator><cp:keywords></cp:keywords>"
      "<dc:description></dc:description><cp:lastModifiedBy></cp:lastModifiedBy><cp:revision>1</cp:revision>"
      "</cp:coreProperties>";

// The counts describe an empty document and are constants: nothing here recalculates them when
// text is added.
constexpr std::string_view app_properties
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
      "<Template>Normal</Template><TotalTime>0</TotalTime><Pages>1</Pages><Words>0</Words><Characters>0</Characters>"
      "<Application>Quarvel</Application><DocSecurity>0</DocSecurity><Lines>0</Lines><Paragraphs>0</Paragraphs>"
      "<ScaleCrop>false</ScaleCrop><LinksUpToDate>false</LinksUpToDate><CharactersWithSpaces>0</CharactersWithSpaces>"
      "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>16.0000</AppVersion>"
      "</Properties>";

constexpr std::string_view web_settings
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<w:webSettings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:optimizeForBrowser/><w:allowPNG/></w:webSettings>";

stdx::ErrorOr<Archive> build()
{
    auto writer = ArchiveWriter::create();
    if (writer.is_error())
        return writer.release_error();
    // add() refuses a name already written, so the four names have to stay distinct. Each entry is
    // deflated, the default.
    TRY(writer->add("_rels/.rels", std::string(package_relationships)));
    TRY(writer->add("word/webSettings.xml", std::string(web_settings)));
    TRY(writer->add("docProps/core.xml", std::string(core_properties)));
    TRY(writer->add("docProps/app.xml", std::string(app_properties)));
    // Has to follow the last add(): it writes the central directory and spends the writer.
    auto bytes = writer->finish();
    if (bytes.is_error())
        return bytes.release_error();
    // The bytes go in under shared ownership because entry names read from a central directory can
    // be views into them.
    return Archive::open(std::make_shared<std::string const>(bytes.release_value()));
}

}

stdx::ErrorOr<Archive> blank_template_archive()
{
    static std::once_flag once;
    static std::optional<stdx::ErrorOr<Archive>> archive;
    // Callers that arrive during the first build wait for it. A failed build is a stored value
    // too, so later calls return the same error and don't try again.
    std::call_once(once, [] { archive.emplace(build()); });
    return *archive;
}

}
