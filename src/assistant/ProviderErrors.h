#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::assistant {

struct ExchangeFailure;
struct Provider;

// The text on one line (each run of white space and control bytes one space, none at the
// ends), cut at a character boundary to at most `longest` bytes and an ellipsis.
std::string one_line(std::string_view text, size_t longest = 400);

// The message a provider put in an answer's body: the "message" of its "error" (an object, or
// the text itself), or its own "message" or "detail", in JSON bodies (an array's first element
// read so); the first line of a plain-text body. Nothing for a body that says nothing readable
// (empty, a web page, JSON without a message). On one line, cut to a few hundred bytes.
std::optional<std::string> provider_message(std::string_view body);

// What the user is told when a model call failed for good: what went wrong in plain words,
// the provider's own message, and what to check (the token in Settings for 401 and 403, the
// address for a connection that failed or an answer that was no stream).
std::string failure_text(ExchangeFailure const&, Provider const&);
// What the chat says after an answer whose stream ended before the answer did.
std::string cut_off_text();

}
