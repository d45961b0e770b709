// Profile files: reads with their defaults, writes that change only their own key,
// atomic replacement and its failure path, names matched without letter case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/api.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/kernel.h"
#include "temp_folder.h"

namespace {

// What the disk holds once the pending writes have been flushed, as the message loop
// does before it waits.
std::string OnDisk(const std::string& path) {
  // The flush has to come first, because ReadBytes looks at the file itself while a successful
  // write is still held in memory. The result of the flush is dropped, so a flush that failed
  // shows up as old bytes in the comparison.
  platform::kernel::FlushProfiles();
  return ReadBytes(path);
}

// gtest builds a new fixture for each test, so no two tests share a dir_. The profile folder is
// state of the whole process, which is why SetUp points the kernel at dir_ and TearDown resets it.
// TearDown runs before dir_ is destroyed.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::kernel::SetProfileDir(dir_.path()); }
  void TearDown() override { platform::kernel::ResetKernel(); }

  std::string File() const { return dir_ / "control.ini"; }
  // The size is passed on unchecked and must not exceed the 256 bytes of the local buffer. Smaller
  // sizes are for tests of cut reads.
  std::string Read(const char* section, const char* key, const char* def = "<default>",
                   int size = 256) {
    // The start text exposes a call that stores nothing: Read then returns "untouched" instead of
    // an empty string or a default.
    char buffer[256] = "untouched";
    GetPrivateProfileString(section, key, def, buffer, size, "control.ini");
    return buffer;
  }

  TempFolder dir_;
};

TEST_F(ProfileTest, NoFileGivesDefaultsAndFirstWriteCreatesPrivateFile) {
  EXPECT_EQ(Read("ScreenSaver.DOZAR", "BMP PATH", "DOZAR\\"), "DOZAR\\");
  EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.DOZAR", "PWProtected", 3, "control.ini"), 3u);
  EXPECT_FALSE(std::filesystem::exists(File()));

  // With a umask of 077 even a request for 0666 would end as 0600, and a wrong mode in the write
  // could pass unseen.
  const mode_t old = umask(0);  // the mode must not depend on the caller's umask
  EXPECT_TRUE(WritePrivateProfileString("ScreenSaver.DOZAR", "PWProtected", "1", "control.ini"));
  umask(old);
  EXPECT_EQ(OnDisk(File()), "[ScreenSaver.DOZAR]\nPWProtected=1\n");
  // The comma operator flushes, drops that result and yields the mode. The inner parentheses keep
  // the macro from taking the comma as a separator between its arguments.
  EXPECT_EQ((platform::kernel::FlushProfiles(), ModeOf(File())), 0600u);
  EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.DOZAR", "PWProtected", 3, "control.ini"), 1u);
}

TEST_F(ProfileTest, MissingProfileFolderIsCreatedPrivateOnFirstWrite) {
  // Two levels are missing here, config and dozar, so creating just the last one would not be
  // enough.
  const std::string nested = dir_ / "config/dozar";
  platform::kernel::SetProfileDir(nested);
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "control.ini"));
  EXPECT_EQ(OnDisk(nested + "/control.ini"), "[S]\nk=v\n");
  EXPECT_EQ(ModeOf(nested), 0700u);
}

TEST_F(ProfileTest, EmptyValueIsNotTheDefault) {
  // A key with nothing but blanks after its equals sign counts as present with an empty value. The
  // default is kept for a missing key or a missing section.
  WriteBytes(File(), "[S]\nempty=\nblank =   \n");
  EXPECT_EQ(Read("S", "empty"), "");
  EXPECT_EQ(Read("S", "blank"), "");
  EXPECT_EQ(Read("S", "absent"), "<default>");
  EXPECT_EQ(Read("Absent", "empty"), "<default>");

  // An empty string stores "new=", whereas a null value deletes the key, as the
  // NullValueDeletesKey case shows. The blanks after "blank =" survive because untouched lines are
  // not reformatted.
  EXPECT_TRUE(WritePrivateProfileString("S", "new", "", "control.ini"));
  EXPECT_EQ(Read("S", "new"), "");
  EXPECT_EQ(OnDisk(File()), "[S]\nempty=\nblank =   \nnew=\n");
}

