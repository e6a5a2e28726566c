#include "dms/Credentials.h"

namespace quarvel::dms {

std::string CredentialsError::message() const
{
    if (auto const* missing = std::get_if<MissingValue>(&kind))
        return "the credential store has no entry " + missing->key;
    return "the credential store failed: " + std::get<Custom>(kind).message;
}

CredentialsLoader::Loaded CredentialsLoader::get(platform::CredentialStore& store)
{
    std::lock_guard lock(m_mutex);
    if (m_loaded)
        return m_loaded;
    auto credentials = std::make_shared<Credentials>();
    std::string* fields[] = { &credentials->imanage_client_secret, &credentials->imanage_username, &credentials->imanage_password };
    for (size_t i = 0; i < std::size(fields); ++i) {
        auto loaded = store.load(Credentials::entry_names[i]);
        if (loaded.is_error())
            return CredentialsError { CredentialsError::Custom { loaded.error().chain() } };
        if (!loaded->has_value())
            return CredentialsError { CredentialsError::MissingValue { Credentials::entry_names[i] } };
        *fields[i] = std::move(**loaded);
    }
    m_loaded = std::move(credentials);
    return m_loaded;
}

void CredentialsLoader::forget()
{
    std::lock_guard lock(m_mutex);
    m_loaded.reset();
}

CredentialsLoader& CredentialsLoader::process()
{
    static CredentialsLoader loader;
    return loader;
}

}
