// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Label1 .. Label5, the five captions over Chart3 where the probe writes its m, E and A. The
// window repaints them when their revision moved.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace necksim {

class TLabels {
 public:
  static constexpr std::size_t Count = 5;

  TLabels() : Captions{"Label1", "Label2", "Label3", "Label4", "Label5"} {}

  // Index 0 .. 4 for Label1 .. Label5; outside that range std::out_of_range.
  const std::string& operator[](std::size_t index) const { return Captions.at(index); }
  void Set(std::size_t index, std::string caption) {
    Captions.at(index) = std::move(caption);
    ++ChangeCount;
  }

  // Increased by every Set.
  std::uint64_t Revision() const { return ChangeCount; }

  auto begin() const { return Captions.begin(); }
  auto end() const { return Captions.end(); }

 private:
  std::array<std::string, Count> Captions;
  std::uint64_t ChangeCount = 0;
};

}  // namespace necksim
