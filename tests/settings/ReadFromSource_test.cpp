// The streaming read against the reference read (support/ReadComparison.h), over the
// fixtures, the fuzz corpus and generated files in every encoding, the bytes
// handed over in pieces of many sizes: registers, service-wide values,
// verdicts, warnings and their order must all be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "settings/PPPServiceSettings.h"
#include "settings/ReferenceRead.h"
#include "settings/TextLines.h"
#include "support/ReadComparison.h"
#include "support/ScratchFolder.h"

namespace {

// The file's bytes for a failure message, escaped, at most its first 1000.
std::string Show(const std::string& ABytes) {
  std::string out;
  // The byte is read as unsigned, so that one from 0x80 up is a positive number: a negative one
  // would make c >> 4 an index before the start of kHex.
  for (unsigned char c : ABytes.substr(0, 1000)) {
    static const char kHex[] = "0123456789ABCDEF";
    // The backslash is escaped too, as \x5C, so that an escape in the message cannot be taken for
    // text of the file; CR LF shows as \x0D\x0A.
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Size 1 cuts inside each mark, CR LF and multi-byte character; 32 KB takes a generated file
// whole, since its 40 entries at most stay well below that.
const size_t kChunks[] = {1, 2, 3, 7, 64, 32 * 1024};

// The read of both ways, quiet and observed, every chunk size; true when all agree.
::testing::AssertionResult SameRead(const std::string& ABytes) {
  for (size_t chunk : kChunks) {
    for (bool observed : {false, true}) {
      // An empty string means the two reads agree. A file costs up to 12 comparisons, six sizes by
      // two modes, and the first difference ends them, so a failure names one size and one mode to
      // repeat.
      const std::string difference = DifferenceFromReference(ABytes, chunk, observed);
      if (!difference.empty())
        return ::testing::AssertionFailure() << difference << "\nchunk " << chunk << (observed ? " observed" : " quiet")
                                             << ", file <" << Show(ABytes) << ">";
    }
  }
  return ::testing::AssertionSuccess();
}

std::string ReadBytes(const std::filesystem::path& AFile) {
  // Binary mode keeps the line breaks as stored: text mode on Windows would turn CR LF into LF
  // before the reads could be tested on it.
  std::ifstream in(AFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckFolder(const std::filesystem::path& AFolder) {
  // The ASSERT leaves this function when the folder is missing, before the iterator below would
  // throw on it.
  ASSERT_TRUE(std::filesystem::is_directory(AFolder)) << AFolder;
  // Counted so that a folder with no files fails the test instead of passing with nothing
  // compared.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(AFolder)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // EXPECT, not ASSERT, so that one differing file does not keep the rest of the folder from
    // being checked.
    EXPECT_TRUE(SameRead(ReadBytes(entry.path()))) << entry.path();
  }
  EXPECT_GT(files, 0u) << AFolder;
}

TEST(StreamingRead, AgreesOnTheFixtures) { CheckFolder(TestExecutableFolder() / "fixtures"); }

TEST(StreamingRead, AgreesOnTheFuzzCorpus) { CheckFolder(TestExecutableFolder() / "fuzz_corpus"); }

TEST(StreamingRead, NoFileReadsAsTheDefaults) {
  const TReferenceRead expected = ReferenceRead(nullptr, nullptr);
  TPPPServiceSettings s;
  // Every service-wide value is first set away from its default, such as Log to true against false
  // and LogMaxFiles to 0 against 5. A read that merely left a value alone would then show as a
  // difference.
  s.SetLog(true);
  s.SetLogFile(u"x");
  s.SetAddFirewallRule(false);
  s.SetLogMaxSizeMB(0);
  s.SetLogMaxFiles(0);
  s.SetRetryMaxSeconds(0);
  s.SetErrorWindowSeconds(0);
  s.ReadFromSource(nullptr, 7, nullptr);
  for (const TServiceKey& key : kServiceKeys)
    EXPECT_EQ(ServiceValueText(s.Values(), key), ServiceValueText(expected.Values, key)) << Utf16ToUtf8(key.Name);
  EXPECT_TRUE(s.Devices().empty());
}

// A literal's bytes, zero bytes included.
template <size_t N>
std::string Bytes(const char (&ALiteral)[N]) {
  // N counts the literal's closing zero, hence N - 1. Built from the bare pointer, the string
  // would end at the first zero byte, which in the UTF-16 text below comes after three bytes.
  return std::string(ALiteral, N - 1);
}

// Files that put the points a piece may split at the usual chunk edges:
// marks, line breaks (CR LF cut in two), multi-byte characters and a lone
// last byte of UTF-16.
TEST(StreamingRead, AgreesAcrossPieceEdges) {
  // The UTF-16 text is written as several literals because a hex escape takes in every hex digit
  // after it: \x00 followed directly by C would be the one byte 0x0C. The settings texts sit at
  // the reference's limits, where a RetryMaxSeconds of 4 is raised to 5, an ErrorWindowSeconds of
  // 3601 is cut to 3600 and a LogMaxSizeMB of -1 gives the default 10.
  const std::vector<std::string> texts = {
      "",
      "\xEF",
      "\xEF\xBB",
      "\xEF\xBB\xBF",
      "\xFF",
      "\xFF\xFE",
      "\xFF\xFE[",
      "\xFE\xFF\x00",
      Bytes("\xFF\xFE[\x00"
            "C\x00O\x00M\x00"
            "1\x00]\x00\r\x00\n\x00I\x00P\x00=\x00\x3D\x04\x41"),
      "[COM1]\r\nTCPPort=1\r\nTCPPortKKT=2\r\nSocksPort=3\r\nIP=a\r\nIPKKT=b\r\nDNS=c",
      "[COM1]\rTCPPort=1\nTCPPortKKT=2\r\r\nSocksPort=3\n\rIP=\xD0\xB0\r\nIPKKT=\xD0\r\nDNS=\xE2\x82",
      "\xEF\xBB\xBF[\xD0\x9A\xD0\x9E\xD0\x9C]\r\nLog=1\r\n[\xD0\xBA\xD0\xBE\xD0\xBC]\r\nLog=2\r\n",
      "[settings]\nLog=1\nLogFile\nAddFirewallRule=0\n[SETTINGS]\nLog=x\nlogfile=a.log\n",
      "[settings]\nLogMaxSizeMB=-1\nLogMaxFiles\n[Settings]\nlogmaxfiles=$7\nLOGMAXSIZEMB=0\n",
      "[settings]\nLogMaxSizeMB=x\nLogMaxFiles=-0\n",
      "[settings]\nRetryMaxSeconds=4\nErrorWindowSeconds=3601\n[SETTINGS]\nretrymaxseconds=-1\n",
      "[settings]\nRetryMaxSeconds=$E10\nErrorWindowSeconds=0\nerrorwindowseconds=10\n",
  };
  for (const std::string& text : texts) EXPECT_TRUE(SameRead(text));
}

// Random files from the pieces the rules care about, in every encoding, then
// mutated byte by byte.
class TGenerator {
 public:
  // The seed fixes the whole run of draws, so a file number in a failure can be reached again with
  // the same standard library. Adding, removing or reordering a Pick changes every file after it.
  explicit TGenerator(unsigned ASeed) : FRandom(ASeed) {}

  // Builds 1 to 40 entries. Of ten draws, on average two give a whole register section, one a
  // header, six a key line and one a comment or a blank line. The whole sections are needed
  // because loose key lines would seldom gather all six register keys under one header.
  String Text() {
    // Near misses stand beside plain names: other case, inner and outer spaces, signs and hex
    // forms, and a Cyrillic pair that differs only in case, to try folding beyond ASCII.
    static const char16_t* const kSections[] = {u"COM1",
                                                u"COM2",
                                                u"com2",
                                                u"COM3",
                                                u" COM4 ",
                                                u"COM 5",
                                                u"COM$A",
                                                u"COM0x1",
                                                u"COM-1",
                                                u"settings",
                                                u"SETTINGS",
                                                u"Settings ",
                                                u"other",
                                                u"\u041A\u041E\u041C1",
                                                u"\u043A\u043E\u043C1",
                                                u"",
                                                u"xCOM1",
                                                u"COM"};
    static const char16_t* const kKeys[] = {u"TCPPort",
                                            u"tcpport",
                                            u"TCPPortKKT",
                                            u"SocksPort",
                                            u"SOCKSPORT",
                                            u"IP",
                                            u"ip",
                                            u"IPKKT",
                                            u"DNS",
                                            u"Log",
                                            u"LogFile",
                                            u"LOGFILE",
                                            u"AddFirewallRule",
                                            u"Other",
                                            u"IP KKT",
                                            u"\u0418\u041F",
                                            u"",
                                            u";IP",
                                            u"[IP",
                                            u"LogMaxSizeMB",
                                            u"logmaxfiles",
                                            u"RetryMaxSeconds",
                                            u"errorwindowseconds"};
    static const char16_t* const kValues[] = {u"1",        u"2",    u"7777",         u"0",  u"-1",          u" 12",
                                              u"$FF",      u"0x10", u"abc",          u"",   u"1 ",          u"10.0.0.1",
                                              u"10.0.0.2", u"a=b",  u"\u0430\u0431", u"+5", u"99999999999", u"8.8.8.8"};
    static const char16_t* const kBreaks[] = {u"\r\n", u"\n", u"\r", u"\r\r\n", u"\n\r"};
    // The empty string is listed three times so that half the draws add no blank.
    static const char16_t* const kBlanks[] = {u"", u"", u"", u" ", u"\t", u"  \t"};
    String out;
    const int lines = Pick(40) + 1;
    for (int i = 0; i < lines; ++i) {
      const int kind = Pick(10);
      out += kBlanks[Pick(6)];
      if (kind < 2) {
        // Register ends its own lines, all with the one break drawn here, so the entry skips the
        // break added at the end of the loop.
        Register(out, kBreaks[Pick(5)]);
        continue;
      }
      if (kind < 3) {
        out += u"[";
        out += kBlanks[Pick(6)];
        out += kSections[Pick(sizeof kSections / sizeof *kSections)];
        out += u"]";
      } else if (kind < 9) {
        out += kKeys[Pick(sizeof kKeys / sizeof *kKeys)];
        // One key line in eight has no equals sign, the case where a key is present without a
        // value.
        if (Pick(8) != 0) {
          out += kBlanks[Pick(6)];
          out += u"=";
          out += kBlanks[Pick(6)];
          out += kValues[Pick(sizeof kValues / sizeof *kValues)];
        }
      } else {
        // The comment holds a bracketed register name, which must not open a section.
        out += Pick(2) != 0 ? u"; a comment [COM1]" : u"";
      }
      out += kBlanks[Pick(6)];
      out += kBreaks[Pick(5)];
    }
    return out;
  }

  // A whole register section, its values drawn from few enough that they collide.
  void Register(String& AOut, const char16_t* ALineBreak) {
    // The order matters: the first three names take ports and the last three addresses, by the k <
    // 3 test below.
    static const char16_t* const kNames[] = {u"TCPPort", u"TCPPortKKT", u"SocksPort", u"IP", u"IPKKT", u"DNS"};
    static const char16_t* const kPorts[] = {u"1", u"2", u"3", u"x"};
    static const char16_t* const kAddresses[] = {u"10.0.0.1", u"10.0.0.2", u"10.0.0.3", u"10.0.0.4"};
    AOut += u"[COM" + IntToString(Pick(6) + 1) + u"]" + ALineBreak;
    for (int k = 0; k < 6; ++k) {
      // All six keys survive in about 59 of 100 sections (11/12 to the sixth power), which leaves
      // enough complete registers to collide.
      if (Pick(12) == 0) continue;  // now and then a key missing
      AOut += kNames[k];
      AOut += u"=";
      AOut += k < 3 ? kPorts[Pick(4)] : kAddresses[Pick(4)];
      AOut += ALineBreak;
    }
  }

  std::string Bytes(const String& AText) {
    switch (Pick(5)) {
      case 0:
        return EncodeText(AText, TTextEncoding::Utf8);
      case 1:
        return EncodeText(AText, TTextEncoding::Utf16LE);
      case 2:
        return EncodeText(AText, TTextEncoding::Utf16BE);
      case 3:
        return Utf16ToUtf8(AText);  // no mark: the code page's text
      default:
        return EncodeText(AText, TTextEncoding::Ansi);
    }
  }

  void Mutate(std::string& ABytes) {
    // A braced list has no closing zero, so sizeof is exactly the 16 bytes listed, and the zero
    // byte among them is a deliberate choice.
    static const char kInteresting[] = {'\r',   '\n',   '=',    '[',    ']',    ';',    ' ',    '\0',
                                        '\xD0', '\x80', '\xFF', '\xFE', '\xEF', '\xBB', '\xBF', 'C'};
    const int edits = Pick(4);
    for (int i = 0; i < edits; ++i) {
      // The size is taken afresh for each edit, as an earlier one may have erased the last byte;
      // Pick must not be called with 0. An insertion goes before an existing byte, or into the
      // empty string at 0.
      const size_t at = ABytes.empty() ? 0 : static_cast<size_t>(Pick(static_cast<int>(ABytes.size())));
      const char c = Pick(2) != 0 ? kInteresting[Pick(sizeof kInteresting)] : static_cast<char>(Pick(256));
      switch (Pick(3)) {
        case 0:
          ABytes.insert(ABytes.begin() + static_cast<long>(at), c);
          break;
        case 1:
          if (!ABytes.empty()) ABytes.erase(at, 1);
          break;
        default:
          if (!ABytes.empty()) ABytes[at] = c;
      }
    }
  }

  // Gives 0 to AN - 1, both ends included, so AN must be at least 1.
  int Pick(int AN) { return std::uniform_int_distribution<int>(0, AN - 1)(FRandom); }

 private:
  std::mt19937 FRandom;
};

TEST(StreamingRead, AgreesOnGeneratedFiles) {
  TGenerator generate(20261216);
  size_t accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string bytes = generate.Bytes(generate.Text());
    // Every third file is mutated, 1000 of the 3000; the others keep the form the generator gave
    // them.
    if (i % 3 == 2) generate.Mutate(bytes);
    ASSERT_TRUE(SameRead(bytes)) << "file " << i;
    // Counted by the reference alone, as the two reads have just been shown to agree on these
    // bytes.
    accepted += ReferenceRead(&bytes, nullptr).Devices.size();
  }
  // The files must reach the register checks, not only the line rules.
  EXPECT_GT(accepted, 300u);
}

}  // namespace