TEST_F(ProfileTest, ReadIsCutToBufferSize) {
  WriteBytes(File(), "[S]\nk=abcdef\n");
  // The size includes the ending zero: 4 leaves room for "abc". A default is cut by the same rule,
  // so 6 gives "01234".
  EXPECT_EQ(Read("S", "k", "", 4), "abc");
  EXPECT_EQ(Read("S", "absent", "0123456789", 6), "01234");
  char buffer[4] = "xyz";
  // With size 0 there is no room even for the ending zero, so the buffer must stay as it was. With
  // size 1 the zero alone fits, and the text becomes empty.
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 0, "control.ini"), 0);
  EXPECT_STREQ(buffer, "xyz");
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 1, "control.ini"), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(ProfileTest, KeyHolding0x5CIsStoredAndReadByteForByte) {
  // "表示時間": the second byte is 0x5C, a trail byte, not a path separator.
  const char key[] = "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4";
  // This name holds 0x5B three times as a trail byte, which is "[" when read as a single byte, and
  // a plain space in the middle. It has to be walked by character to come back unchanged.
  const char section[] = "\x83\x58\x83\x4E\x83\x8A\x81\x5B\x83\x93 \x83\x5A\x81\x5B\x83\x6F\x81\x5B";
  EXPECT_TRUE(WritePrivateProfileString(section, key, "5", "control.ini"));
  EXPECT_EQ(OnDisk(File()), std::string("[") + section + "]\n" + key + "=5\n");
  EXPECT_EQ(GetPrivateProfileInt(section, key, 3, "control.ini"), 5u);
  // The same key without its 0x5C byte is another key.
  EXPECT_EQ(GetPrivateProfileInt(section, "\x95\x8E\xA6\x8E\x9E\x8A\xD4", 3, "control.ini"), 3u);
}

// One edit of kDesk and the whole file expected after it. A null value asks for the key to be
// deleted, a null key for the whole section. The name becomes part of the gtest name, so it must
// be unique and hold letters and digits only.
struct EditCase {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
  const char* expected;
};

// Each oddity is there to be preserved: the comment, the line without equals, the blanks around
// one equals sign, the two blank lines before [Other] and the missing final line feed. A change to
// this text must be carried into the expected text of the cases below.
constexpr char kDesk[] =
    "; settings of the desk\n"
    "[Desktop]\n"
    "Wallpaper=tiles.bmp\n"
    "odd line without equals\n"
    "\n"
    "[ScreenSaver.DOZAR]\n"
    "PWProtected = 1\n"
    "BMP PATH=DOZAR\\\n"
    "\n"
    "\n"
    "[Other]\n"
    "x=1";  // no line feed at the end

class ProfileEditTest : public ProfileTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ProfileEditTest, WriteChangesOnlyItsOwnLine) {
  const EditCase& c = GetParam();
  // Every case starts from the same bytes, and the comparison covers the whole file, so a stray
  // change in another section fails too.
  WriteBytes(File(), kDesk);
  EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "control.ini"));
  EXPECT_EQ(OnDisk(File()), c.expected);
}

