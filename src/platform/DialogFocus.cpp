#include "platform/DialogFocus.h"

#include "platform/InputQueue.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::platform {

namespace {

struct RingControl {
    uint32_t id;
    ControlKind kind;
};

struct RingState {
    std::string dialog;
    int frame { -1 };
    bool drawing { false };
    // The ring as the last frame drew it, and as this frame draws it.
    std::vector<RingControl> drawn;
    std::vector<RingControl> adding;
    uint32_t focused { 0 };
    ControlKind focused_kind { ControlKind::Button };
    // The keyboard moved the focus: it is outlined.
    bool outlined { false };
    // The focused control acts in this frame.
    bool acts { false };
    // A text field the focus moved to: it asks for the keyboard when drawn, and has it some
    // frames later.
    uint32_t field_to_focus { 0 };
    uint32_t field_awaited { 0 };
    int awaited_since { 0 };
    // The frame in which a list of the dialog's (a combo box's) was last open.
    int list_frame { -1 };
};

RingState ring;

std::optional<size_t> index_of(std::vector<RingControl> const& controls, uint32_t id)
{
    if (id == 0)
        return std::nullopt;
    auto it = std::find_if(controls.begin(), controls.end(), [&](RingControl const& control) { return control.id == id; });
    if (it == controls.end())
        return std::nullopt;
    return static_cast<size_t>(it - controls.begin());
}

// Enter on a checkbox or a closed combo box is the dialog's default, as elsewhere.
bool takes_enter(ControlKind kind)
{
    return kind == ControlKind::Button;
}

// The focus moves `forward` steps on and `back` steps back round the last frame's ring.
void move_focus(size_t forward, size_t back)
{
    auto const& controls = ring.drawn;
    if (controls.empty() || forward == back)
        return;
    auto const count = static_cast<long>(controls.size());
    long const steps = static_cast<long>(forward) - static_cast<long>(back);
    ImGuiContext const& toolkit = *ImGui::GetCurrentContext();
    // A field that holds the keyboard is where the user is, whatever was focused before.
    auto from = index_of(controls, toolkit.ActiveId);
    if (!from)
        from = index_of(controls, ring.focused);
    long at = 0;
    if (from)
        at = static_cast<long>(*from) + steps;
    else
        at = steps > 0 ? steps - 1 : count + steps;
    at = ((at % count) + count) % count;
    auto const& next = controls[static_cast<size_t>(at)];
    // The field that had the keyboard lets go of it.
    if (toolkit.ActiveId != 0 && toolkit.ActiveId != next.id && index_of(controls, toolkit.ActiveId))
        ImGui::ClearActiveID();
    ring.focused = next.id;
    ring.focused_kind = next.kind;
    ring.outlined = true;
    if (next.kind == ControlKind::TextField && toolkit.ActiveId != next.id)
        ring.field_to_focus = next.id;
}

}

DialogFocus::DialogKeys DialogFocus::begin(std::string_view dialog, InputQueue& input, bool list_open)
{
    int const frame = ImGui::GetFrameCount();
    if (dialog != ring.dialog || (ring.frame != frame && ring.frame != frame - 1)) {
        ring = RingState {};
        ring.dialog = std::string(dialog);
    }
    ring.frame = frame;
    ring.drawing = true;
    ring.adding.clear();
    ring.acts = false;

    DialogKeys keys;
    bool last = false;
    while (auto const* event = input.next()) {
        if (event->kind != InputEventKind::Key) {
            // Text no field of the dialog holds, a wheel: not the dialog's keys.
            input.take();
            continue;
        }
        auto const press = event->press;
        input.take();
        if (press.modifiers.has_ctrl_or_command())
            continue;
        bool const focused_control = index_of(ring.drawn, ring.focused) && ring.focused_kind != ControlKind::TextField;
        switch (press.key) {
        case Key::Tab:
            if (press.modifiers.has_alt())
                break;
            if (press.modifiers.has_shift())
                move_focus(0, 1);
            else
                move_focus(1, 0);
            // A field takes the keyboard in a later frame: what comes after is its.
            last = ring.field_to_focus != 0;
            break;
        case Key::Space:
            if (focused_control) {
                ring.acts = true;
                last = true;
            }
            break;
        case Key::Enter:
        case Key::KeypadEnter:
            if (focused_control && takes_enter(ring.focused_kind)) {
                ring.acts = true;
                last = true;
            } else if (!list_open) {
                keys.submit = true;
                last = true;
            }
            break;
        case Key::Escape:
            if (!list_open) {
                keys.close = true;
                last = true;
            }
            break;
        default:
            break;
        }
        if (last)
            break;
    }
    if (last)
        input.hand_back_rest();
    return keys;
}

void DialogFocus::end()
{
    if (!ring.drawing)
        return;
    ring.drawing = false;
    std::swap(ring.drawn, ring.adding);
    ring.adding.clear();
    // A control that is drawn no more (another tab's) holds no focus.
    if (!index_of(ring.drawn, ring.focused)) {
        ring.focused = 0;
        ring.outlined = false;
    }
    ring.acts = false;
    // A field that asked for the keyboard and did not get it in a few frames is given up.
    if (ring.field_awaited && ring.frame - ring.awaited_since > 3)
        ring.field_awaited = 0;
}

void DialogFocus::begin_frame()
{
    // The toolkit's own keyboard navigation walks an open list of a dialog's (its arrows, Space,
    // Escape) and nothing else: elsewhere the keys are the program's.
    ImGuiIO& io = ImGui::GetIO();
    if (ring.list_frame == ImGui::GetFrameCount())
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    else
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
}

void DialogFocus::list_shown(uint32_t id)
{
    if (!ring.drawing)
        return;
    ring.list_frame = ring.frame;
    take(id);
}

void DialogFocus::before_field(uint32_t id)
{
    if (!ring.drawing || id == 0 || ring.field_to_focus != id)
        return;
    ring.field_to_focus = 0;
    ring.field_awaited = id;
    ring.awaited_since = ring.frame;
    ImGui::SetKeyboardFocusHere();
}

bool DialogFocus::add(uint32_t id, ControlKind kind, Rect frame)
{
    if (!ring.drawing || id == 0)
        return false;
    ring.adding.push_back({ id, kind });
    if (id != ring.focused)
        return false;
    ring.focused_kind = kind;
    if (ring.outlined && kind != ControlKind::TextField) {
        float const out = 2;
        ImGui::GetWindowDrawList()->AddRect(ImVec2(frame.left - out, frame.top - out), ImVec2(frame.right + out, frame.bottom + out), ImGui::GetColorU32(ImGuiCol_Text),
            ImGui::GetStyle().FrameRounding, 0, 2);
    }
    return std::exchange(ring.acts, false);
}

void DialogFocus::take(uint32_t id)
{
    if (!ring.drawing || id == 0)
        return;
    if (id == ring.field_awaited)
        ring.field_awaited = 0;
    if (ring.focused == id)
        return;
    ring.focused = id;
    ring.outlined = false;
    ring.field_to_focus = 0;
}

bool DialogFocus::field_requested()
{
    // Only while the dialog is drawn.
    if (ring.frame < ImGui::GetFrameCount() - 1)
        return false;
    return ring.field_to_focus != 0 || ring.field_awaited != 0;
}

uint32_t DialogFocus::focused()
{
    return ring.focused;
}

}
