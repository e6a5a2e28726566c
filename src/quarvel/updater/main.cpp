#include "quarvel/updater/Updater.h"

#include "stdx/Base64.h"

#include <cstdio>

int main(int argc, char** argv)
{
    auto key = quarvel::stdx::base64_decode(QUARVEL_UPDATER_KEY);
    if (key.is_error() || key->empty()) {
        std::fprintf(stderr, "updater: this build has no update key\n");
        return 2;
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return quarvel::updater::run_updater(arguments, *key);
}
