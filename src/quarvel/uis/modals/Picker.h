#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::app {

// The dialogs' pickers: the toolkit's combo box showing the current choice, its list of
// selectable labels with the current one marked. While the list is open it takes Escape
// (closes the list) and Enter (closes it, keeping the choice) before the dialog does.

enum class PickerOpening : uint8_t {
    // The list opens when the picker is clicked.
    OnClick,
    // The list opens in this frame.
    Now,
};

// Opens the picker; true while its list is open, when the caller adds its choices and then
// calls end_picker(). `id` is the widget's identity (a label shown nowhere).
bool begin_picker(std::string_view id, std::string_view shown, PickerOpening = PickerOpening::OnClick);
void end_picker();
// One choice of an open list: true when clicked.
bool picker_choice(std::string_view label, bool marked, size_t index);
// `count` choices through the list clipper, so that a long list costs only the rows in view:
// `label(i)` gives the text of choice i (called only for those rows). The clicked choice.
template<typename Label>
std::optional<size_t> clipped_choices(size_t count, std::optional<size_t> marked, Label const& label);

// A translated label of a dialog's grid.
void dialog_label(std::string_view key);
// A separator with 3 points of space above and below it.
void dialog_separator();

// The text input of a dialog's number field: `text` edited in place, at most `max_chars`
// characters (0: no limit); true in the frame it changed.
bool dialog_text_field(char const* id, std::string& text, size_t max_chars = 0);

namespace detail {
struct ClipRange {
    size_t first;
    size_t last;
};
// The list clipper's passes, as ranges of rows to draw.
class ChoiceClipper {
public:
    explicit ChoiceClipper(size_t count);
    ~ChoiceClipper();
    ChoiceClipper(ChoiceClipper const&) = delete;
    ChoiceClipper& operator=(ChoiceClipper const&) = delete;
    std::optional<ClipRange> step();
    // The list opens scrolled to the marked choice.
    void scroll_to(size_t index);

private:
    void* m_clipper;
    std::optional<size_t> m_scroll_to;
};
}

template<typename Label>
std::optional<size_t> clipped_choices(size_t count, std::optional<size_t> marked, Label const& label)
{
    std::optional<size_t> clicked;
    detail::ChoiceClipper clipper(count);
    if (marked)
        clipper.scroll_to(*marked);
    while (auto range = clipper.step()) {
        for (size_t i = range->first; i < range->last; ++i) {
            if (picker_choice(label(i), marked == i, i))
                clicked = i;
        }
    }
    return clicked;
}

}
