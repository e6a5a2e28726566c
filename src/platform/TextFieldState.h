#pragma once

#include <cstdint>
#include <string_view>

namespace quarvel::platform {

// The toolkit keeps one text-edit state (the text being edited, its cursor and its undo records)
// and hands it back to the field it belonged to when that field takes the keyboard again, even
// when the program has cleared or refilled the field's text since: an undo then replays old
// edits into a text they do not fit. Called with a field's identity and the text it is about to
// show, before it is drawn: a state of that field's that is not being edited and holds another
// text is let go, so the field starts afresh. Nothing without a toolkit context.
void forget_stale_text_state(uint32_t field, std::string_view text);

}