// A new key goes after the last line of its section that is not blank, so "New=v" lands above the
// two blank lines. In [Other] the missing line feed is supplied first, giving "x=1\ny=2\n", while
// a replacement elsewhere leaves the end of the file without one. A new section is set off by a
// blank line. Deleting a section takes its trailing blank lines along but leaves the blank line
// above its header.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileEditTest,
    ::testing::Values(
        EditCase{"ReplaceKeepsSpacingBeforeValue", "ScreenSaver.DOZAR", "PWProtected", "0",
                 "; settings of the desk\n[Desktop]\nWallpaper=tiles.bmp\nodd line without "
                 "equals\n\n[ScreenSaver.DOZAR]\nPWProtected = 0\nBMP PATH=DOZAR\\\n\n\n"
                 "[Other]\nx=1"},
        EditCase{"NamesIgnoreCaseAndFileSpellingStays", "screensaver.dozar", "pwPROTECTED", "0",
                 "; settings of the desk\n[Desktop]\nWallpaper=tiles.bmp\nodd line without "
                 "equals\n\n[ScreenSaver.DOZAR]\nPWProtected = 0\nBMP PATH=DOZAR\\\n\n\n"
                 "[Other]\nx=1"},
        EditCase{"NewKeyBeforeTrailingBlankLines", "ScreenSaver.DOZAR", "New", "v",
                 "; settings of the desk\n[Desktop]\nWallpaper=tiles.bmp\nodd line without "
                 "equals\n\n[ScreenSaver.DOZAR]\nPWProtected = 1\nBMP PATH=DOZAR\\\nNew=v\n\n\n"
                 "[Other]\nx=1"},
        EditCase{"NewKeyInLastSectionWithoutFinalLineFeed", "Other", "y", "2",
                 "; settings of the desk\n[Desktop]\nWallpaper=tiles.bmp\nodd line without "
                 "equals\n\n[ScreenSaver.DOZAR]\nPWProtected = 1\nBMP PATH=DOZAR\\\n\n\n"
                 "[Other]\nx=1\ny=2\n"},
        EditCase{"NewSectionAtEnd", "Fresh", "k", "v",
                 "; settings of the desk\n[Desktop]\nWallpaper=tiles.bmp\nodd line without "
                 "equals\n\n[ScreenSaver.DOZAR]\nPWProtected = 1\nBMP PATH=DOZAR\\\n\n\n"
                 "[Other]\nx=1\n\n[Fresh]\nk=v\n"},
        EditCase{"EmptyValueKeepsTheKey", "Desktop", "Wallpaper", "",
                 "; settings of the desk\n[Desktop]\nWallpaper=\nodd line without "
                 "equals\n\n[ScreenSaver.DOZAR]\nPWProtected = 1\nBMP PATH=DOZAR\\\n\n\n"
                 "[Other]\nx=1"},
        EditCase{"NullValueDeletesKey", "Desktop", "Wallpaper", nullptr,
                 "; settings of the desk\n[Desktop]\nodd line without "
                 "equals\n\n[ScreenSaver.DOZAR]\nPWProtected = 1\nBMP PATH=DOZAR\\\n\n\n"
                 "[Other]\nx=1"},
        EditCase{"NullKeyDeletesSection", "ScreenSaver.DOZAR", nullptr, nullptr,
                 "; settings of the desk\n[Desktop]\nWallpaper=tiles.bmp\nodd line without "
                 "equals\n\n[Other]\nx=1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, CrlfFileStaysCrlf) {
  WriteBytes(File(), "[A]\r\nk=1\r\n\r\n[B]\r\nm=2\r\n");
  EXPECT_EQ(Read("A", "k"), "1");
  // The three writes cover a replaced line, a new key and a new section. Lines that are added,
  // including the blank one before [C], must take the line ending already used in the file. They
  // build on each other in memory before the single flush.
  EXPECT_TRUE(WritePrivateProfileString("A", "k", "7", "control.ini"));
  EXPECT_TRUE(WritePrivateProfileString("A", "n", "8", "control.ini"));
  EXPECT_TRUE(WritePrivateProfileString("C", "o", "9", "control.ini"));
  EXPECT_EQ(OnDisk(File()), "[A]\r\nk=7\r\nn=8\r\n\r\n[B]\r\nm=2\r\n\r\n[C]\r\no=9\r\n");
}

TEST_F(ProfileTest, NamesIgnoreAsciiCaseButNotTrailBytes) {
  // 0x83 0x58 and 0x83 0x78 are two different katakana whose trail bytes are "X" and "x".
  WriteBytes(File(),
             "[  Section One ]\n  Key A  =  spaced value  \n"
             "[\x83\x58]\nname=first\n"
             "[\x83\x78]\nname=second\n\x83\x61=trail-a\n");
  // Blanks just inside the brackets and around the key and value are trimmed, while the blank
  // within "Section One" or "spaced value" belongs to the text.
  EXPECT_EQ(Read("section one", "KEY a"), "spaced value");
  EXPECT_EQ(Read("\x83\x58", "NAME"), "first");
  // Folding case byte by byte would turn trail byte 0x78 into 0x58, match the earlier section and
  // return "first".
  EXPECT_EQ(Read("\x83\x78", "name"), "second");
  EXPECT_EQ(Read("\x83\x78", "\x83\x61"), "trail-a");
  EXPECT_EQ(Read("\x83\x78", "\x83\x41"), "<default>");  // trail "A" is not trail "a"
}

TEST_F(ProfileTest, CloseBracketAsTrailByteStaysInSectionName) {
  // "ゾ" is 0x83 0x5D: its trail byte is "]".
  const char section[] = "\x83\x5D\x83\x5D";
  EXPECT_TRUE(WritePrivateProfileString(section, "k", "v", "control.ini"));
  // The second write must find the section made by the first. If the name ended at the first 0x5D
  // byte, it would be read as the lone byte 0x83 and a second section would be added.
  EXPECT_TRUE(WritePrivateProfileString(section, "k", "w", "control.ini"));
  EXPECT_EQ(OnDisk(File()), std::string("[") + section + "]\nk=w\n");
  EXPECT_EQ(Read("\x83", "k"), "<default>");
}

TEST_F(ProfileTest, ValuesReadBackExactlyAsWritten) {
  // Blanks at the ends and enclosing quotes would be taken off by the reader: such
  // values are stored in quotes. A stored password form may hold either.
  for (const char* value : {" lead", "trail ", "\"quoted\"", "\"", "a\"b", "x=y", ";semi", "[br"}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(WritePrivateProfileString("S", "k", value, "control.ini"));
    // No flush has happened yet, so this reads the pending text back through the same quoting
    // rules. For " lead" the quotes added by the write have to come off again, with the blank
    // kept.
    EXPECT_EQ(Read("S", "k"), value);
  }
  // Pending text takes precedence over the file when reading, so it must be flushed before the
  // file is overwritten by hand. Otherwise the read below would not see the new bytes.
  platform::kernel::FlushProfiles();
  WriteBytes(File(), "[S]\nk=\"hand written\"\n");
  EXPECT_EQ(Read("S", "k"), "hand written");
}

TEST_F(ProfileTest, UnstorableNamesAndValuesAreRefusedAndFileKept) {
  WriteBytes(File(), "[S]\nk=1\n");
  testing::internal::CaptureStderr();
  // Each of these would change meaning when read back: a line feed splits the entry in two, "a=b"
  // with value "v" would read as key "a" with value "b=v", and "S]x" would close the header early.
  // An empty key and a null section give the entry no name to be found by.
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "two\nlines", "control.ini"));
  EXPECT_FALSE(WritePrivateProfileString("S", "a=b", "v", "control.ini"));
  EXPECT_FALSE(WritePrivateProfileString("S]x", "k", "v", "control.ini"));
  EXPECT_FALSE(WritePrivateProfileString("S", "", "v", "control.ini"));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "control.ini"));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(OnDisk(File()), "[S]\nk=1\n");
}

