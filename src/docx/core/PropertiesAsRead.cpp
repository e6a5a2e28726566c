#include "docx/core/PropertiesAsRead.h"

#include "docx/core/ElementList.h"
#include "docx/core/PartReader.h"
#include "docx/core/TextSink.h"

#include <memory>
#include <string>

namespace quarvel::docx {

struct PropertiesAsRead::Kept {
    Element first;
    ElementList repeats;
    // The merge as it was written when it was made.
    std::string merged;
};

PropertiesAsRead::PropertiesAsRead(PropertiesAsRead const& other)
{
    if (other.m_kept)
        m_kept = new Kept { other.m_kept->first.clone(), other.m_kept->repeats.clone(), other.m_kept->merged };
}

void PropertiesAsRead::release() noexcept
{
    delete std::exchange(m_kept, nullptr);
}

void PropertiesAsRead::absorb(Element& held, ElementList repeats, Absorb absorb)
{
    auto kept = std::make_unique<Kept>(Kept { held.clone(), std::move(repeats), {} });
    for (auto const& repeat : kept->repeats) {
        Element later = repeat.clone();
        absorb(held, later);
    }
    kept->merged = write_element_to_string(held);
    release();
    m_kept = kept.release();
}

stdx::ErrorOr<void> PropertiesAsRead::write(TextSink& sink, Element const& held) const
{
    if (!m_kept || write_element_to_string(held) != m_kept->merged)
        return held.write(sink);
    TRY(m_kept->first.write(sink));
    for (auto const& repeat : m_kept->repeats)
        TRY(repeat.write(sink));
    return sink.status();
}

}
