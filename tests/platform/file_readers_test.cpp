// The readers that hold a file open (piece by piece, at positions) open it as
// ReadWholeFile does (file_io_test): the same files are missing, a folder fails
// with the same words; and the file may still be written, renamed and removed
// by others while they hold it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/exception.h"
#include "platform/file_chunks.h"
#include "platform/positioned_file.h"
#include "support/ScratchFolder.h"

namespace {

// One reader behind one face: Open as the reader's own, then every byte.
class TReader {
 public:
  virtual ~TReader() = default;
  virtual bool Open(const String& APath) = 0;
  virtual std::string ReadAll() = 0;
};

class TChunksReader : public TReader {
 public:
  bool Open(const String& APath) override { return FFile.Open(APath); }
  std::string ReadAll() override {
    std::string bytes;
    char piece[7];  // small, so that a file takes several reads
    while (const size_t n = FFile.Read(piece, sizeof piece)) bytes.append(piece, n);
    return bytes;
  }

 private:
  platform::TFileChunks FFile;
};

class TPositionedReader : public TReader {
 public:
  bool Open(const String& APath) override { return FFile.Open(APath); }
  std::string ReadAll() override {
    std::string bytes(static_cast<size_t>(FFile.Size()), '\0');
    bytes.resize(FFile.ReadAt(0, &bytes[0], bytes.size()));
    return bytes;
  }

 private:
  platform::TPositionedFile FFile;
};

struct TReaderCase {
  const char* Name;
  std::function<std::unique_ptr<TReader>()> Make;
  bool FolderFailsAtOpen;  // else the first read fails
};

// Failures name the reader, not its bytes.
void PrintTo(const TReaderCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

#ifdef _WIN32
constexpr bool kChunksRefuseAFolderAtOpen = true;
#else
constexpr bool kChunksRefuseAFolderAtOpen = false;
#endif

const TReaderCase kReaders[] = {
    {"chunks", [] { return std::make_unique<TChunksReader>(); }, kChunksRefuseAFolderAtOpen},
    {"positioned", [] { return std::make_unique<TPositionedReader>(); }, true},
};

class TFileReaders : public ::testing::TestWithParam<TReaderCase> {
 protected:
  std::unique_ptr<TReader> FReader = GetParam().Make();
  TScratchFolder FDir;
};

const std::string kBinary("line\r\nnul\0byte\xFF\xFE end", 20);

TEST_P(TFileReaders, ReadEveryByte) {
  FDir.Write("f.bin", kBinary);
  ASSERT_TRUE(FReader->Open(FDir.File("f.bin")));
  EXPECT_EQ(FReader->ReadAll(), kBinary);
  auto empty = GetParam().Make();
  FDir.Write("empty", "");
  ASSERT_TRUE(empty->Open(FDir.File("empty")));
  EXPECT_EQ(empty->ReadAll(), "");
}

TEST_P(TFileReaders, AMissingFileOrFolderIsNoError) {
  for (const char* missing : {"absent", "absent folder/absent"})
    EXPECT_FALSE(GetParam().Make()->Open(FDir.File(missing))) << missing;
}

TEST_P(TFileReaders, AFolderFailsWithItsNameAndTheSystemsReason) {
  std::filesystem::create_directory(FDir.Path("folder"));
  const String path = FDir.File("folder");
  bool opened = false;
  try {
    opened = FReader->Open(path);
    FReader->ReadAll();
    FAIL() << "a folder was read";
  } catch (const EFileError& e) {
    EXPECT_EQ(opened, !GetParam().FolderFailsAtOpen);
    const String text = e.Message();
    const String head = u"Cannot open file \"" + path + u"\". ";
    EXPECT_EQ(text.rfind(head, 0), 0u) << e.what();
    EXPECT_GT(text.size(), head.size()) << e.what();  // the reason
  }
}

// The service goes on writing its log, renames it at rotation and may remove
// it, all while the console reads it.
TEST_P(TFileReaders, LetOthersWriteRenameAndRemoveTheFile) {
  FDir.Write("log", "first ");
  ASSERT_TRUE(FReader->Open(FDir.File("log")));
  {
    std::ofstream more(FDir.Path("log"), std::ios::binary | std::ios::app);
    ASSERT_TRUE(more.is_open()) << "kept from writing";
    more << "second";
  }
  std::error_code error;
  std::filesystem::rename(FDir.Path("log"), FDir.Path("log.1"), error);
  ASSERT_FALSE(error) << "kept from renaming: " << error.message();
  EXPECT_EQ(FReader->ReadAll(), "first second");
  std::filesystem::remove(FDir.Path("log.1"), error);
  EXPECT_FALSE(error) << "kept from removing: " << error.message();
}

INSTANTIATE_TEST_SUITE_P(Each, TFileReaders, ::testing::ValuesIn(kReaders),
                         [](const ::testing::TestParamInfo<TReaderCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
