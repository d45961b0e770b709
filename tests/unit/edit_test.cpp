// The edit control: its DBCS text buffer on its own, and the control in a dialog.
#include <gtest/gtest.h>

#include <string>

#include "platform/user/edit_buffer.h"

namespace {

using platform::user::EditBuffer;

// "あ" is 0x82 0xA0; "ｱ" is the single byte 0xB1; "表" is 0x95 0x5C (trail byte '\').
const std::string kA = "\x82\xA0";
const std::string kHyo = "\x95\x5C";

void TypeInto(EditBuffer& b, const std::string& bytes) {
  for (unsigned char c : bytes) b.Char(c);
}

TEST(EditBuffer, DoubleByteCharactersTypeMoveAndDeleteAsOne) {
  EditBuffer b;
  EXPECT_EQ(b.Char(0x82), EditBuffer::Typed::Pending);
  EXPECT_EQ(b.text(), "");
  EXPECT_EQ(b.Char(0xA0), EditBuffer::Typed::Inserted);
  TypeInto(b, "x" + kHyo + "\xB1");
  EXPECT_EQ(b.text(), kA + "x" + kHyo + "\xB1");
  EXPECT_EQ(b.CharCount(), 4u);

  b.Left(false);  // before ｱ
  b.Left(false);  // before 表, never between its two bytes
  EXPECT_EQ(b.caret(), 3u);
  b.Backspace();  // removes x
  EXPECT_EQ(b.text(), kA + kHyo + "\xB1");
  b.Delete();  // removes 表 whole, although its trail byte is 0x5C
  EXPECT_EQ(b.text(), kA + "\xB1");
  b.Home(false);
  b.Right(false);
  EXPECT_EQ(b.caret(), 2u);
  b.End(false);
  b.Backspace();
  b.Backspace();
  EXPECT_EQ(b.text(), "");
  EXPECT_FALSE(b.Backspace());
  EXPECT_FALSE(b.Delete());
}

TEST(EditBuffer, LimitRefusesTheCharacterThatWouldPassIt) {
  struct Case {
    const char* name;
    std::string before;  // typed first
    std::string next;    // then this character
    EditBuffer::Typed expected;
  };
  const Case cases[] = {
      {"20th single byte fits", std::string(19, 'a'), "b", EditBuffer::Typed::Inserted},
      {"21st single byte refused", std::string(20, 'a'), "b", EditBuffer::Typed::Refused},
      {"double byte fits exactly", std::string(18, 'a'), kA, EditBuffer::Typed::Inserted},
      {"double byte half fits", std::string(19, 'a'), kA, EditBuffer::Typed::Refused},
      {"katakana is one byte", std::string(19, 'a'), "\xB1", EditBuffer::Typed::Inserted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditBuffer b;
    b.SetLimit(20);
    TypeInto(b, c.before);
    // The first answer that is not "wait for the trail byte" is the character's fate.
    EditBuffer::Typed fate = EditBuffer::Typed::Pending;
    for (unsigned char ch : c.next) {
      const auto r = b.Char(ch);
      if (fate == EditBuffer::Typed::Pending) fate = r;
    }
    EXPECT_EQ(fate, c.expected);
    EXPECT_LE(b.text().size(), 20u);
    if (c.expected == EditBuffer::Typed::Refused) {
      EXPECT_EQ(b.text(), c.before);
      // A refused lead byte must not leave a pending half that swallows the next key.
      b.Backspace();
      EXPECT_EQ(b.Char('z'), EditBuffer::Typed::Inserted);
      EXPECT_EQ(b.text().back(), 'z');
    }
  }
}

TEST(EditBuffer, TypingReplacesTheSelectionAndTheLimitCountsWhatRemains) {
  EditBuffer b;
  b.SetLimit(4);
  TypeInto(b, "abcd");
  b.SetSelection(1, 3);  // "bc"
  TypeInto(b, kA);           // 2 - 2 + 2 = 4: fits
  EXPECT_EQ(b.text(), "a" + kA + "d");
  b.SetSelection(0, -1);
  EXPECT_EQ(b.selStart(), 0u);
  EXPECT_EQ(b.selEnd(), 4u);
  b.Backspace();
  EXPECT_EQ(b.text(), "");
}

TEST(EditBuffer, OffsetsInsideADoubleByteCharacterSnapToItsStart) {
  EditBuffer b;
  b.SetText(kA + kA);
  b.SetSelection(1, 3);
  EXPECT_EQ(b.anchor(), 0u);
  EXPECT_EQ(b.caret(), 2u);
  b.PlaceCaret(99, false);
  EXPECT_EQ(b.caret(), 4u);
}

TEST(EditBuffer, SetTextDropsADanglingLeadByteAndMaskCountsCharacters) {
  EditBuffer b;
  b.SetText("ab\x82");
  EXPECT_EQ(b.text(), "ab");
  b.SetText(kA + "x" + kHyo);
  EXPECT_EQ(b.Display('*'), "***");
  EXPECT_EQ(b.DisplayOffset(3, '*'), 2u);
  EXPECT_EQ(b.Display(0), b.text());
}

TEST(EditBuffer, LeadByteFollowedByANonTrailByteIsDropped) {
  EditBuffer b;
  b.Char(0x82);
  EXPECT_EQ(b.Char('\x0D'), EditBuffer::Typed::Ignored);  // control byte after a lead
  b.Char(0x82);
  EXPECT_EQ(b.Char(0x21), EditBuffer::Typed::Inserted);  // '!' is not a trail byte
  EXPECT_EQ(b.text(), "!");
}

TEST(EditBuffer, ReplaceSelectionCutsAtTheLimitOnACharacterBoundary) {
  EditBuffer b;
  b.SetLimit(5);
  EXPECT_TRUE(b.ReplaceSelection("ab" + kA + kA));
  EXPECT_EQ(b.text(), "ab" + kA);
  EXPECT_TRUE(b.ReplaceSelection("c" + kA));  // one byte left: "c" fits, "あ" does not
  EXPECT_EQ(b.text(), "ab" + kA + "c");
  EXPECT_FALSE(b.ReplaceSelection(kA));
  EXPECT_EQ(b.text(), "ab" + kA + "c");
}

}  // namespace

// ---------------------------------------------------------------- the control
#include <nlohmann/json.hpp>

#include "dialog_fixture.h"
#include "resources/ids.h"

namespace {

using namespace dlgtest;

class EditControl : public Dialogs {};

// "あ" twice is 4 bytes; the prompt's field takes 20 bytes once EM_LIMITTEXT arrives.
TEST_F(EditControl, PasswordFieldHoldsTwentyBytesShownMasked) {
  static std::string afterTyping, dumpText;
  static int beeps = 0;
  run.onInit = [](HWND d) { PostMessage(GetDlgItem(d, 107), EM_LIMITTEXT, 20, 0); };
  run.steps = {
      [](HWND) {
        beeps = platform::user::BeepCount();
        Type(std::string(17, 'a') + "\x82\xA0");  // 19 bytes
        Type("\x82\xA0");                          // would make 21: refused whole
        Type("b");                                 // the 20th byte fits
        Type("c");                                 // the 21st does not
      },
      [](HWND d) {
        const HWND e = GetDlgItem(d, 107);
        char buffer[64] = {};
        GetDlgItemText(d, 107, buffer, sizeof buffer);
        afterTyping = buffer;
        beeps = platform::user::BeepCount() - beeps;
        const auto dump = nlohmann::json::parse(platform::user::DumpStateJson());
        for (const auto& w : dump["windows"])
          if (w["handle"] == e) dumpText = w["text"];
        EndDialog(d, 1);
      }};
  ASSERT_EQ(Open(IDD_GETPASSWORD), 1);
  EXPECT_EQ(afterTyping, std::string(17, 'a') + "\x82\xA0" "b");
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(dumpText, std::string(19, '*'));  // one mark per character, never the text
}

TEST_F(EditControl, KeysEditByCharacterAndNotifyTheParent) {
  static std::string text;
  run.steps = {[](HWND d) {
                 SetFocus(GetDlgItem(d, 31));
                 Type("x\x95\x5Cy");  // x 表 y
                 Press(VK_LEFT);
                 Press(VK_BACK);  // removes 表 whole
                 Press(VK_HOME);
                 Press(VK_DELETE);  // removes x
               },
               [](HWND d) {
                 text = Text(GetDlgItem(d, 31));
                 EndDialog(d, 1);
               }};
  ASSERT_EQ(Open(kEditDialog), 1);
  EXPECT_EQ(text, "y");
  int changes = 0;
  for (auto [id, code] : run.commands)
    if (id == 31 && code == EN_CHANGE) ++changes;
  EXPECT_EQ(changes, 5);  // three characters typed, two removed
}

TEST_F(EditControl, FocusNoticesComeInOrderWhenTheFocusMoves) {
  run.steps = {[](HWND d) {
                 SetFocus(GetDlgItem(d, 31));
                 SetFocus(GetDlgItem(d, 32));
                 Press(VK_TAB);
               },
               [](HWND d) { EndDialog(d, 1); }};
  ASSERT_EQ(Open(kEditDialog), 1);
  std::vector<std::pair<int, WORD>> notices;
  for (auto c : run.commands)
    if (c.second == EN_SETFOCUS || c.second == EN_KILLFOCUS) notices.push_back(c);
  // The first tab stop had the focus from the start.
  EXPECT_EQ(notices, (std::vector<std::pair<int, WORD>>{{31, EN_SETFOCUS},
                                                        {31, EN_KILLFOCUS},
                                                        {32, EN_SETFOCUS},
                                                        {32, EN_KILLFOCUS}}));
}

TEST_F(EditControl, SetTextSelectionAndReplace) {
  static std::string text;
  static LRESULT sel = 0;
  run.steps = {[](HWND d) {
    const HWND e = GetDlgItem(d, 31);
    SetDlgItemText(d, 31, "\x82\xA0\x82\xA2");  // あい
    SendMessage(e, EM_SETSEL, 0, MAKELONG(1, 3));  // inside characters: snapped
    sel = SendMessage(e, EM_GETSEL, 0, 0);
    SendMessage(e, EM_REPLACESEL, 0, PtrToLParam("Z"));
    text = Text(e);
    EndDialog(d, 1);
  }};
  ASSERT_EQ(Open(kEditDialog), 1);
  EXPECT_EQ(sel, MAKELONG(0, 2));
  EXPECT_EQ(text, "Z\x82\xA2");
}

}  // namespace
