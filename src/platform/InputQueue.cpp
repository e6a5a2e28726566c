#include "platform/InputQueue.h"

#include <algorithm>
#include <utility>

namespace quarvel::platform {

void InputQueue::push_key_press(Key key, Modifiers modifiers, KeyRepeat repeat)
{
    m_presses.push_back({ key, modifiers, repeat });
}

void InputQueue::push_text(std::string_view utf8)
{
    m_text.append(utf8);
}

bool InputQueue::consume_key(Modifiers modifiers, Key key)
{
    return count_and_consume_key(modifiers, key) > 0;
}

size_t InputQueue::count_and_consume_key(Modifiers modifiers, Key key)
{
    return std::erase_if(m_presses, [&](KeyPress const& press) {
        return press.key == key && press.modifiers.matches_logically(modifiers);
    });
}

std::string InputQueue::take_text()
{
    return std::exchange(m_text, {});
}

void InputQueue::clear()
{
    m_presses.clear();
    m_text.clear();
}

}
