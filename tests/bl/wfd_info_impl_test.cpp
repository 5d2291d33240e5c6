// The form-detection data version over a stand-in for web form detection that reads the
// archive through the vault's file reader the way form detection does (size, then seek and
// read by blocks): the stamp answered, every failure answered with 0x8000004b and traced,
// the version left alone, a missing file created empty, the reader outliving the factory;
// and the file reader's size, seek and read at and beyond the end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include <boost/make_shared.hpp>

#include "bl/file_reader.h"
#include "bl/wfd_info_impl.h"
#include "oxa/rtl/exception.h"
#include "support/service_locator.h"
#include "support/temp_folder.h"

namespace {

using vlt::bl::details::FileReader;

// Archives of the stand-in: "STAMP:" and the stamp text. Reading goes by blocks of 3 bytes
// at a position of its own.
struct FakeFormDetection {
    class Factory {
    public:
        explicit Factory(wfd::FileReaderI* reader) : m_reader(reader) {
            const std::uint64_t size = reader->size();
            std::string content;
            for (std::uint64_t position = 0; position < size;) {
                char block[3];
                reader->seek(position);
                const std::uint32_t n = reader->read(block, sizeof block);
                if (n == 0) break;
                content.append(block, n);
                position += n;
            }
            if (content.size() < 4) throw std::runtime_error("Failed to read type");
            if (content.rfind("STAMP:", 0) != 0) throw std::runtime_error("Bad archive");
            m_stamp = content.substr(6);
        }
        // Form detection reads on demand until the factory goes: the reader must still be there.
        ~Factory() { readerSizeAtEnd = m_reader->size(); }
        std::string get_db_stamp() const { return m_stamp; }

    private:
        wfd::FileReaderI* m_reader;
        std::string m_stamp;
    };

    static boost::shared_ptr<Factory> CreateAnalyzerFactory(wfd::FileReaderI* reader) {
        ++factories;
        return boost::make_shared<Factory>(reader);
    }

    static inline int factories = 0;
    static inline std::uint64_t readerSizeAtEnd = 0;
};

using WfdInfo = oxa::Object<vlt::bl::WfdInfoImplT<FakeFormDetection>, oxa::LocatorObjectFactory>;

oxa::string16_t Path(const std::string& path) {
    oxa::string16_t result;
    for (const char c : path) result.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return result;
}

std::u16string Text(const oxa::string16_t& s) { return std::u16string(s.data(), s.size()); }

class WfdInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(WfdInfo::Create(&locator, info.receive_typed()), oxa::sOk); }
    void Write(const std::string& name, const std::string& content) {
        std::ofstream(folder.File(name), std::ios::binary) << content;
    }

    oxa::test::ServiceLocator locator;
    oxa::test::TempFolder folder;
    oxa::objptr_t<WfdInfo> info;
};

TEST_F(WfdInfoTest, AnswersTheStampOfTheArchiveAtEveryCall) {
    Write("wfd.db", "STAMP:5_7 \xc3\xa9");
    const int before = FakeFormDetection::factories;
    for (int call = 0; call < 2; ++call) {
        oxa::string16_t version(u"old");
        ASSERT_EQ(info->GetWfdDatabaseVersion(Path(folder.File("wfd.db")), version), oxa::sOk);
        EXPECT_EQ(Text(version), u"5_7 \u00e9");
        EXPECT_EQ(FakeFormDetection::readerSizeAtEnd, 12u) << "the factory went before the reader";
    }
    EXPECT_EQ(FakeFormDetection::factories - before, 2) << "nothing is kept between calls";
    EXPECT_EQ(locator.tracer.Count("GetWfdDatabaseVersion"), 2);
    ASSERT_FALSE(locator.tracer.lines.empty());
    EXPECT_EQ(locator.tracer.lines[0].rfind("bl\t[wfd_info_impl.h:", 0), 0u) << locator.tracer.lines[0];
    EXPECT_EQ(locator.tracer.lineLevels[0], oxa::ITracer::kDebug);

    void* face = nullptr;
    ASSERT_EQ(info->QueryInterface(0xb8b9010fu, &face), oxa::sOk);
    static_cast<oxa::IObject*>(face)->Release();
    EXPECT_EQ(info->QueryInterface(0x6ecca9ffu, &face), oxa::eNoInterface);
    EXPECT_EQ(face, nullptr);
}