TEST_F(ProfileTest, FailedWriteLeavesOldFileAndSaysWhy) {
  const std::string old = "[S]\r\nk=1\r\n; comment\r\n";
  WriteBytes(File(), old);
  // The fault is armed after the file is in place and strikes inside the write call, so the caller
  // learns of it from the return value and need not wait for a flush.
  platform::fault::Arm("WritePrivateProfileString", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WritePrivateProfileString("S", "k", "2", "control.ini"), 0);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("control.ini"), std::string::npos) << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_EQ(OnDisk(File()), old);
  // The fault was for one call only.
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "2", "control.ini"));
  EXPECT_EQ(OnDisk(File()), "[S]\r\nk=2\r\n; comment\r\n");
}

// A folder the user may not write: the write fails at once (not later, at the flush),
// with the reason that the dialogs show. Root writes anywhere, so as root the check
// runs in a child that has become nobody.
TEST_F(ProfileTest, ReadOnlyFolderFailsAtTheWriteAsAccessDenied) {
  WriteBytes(File(), "[S]\nk=1\n");
  const bool root = geteuid() == 0;
  // Without root there is no fork: child is set to 0 and the test process itself takes the first
  // branch. The else branch is reached only by root's parent process.
  const pid_t child = root ? fork() : 0;
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The order counts: ownership is handed over while still root, and the group is changed before
    // the user, since setuid gives up the right to do either. Folder and file must belong to the
    // new user, or the write could be refused for its owner instead of the folder's mode.
    if (root && (chown(dir_.path().c_str(), 65534, 65534) != 0 ||
                 chown(File().c_str(), 65534, 65534) != 0 || setgid(65534) != 0 ||
                 setuid(65534) != 0))
      _exit(2);
    chmod(dir_.path().c_str(), 0500);
    // Clearing the error first keeps a stale value from passing as the expected one. It is read
    // before the flush, which may set its own.
    SetLastError(0);
    const BOOL written = WritePrivateProfileString("S", "k", "2", "control.ini");
    const DWORD error = GetLastError();
    platform::kernel::FlushProfiles();
    // The exit code tells the parent what went wrong: 2 for a failed change of user, 3 for a write
    // that succeeded, 4 for the wrong error, 0 for the expected refusal.
    const int code = written ? 3 : error != ERROR_ACCESS_DENIED ? 4 : 0;
    // The child leaves by _exit so that it neither runs the remaining tests nor destroys the
    // fixture it shares with the parent. A gtest failure recorded in the child would not reach the
    // parent's results.
    if (root) _exit(code);
    chmod(dir_.path().c_str(), 0700);
    EXPECT_EQ(code, 0);
  } else {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  EXPECT_EQ(ReadBytes(File()), "[S]\nk=1\n");
}

