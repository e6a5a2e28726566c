#pragma once

#include "document/OpenDocument.h"
#include "stdx/ErrorOr.h"

#include <memory>
#include <string>

namespace quarvel::document {

// Whether the bytes are an Office compound file holding a stream "/EncryptedPackage": a
// password-protected .docx.
bool is_encrypted_package(std::string_view bytes);

// The record of a .docx file read whole. A password-protected package opens locked and
// read-only with blank content, keeping its bytes; anything else must be a package that opens.
stdx::ErrorOr<OpenDocument> load_docx(std::string path, std::shared_ptr<std::string const> bytes);

// The record of a Word 97-2003 file read whole, converted into a package that is saved only
// under a new name, as a .docx.
stdx::ErrorOr<OpenDocument> load_doc(std::string path, std::shared_ptr<std::string const> bytes);

}
