#pragma once

#include <memory>
#include <mutex>

struct FT_LibraryRec_;

namespace quarvel::rendering {

// One FreeType library instance; faces are opened and closed under its mutex.
class FreeTypeLibrary {
public:
    static std::shared_ptr<FreeTypeLibrary> create();
    ~FreeTypeLibrary();
    FreeTypeLibrary(FreeTypeLibrary const&) = delete;
    FreeTypeLibrary& operator=(FreeTypeLibrary const&) = delete;

    FT_LibraryRec_* handle() const { return m_library; }
    std::mutex& mutex() { return m_mutex; }

private:
    FreeTypeLibrary() = default;

    FT_LibraryRec_* m_library { nullptr };
    std::mutex m_mutex;
};

}