TEST_F(ProfileTest, ReadOnlyFolderFailsAndKeepsFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  WriteBytes(File(), "[S]\nk=1\n");
  chmod(dir_.path().c_str(), 0500);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WritePrivateProfileString("S", "k", "2", "control.ini"), 0);
  const std::string message = testing::internal::GetCapturedStderr();
  // The folder becomes writable again before OnDisk flushes. Had the failed write stayed pending,
  // it could now land and the comparison below would catch it.
  chmod(dir_.path().c_str(), 0700);
  EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
  EXPECT_EQ(OnDisk(File()), "[S]\nk=1\n");
  const auto entries = std::distance(std::filesystem::directory_iterator(dir_.path()),
                                     std::filesystem::directory_iterator());
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST_F(ProfileTest, HostFailuresAreReportedNotHidden) {
  // Failures that hold even for root: the folder is a file, the file is a folder.
  WriteBytes(dir_ / "plain", "x");
  platform::kernel::SetProfileDir(dir_ / "plain");
  testing::internal::CaptureStderr();
  EXPECT_EQ(WritePrivateProfileString("S", "k", "v", "control.ini"), 0);
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;

  platform::kernel::SetProfileDir(dir_.path());
  std::filesystem::create_directory(File());
  testing::internal::CaptureStderr();
  EXPECT_EQ(WritePrivateProfileString("S", "k", "v", "control.ini"), 0);
  message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("Is a directory"), std::string::npos) << message;
  EXPECT_TRUE(std::filesystem::is_directory(File()));
  EXPECT_EQ(Read("S", "k"), "<default>");
}

TEST_F(ProfileTest, ExistingFileKeepsItsMode) {
  WriteBytes(File(), "[S]\nk=1\n");
  // 0644 differs from the 0600 given to new files, so the check can tell a kept mode from a fresh
  // one. The flush puts a new file in place of the old, so the mode has to be carried over.
  chmod(File().c_str(), 0644);
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "2", "control.ini"));
  EXPECT_EQ((platform::kernel::FlushProfiles(), ModeOf(File())), 0644u);
}

