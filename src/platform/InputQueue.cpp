#include "platform/InputQueue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quarvel::platform {

void InputQueue::push_key_press(Key key, Modifiers modifiers, KeyRepeat repeat)
{
    m_events.push_back(InputEvent::key(key, modifiers, repeat));
}

void InputQueue::push_text(std::string_view utf8)
{
    if (utf8.empty())
        return;
    if (!m_events.empty() && m_events.back().kind == InputEventKind::Text) {
        m_events.back().text.append(utf8);
        return;
    }
    m_events.push_back(InputEvent::typed(std::string(utf8)));
}

void InputQueue::push_wheel(float delta_x, float delta_y, Modifiers modifiers)
{
    m_events.push_back(InputEvent::wheel(delta_x, delta_y, modifiers));
}

void InputQueue::push(InputEvent event)
{
    if (event.kind == InputEventKind::Text) {
        push_text(event.text);
        return;
    }
    m_events.push_back(std::move(event));
}

bool InputQueue::consume_key(Modifiers modifiers, Key key)
{
    return count_and_consume_key(modifiers, key) > 0;
}

size_t InputQueue::count_and_consume_key(Modifiers modifiers, Key key)
{
    return std::erase_if(m_events, [&](InputEvent const& event) {
        return event.kind == InputEventKind::Key && event.press.key == key && event.press.modifiers.matches(modifiers);
    });
}

size_t InputQueue::consume_dialog_key(Key key)
{
    return std::erase_if(m_events, [&](InputEvent const& event) {
        return event.kind == InputEventKind::Key && event.press.key == key && !event.press.modifiers.has_ctrl_or_command();
    });
}

std::vector<KeyPress> InputQueue::key_presses() const
{
    std::vector<KeyPress> presses;
    for (auto const& event : m_events) {
        if (event.kind == InputEventKind::Key)
            presses.push_back(event.press);
    }
    return presses;
}

std::string InputQueue::text() const
{
    std::string joined;
    for (auto const& event : m_events) {
        if (event.kind == InputEventKind::Text)
            joined += event.text;
    }
    return joined;
}

std::string InputQueue::take_text()
{
    std::string joined = text();
    std::erase_if(m_events, [](InputEvent const& event) { return event.kind == InputEventKind::Text; });
    return joined;
}

std::vector<InputEvent> InputQueue::take_from(size_t index)
{
    if (index >= m_events.size())
        return {};
    std::vector<InputEvent> taken(std::make_move_iterator(m_events.begin() + std::ptrdiff_t(index)), std::make_move_iterator(m_events.end()));
    m_events.erase(m_events.begin() + std::ptrdiff_t(index), m_events.end());
    return taken;
}

void InputQueue::clear()
{
    m_events.clear();
    m_pinch.reset();
}

}
