// Looking up dialogs and their controls in a state dump (module scenario tests).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace dialogs {

using nlohmann::json;

// The top-level dialog whose caption is `caption` (UTF-8), or null.
inline json ByCaption(const json& dump, const std::string& caption) {
  if (!dump.is_object()) return nullptr;
  for (const auto& w : dump["windows"])
    if (w["parent"] == 0 && w["class"] == "#32770" && w["text"] == caption) return w;
  return nullptr;
}

// The dialogs owned by `owner`: message boxes and nested dialogs.
inline std::vector<json> OwnedBy(const json& dump, const json& owner) {
  std::vector<json> out;
  if (!dump.is_object() || owner.is_null()) return out;
  for (const auto& w : dump["windows"])
    if (w["parent"] == 0 && w["owner"] == owner["handle"]) out.push_back(w);
  return out;
}

inline json Child(const json& dump, const json& parent, int id) {
  if (!dump.is_object() || parent.is_null()) return nullptr;
  for (const auto& w : dump["windows"])
    if (w["parent"] == parent["handle"] && w["id"] == id) return w;
  return nullptr;
}

// Whether some child of `parent` shows exactly `text`.
inline bool Shows(const json& dump, const json& parent, const std::string& text) {
  if (!dump.is_object() || parent.is_null()) return false;
  for (const auto& w : dump["windows"])
    if (w["parent"] == parent["handle"] && w["text"] == text) return true;
  return false;
}

// Whether some visible window anywhere shows a text that holds `part`.
inline bool ShowsText(const json& dump, const std::string& part) {
  if (dump.is_object())
    for (const auto& w : dump["windows"])
      if (w["visible"] == true && w["text"].get<std::string>().find(part) != std::string::npos)
        return true;
  return false;
}

inline bool AnyOfClass(const json& dump, const std::string& cls) {
  if (!dump.is_object()) return false;
  for (const auto& w : dump["windows"])
    if (w["class"] == cls) return true;
  return false;
}

// The screen point at the middle of a window, as "X Y" for a script line.
inline std::string Centre(const json& w) {
  if (w.is_null()) return "0 0";
  int x = (w["rect"][0].get<int>() + w["rect"][2].get<int>()) / 2;
  int y = (w["rect"][1].get<int>() + w["rect"][3].get<int>()) / 2;
  return std::to_string(x) + " " + std::to_string(y);
}

// A profile file's lines without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

}  // namespace dialogs
