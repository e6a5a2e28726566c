#include "quarvel/InstallId.h"

#include "platform/Process.h"
#include "quarvel/Version.h"
#include "stdx/Hex.h"
#include "stdx/SipHash.h"

#include <bit>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::app {

namespace {

void hash_u32(stdx::SipHasher& hasher, uint32_t value)
{
    char bytes[4];
    for (int index = 0; index < 4; ++index)
        bytes[index] = static_cast<char>((value >> (8 * index)) & 0xFF);
    hasher.update(std::string_view(bytes, 4));
}

void hash_text(stdx::SipHasher& hasher, std::string_view text)
{
    hasher.update(text);
    hasher.update(std::string_view("\xFF", 1));
}

void hash_time(stdx::SipHasher& hasher, TimeStamp time)
{
    hasher.update_u64_le(static_cast<uint64_t>(time.seconds));
    hash_u32(hasher, time.nanoseconds);
}

TimeStamp wall_clock()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return { static_cast<int64_t>(now.tv_sec), static_cast<uint32_t>(now.tv_nsec) };
}

TimeStamp executable_modified()
{
    auto executable = platform::Process::current_executable();
    struct stat info;
    if (executable.is_error() || ::stat(executable.value().c_str(), &info) != 0)
        return {};
    return { static_cast<int64_t>(info.st_mtim.tv_sec), static_cast<uint32_t>(info.st_mtim.tv_nsec) };
}

}

std::string InstallId::compute(InstallIdInputs const& inputs)
{
    stdx::SipHasher hasher(stdx::SipRounds::OneThree, 0, 0);
    hash_text(hasher, inputs.version);
    hash_time(hasher, inputs.executable_modified);
    hash_time(hasher, inputs.now);
    hash_text(hasher, inputs.platform);
    hash_time(hasher, inputs.now_again);
    hash_u32(hasher, inputs.process_id);
    hash_u32(hasher, std::bit_cast<uint32_t>(inputs.pointer_x));
    hash_u32(hasher, std::bit_cast<uint32_t>(inputs.pointer_y));
    return stdx::hex_u64(hasher.finish());
}

InstallIdInputs InstallId::gather(std::optional<std::pair<float, float>> pointer)
{
    InstallIdInputs inputs;
    inputs.version = program_version();
    inputs.executable_modified = executable_modified();
    inputs.now = wall_clock();
    inputs.platform = "linux";
    inputs.now_again = wall_clock();
    inputs.process_id = static_cast<uint32_t>(::getpid());
    if (pointer) {
        inputs.pointer_x = pointer->first;
        inputs.pointer_y = pointer->second;
    }
    return inputs;
}

}
