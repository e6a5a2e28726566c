#include "docx/core/SharedProperties.h"

#include "docx/core/ElementList.h"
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

SharedElement const& HeldProperties::no_shared_value()
{
    static SharedElement const none;
    return none;
}

PropertiesAsRead const& HeldProperties::no_properties_as_read()
{
    static PropertiesAsRead const none;
    return none;
}

HeldProperties::HeldProperties(HeldProperties const& other)
{
    ElementSlot own;
    SharedElement shared;
    ElementSlot const no_own;
    Own const* other_own = (other.word() & tag_mask) == own_tag ? other.block<Own>() : nullptr;
    copy_properties(own, shared, other_own ? other_own->element : no_own, other.shared());
    hold(std::move(own), std::move(shared), PropertiesAsRead(other.as_read()));
}

size_t HeldProperties::block_bytes() const
{
    uintptr_t const bits = word();
    if ((bits & tag_mask) == own_tag)
        return sizeof(Own);
    if ((bits & tag_mask) == shared_as_read_tag)
        return sizeof(SharedAsRead);
    return 0;
}

void HeldProperties::clear_all() noexcept
{
    uintptr_t const bits = word();
    if ((bits & tag_mask) == 0) {
        m_word.release();
        return;
    }
    m_word.m_held = nullptr;
    if ((bits & tag_mask) == own_tag)
        arena_delete(reinterpret_cast<Own*>(bits & ~tag_mask));
    else
        arena_delete(reinterpret_cast<SharedAsRead*>(bits & ~tag_mask));
}

PropertiesAsRead HeldProperties::take_as_read()
{
    PropertiesAsRead as_read;
    uintptr_t const bits = word();
    if ((bits & tag_mask) == own_tag)
        as_read = std::move(block<Own>()->as_read);
    else if ((bits & tag_mask) == shared_as_read_tag)
        as_read = std::move(block<SharedAsRead>()->as_read);
    clear_all();
    return as_read;
}

void HeldProperties::hold(ElementSlot own, SharedElement shared, PropertiesAsRead as_read)
{
    clear_all();
    if (own) {
        set_block(arena_new<Own>(Own { std::move(own), std::move(as_read) }), own_tag);
        return;
    }
    if (!as_read.empty()) {
        if (shared)
            set_block(arena_new<SharedAsRead>(SharedAsRead { std::move(shared), std::move(as_read) }), shared_as_read_tag);
        else
            set_block(arena_new<Own>(Own { ElementSlot(), std::move(as_read) }), own_tag);
        return;
    }
    m_word.swap(shared);
}

Element* HeldProperties::own_for_change()
{
    uintptr_t const bits = word();
    if ((bits & tag_mask) == own_tag) {
        auto& slot = block<Own>()->element;
        return slot ? &*slot : nullptr;
    }
    SharedElement const& held = shared();
    if (!held)
        return nullptr;
    ElementSlot own(held->clone());
    hold(std::move(own), nullptr, take_as_read());
    return &*block<Own>()->element;
}

void HeldProperties::set_own(Element element)
{
    hold(ElementSlot(std::move(element)), nullptr, take_as_read());
}

void HeldProperties::share(SharedElement shared)
{
    hold(ElementSlot(), std::move(shared), take_as_read());
}

void HeldProperties::reset()
{
    hold(ElementSlot(), nullptr, take_as_read());
}

void HeldProperties::take_read(ElementSlot own, SharedElement shared, ElementList repeats, PropertiesAsRead::Absorb absorb)
{
    PropertiesAsRead as_read;
    if (!repeats.empty()) [[unlikely]] {
        // The repeats join properties of the element's own.
        if (shared) {
            own = shared->clone();
            shared.reset();
        }
        as_read.absorb(*own, std::move(repeats), absorb);
    }
    hold(std::move(own), std::move(shared), std::move(as_read));
}

}
