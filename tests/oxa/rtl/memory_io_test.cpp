// The memory streams: reading and seeking over a text, writing into a caller's string
// (growing it with zero bytes over a gap) and the read-only stream's refusals.
#include <gtest/gtest.h>

#include <string>

#include "oxa/memory_io.h"
#include "oxa/rtl/object.h"

namespace {

using oxa::IIO;
using oxa::objptr_t;

std::string Read(IIO* io, std::uint32_t size) {
    std::string out(size, '?');
    std::uint32_t read = 0xffffffffu;
    EXPECT_EQ(io->Read(out.data(), size, &read), oxa::sOk);
    out.resize(read);
    return out;
}

TEST(MemoryIOTest, ReadsAndSeeksOverTheTextOfBothStreams) {
    oxa::string8_t text("0123456789");
    objptr_t<IIO> streams[2];
    ASSERT_EQ(oxa::memory_io::CreateMemoryIO(nullptr, text, streams[0].receive_typed()), oxa::sOk);
    ASSERT_EQ(oxa::memory_io::CreateMemoryIOStorageReadOnly(nullptr, text.data(), text.size(),
                                                            streams[1].receive_typed()),
              oxa::sOk);
    for (const auto& io : streams) {
        void* face = nullptr;
        ASSERT_EQ(io->QueryInterface(0, &face), oxa::sOk);
        EXPECT_EQ(face, io.get());
        static_cast<oxa::IObject*>(face)->Release();

        EXPECT_EQ(Read(io.get(), 4), "0123");
        EXPECT_EQ(Read(io.get(), 100), "456789") << "only what remains";
        EXPECT_EQ(Read(io.get(), 5), "") << "nothing at the end";

        struct Move {
            std::uint32_t origin;
            std::int64_t offset;
            oxa::result_t result;
            std::uint64_t position;
        };
        const Move moves[] = {
            {IIO::kSeekEnd, -3, oxa::sOk, 7},     {IIO::kSeekCurrent, -2, oxa::sOk, 5},
            {IIO::kSeekBegin, 12, oxa::sOk, 12},  {IIO::kSeekCurrent, -13, oxa::eInvalidArgument, 12},
            {3, 0, oxa::eInvalidArgument, 12},    {IIO::kSeekBegin, 0, oxa::sOk, 0},
            {IIO::kSeekEnd, INT64_MAX, oxa::eInvalidArgument, 0},
        };
        for (const Move& m : moves) {
            std::uint64_t position = 99;
            EXPECT_EQ(io->Seek(m.origin, m.offset, &position), m.result) << m.origin << " " << m.offset;
            EXPECT_EQ(io->Seek(IIO::kSeekCurrent, 0, &position), oxa::sOk);
            EXPECT_EQ(position, m.position) << m.origin << " " << m.offset;
        }
        std::uint64_t size = 0;
        EXPECT_EQ(io->GetSize(&size), oxa::sOk);
        EXPECT_EQ(size, 10u);
        EXPECT_EQ(io->Flush(), oxa::sOk);
    }

    // The read-only stream changes nothing.
    std::uint32_t written = 7;
    EXPECT_EQ(streams[1]->Write("x", 1, &written), oxa::eNotSupported);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(streams[1]->SetSize(2), oxa::eNotSupported);
    EXPECT_EQ(std::string(text.c_str()), "0123456789");
}

TEST(MemoryIOTest, WritesGrowTheCallersTextWithZeroBytesOverAGap) {
    oxa::string8_t text("abc");
    objptr_t<IIO> io;
    ASSERT_EQ(oxa::memory_io::CreateMemoryIO(nullptr, text, io.receive_typed()), oxa::sOk);
    std::uint32_t written = 0;
    ASSERT_EQ(io->Write("XY", 2, &written), oxa::sOk);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(std::string(text.data(), text.size()), "XYc") << "overwrites at the position";
    ASSERT_EQ(io->Seek(IIO::kSeekEnd, 2, nullptr), oxa::sOk);
    ASSERT_EQ(io->Write("Z", 1, &written), oxa::sOk);
    EXPECT_EQ(std::string(text.data(), text.size()), std::string("XYc\0\0Z", 6));
    std::uint64_t position = 0;
    EXPECT_EQ(io->GetPosition(&position), oxa::sOk);
    EXPECT_EQ(position, 6u);

    EXPECT_EQ(io->SetSize(2), oxa::sOk);
    EXPECT_EQ(std::string(text.data(), text.size()), "XY");
    EXPECT_EQ(io->SetSize(4), oxa::sOk);
    EXPECT_EQ(std::string(text.data(), text.size()), std::string("XY\0\0", 4));
    EXPECT_EQ(io->SetSize(0x1'0000'0000ull), oxa::eOutOfMemory);
    EXPECT_EQ(text.size(), 4u);
}

}  // namespace
