#include "stdx/Wipe.h"

#include <openssl/crypto.h>

namespace quarvel::stdx {

void wipe(std::string& text)
{
    // Growing within the capacity never moves the characters.
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

}
