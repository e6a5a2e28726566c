#pragma once

#include "document/OpenDocument.h"
#include "document/ServerProtocol.h"
#include "rendering/MonotonicTime.h"

namespace quarvel::document {

// Takes in the text of pages the loader laid out after the document's open: each page's layout
// replaces the empty one the open left (the view places it on its page), and the pages without
// text wait for recognition. False, and nothing changes, when the text belongs to another open
// of the path or does not follow the pages that have their text.
bool add_pdf_page_text(OpenDocument&, response::PdfPageText&, rendering::MonotonicTime now);

}
