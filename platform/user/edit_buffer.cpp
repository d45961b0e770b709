// The edit control's text buffer. Boundaries are found by walking from the start:
// in CP932 a trail byte can look like a lead byte, so only a forward walk is sure.
#include "platform/user/edit_buffer.h"

#include <cstring>

namespace platform::user {

EditBuffer& EditBuffer::operator=(const EditBuffer& other) {
  if (this == &other) return *this;
  text_ = other.text_;  // a store too small is given back (wiped) for a bigger one
  WipeSpare();
  caret_ = other.caret_;
  anchor_ = other.anchor_;
  limit_ = other.limit_;
  pendingLead_ = other.pendingLead_;
  dropTrail_ = other.dropTrail_;
  return *this;
}

// The short-text store lives inside the object: wipe it (and a long one) before it goes.
EditBuffer::~EditBuffer() { kernel::Wipe(text_.data(), text_.capacity() + 1); }

void EditBuffer::WipeSpare() {
  const std::size_t size = text_.size();
  kernel::Wipe(text_.data() + size + 1, text_.capacity() - size);
}

// In place, with no temporary copy of the text: one would be freed unwiped.
void EditBuffer::InsertAt(std::size_t at, std::string_view piece) {
  const std::size_t old = text_.size();
  text_.resize(old + piece.size());
  char* p = text_.data();
  std::memmove(p + at + piece.size(), p + at, old - at);
  std::memcpy(p + at, piece.data(), piece.size());
}

void EditBuffer::Erase(std::size_t at, std::size_t count) {
  text_.erase(at, count);
  WipeSpare();
}

std::size_t EditBuffer::Snap(std::size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  std::size_t i = 0;
  while (i < pos) {
    const std::size_t next = NextBoundary(i);
    if (next > pos) break;
    i = next;
  }
  return i;
}

std::size_t EditBuffer::NextBoundary(std::size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  const auto b = static_cast<unsigned char>(text_[pos]);
  if (IsLeadByte(b) && pos + 1 < text_.size()) return pos + 2;
  return pos + 1;
}

std::size_t EditBuffer::PrevBoundary(std::size_t pos) const {
  std::size_t i = 0, last = 0;
  while (i < pos && i < text_.size()) {
    last = i;
    i = NextBoundary(i);
  }
  return last;
}

std::size_t EditBuffer::CharCount() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text_.size(); i = NextBoundary(i)) ++n;
  return n;
}

std::string EditBuffer::Display(char mask) const {
  if (mask == 0) return std::string(text_.data(), text_.size());
  return std::string(CharCount(), mask);
}

std::size_t EditBuffer::DisplayOffset(std::size_t textOffset, char mask) const {
  if (mask == 0) return textOffset;
  std::size_t n = 0;
  for (std::size_t i = 0; i < textOffset && i < text_.size(); i = NextBoundary(i)) ++n;
  return n;
}

void EditBuffer::SetText(std::string_view text) {
  text_.assign(text.data(), text.size());
  // A dangling lead byte at the end would swallow the next typed byte.
  const std::size_t last = PrevBoundary(text_.size());
  if (last < text_.size() && IsLeadByte(static_cast<unsigned char>(text_[last])) &&
      last + 1 == text_.size())
    text_.pop_back();
  WipeSpare();
  caret_ = anchor_ = 0;
  pendingLead_ = -1;
  dropTrail_ = false;
}

void EditBuffer::SetLimit(std::size_t bytes) { limit_ = bytes == 0 ? 0xFFFF : bytes; }

void EditBuffer::EraseSelection() {
  if (!hasSelection()) return;
  const std::size_t s = selStart();
  Erase(s, selEnd() - s);
  caret_ = anchor_ = s;
}

bool EditBuffer::InsertChar(std::string_view ch) {
  const std::size_t selected = selEnd() - selStart();
  if (text_.size() - selected + ch.size() > limit_) return false;
  EraseSelection();
  InsertAt(caret_, ch);
  caret_ += ch.size();
  anchor_ = caret_;
  return true;
}

