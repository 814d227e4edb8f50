// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/JsonCapture.h"

#include <iterator>
#include <new>
#include <stdexcept>
#include <vector>

#include "io/TerminalText.h"

namespace necksim {

namespace {
using nlohmann::json;

// Turns the parser's event stream into a small set of kept top-level fields without building the
// whole document. At depth 1 each key is recorded and Keep decides whether Capturing starts; the
// following values then go through Value, Open and Insert into Result, and Close ends the capture
// when the field's outermost container closes. Events of unwanted fields change little more than
// Depth. Stack points into Result.Fields, so those entries must not be moved or erased while a
// container is open.
class TCaptureHandler final : public nlohmann::json_sax<json> {
 public:
  TCaptureHandler(TCapturedObject& result, const TKeepField& keep) : Result(result), Keep(keep) {}

  bool null() override { return Value(json(nullptr)); }
  bool boolean(bool value) override { return Value(json(value)); }
  bool number_integer(number_integer_t value) override { return Value(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Value(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Value(json(value)); }
  bool string(string_t& value) override { return Value(json(std::move(value))); }
  bool binary(binary_t&) override { return Value(json()); }

  bool start_object(std::size_t) override { return Open(json::object()); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& name) override {
    // Depth 1 means directly inside the top-level object. The decision made here holds for
    // everything nested below, so deeper keys never reach Keep.
    if (Depth == 1) {
      Result.Keys.insert(name);
      Capturing = Keep(name);
      if (Capturing) {
        Stack.clear();
        TopKey = name;
      }
    } else if (Capturing && !Stack.empty()) {
      // Held until the value arrives, because the parser reports a key and its value as separate
      // events.
      PendingKey = name;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    std::string text = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." without its tag.
    if (const auto tag = text.find("] "); tag != std::string::npos) text.erase(0, tag + 2);
    // "... last read: '<token>'" or "number overflow parsing '<token>'": a token may be megabytes.
    const auto open = text.find('\''), close = text.rfind('\'');
    if (open != std::string::npos && close > open)
      text = text.substr(0, open) +
             QuoteText(std::string_view(text).substr(open + 1, close - open - 1)) +
             text.substr(close + 1);
    // Throwing instead of returning false carries the message out through sax_parse to the caller.
    throw std::runtime_error(text);
  }

  bool TopIsObject() const { return SawTopObject; }

 private:
  // A value inside a kept field goes into its container; a scalar kept field is the value itself.
  bool Value(json value) {
    if (Depth == 0) throw std::runtime_error("the top level is not an object");
    if (!Capturing) return true;
    if (Stack.empty()) {
      // A key repeated at the top level overwrites the value kept earlier, so the last one wins.
      Result.Fields[TopKey] = std::move(value);
      Capturing = false;
    } else {
      Insert(std::move(value));
    }
    return true;
  }

  bool Open(json container) {
    // Checked before Depth grows: 64 nested containers pass and the 65th throws. Skipped fields
    // count as well.
    if (Depth >= MaxJsonDepth)
      throw TJsonTooDeep("nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
    if (Depth == 0) {
      if (!container.is_object()) throw std::runtime_error("the top level is not an object");
      SawTopObject = true;
      ++Depth;
      return true;
    }
    ++Depth;
    if (!Capturing) return true;
    if (Stack.empty()) {
      Result.Fields[TopKey] = std::move(container);
      // std::map nodes keep their address, so this pointer stays good when other fields are added.
      Stack.push_back(&Result.Fields[TopKey]);
    } else {
      Stack.push_back(Insert(std::move(container)));
    }
    return true;
  }

  bool Close() {
    --Depth;
    // In a skipped field only Depth is tracked. In a kept one such as "a": [1, [2]], the inner
    // bracket pops one entry and the outer one empties Stack and ends the capture.
    if (Capturing && !Stack.empty()) {
      Stack.pop_back();
      if (Stack.empty()) Capturing = false;
    }
    return true;
  }

  // Adds a value to the innermost open container and returns its new address. Growing an array may
  // move its earlier elements, yet no pointer in Stack goes stale: a parent receives nothing new
  // while one of its children is open.
  json* Insert(json value) {
    json& parent = *Stack.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    json& slot = parent[PendingKey];
    slot = std::move(value);
    return &slot;
  }

  TCapturedObject& Result;
  const TKeepField& Keep;
  int Depth = 0;
  bool Capturing = false;
  bool SawTopObject = false;
  std::string TopKey, PendingKey;
  std::vector<json*> Stack;  // the kept containers open at this point, outermost first
};
}  // namespace

TCapturedObject CaptureTopLevel(std::istream& in, const TKeepField& keep) {
  TCapturedObject result;
  try {
    TCaptureHandler handler(result, keep);
    // The final true makes the parse strict: anything but whitespace after the closing brace is a
    // syntax error.
    json::sax_parse(in, &handler, json::input_format_t::json, true);
    if (!handler.TopIsObject()) throw std::runtime_error("the top level is not an object");
  } catch (const std::bad_alloc&) {
    // Must run before result goes out of scope, as its ordinary destruction could allocate again.
    Dismantle(result);
    throw;
  }
  return result;
}

void Dismantle(TCapturedObject& object) noexcept {
  for (auto& [key, value] : object.Fields) {
    // Each step erases the last leaf (a scalar or an empty container, freed without allocating)
    // of the innermost last container: at most MaxJsonDepth steps down per value freed.
    while (value.is_structured() && !value.empty()) {
      // For [1, [2, 3]] the values go in the order 3, 2, the emptied inner array, then 1.
      json* parent = &value;
      while (parent->back().is_structured() && !parent->back().empty()) parent = &parent->back();
      if (parent->is_array())
        parent->erase(parent->size() - 1);
      else
        parent->erase(std::prev(parent->end()));
    }
  }
  // By now every field is a scalar or an empty container, so clearing needs no working memory.
  object.Fields.clear();
}

}  // namespace necksim
