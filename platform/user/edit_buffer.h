// The single-line edit control's text: CP932 bytes, a caret and a selection, all on
// character boundaries, so a double-byte character moves and deletes as one. The text
// may be a password: its store is locked in memory where allowed, and every byte it
// held is wiped when it is freed, grown, shrunk or replaced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/kernel/secret.h"

namespace platform::user {

class EditBuffer {
 public:
  static constexpr std::size_t kDefaultLimit = 30000;

  enum class Typed { Inserted, Pending, Refused, Ignored };

  EditBuffer() = default;
  EditBuffer(const EditBuffer& other) = default;
  EditBuffer& operator=(const EditBuffer& other);
  ~EditBuffer();

  std::string_view text() const { return text_; }
  std::size_t caret() const { return caret_; }
  std::size_t anchor() const { return anchor_; }
  std::size_t selStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  std::size_t selEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  bool hasSelection() const { return caret_ != anchor_; }
  std::size_t limit() const { return limit_; }

  // The text as shown: one '*' per character when masked.
  std::string Display(char mask) const;
  // Byte offset in the display text that matches a byte offset in the text.
  std::size_t DisplayOffset(std::size_t textOffset, char mask) const;
  std::size_t CharCount() const;

  // Replaces the whole text (not bound by the limit, as the platform's WM_SETTEXT);
  // a lead byte without its trail byte at the end is dropped. Caret to the start.
  void SetText(std::string_view text);
  // 0 means the largest limit.
  void SetLimit(std::size_t bytes);

  // One byte of WM_CHAR. A lead byte waits for its trail byte; bytes below 0x20 are
  // not text. A character that would pass the limit is refused whole.
  Typed Char(unsigned char byte);
  // Inserts in place of the selection as much of text as the limit lets in, cut at a
  // character boundary; false when nothing could be inserted but something was asked.
  bool ReplaceSelection(std::string_view text);

  bool Backspace();  // true when the text changed
  bool Delete();
  void Left(bool extend);
  void Right(bool extend);
  void Home(bool extend);
  void End(bool extend);
  // Selection by byte offsets; -1 as end (or start) means the end of the text. Offsets
  // inside a double-byte character are moved to its start.
  void SetSelection(long start, long end);
  void PlaceCaret(std::size_t offset, bool extend);

  std::size_t PrevBoundary(std::size_t pos) const;
  std::size_t NextBoundary(std::size_t pos) const;
  std::size_t Snap(std::size_t pos) const;  // the boundary at or before pos

  static bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  }
  static bool IsTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
  }

 private:
  bool InsertChar(std::string_view ch);
  void EraseSelection();
  void InsertAt(std::size_t at, std::string_view piece);
  void Erase(std::size_t at, std::size_t count);
  void WipeSpare();  // the bytes past the text that a shorter text left behind

  kernel::SecretString text_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  std::size_t limit_ = kDefaultLimit;
  int pendingLead_ = -1;
  bool dropTrail_ = false;
};

}  // namespace platform::user
