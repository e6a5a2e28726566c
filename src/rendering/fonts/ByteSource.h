#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quarvel::rendering {

// Random access to the bytes of a font file, checked against its size.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual uint64_t size() const = 0;
    // The bytes [offset, offset + length), or nothing when they are not all there.
    virtual std::optional<std::string> read(uint64_t offset, uint64_t length) = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<uint8_t const> bytes)
        : m_bytes(bytes)
    {
    }

    uint64_t size() const override { return m_bytes.size(); }
    std::optional<std::string> read(uint64_t offset, uint64_t length) override;

private:
    std::span<uint8_t const> m_bytes;
};

// A regular file opened for reading; `is_open` is false when it could not be opened.
class FileByteSource final : public ByteSource {
public:
    explicit FileByteSource(std::string const& path);
    ~FileByteSource() override;
    FileByteSource(FileByteSource const&) = delete;
    FileByteSource& operator=(FileByteSource const&) = delete;

    bool is_open() const { return m_fd >= 0; }
    uint64_t size() const override { return m_size; }
    std::optional<std::string> read(uint64_t offset, uint64_t length) override;

private:
    int m_fd { -1 };
    uint64_t m_size { 0 };
};

}
