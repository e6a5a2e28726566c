#pragma once

namespace quarvel::docx {

struct RPr;

// The built-in run properties under a document's default ones: every property unset but the
// fonts, whose ASCII font is "Times New Roman". A fresh copy each call.
RPr default_run_properties();

}