EditBuffer::Typed EditBuffer::Char(unsigned char byte) {
  if (dropTrail_) {
    // The trail byte of a refused double-byte character goes with it.
    dropTrail_ = false;
    if (IsTrailByte(byte)) return Typed::Ignored;
  }
  if (pendingLead_ >= 0) {
    const char pair[2] = {static_cast<char>(pendingLead_), static_cast<char>(byte)};
    pendingLead_ = -1;
    if (IsTrailByte(byte))
      return InsertChar(std::string_view(pair, 2)) ? Typed::Inserted : Typed::Refused;
    // A lead byte not followed by a trail byte is dropped; the byte stands alone.
  }
  if (byte < 0x20 || byte == 0x7F) return Typed::Ignored;
  if (IsLeadByte(byte)) {
    // Refuse at once when not even the pair fits, so the beep comes with the key.
    const std::size_t selected = selEnd() - selStart();
    if (text_.size() - selected + 2 > limit_) {
      dropTrail_ = true;
      return Typed::Refused;
    }
    pendingLead_ = byte;
    return Typed::Pending;
  }
  const char c = static_cast<char>(byte);
  return InsertChar(std::string_view(&c, 1)) ? Typed::Inserted : Typed::Refused;
}

bool EditBuffer::ReplaceSelection(std::string_view text) {
  pendingLead_ = -1;
  dropTrail_ = false;
  const std::size_t selected = selEnd() - selStart();
  const std::size_t room = limit_ > text_.size() - selected ? limit_ - (text_.size() - selected) : 0;
  // Cut at a character boundary within the room.
  std::size_t take = 0;
  while (take < text.size()) {
    const auto b = static_cast<unsigned char>(text[take]);
    const std::size_t len = (IsLeadByte(b) && take + 1 < text.size()) ? 2 : 1;
    if (len == 1 && IsLeadByte(b)) break;  // dangling lead byte
    if (take + len > room) break;
    take += len;
  }
  if (take == 0 && !text.empty()) return false;
  EraseSelection();
  InsertAt(caret_, text.substr(0, take));
  caret_ += take;
  anchor_ = caret_;
  return true;
}

bool EditBuffer::Backspace() {
  pendingLead_ = -1;
  dropTrail_ = false;
  if (hasSelection()) {
    EraseSelection();
    return true;
  }
  if (caret_ == 0) return false;
  const std::size_t p = PrevBoundary(caret_);
  Erase(p, caret_ - p);
  caret_ = anchor_ = p;
  return true;
}

bool EditBuffer::Delete() {
  pendingLead_ = -1;
  dropTrail_ = false;
  if (hasSelection()) {
    EraseSelection();
    return true;
  }
  if (caret_ >= text_.size()) return false;
  Erase(caret_, NextBoundary(caret_) - caret_);
  return true;
}

void EditBuffer::PlaceCaret(std::size_t offset, bool extend) {
  pendingLead_ = -1;
  dropTrail_ = false;
  caret_ = Snap(offset);
  if (!extend) anchor_ = caret_;
}

void EditBuffer::Left(bool extend) {
  if (hasSelection() && !extend) {
    PlaceCaret(selStart(), false);
    return;
  }
  PlaceCaret(PrevBoundary(caret_), extend);
}

void EditBuffer::Right(bool extend) {
  if (hasSelection() && !extend) {
    PlaceCaret(selEnd(), false);
    return;
  }
  PlaceCaret(NextBoundary(caret_), extend);
}

void EditBuffer::Home(bool extend) { PlaceCaret(0, extend); }
void EditBuffer::End(bool extend) { PlaceCaret(text_.size(), extend); }

void EditBuffer::SetSelection(long start, long end) {
  pendingLead_ = -1;
  dropTrail_ = false;
  const auto clamp = [&](long v) {
    return v < 0 ? text_.size() : Snap(static_cast<std::size_t>(v));
  };
  anchor_ = clamp(start);
  caret_ = clamp(end);
}

}  // namespace platform::user
