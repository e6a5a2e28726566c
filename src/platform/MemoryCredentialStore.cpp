/*
 * Keeps secrets by name in a map, where storing under a known name replaces its secret; each
 * operation locks the shared mutex before touching the map.
 */
#include "platform/MemoryCredentialStore.h"

namespace quarvel::platform {

stdx::ErrorOr<void> MemoryCredentialStore::store(std::string_view name, std::string_view secret)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_secrets.find(name); it != m_secrets.end())
        it->second = secret;
    else
        m_secrets.emplace(std::string(name), std::string(secret));
    return {};
}

stdx::ErrorOr<std::optional<std::string>> MemoryCredentialStore::load(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_secrets.find(name); it != m_secrets.end())
        return std::optional<std::string>(it->second);
    // A name that is not held is a success with an empty optional, not an error.
    return std::optional<std::string>();
}

stdx::ErrorOr<void> MemoryCredentialStore::remove(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_secrets.find(name); it != m_secrets.end())
        m_secrets.erase(it);
    // Removing an unknown name succeeds too.
    return {};
}

}
