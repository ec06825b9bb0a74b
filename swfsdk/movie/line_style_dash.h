// TFlashLineStyle: the dash pattern of a shape's line, alternating dash and
// gap lengths in pixels (each value x 20 gives twips, whatever the movie's
// units).
#pragma once

#include <cstdint>
#include <vector>

namespace sw {

class TFlashLineStyle {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Throws std::out_of_range outside 0..Count-1.
  uint8_t Item(int index) const { return items_.at(static_cast<size_t>(index)); }
  void SetItem(int index, uint8_t value) { items_.at(static_cast<size_t>(index)) = value; }
  // Pads with zeros or truncates.
  void SetCount(int count) { items_.resize(count > 0 ? static_cast<size_t>(count) : 0); }
  void Assign(const TFlashLineStyle& source) { items_ = source.items_; }
  const std::vector<uint8_t>& Items() const { return items_; }

 private:
  std::vector<uint8_t> items_;
};

}  // namespace sw
