/*
 * Holds the fixed identifiers of the document format as compile-time views of string literals, so
 * they can be used without allocation or lifetime concerns. One group names XML namespaces, the
 * other names the content types of package parts. XML namespace names are compared character by
 * character, so a changed letter case or an added slash makes a different name.
 */
#pragma once

#include <string_view>

namespace quarvel::docx {

namespace namespaces {

/* Shares its name with the sibling namespace `content_types` below: inside `namespaces` the
   unqualified name means this string. */
inline constexpr std::string_view content_types = "http://schemas.openxmlformats.org/package/2006/content-types";
/* Qualifies the elements of relationship parts. The similar `relationships` below is for the
   attributes in document markup that refer to a relationship by its id; the two are not
   interchangeable. */
inline constexpr std::string_view package_relationships = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view wordprocessingml = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view drawingml = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view wordprocessing_drawing = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr std::string_view picture = "http://schemas.openxmlformats.org/drawingml/2006/picture";
/* The two legacy drawing names are URNs, so code must not expect each namespace to start with a
   web scheme. */
inline constexpr std::string_view vml = "urn:schemas-microsoft-com:vml";
inline constexpr std::string_view office = "urn:schemas-microsoft-com:office:office";
inline constexpr std::string_view markup_compatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr std::string_view word_2010 = "http://schemas.microsoft.com/office/word/2010/wordml";

}

namespace content_types {

inline constexpr std::string_view relationships = "application/vnd.openxmlformats-package.relationships+xml";
/* Belongs to an ordinary document's main part; templates and macro-enabled documents use other
   types, which do not compare equal to this one. */
inline constexpr std::string_view document = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr std::string_view styles = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline constexpr std::string_view settings = "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline constexpr std::string_view web_settings = "application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml";
inline constexpr std::string_view numbering = "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";
inline constexpr std::string_view font_table = "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";
/* Has no word-processing segment, unlike its neighbours, because themes are shared among the
   office formats. */
inline constexpr std::string_view theme = "application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr std::string_view footnotes = "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml";
inline constexpr std::string_view endnotes = "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml";
inline constexpr std::string_view comments = "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml";
inline constexpr std::string_view header = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
inline constexpr std::string_view footer = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
inline constexpr std::string_view core_properties = "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr std::string_view extended_properties = "application/vnd.openxmlformats-officedocument.extended-properties+xml";

}

}
