#include "oxa/memory_io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "oxa/rtl/object.h"

namespace oxa::memory_io {

namespace {

// The position and the reading and seeking shared by both streams, over the text that
// Bytes() and Size() give.
template <class Derived>
class MemoryIOBase : public IIO, public ObjectRootEx<NoServiceStrategy> {
public:
    using interfaces = interface_list<IIO>;

    result_t Read(void* buffer, std::uint32_t size, std::uint32_t* read) override {
        if (!read || (!buffer && size != 0)) return eInvalidArgument;
        const std::uint64_t length = self().Size();
        const std::uint64_t left = m_position < length ? length - m_position : 0;
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, left));
        if (n != 0) std::memcpy(buffer, self().Bytes() + m_position, n);
        m_position += n;
        *read = n;
        return sOk;
    }

    result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) override {
        std::int64_t base;
        switch (origin) {
            case kSeekBegin: base = 0; break;
            case kSeekCurrent: base = static_cast<std::int64_t>(m_position); break;
            case kSeekEnd: base = static_cast<std::int64_t>(self().Size()); break;
            default: return eInvalidArgument;
        }
        if (offset < -base || offset > INT64_MAX - base) return eInvalidArgument;
        m_position = static_cast<std::uint64_t>(base + offset);
        if (position) *position = m_position;
        return sOk;
    }

    result_t GetPosition(std::uint64_t* position) override {
        if (!position) return eInvalidArgument;
        *position = m_position;
        return sOk;
    }

    result_t GetSize(std::uint64_t* size) override {
        if (!size) return eInvalidArgument;
        *size = self().Size();
        return sOk;
    }

    result_t Flush() override { return sOk; }

protected:
    std::uint64_t m_position = 0;

private:
    Derived& self() noexcept { return static_cast<Derived&>(*this); }
};

class MemoryIO : public MemoryIOBase<MemoryIO> {
public:
    explicit MemoryIO(string8_t& text) noexcept : m_text(text) {}

    result_t Write(const void* data, std::uint32_t size, std::uint32_t* written) override {
        if (!written || (!data && size != 0)) return eInvalidArgument;
        *written = 0;
        const std::uint64_t end = m_position + size;
        if (end > string8_t::max_size()) return eOutOfMemory;
        if (end > m_text.size()) {
            const result_t r = Resize(end);
            if (r < 0) return r;
        }
        if (size != 0) std::memcpy(m_text.data() + m_position, data, size);
        m_position = end;
        *written = size;
        return sOk;
    }

    result_t SetSize(std::uint64_t size) override {
        if (size > string8_t::max_size()) return eOutOfMemory;
        return Resize(size);
    }

    const char* Bytes() const noexcept { return m_text.data(); }
    std::uint64_t Size() const noexcept { return m_text.size(); }

private:
    result_t Resize(std::uint64_t size) noexcept {
        try {
            m_text.resize(static_cast<string8_t::size_type>(size), '\0');
            return sOk;
        } catch (...) {
            return eOutOfMemory;
        }
    }

    string8_t& m_text;
};

class ReadOnlyMemoryIO : public MemoryIOBase<ReadOnlyMemoryIO> {
public:
    ReadOnlyMemoryIO(const char* data, std::uint64_t size) noexcept : m_data(data), m_size(size) {}

    result_t Write(const void*, std::uint32_t, std::uint32_t* written) override {
        if (written) *written = 0;
        return eNotSupported;
    }
    result_t SetSize(std::uint64_t) override { return eNotSupported; }

    const char* Bytes() const noexcept { return m_data; }
    std::uint64_t Size() const noexcept { return m_size; }

private:
    const char* m_data;
    std::uint64_t m_size;
};

template <class Stream, class... Args>
result_t Create(IServiceLocator* locator, IIO** io, Args&&... args) noexcept {
    if (!io) return eInvalidArgument;
    Object<Stream, SimpleObjectFactory>* stream = nullptr;
    const result_t r = Object<Stream, SimpleObjectFactory>::Create(locator, &stream, std::forward<Args>(args)...);
    if (r < 0) return r;
    *io = stream;
    return r;
}

}  // namespace

result_t CreateMemoryIO(IServiceLocator* locator, string8_t& text, IIO** io) noexcept {
    return Create<MemoryIO>(locator, io, text);
}

result_t CreateMemoryIOStorageReadOnly(IServiceLocator* locator, const char* data, std::uint64_t size,
                                       IIO** io) noexcept {
    if (!data && size != 0) return eInvalidArgument;
    return Create<ReadOnlyMemoryIO>(locator, io, data, size);
}

}  // namespace oxa::memory_io
