/*
 * Prints the message by its length, as it may lack a terminating null, then aborts.
 */
#include "stdx/Panic.h"

#include <cstdio>
#include <cstdlib>

namespace quarvel::stdx {

void panic(std::string_view message)
{
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

}
