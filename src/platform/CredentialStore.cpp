#include "platform/CredentialStore.h"

#include "platform/MemoryCredentialStore.h"
#include "platform/SecretServiceCredentialStore.h"

namespace quarvel::platform {

std::unique_ptr<CredentialStore> CredentialStore::open_default()
{
    if (SecretServiceCredentialStore::is_available())
        return std::make_unique<SecretServiceCredentialStore>();
    return std::make_unique<MemoryCredentialStore>();
}

}