TEST_F(WfdInfoTest, EveryFailureIsAnsweredWithTheSameCodeAndLeavesTheVersion) {
    struct Case {
        const char* name;
        std::string path;
        const char* traced;  // a piece of the level-300 line
        bool createdEmpty;
    };
    Write("broken.db", "NOT AN ARCHIVE");
    Write("badtext.db", "STAMP:\xff\xfe");
    const Case cases[] = {
        {"missing folder", folder.File("none/wfd.db"), "0x80010102", false},
        {"missing file", folder.File("missing.db"), "Failed to read type", true},
        {"not an archive", folder.File("broken.db"), "Bad archive", false},
        {"stamp that is no UTF-8", folder.File("badtext.db"), "CheckResultFailedException", false},
        {"NUL in the path", folder.File("wfd.db") + std::string(1, '\0') + "x", "0x80000046", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        locator.tracer.Clear();
        oxa::string16_t version(u"1.2.3");
        EXPECT_EQ(info->GetWfdDatabaseVersion(Path(c.path), version), oxa::eFail);
        EXPECT_EQ(Text(version), u"1.2.3");
        ASSERT_EQ(locator.tracer.lines.size(), 2u);
        EXPECT_EQ(locator.tracer.lineLevels[1], oxa::ITracer::kError);
        EXPECT_EQ(locator.tracer.lines[1].rfind("bl\tGetWfdDatabaseVersion() ", 0), 0u) << locator.tracer.lines[1];
        EXPECT_NE(locator.tracer.lines[1].find(c.traced), std::string::npos) << locator.tracer.lines[1];
        if (c.createdEmpty) {
            struct stat status;
            ASSERT_EQ(::stat(c.path.c_str(), &status), 0) << "the open made the file";
            EXPECT_EQ(status.st_size, 0);
        }
    }
    struct stat status;
    EXPECT_NE(::stat(folder.File("wfd.db").c_str(), &status), 0) << "nothing made at the path cut at the NUL";
}

TEST_F(WfdInfoTest, TheReaderReadsWhatRemainsAndNothingAtOrBeyondTheEnd) {
    Write("ten.bin", "0123456789");
    FileReader reader(Path(folder.File("ten.bin")));
    EXPECT_EQ(reader.size(), 10u);
    char buffer[16] = {};
    struct Step {
        std::uint64_t seek;
        std::uint32_t count;
        std::string read;
    };
    const Step steps[] = {
        {0, 4, "0123"}, {7, 16, "789"}, {9, 1, "9"}, {10, 4, ""}, {25, 4, ""}, {3, 0, ""}, {2, 3, "234"},
    };
    for (const Step& s : steps) {
        reader.seek(s.seek);
        const std::uint32_t n = reader.read(buffer, s.count);
        EXPECT_EQ(std::string(buffer, n), s.read) << s.seek << " " << s.count;
    }
    // Reads follow each other from where the last one ended.
    reader.seek(0);
    EXPECT_EQ(reader.read(buffer, 5), 5u);
    EXPECT_EQ(reader.read(buffer, 16), 5u);
    EXPECT_EQ(std::string(buffer, 5), "56789");

    try {
        FileReader missing(Path(folder.File("no/such/file")));
        ADD_FAILURE() << "opened";
    } catch (const oxa::CheckResultFailedException& e) {
        EXPECT_EQ(e.Code(), oxa::eFileNotFound);
    }
}

}  // namespace
