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
    if (m_events.size() > m_next && m_events.back().kind == InputEventKind::Text) {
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

void InputQueue::hand_back_rest()
{
    for (size_t i = m_next; i < m_events.size(); ++i)
        m_handed_back.push_back(std::move(m_events[i]));
    m_events.resize(m_next);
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

void InputQueue::clear()
{
    m_events.clear();
    m_next = 0;
    m_pinch.reset();
}

}