TEST_F(ProfileTest, NameWithFolderIsDosPath) {
  std::filesystem::create_directory(dir_ / "Sub");
  WriteBytes(dir_ / "Sub/Other.INI", "[S]\nk=1\n");
  // For a folder /tmp/x the name becomes C:\tmp\x\sub\other.ini: the drive stands for the host's
  // root, and the lower-case parts must still find Sub/Other.INI.
  std::string dos = "C:" + dir_.path() + "\\sub\\other.ini";
  for (char& c : dos)
    if (c == '/') c = '\\';
  EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, dos.c_str()), 1u);
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "2", dos.c_str()));
  EXPECT_EQ(OnDisk(dir_ / "Sub/Other.INI"), "[S]\nk=2\n");
}

TEST_F(ProfileTest, NumbersAreLeadingDigitsCappedAt65535) {
  // Reading stops at the first byte that is not a digit, so "0x10" gives 0 and a sign gives 0 at
  // once. An empty value is 0 and not the default 42. 4294967296 is 2 to the power 32 and would
  // wrap to 0 in 32 bits, so the cap must hold while digits are being added up.
  const struct {
    const char* text;
    UINT expected;
  } cases[] = {
      {"12", 12},        {"  7  ", 7},     {"007", 7},     {"5 seconds", 5}, {"x5", 0},
      {"-3", 0},         {"+3", 0},        {"", 0},        {"0x10", 0},      {"65535", 65535},
      {"65536", 65535},  {"4294967296", 65535}, {"99999999999999999999999", 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteBytes(File(), std::string("[S]\nn=") + c.text + "\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "n", 42, "control.ini"), c.expected);
  }
  EXPECT_EQ(GetPrivateProfileInt("S", "absent", 42, "control.ini"), 42u);
  EXPECT_EQ(GetPrivateProfileInt("S", "absent", -1, "control.ini"), 65535u);
}

TEST_F(ProfileTest, NullKeyListsKeysAndNullSectionListsSections) {
  WriteBytes(File(), "[A]\nk1=1\nk2=2\n[B]\n");
  char buffer[32];
  const int n = GetPrivateProfileString("A", nullptr, "", buffer, sizeof buffer, "control.ini");
  // The count leaves out the last zero: "k1\0k2\0" is 6, and the extra byte taken here is the
  // second zero that ends the list. The explicit length 7 is needed because a plain literal would
  // stop at its first zero.
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n) + 1), std::string("k1\0k2\0\0", 7));
  const int m = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "control.ini");
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(m) + 1), std::string("A\0B\0\0", 5));
  // Too small: cut, still ended by two zero bytes.
  EXPECT_EQ(GetPrivateProfileString("A", nullptr, "", buffer, 4, "control.ini"), 2);
  // With room for 4, two bytes go to the closing zeros and two to text, so "k1" fits, the count is
  // 2 and "k2" is dropped.
  EXPECT_EQ(std::string(buffer, 4), std::string("k1\0\0", 4));
}

TEST_F(ProfileTest, OddBytesReadSafely) {
  std::string bytes = "[S]\nk=a";
  bytes += '\0';
  bytes += "b\n\x83";  // a lone lead byte at the very end
  bytes += std::string(100000, '[');
  bytes += "\n=\n\r\r\n[\n[]\nz=\x83";
  WriteBytes(File(), bytes);
  EXPECT_EQ(Read("S", "k"), "a");  // the zero byte ends the text handed out
  // The header "[]" opens a section with an empty name. Its value is a lead byte with no trail
  // byte before the end of the text, so the reader must not step past the end to look for one.
  EXPECT_EQ(Read("", "z"), "\x83");
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "c", "control.ini"));
  std::string expected = bytes;
  // Offset 6 is the "a" after "[S]\nk=", and the 3 bytes are "a", the zero and "b". A read stops
  // at the zero, but a write replaces the value up to the line feed.
  expected.replace(6, 3, "c");
  EXPECT_EQ(OnDisk(File()), expected);
}

