// SPDX-License-Identifier: GPL-3.0-or-later
#include "study/ScriptHash.h"

#include <cstdio>

#include "study/Design.h"
#include "study/PointScript.h"

namespace necksim {

namespace {
// Turns a design and a point script into short hexadecimal ids by feeding texts to a running
// 64-bit FNV-1a hash. AddScript walks the actions and AddAction writes a tag and the contents of
// each. MakeStudyId covers version, separator, design and script, DesignHash the design alone, and
// ScriptPartHash the separator and script. The order and wording of the added texts decide the
// result, so changing either changes the ids.
constexpr std::uint64_t FnvPrime = 0x100000001b3ULL;

std::string Address(int column, int row) {
  return std::to_string(column) + "," + std::to_string(row);
}

// The leading tag keeps actions of different kinds apart. The final else takes whatever has no
// branch above, so a new kind of action needs its own branch or it would hash as "defaults".
void AddAction(TScriptHash& hash, const TProgramAction& action) {
  if (const auto* set = std::get_if<TTypeCell>(&action)) {
    hash.Add("set");
    hash.Add(Address(set->Column, set->Row));
    hash.Add(set->Text);
  } else if (const auto* mode = std::get_if<TSelectMode>(&action)) {
    hash.Add("mode");
    hash.Add(ModeName(mode->Mode));
  } else if (const auto* press = std::get_if<TPressCommand>(&action)) {
    hash.Add("press");
    hash.Add(CommandName(press->Command));
    if (press->Interrupt)
      hash.Add(std::to_string(press->Interrupt->Repeat) + "/" +
               std::to_string(press->Interrupt->Cycle));
  } else if (const auto* load = std::get_if<TLoadFile>(&action)) {
    // The file's contents are hashed and no file name is added, so the same cells under another
    // name give the same hash.
    const TParameterFile& file = *load->File;
    hash.Add(file.IsState ? "load-state" : "load-run");
    hash.Add(std::string(1, file.DecimalSeparator));
    hash.Add(ModeName(file.Mode));
    for (const TCellText& cell : file.Cells) {
      hash.Add(Address(cell.Address.Column, cell.Address.Row));
      hash.Add(cell.Text);
    }
  } else if (const auto* board = std::get_if<TLoadBoard>(&action)) {
    hash.Add("load-board");
    hash.Add(std::string(1, board->DecimalSeparator));
    hash.Add(ModeName(board->Mode));
    for (const std::string& text : board->Board) hash.Add(text);
  } else if (const auto* move = std::get_if<TMoveRow>(&action)) {
    hash.Add("move-row");
    hash.Add(std::to_string(move->From) + ">" + std::to_string(move->To));
  } else {
    hash.Add("defaults");
  }
}
}  // namespace

void TScriptHash::Add(std::string_view text) {
  // Read as unsigned, so that bytes above 0x7f are not sign-extended before the XOR.
  for (unsigned char c : text) {
    Hash ^= c;
    Hash *= FnvPrime;
  }
  // Closes each text with a byte that UTF-8 never contains, so "ab", "c" and "a", "bc" feed
  // different bytes.
  Hash ^= 0xffU;
  Hash *= FnvPrime;
}

std::string TScriptHash::Hex() const {
  // Sixteen digits and the terminating null; leading zeros are kept, so an id always has the same
  // length.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Hash));
  return text;
}

namespace {
void AddScript(TScriptHash& hash, const TPointScript& script) {
  // Runs one step past the last action, so that values placed after all of them are marked too:
  // with two actions and ValuesAt = 2, the marker is added at i = 2 and the break then prevents
  // reading a third action.
  for (std::size_t i = 0; i <= script.Actions.size(); ++i) {
    if (i == script.ValuesAt) hash.Add("values");
    if (i == script.Actions.size()) break;
    AddAction(hash, script.Actions[i]);
  }
}
}  // namespace

std::string MakeStudyId(const TDesign& design, const TPointScript& script,
                        std::string_view version) {
  TScriptHash hash;
  hash.Add("necksim-sweep/1");
  hash.Add(version);
  hash.Add(std::string(1, script.Separator));
  design.AddToHash(hash);
  AddScript(hash, script);
  return hash.Hex();
}

std::string DesignHash(const TDesign& design) {
  TScriptHash hash;
  design.AddToHash(hash);
  return hash.Hex();
}

std::string ScriptPartHash(const TPointScript& script) {
  TScriptHash hash;
  hash.Add(std::string(1, script.Separator));
  AddScript(hash, script);
  return hash.Hex();
}

}  // namespace necksim
