#include "docx/core/SharedProperties.h"

#include "docx/core/ElementSlot.h"
#include "docx/core/TextSink.h"

namespace quarvel::docx {

namespace {

thread_local PropertiesPool* active_pool = nullptr;

// How the element is written; nothing when it cannot be.
std::optional<std::string> written_form(Element const& element)
{
    TextSink sink;
    if (element.write(sink).is_error())
        return std::nullopt;
    return sink.take_buffer();
}

}

SharedElement PropertiesPool::find(std::string const& key) const
{
    std::shared_lock lock(m_mutex);
    auto const found = m_values.find(key);
    return found != m_values.end() ? found->second : nullptr;
}

SharedElement PropertiesPool::intern(Element const& element)
{
    auto key = written_form(element);
    if (!key)
        return nullptr;
    if (auto held = find(*key))
        return held;
    std::lock_guard lock(m_mutex);
    auto [found, inserted] = m_values.try_emplace(std::move(*key));
    if (inserted)
        found->second = SharedElement::make(element.clone());
    return found->second;
}

SharedElement PropertiesPool::intern(Element&& element)
{
    auto key = written_form(element);
    if (!key)
        return nullptr;
    if (auto held = find(*key))
        return held;
    std::lock_guard lock(m_mutex);
    auto [found, inserted] = m_values.try_emplace(std::move(*key));
    if (inserted)
        found->second = SharedElement::make(std::move(element));
    return found->second;
}

SharingCopies::SharingCopies(PropertiesPool* pool)
    : m_previous(active_pool)
{
    active_pool = pool;
}

SharingCopies::~SharingCopies()
{
    active_pool = m_previous;
}

PropertiesPool* SharingCopies::active()
{
    return active_pool;
}

void copy_properties(ElementSlot& own_copy, SharedElement& shared_copy, ElementSlot const& own, SharedElement const& shared)
{
    if (shared) {
        shared_copy = shared;
        return;
    }
    if (!own)
        return;
    if (PropertiesPool* pool = active_pool) {
        if (auto interned = pool->intern(*own)) {
            shared_copy = std::move(interned);
            return;
        }
    }
    own_copy = own->clone();
}

}