TEST_F(ProfileTest, NewKeyAfterLoneCarriageReturnStartsItsOwnLine) {
  // A carriage return alone does not end a line. A line feed must be added before the new key, or
  // "k=v" would become part of the "x" line.
  WriteBytes(File(), "[S]\nx \r");
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "control.ini"));
  EXPECT_EQ(OnDisk(File()), "[S]\nx \r\nk=v\n");
  EXPECT_EQ(Read("S", "k"), "v");
}

// Files others could turn against the user: each is refused with one line, reads as
// the defaults and takes no write; nothing is written through a link.
TEST_F(ProfileTest, FilesOthersCouldTurnAgainstTheUserAreRefused) {
  struct Case {
    const char* name;
    void (*make)(const TempFolder& dir);
    const char* said;
  };
  const Case cases[] = {
      {"a link to another file", [](const TempFolder& d) {
         WriteBytes(d / "notes.txt", "[S]\nk=1\n");
         symlink((d / "notes.txt").c_str(), (d / "control.ini").c_str());
       }, "symbolic link"},
      {"a FIFO", [](const TempFolder& d) { mkfifo((d / "control.ini").c_str(), 0600); },
       "not a regular file"},
      {"a folder others can write (mode 1777)", [](const TempFolder& d) {
         WriteBytes(d / "control.ini", "[S]\nk=1\n");
         chmod(d.path().c_str(), 01777);
       }, "other users"},
      {"a file of another user", [](const TempFolder& d) {
         WriteBytes(d / "control.ini", "[S]\nk=1\n");
         if (chown((d / "control.ini").c_str(), 65534, 65534) != 0) {}
       }, "another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.said) == "another user" && geteuid() != 0) continue;  // needs chown
    TempFolder dir;
    // Without the reset, the text read and the refusals reported in one case could carry over into
    // the next.
    platform::kernel::ResetKernel();
    platform::kernel::SetProfileDir(dir.path());
    c.make(dir);
    const std::string before = ReadBytes(dir / "notes.txt");
    testing::internal::CaptureStderr();
    // The default 7 differs from the stored 1, so a file that was read in spite of the refusal
    // would show. For the FIFO, the call must also return without waiting for a writer.
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, "control.ini"), 7u);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, "control.ini"), 7u);  // said once only
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ACCESS) << "told apart from plain write errors";
    platform::kernel::FlushProfiles();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // Two reads share one line and the write adds its own. The flush in between must add nothing,
    // as a refused write leaves nothing pending.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;  // the read, the write
    EXPECT_EQ(ReadBytes(dir / "notes.txt"), before);
    chmod(dir.path().c_str(), 0700);
  }
}

// A bare name is matched without letter case, as DOS names are: the file there in
// another case is the one read and replaced, and no second file appears beside it.
TEST_F(ProfileTest, AFileInAnotherLetterCaseIsTheOneReadAndWritten) {
  const std::string upper = dir_ / "CONTROL.INI";
  WriteBytes(upper, "[S]\nk=1\n");
  EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, "control.ini"), 1u);
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "2", "control.ini"));
  EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, "control.ini"), 2u);
  EXPECT_EQ(OnDisk(upper), "[S]\nk=2\n");
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, "control.ini"), 2u);
}

// Protection is never dropped by a read error: the text read last stands.
TEST_F(ProfileTest, AFileThatTurnsUnreadableKeepsTheValuesReadLast) {
  WriteBytes(File(), "[S]\nPWProtected=1\n");
  // This read has to come first: it supplies the text that stands in once the file is a FIFO. The
  // default 0 below then tells a kept 1 from a fallback.
  EXPECT_EQ(GetPrivateProfileInt("S", "PWProtected", 0, "control.ini"), 1u);
  std::filesystem::remove(File());
  mkfifo(File().c_str(), 0600);  // unreadable even for root; and no hang
  testing::internal::CaptureStderr();
  EXPECT_EQ(GetPrivateProfileInt("S", "PWProtected", 0, "control.ini"), 1u);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("read last stand"), std::string::npos) << said;
  // Once it reads again, the file decides; a file that is gone means the defaults.
  std::filesystem::remove(File());
  WriteBytes(File(), "[S]\nPWProtected=0\n");
  EXPECT_EQ(GetPrivateProfileInt("S", "PWProtected", 5, "control.ini"), 0u);
  // A missing file is not a read error: the kept text is given up and the default 5 comes back.
  std::filesystem::remove(File());
  EXPECT_EQ(GetPrivateProfileInt("S", "PWProtected", 5, "control.ini"), 5u);
}

