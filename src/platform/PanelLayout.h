#pragma once

#include "stdx/Color.h"

#include <map>
#include <optional>
#include <string>

namespace quarvel::platform {

struct Rect {
    float left { 0 };
    float top { 0 };
    float right { 0 };
    float bottom { 0 };

    float width() const { return right - left; }
    float height() const { return bottom - top; }
    bool operator==(Rect const&) const = default;
};

enum class PanelSide : uint8_t {
    Top,
    Bottom,
    Left,
    Right,
};

enum class PanelResize : uint8_t {
    Fixed,
    ByUser,
};

enum class PanelSeparator : uint8_t {
    None,
    Line,
};

struct PanelMargins {
    float left { 0 };
    float right { 0 };
    float top { 0 };
    float bottom { 0 };

    static constexpr PanelMargins same(float all) { return { all, all, all, all }; }
};

// Size across the panel's side: its width for a left or right panel, its height otherwise.
struct PanelSize {
    float initial { 0 };
    float minimum { 0 };
    float maximum { 0 };
    PanelResize resize { PanelResize::Fixed };

    static constexpr PanelSize exactly(float size) { return { size, size, size, PanelResize::Fixed }; }
};

struct PanelFrame {
    PanelMargins margins;
    // Nothing leaves the panel unfilled.
    std::optional<stdx::Color> fill;
    PanelSeparator separator { PanelSeparator::None };
};

// Panels along the window's edges in the toolkit: each panel takes a strip off the area the
// panels before it left, so panels added earlier sit further out; the central panel takes what
// is left. A panel is a toolkit window without decorations; sizes the user dragged are kept
// for as long as the layout lives.
class PanelLayout {
public:
    // Starts a frame's panels over the whole display.
    void begin_frame();
    void begin_frame(Rect area);

    // Opens the panel's window; end_panel() closes it. `id` names the panel in the toolkit.
    void begin_panel(char const* id, PanelSide, PanelSize, PanelFrame const&);
    void begin_central_panel(char const* id, PanelFrame const&);
    void end_panel();

    Rect remaining() const { return m_remaining; }
    // The size the panel has now (after the user's dragging), before clamping to the area.
    float panel_size(char const* id, PanelSize const&) const;

private:
    void open_window(char const* id, Rect, PanelFrame const&);
    void open_content(Rect, PanelFrame const&);
    void paint_separator(Rect, PanelSide) const;
    void resize_handle(char const* id, Rect, PanelSide, PanelSize const&);

    Rect m_remaining;
    std::map<std::string, float, std::less<>> m_sizes;
};

}
