#include "document/LoadDocx.h"

#include "doc/DocToDocx.h"
#include "doc/cfb/CompoundFile.h"

namespace quarvel::document {

namespace {

constexpr std::string_view zip_magic { "PK\x03\x04", 4 };

}

bool is_encrypted_package(std::string_view bytes)
{
    auto span = doc::ByteSpan(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size());
    auto file = doc::CompoundFile::open(span);
    return !file.is_error() && file->has_stream("/EncryptedPackage");
}

stdx::ErrorOr<OpenDocument> load_docx(std::string path, std::shared_ptr<std::string const> bytes)
{
    if (!bytes)
        bytes = std::make_shared<std::string const>();
    bool const zip = bytes->starts_with(zip_magic);
    if (!zip && is_encrypted_package(*bytes))
        return OpenDocument::locked_package(std::move(path), std::move(bytes));
    if (!zip)
        return stdx::Report("doesn't start with ZIP magic bytes");
    auto model = docx::Docx::open(std::move(bytes));
    if (model.is_error())
        return model.release_error();
    bool const not_editable = model->not_editable.has_value();
    OpenDocument record = OpenDocument::from_docx(std::move(path), model.release_value());
    // A package whose content cannot be edited safely is only kept as it was read.
    record.read_only = not_editable;
    return record;
}

stdx::ErrorOr<OpenDocument> load_doc(std::string path, std::shared_ptr<std::string const> bytes)
{
    std::vector<uint8_t> content;
    if (bytes)
        content.assign(bytes->begin(), bytes->end());
    bytes.reset();
    auto model = doc::open_doc(std::move(content));
    if (model.is_error())
        return model.release_error();
    // The converted package names why it is saved only as a new .docx; it can be edited.
    return OpenDocument::from_docx(std::move(path), model.release_value());
}

}