// The writes of one OK stay in memory, are read back from there, and reach the disk
// together as one new file at the flush.
TEST_F(ProfileTest, WritesWaitForTheFlushAndLandAsOneFile) {
  WriteBytes(File(), "[S]\na=0\nb=0\n");
  struct stat old;
  ASSERT_EQ(stat(File().c_str(), &old), 0);
  EXPECT_TRUE(WritePrivateProfileString("S", "a", "1", "control.ini"));
  EXPECT_TRUE(WritePrivateProfileString("S", "b", "1", "control.ini"));
  EXPECT_EQ(GetPrivateProfileInt("S", "a", 9, "control.ini"), 1u);
  EXPECT_EQ(ReadBytes(File()), "[S]\na=0\nb=0\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()), 1)
      << "the pending text is in an unnamed file";
  EXPECT_TRUE(platform::kernel::FlushProfiles());
  EXPECT_EQ(ReadBytes(File()), "[S]\na=1\nb=1\n");
  struct stat now;
  ASSERT_EQ(stat(File().c_str(), &now), 0);
  // The old file still exists while its replacement is being written, so the two cannot share an
  // inode number.
  EXPECT_NE(now.st_ino, old.st_ino);  // replaced, not rewritten in place
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()), 1);
}

// One OK whose second write fails saves nothing: the dialog says so, and a Cancel then
// leaves the file as it was.
TEST_F(ProfileTest, AFailedWriteTakesBackTheWritesSinceTheLastWait) {
  WriteBytes(File(), "[S]\na=0\nb=0\n");
  EXPECT_TRUE(WritePrivateProfileString("S", "a", "1", "control.ini"));
  platform::fault::Arm("WritePrivateProfileString", 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WritePrivateProfileString("S", "b", "1", "control.ini"));
  testing::internal::GetCapturedStderr();
  // The value 0 comes from the file. A result of 1 would mean the first write was still pending
  // and could reach the disk at the next flush.
  EXPECT_EQ(GetPrivateProfileInt("S", "a", 9, "control.ini"), 0u);
  EXPECT_EQ(OnDisk(File()), "[S]\na=0\nb=0\n");
  // The next try saves both.
  EXPECT_TRUE(WritePrivateProfileString("S", "a", "1", "control.ini"));
  EXPECT_TRUE(WritePrivateProfileString("S", "b", "1", "control.ini"));
  EXPECT_EQ(OnDisk(File()), "[S]\na=1\nb=1\n");
}

TEST_F(ProfileTest, StaleTemporaryFilesOfDeadWritersGoAtTheNextWrite) {
  WriteBytes(File(), "[S]\nk=0\n");
  const std::string dead = dir_ / ".control.ini.999999999.Ab12Cd";  // no such process
  const std::string older = dir_ / ".control.ini.Xy34Zw";           // the form without one
  // The parent process is certain to be running and is not the writer itself, so its number stands
  // for another live writer.
  const std::string live = dir_ / (".control.ini." + std::to_string(getppid()) + ".Qr56St");
  // "backup" has six characters, just like "Xy34Zw", so the length of the ending is not enough to
  // call a file stale.
  const std::string users = dir_ / ".control.ini.backup";  // the user's own file
  for (const auto& p : {dead, older, live, users}) WriteBytes(p, "[S]\nk=old password form\n");
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "1", "control.ini"));
  EXPECT_TRUE(platform::kernel::FlushProfiles());
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_FALSE(std::filesystem::exists(older));
  EXPECT_TRUE(std::filesystem::exists(live)) << "a live writer's file is its own";
  EXPECT_TRUE(std::filesystem::exists(users));
  EXPECT_EQ(ReadBytes(File()), "[S]\nk=1\n");
}

}  // namespace
